#pragma once

#include "runtime/os/Os.h"

#include <optional>

namespace kw::os::win32 {

// The OS layer on Windows: the registry, files and processes through the wide-character API.
class Win32Os final : public Os {
public:
    // With a command line, CommandLine() reports it instead of the process's own.
    explicit Win32Os(std::optional<std::string> commandLine = std::nullopt);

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
    char Separator() const override { return '\\'; }

    std::string CommandLine() override;
    ProcessResult StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                               bool wait) override;

private:
    std::optional<std::string> commandLine_;
};

// One argument as the C runtime's parser (CommandLineToArgvW) splits it back out of a command line:
// quoted when it is empty or holds blanks, tabs or quotes, with the backslashes before a quote doubled.
std::string QuoteArgument(std::string_view argument);
// The program and its arguments as one command line for CreateProcessW.
std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& arguments);

} // namespace kw::os::win32
