#include "logbook/core/FileErrors.h"

#include "logbook/core/Utf8Text.h"
#include "runtime/keyed/ErrorCodes.h"

namespace kw {

std::string FileErrorCause(std::string_view fileName, int error) {
    const std::string file = "Die Datei \"" + VisibleControls(fileName) + "\"";
    switch (error) {
    case keyed::kFileNotFound:
        return file + " ist nicht vorhanden";
    case keyed::kAccessDenied:
        return file + " wird von einem anderen Programm benutzt";
    case keyed::kWriteProtected:
        return file + " oder ihr Ordner ist schreibgeschützt";
    case keyed::kInterruptedWrite:
        return file + " wurde beim Schreiben unterbrochen";
    case keyed::kFileNotOpen:
        return file + " ist nicht geöffnet";
    case keyed::kInvalidFile:
        return file + " ist keine Datei von Kilometer-Wart oder beschädigt";
    case keyed::kFileSystemError:
        return "Der Datenträger meldet einen Lese- oder Schreibfehler";
    case keyed::kDiskFull:
        return "Der Datenträger ist voll";
    default:
        return file + " kann nicht benutzt werden";
    }
}

std::string ErrorCodeAddition(int error) {
    return "(Fehlercode " + std::to_string(error) + ")";
}

Notice FileFailureNotice(std::string_view what, std::string_view fileName, int error,
                         std::string_view consequence) {
    return Notice{std::string(what) + ':', FileErrorCause(fileName, error) + '.', std::string(consequence),
                  ErrorCodeAddition(error)};
}

std::string FileFailureLine(std::string_view what, std::string_view fileName, int error,
                            std::string_view consequence) {
    std::string line =
        std::string(what) + ": " + FileErrorCause(fileName, error) + ' ' + ErrorCodeAddition(error) + '.';
    if (!consequence.empty()) {
        line += ' ' + std::string(consequence);
    }
    return line;
}

} // namespace kw
