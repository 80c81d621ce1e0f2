#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kw::fuzz {

// A folder of this process's own below the temporary folder, made at the first call.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("kw-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        ::setenv("KILOMETERWART_HIVE", (path / "hive").c_str(), 1);
        return path;
    }();
    return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A property that must hold: its failure is a finding like a crash.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace kw::fuzz
