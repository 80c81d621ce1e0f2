#pragma once

#include "logbook/core/Notice.h"
#include "runtime/os/Os.h"

#include <memory>
#include <string>
#include <vector>

namespace kw::testing {

// What the uninstall tests look at: the uninstall entry, the shell folders that name where the
// launchers lie, and a system on which no program starts.
inline constexpr auto HKLM = os::RegistryRoot::LocalMachine;
inline constexpr auto HKCU = os::RegistryRoot::CurrentUser;
inline constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";
inline constexpr const char* kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The notices shown, each as its four lines joined by '|'.
class KeptNotices final : public NoticePresenter {
public:
    bool Show(const Notice& notice) override {
        shown.push_back(notice.a + '|' + notice.b + '|' + notice.c + '|' + notice.d);
        return true;
    }
    std::vector<std::string> shown;
};

// The system's own layer, except that no program can be started.
class WithoutProcesses final : public os::Os {
public:
    std::optional<std::string> ReadRegistryValue(os::RegistryRoot root, std::string_view key,
                                                 std::string_view name) override {
        return os_->ReadRegistryValue(root, key, name);
    }
    bool WriteRegistryValue(os::RegistryRoot root, std::string_view key, std::string_view name,
                            std::string_view value) override {
        return os_->WriteRegistryValue(root, key, name, value);
    }
    bool DeleteRegistryValue(os::RegistryRoot root, std::string_view key, std::string_view name) override {
        return os_->DeleteRegistryValue(root, key, name);
    }
    bool CreateRegistryKey(os::RegistryRoot root, std::string_view key) override {
        return os_->CreateRegistryKey(root, key);
    }
    bool DeleteRegistryKey(os::RegistryRoot root, std::string_view key) override {
        return os_->DeleteRegistryKey(root, key);
    }
    bool FileExists(const std::string& path) override { return os_->FileExists(path); }
    bool RemoveFile(const std::string& path) override { return os_->RemoveFile(path); }
    bool CopyFileTo(const std::string& from, const std::string& to) override {
        return os_->CopyFileTo(from, to);
    }
    std::optional<std::string> ReadWholeFile(const std::string& path) override {
        return os_->ReadWholeFile(path);
    }
    bool WriteWholeFile(const std::string& path, std::string_view content) override {
        return os_->WriteWholeFile(path, content);
    }
    std::optional<std::int64_t> FileSize(const std::string& path) override { return os_->FileSize(path); }
    bool FolderExists(const std::string& path) override { return os_->FolderExists(path); }
    bool CreateFolder(const std::string& path) override { return os_->CreateFolder(path); }
    bool RemoveFolder(const std::string& path) override { return os_->RemoveFolder(path); }
    std::string CurrentFolder() override { return os_->CurrentFolder(); }
    bool SetCurrentFolder(const std::string& path) override { return os_->SetCurrentFolder(path); }
    char Separator() const override { return os_->Separator(); }
    std::string CommandLine() override { return os_->CommandLine(); }
    os::ProcessResult StartProcess(const std::string&, const std::vector<std::string>&, bool) override {
        return {};
    }

private:
    std::unique_ptr<os::Os> os_ = os::CreateSystemOs();
};

} // namespace kw::testing
