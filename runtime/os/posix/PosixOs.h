#pragma once

#include "runtime/os/Os.h"

#include <optional>

namespace kw::os::posix {

// The OS layer on Linux and other POSIX systems: the registry is a hive file (XdgFolders.h, Hive.h),
// the command line is made from the process's arguments.
class PosixOs final : public Os {
public:
    // With a command line, CommandLine() reports it instead of the process's own.
    explicit PosixOs(std::optional<std::string> commandLine = std::nullopt);

    std::optional<std::string> ReadRegistryValue(RegistryRoot root, std::string_view key,
                                                 std::string_view name) override;
    bool WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                            std::string_view value) override;
    bool DeleteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name) override;
    bool CreateRegistryKey(RegistryRoot root, std::string_view key) override;
    bool DeleteRegistryKey(RegistryRoot root, std::string_view key) override;

    bool FileExists(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    bool CopyFileTo(const std::string& from, const std::string& to) override;
    std::optional<std::string> ReadWholeFile(const std::string& path) override;
    bool WriteWholeFile(const std::string& path, std::string_view content) override;
    std::optional<std::int64_t> FileSize(const std::string& path) override;

    bool FolderExists(const std::string& path) override;
    bool CreateFolder(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    std::string CurrentFolder() override;
    bool SetCurrentFolder(const std::string& path) override;
    char Separator() const override { return '/'; }

    std::string CommandLine() override;
    ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                               bool wait) override;

private:
    std::optional<std::string> commandLine_;
};

// The arguments joined by blanks, each quoted when it holds a blank.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

} // namespace kw::os::posix
