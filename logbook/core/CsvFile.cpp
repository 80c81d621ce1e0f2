#include "logbook/core/CsvFile.h"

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

std::string WriteCsvFile(const std::string& path, std::string_view bytes) {
    const std::string part = path + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) {
        return CannotWrite(path);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    std::error_code error;
    if (!written || !closed) {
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

} // namespace kw
