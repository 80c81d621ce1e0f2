#include "runtime/os/posix/PosixOs.h"

#include "runtime/os/posix/FileSystem.h"
#include "runtime/os/posix/Hive.h"
#include "runtime/os/posix/XdgFolders.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kw::os {
namespace posix {
namespace {

std::string_view KeyBelowRoot(std::string_view key) {
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    return key;
}

std::string KeyPath(RegistryRoot root, std::string_view key) {
    std::string path = root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    key = KeyBelowRoot(key);
    if (!key.empty()) {
        path += '\\';
        path += key;
    }
    return path;
}

// Loads the hive, lets change edit it and saves it when change reports a change. A hive that exists but
// cannot be read is never overwritten.
template <class Change> bool EditHive(Change&& change) {
    const auto path = HivePath();
    if (!path) {
        return false;
    }
    auto hive = LoadHive(*path);
    if (!hive) {
        return false;
    }
    return change(*hive) && SaveHive(*path, *hive);
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PosixOs::PosixOs(std::optional<std::string> commandLine) : commandLine_(std::move(commandLine)) {}

std::optional<std::string> PosixOs::ReadRegistryValue(RegistryRoot root, std::string_view key,
                                                      std::string_view name) {
    if (const auto path = HivePath()) {
        if (const auto hive = LoadHive(*path)) {
            if (auto value = hive->Value(KeyPath(root, key), name)) {
                return value;
            }
        }
    }
    return DefaultShellFolder(KeyBelowRoot(key), name);
}

bool PosixOs::WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                                 std::string_view value) {
    return EditHive([&](Hive& hive) { return hive.SetValue(KeyPath(root, key), name, value); });
}

bool PosixOs::DeleteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name) {
    return EditHive([&](Hive& hive) { return hive.RemoveValue(KeyPath(root, key), name); });
}

bool PosixOs::CreateRegistryKey(RegistryRoot root, std::string_view key) {
    return EditHive([&](Hive& hive) { return hive.AddKey(KeyPath(root, key)); });
}

bool PosixOs::DeleteRegistryKey(RegistryRoot root, std::string_view key) {
    if (KeyBelowRoot(key).empty()) {
        return false; // never the whole root
    }
    return EditHive([&](Hive& hive) { return hive.RemoveKey(KeyPath(root, key)); });
}

bool PosixOs::FileExists(const std::string& path) {
    return IsRegularFile(path);
}

bool PosixOs::RemoveFile(const std::string& path) {
    return IsRegularFile(path) && ::unlink(path.c_str()) == 0;
}

bool PosixOs::CopyFileTo(const std::string& from, const std::string& to) {
    return CopyFileContent(from, to);
}

std::optional<std::string> PosixOs::ReadWholeFile(const std::string& path) {
    return ReadFileContent(path);
}

bool PosixOs::WriteWholeFile(const std::string& path, std::string_view content) {
    return WriteFileAtomically(path, content);
}

std::optional<std::int64_t> PosixOs::FileSize(const std::string& path) {
    return SizeOfFile(path);
}

bool PosixOs::FolderExists(const std::string& path) {
    return IsFolder(path);
}

bool PosixOs::CreateFolder(const std::string& path) {
    return MakeFolders(path);
}

bool PosixOs::RemoveFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

std::string PosixOs::CurrentFolder() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return {};
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool PosixOs::SetCurrentFolder(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

std::string PosixOs::CommandLine() {
    if (commandLine_) {
        return *commandLine_;
    }
    const auto raw = ReadFileContent("/proc/self/cmdline");
    std::vector<std::string> arguments;
    if (raw) {
        std::string_view rest = *raw;
        while (!rest.empty()) {
            const auto end = rest.find('\0');
            arguments.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    return JoinCommandLine(arguments);
}

ProcessResult PosixOs::StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                    bool wait) {
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : strings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // A program we do not wait for gets a session of its own, so that it outlives us undisturbed: the
    // end of our session or a signal to our process group does not reach it.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    if (!wait) {
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    // A program named without a folder is looked up in PATH, as Windows looks it up in its search path.
    const int spawned = ::posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return result;
    }
    result.started = true;
    if (wait) {
        result.exitCode = WaitFor(pid);
    } else {
        // Collects the child when it ends, so it does not linger as a zombie while we run.
        std::thread([pid] { WaitFor(pid); }).detach();
    }
    return result;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (&argument != &arguments.front()) {
            line += ' ';
        }
        if (argument.find(' ') != std::string::npos) {
            line += '"' + argument + '"';
        } else {
            line += argument;
        }
    }
    return line;
}

} // namespace posix

std::unique_ptr<Os> CreateSystemOs() {
    return std::make_unique<posix::PosixOs>();
}

std::unique_ptr<Os> CreateSystemOs(std::string commandLine) {
    return std::make_unique<posix::PosixOs>(std::move(commandLine));
}

} // namespace kw::os
