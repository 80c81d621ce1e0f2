#include "logbook/core/Startup.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FileErrors.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"

#include <ctime>

namespace kw {
namespace {

Notice CannotCreate(int error) {
    return Notice{"Die Datei \"Kilometerwart.dat\" kann nicht angelegt werden:",
                  error == keyed::kFileNotFound ? std::string("Der Datenordner kann nicht angelegt werden.")
                                                : FileErrorCause(kTripFileName, error) + '.',
                  "Das Programm wird beendet.", ErrorCodeAddition(error)};
}

Notice ShownOnly(int error) {
    return Notice{FileErrorCause(kTripFileName, error) + '.',
                  "Die Fahrten werden angezeigt, gespeichert werden kann nichts,",
                  error == keyed::kDiskFull ? "bis auf dem Datenträger wieder Platz frei ist."
                                            : "bis der Schreibschutz aufgehoben ist.",
                  ErrorCodeAddition(error)};
}

// Opens the trip file, creating it when it is missing and the user agrees (or this is the first start).
// False when the program is to end.
bool OpenTripFile(os::Os& os, NoticePresenter& notices, TripStore& file, const StartupResult& result) {
    const std::string& name = result.paths.tripFileName;
    int error = file.Open(name);
    if (error == keyed::kFileNotFound) {
        if (!result.FirstStart &&
            !notices.Show(MiddleNotice("Die Datei \"Kilometerwart.dat\" ist nicht vorhanden",
                                       "Soll sie neu (ohne Fahrten) angelegt werden?", true))) {
            return false;
        }
        // Without the installer nobody has made the data folder yet.
        if (!result.paths.dataFolder.empty()) {
            os.CreateFolder(result.paths.dataFolder);
        }
        // Another copy starting at the same moment may have made it first: then the open decides
        // which of the two runs.
        const int created = file.CreateFile(name);
        error = file.Open(name);
        if (error == keyed::kFileNotFound && created != keyed::kOk) {
            notices.Show(CannotCreate(created));
            return false;
        }
    }
    if (error == keyed::kAccessDenied) {
        notices.Show(MiddleNotice("Kilometer-Wart ist bereits gestartet."));
        return false;
    }
    // A full disk or a write-protected file still shows the trips.
    if ((error == keyed::kDiskFull || error == keyed::kWriteProtected) &&
        file.OpenForReading(name, error) == keyed::kOk) {
        notices.Show(ShownOnly(error));
        return true;
    }
    if (error != keyed::kOk) {
        notices.Show(TripFileCannotOpen(error));
        return false;
    }
    return true;
}

} // namespace

Notice TripFileCannotOpen(int error) {
    return Notice{"Kilometer-Wart kann die Fahrten nicht öffnen:", FileErrorCause(kTripFileName, error),
                  "Das Programm wird beendet.", ErrorCodeAddition(error)};
}

int CurrentYear() {
    const std::tm local = LocalTimeNow();
    return local.tm_year + 1900;
}

StartupResult StartLogbook(os::Os& os, NoticePresenter& notices, TripStore& tripFile,
                           const std::function<int()>& currentYear) {
    StartupResult result;
    const std::string commandLine = os.CommandLine();
    result.commandTail = std::string(CommandTail(commandLine));
    if (HasUninstallSwitch(result.commandTail)) {
        result.outcome = StartupOutcome::Uninstall;
        return result;
    }

    result.paths = MakeProgramPaths(FindDataFolder(os, IsPortable(commandLine)));
    result.FirstStart = os.RemoveFile(result.paths.startMarkerName);

    if (!OpenTripFile(os, notices, tripFile, result)) {
        result.outcome = StartupOutcome::End;
        return result;
    }
    result.tripFile = &tripFile;

    result.ChosenYear = static_cast<std::int16_t>(currentYear());
    result.ListedYear = result.ChosenYear;
    result.outcome = StartupOutcome::Run;
    return result;
}

} // namespace kw
