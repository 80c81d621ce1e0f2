#include "logbook/core/Startup.h"

#include "runtime/keyed/ErrorCodes.h"
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"

#include <ctime>

namespace kw {
namespace {

Notice AccessDenied(int error) {
    return MiddleNotice("Zugriff auf die Datei \"Kilometerwart.dat\" verweigert - Fehlercode " +
                        std::to_string(error));
}

// Opens the trip file, creating it when it is missing and the user agrees (or this is the first start).
// False when the program is to end.
bool OpenTripFile(os::Os& os, NoticePresenter& notices, StartupResult& result) {
    TripFile& file = *result.tripFile;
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
        if (const int created = TripFile::Create(name); created != keyed::kOk) {
            notices.Show(AccessDenied(created));
            return false;
        }
        error = file.Open(name);
    }
    if (error == keyed::kAccessDenied) {
        notices.Show(MiddleNotice("Kilometer-Wart ist bereits gestartet."));
        return false;
    }
    if (error != keyed::kOk) {
        notices.Show(AccessDenied(error));
        return false;
    }
    return true;
}

} // namespace

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local.tm_year + 1900;
}

StartupResult StartLogbook(os::Os& os, NoticePresenter& notices, const std::function<int()>& currentYear) {
    StartupResult result;
    const std::string commandLine = os.CommandLine();
    result.commandTail = std::string(CommandTail(commandLine));
    if (HasUninstallSwitch(result.commandTail)) {
        result.outcome = StartupOutcome::Uninstall;
        return result;
    }

    result.paths = MakeProgramPaths(FindDataFolder(os, IsPortable(commandLine)));
    result.FirstStart = os.RemoveFile(result.paths.startMarkerName);

    result.tripFile = std::make_unique<TripFile>();
    if (!OpenTripFile(os, notices, result)) {
        result.tripFile.reset();
        result.outcome = StartupOutcome::End;
        return result;
    }

    result.ChosenYear = static_cast<std::int16_t>(currentYear());
    result.ListedYear = result.ChosenYear;
    result.outcome = StartupOutcome::Run;
    return result;
}

} // namespace kw
