#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "runtime/os/win32/WideText.h"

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

#ifdef _WIN32
// Starts exactly this command line, as the shell or the list of installed programs would, and waits for
// its end; false when it cannot be started.
inline bool RunCommandLine(const std::string& commandLine) {
    std::wstring line = os::win32::Widen(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
        return false;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}
#endif

} // namespace kw::testing
