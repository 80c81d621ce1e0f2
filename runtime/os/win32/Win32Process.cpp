#include "runtime/os/win32/WideText.h"
#include "runtime/os/win32/Win32Os.h"

#include <windows.h>

namespace kw::os::win32 {

std::string QuoteArgument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands for half of what the parser reads.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\'); // before the closing quote
    quoted += '"';
    return quoted;
}

std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    // The program name is read up to the next blank or, when quoted, to the next quote: no escapes.
    std::string line = program.find_first_of(" \t") == std::string::npos ? program : '"' + program + '"';
    for (const std::string& argument : arguments) {
        line += ' ';
        line += QuoteArgument(argument);
    }
    return line;
}

ProcessResult Win32Os::StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                    bool wait) {
    // Without an application name, CreateProcessW looks the program up as Windows does: the folder
    // of this program, the current folder, the system folders, then PATH, with ".exe" added when
    // the name has no extension.
    std::wstring line = Widen(BuildCommandLine(program, arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ProcessResult result;
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
        return result;
    }
    result.started = true;
    if (wait && ::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code) != 0) {
            result.exitCode = static_cast<int>(code);
        }
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

} // namespace kw::os::win32
