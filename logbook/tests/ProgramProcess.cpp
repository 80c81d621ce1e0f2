#include "logbook/tests/ProgramProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kw::testing {
namespace {

// Long enough for a loaded machine; the tests only wait for something that must happen.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(20);

template <class Condition> bool WaitFor(Condition&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 00:2f:1234 0 EOF".
bool HoldsFlock(pid_t pid, ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string inodeEnd = ":" + std::to_string(inode);
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, owner, device;
        fields >> number >> kind >> mode >> access >> owner >> device;
        if (kind == "FLOCK" && access == "WRITE" && owner == std::to_string(pid) &&
            device.size() > inodeEnd.size() && device.ends_with(inodeEnd)) {
            return true;
        }
    }
    return false;
}

} // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& output) {
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : strings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    WaitForExit(pid);
}

bool WaitUntilLocked(pid_t pid, const std::string& file) {
    return WaitFor([&] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 && HoldsFlock(pid, info.st_ino);
    });
}

bool WaitUntilEmpty(const std::string& folder) {
    return WaitFor([&] {
        std::error_code error;
        return !std::filesystem::exists(folder, error) || std::filesystem::is_empty(folder, error);
    });
}

} // namespace kw::testing
