// A second process for the OS-layer tests: what one process holds, another must be refused. Each
// command answers through its exit code or a file it writes.
//
//   kw_os_probe exit N                 ends with code N
//   kw_os_probe args FILE A B ...      writes the arguments A B ... to FILE, each ended by a zero byte
//   kw_os_probe commandline FILE       writes the command line the OS layer reports to FILE
//   kw_os_probe lock FILE              ends with the error of taking the writer lock on FILE
//   kw_os_probe deny-write FILE        ends with the error of opening FILE for writing, denying writes
//   kw_os_probe read FILE              ends with 0 when FILE can be read, else 1
//   kw_os_probe await GO DONE          waits until GO exists (a minute at most), then writes DONE
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "runtime/os/win32/WideText.h"

#include <windows.h>
// The arguments in UTF-8, whatever the code page: the C runtime's argv holds the ANSI form.
#include <shellapi.h>
#endif

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(kw::os::win32::Narrow(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

int Run(const std::vector<std::string>& arguments) {
    const auto os = kw::os::CreateSystemOs();
    const std::string command = arguments.size() > 1 ? arguments[1] : "";
    const std::string file = arguments.size() > 2 ? arguments[2] : "";
    if (command == "exit" && arguments.size() == 3) {
        return std::stoi(file);
    }
    if (command == "args" && arguments.size() >= 3) {
        std::string content;
        for (std::size_t i = 3; i < arguments.size(); ++i) {
            content += arguments[i];
            content += '\0';
        }
        return os->WriteWholeFile(file, content) ? 0 : 1;
    }
    if (command == "commandline" && arguments.size() >= 3) {
        return os->WriteWholeFile(file, os->CommandLine()) ? 0 : 1;
    }
    if (command == "lock" && arguments.size() == 3) {
        return kw::os::LockForWriting(file).error;
    }
    if (command == "deny-write" && arguments.size() == 3) {
        return kw::os::OpenDenyingWrites(file).error;
    }
    if (command == "read" && arguments.size() == 3) {
        return os->ReadWholeFile(file) ? 0 : 1;
    }
    if (command == "await" && arguments.size() == 4) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!os->FileExists(file)) {
            if (std::chrono::steady_clock::now() > end) {
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return os->WriteWholeFile(arguments[3], "fertig") ? 0 : 1;
    }
    return 99;
}

} // namespace

int main(int argc, char** argv) {
    return Run(Arguments(argc, argv));
}
