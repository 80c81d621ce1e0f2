#include "logbook/cli/CliTripFile.h"

#include "logbook/core/Numbers.h"
#include "runtime/keyed/ErrorCodes.h"

namespace kw::cli {

std::string OpenTripFile(TripFile& file, const std::string& path, bool forWriting) {
    const auto open = [&] { return forWriting ? file.Open(path) : file.OpenForReading(path); };
    int error = open();
    if (error == keyed::kFileNotFound) {
        const int created = TripFile::Create(path);
        if (created == keyed::kFileNotFound) {
            return "Die Datei \"" + path + "\" kann nicht angelegt werden: Der Ordner ist nicht vorhanden.";
        }
        if (created != 0 && created != keyed::kAccessDenied) {
            return "Die Datei \"" + path + "\" kann nicht angelegt werden - Fehlercode " +
                   FormatWhole(created) + '.';
        }
        error = open();
    }
    if (error == keyed::kOk) {
        return {};
    }
    if (error == keyed::kAccessDenied && forWriting) {
        return "Kilometer-Wart ist bereits gestartet.";
    }
    if (error == keyed::kInvalidFile) {
        return "Die Datei \"" + path + "\" ist keine Fahrtendatei von Kilometer-Wart.";
    }
    return "Die Datei \"" + path + "\" kann nicht geöffnet werden - Fehlercode " + FormatWhole(error) + '.';
}

} // namespace kw::cli
