#include "logbook/exchange/CsvFile.h"

#include "logbook/core/Utf8Text.h"
#include "logbook/exchange/CsvParser.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace kw {
namespace {

std::string CannotRead(const std::string& path) {
    return "Die Datei \"" + VisibleControls(path) + "\" kann nicht gelesen werden.";
}

std::string CannotWrite(const std::string& path) {
    return "Die Datei \"" + VisibleControls(path) + "\" kann nicht geschrieben werden.";
}

// Makes the file through `write`, which writes the complete content into the file it is given: a file
// beside the target, which replaces the target only once `write` returned true.
std::string WriteFileThroughPart(const std::string& path,
                                 const std::function<bool(const std::string& part)>& write) {
    const std::string part = path + ".part";
    std::error_code error;
    if (!write(part)) {
        std::filesystem::remove(part, error);
        return CannotWrite(path);
    }
    std::filesystem::rename(part, path, error);
    if (error) {
        std::filesystem::remove(part, error);
        return CannotWrite(path);
    }
    return {};
}

} // namespace

std::string LineTooLong(int line) {
    return "Zeile " + std::to_string(line) + ": Die Zeile ist länger als " +
           std::to_string(kImportLineBytes) + " Bytes, so lang ist keine Zeile mit Fahrtdaten.";
}

std::string FileTooLarge(const std::string& path) {
    return (path.empty() ? std::string("Die Datei") : "Die Datei \"" + VisibleControls(path) + '"') +
           " ist größer als " + std::to_string(kImportFileBytes >> 20) +
           " MB, so groß ist keine Datei mit Fahrten.";
}

std::string ReadCsvFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return CannotRead(path);
    }
    // A regular file tells its size; a pipe or a device is stopped by the bounds while it is read.
    const std::uintmax_t size = std::filesystem::is_regular_file(path, error)
                                    ? std::filesystem::file_size(path, error)
                                    : std::uintmax_t{0};
    if (!error && size > kImportFileBytes) {
        return FileTooLarge(path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return CannotRead(path);
    }
    bytes.reserve(static_cast<std::size_t>(error ? 0 : size));
    LineLengthGuard lines(kImportLineBytes);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::string_view piece(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() + piece.size() > kImportFileBytes) {
            bytes.clear();
            return FileTooLarge(path);
        }
        if (!lines.Take(piece)) {
            bytes.clear();
            return LineTooLong(lines.Line());
        }
        bytes.append(piece);
    }
    if (in.bad()) {
        bytes.clear();
        return CannotRead(path);
    }
    return {};
}

std::string WriteCsvFile(const std::string& path, std::string_view bytes) {
    return WriteFileThroughPart(path, [bytes](const std::string& part) {
        std::FILE* out = std::fopen(part.c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && written;
    });
}

} // namespace kw
