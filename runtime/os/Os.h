#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::os {

// The two registry roots the programs use.
enum class RegistryRoot { LocalMachine, CurrentUser };

struct ProcessResult {
    bool started = false;
    // The exit code when the caller waited for the process; -1 otherwise or when it died of a signal.
    int exitCode = -1;
};

// Everything the programs need from the operating system, behind one interface so that each platform
// brings its own backend and tests can point it at a temporary folder. Paths and texts are UTF-8.
// Method names avoid those that <windows.h> turns into macros (DeleteFile, CopyFile, ...).
class Os {
public:
    virtual ~Os() = default;

    // Registry. Key paths below the root are separated by backslashes ("SOFTWARE\\Microsoft\\...");
    // key and value names compare without regard to ASCII case, as the registry does. Values are texts.
    virtual std::optional<std::string> ReadRegistryValue(RegistryRoot root, std::string_view key,
                                                         std::string_view name) = 0;
    // Creates the key (with the keys above it) when needed.
    virtual bool WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                                    std::string_view value) = 0;
    virtual bool DeleteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name) = 0;
    virtual bool CreateRegistryKey(RegistryRoot root, std::string_view key) = 0;
    // Deletes the key with its values and every key below it; false when there was no such key.
    virtual bool DeleteRegistryKey(RegistryRoot root, std::string_view key) = 0;

    // Files.
    virtual bool FileExists(const std::string& path) = 0;
    // True when a file was deleted.
    virtual bool RemoveFile(const std::string& path) = 0;
    // Copies the content (and the permissions) of a file, replacing an existing target.
    virtual bool CopyFileTo(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
    // Writes the file completely or leaves the old one as it was.
    virtual bool WriteWholeFile(const std::string& path, std::string_view content) = 0;
    virtual std::optional<std::int64_t> FileSize(const std::string& path) = 0;

    // Folders.
    virtual bool FolderExists(const std::string& path) = 0;
    // Creates the folder and any missing folders above it; true when the folder exists afterwards.
    virtual bool CreateFolder(const std::string& path) = 0;
    // Removes an empty folder.
    virtual bool RemoveFolder(const std::string& path) = 0;
    // The current working folder, without a trailing separator; empty when it cannot be found.
    virtual std::string CurrentFolder() = 0;
    virtual bool SetCurrentFolder(const std::string& path) = 0;
    virtual char Separator() const = 0;

    // The complete command line of the process: program and arguments.
    virtual std::string CommandLine() = 0;
    // Starts the program with the arguments; with wait, returns when it has ended, with its exit code.
    virtual ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                       bool wait) = 0;
};

// The backend of the platform the program was built for.
std::unique_ptr<Os> CreateSystemOs();
// The same, but reporting the given command line instead of the process's own.
std::unique_ptr<Os> CreateSystemOs(std::string commandLine);

} // namespace kw::os
