#include "logbook/exchange/CsvFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kw {
namespace {

std::string CannotRead(const std::string& path) {
    return "Die Datei \"" + path + "\" kann nicht gelesen werden.";
}

std::string CannotWrite(const std::string& path) {
    return "Die Datei \"" + path + "\" kann nicht geschrieben werden.";
}

} // namespace

std::string ReadCsvFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return CannotRead(path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return CannotRead(path);
    }
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        bytes.clear();
        return CannotRead(path);
    }
    return {};
}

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
