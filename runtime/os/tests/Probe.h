#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kw::testing {

// The folder of the running test program.
inline std::filesystem::path OwnFolder() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// The helper program kw_os_probe, built beside the OS-layer tests (see probe/OsProbe.cpp).
inline std::string ProbeProgram() {
#ifdef _WIN32
    return (OwnFolder() / "kw_os_probe.exe").string();
#else
    return (OwnFolder() / "kw_os_probe").string();
#endif
}

} // namespace kw::testing
