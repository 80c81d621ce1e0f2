#pragma once

// Whole files read and written byte for byte by the tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kw::installer {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders above it when missing; an existing file is replaced.
inline void Write(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

} // namespace kw::installer
