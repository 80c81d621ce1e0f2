#include "logbook/cli/CliTripFile.h"

#include "logbook/core/FileErrors.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/ParameterFile.h"
#include "logbook/core/Utf8Text.h"
#include "runtime/keyed/ErrorCodes.h"

#include <filesystem>
#include <system_error>

namespace kw::cli {
namespace {

std::string CannotOpen(const std::string& path, int error) {
    std::string message = FileErrorCause(path, error) + ' ' + ErrorCodeAddition(error) + '.';
    if (error == keyed::kInterruptedWrite) {
        message +=
            " Sie kann erst wieder gelesen werden, wenn Kilometer-Wart einmal mit Schreibrecht für die "
            "Datei und ihren Ordner gestartet wurde.";
    }
    return message;
}

// Nobody is there to answer a notice of the read pass; it has none to show either.
class NoNotices final : public NoticePresenter {
public:
    bool Show(const Notice&) override { return true; }
};

} // namespace

std::string OpenTripFileForWriting(TripFile& file, const std::string& path) {
    int error = file.Open(path);
    if (error == keyed::kFileNotFound) {
        // Another process creating it at the same moment wins or loses on the open that follows.
        const int created = TripFile::Create(path);
        error = file.Open(path);
        if (error == keyed::kFileNotFound && created == keyed::kFileNotFound) {
            return "Die Datei \"" + VisibleControls(path) +
                   "\" kann nicht angelegt werden: Der Ordner ist nicht vorhanden.";
        }
        if (error == keyed::kFileNotFound && created != keyed::kOk) {
            return "Die Datei \"" + VisibleControls(path) +
                   "\" kann nicht angelegt werden: " + FileErrorCause(path, created) + ' ' +
                   ErrorCodeAddition(created) + '.';
        }
    }
    if (error == keyed::kOk) {
        return {};
    }
    if (error == keyed::kAccessDenied) {
        return "Kilometer-Wart ist bereits gestartet.";
    }
    return CannotOpen(path, error);
}

std::string OpenTripFileForReading(TripFile& file, const ProgramPaths& paths, keyed::WholeFileCheck check) {
    file.SetWholeFileCheck(check);
    const int error = file.OpenForReading(paths.tripFileName);
    if (error == keyed::kOk) {
        return {};
    }
    if (error == keyed::kFileNotFound) {
        return NoLogbookLine(paths);
    }
    return CannotOpen(paths.tripFileName, error);
}

std::string NoLogbookLine(const ProgramPaths& paths) {
    std::error_code ignored;
    const std::filesystem::path folder = paths.dataFolder.empty() ? std::filesystem::current_path(ignored)
                                                                  : std::filesystem::path(paths.dataFolder);
    if (!std::filesystem::is_directory(folder, ignored)) {
        return "Der Datenordner \"" + VisibleControls(paths.dataFolder) + "\" ist nicht vorhanden.";
    }
    return "Im Ordner \"" + VisibleControls(folder.string()) + "\" gibt es noch kein Fahrtenbuch.";
}

std::string ReadParametersOnly(const std::string& path, Parameters& parameters) {
    for (auto& name : parameters.VehicleName) {
        SetFixed(name.data(), name.size(), "");
    }
    parameters.CurrentVehicle = 1;
    NoNotices notices;
    ParameterFile file(notices);
    const int error = file.OpenForReading(path);
    if (error == keyed::kFileNotFound) {
        return {};
    }
    if (error != keyed::kOk) {
        return CannotOpen(path, error);
    }
    for (std::int16_t n = 1; n <= 4; ++n) {
        file.GetParameter(n, "", parameters.VehicleName[static_cast<std::size_t>(n - 1)]);
    }
    file.GetParameter(5, 1, parameters.CurrentVehicle);
    if (parameters.CurrentVehicle < 1 || parameters.CurrentVehicle > 4) {
        parameters.CurrentVehicle = 1;
    }
    const int passError = file.PassError();
    file.CloseParameterFile();
    return passError == keyed::kOk ? std::string() : CannotOpen(path, passError);
}

} // namespace kw::cli
