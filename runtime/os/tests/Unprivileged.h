#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::testing {

// Runs body in a child process that file permissions bind: as the user "nobody" when the tests run
// as root, who would write into read-only folders. The child's exit code; -1 when it did not exit.
inline int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(125);
        }
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Every folder from the root down to this one may be searched by every user, so that an
// unprivileged process reaches what lies in it.
inline void OpenPathToEveryone(const std::filesystem::path& folder) {
    for (std::filesystem::path p = folder; p.has_relative_path(); p = p.parent_path()) {
        struct stat info {};
        if (::stat(p.c_str(), &info) == 0 && (info.st_mode & 0001) == 0) {
            ::chmod(p.c_str(), (info.st_mode & 07777) | 0111);
        }
    }
}

} // namespace kw::testing
