#pragma once

// Troubles a data file meets on a user's machine, made on purpose for as long as an object lives.

#include "runtime/os/tests/FileSizeLimit.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace kw::test {

// Another program in the middle of writing holds the file, as a backup program may.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldFile() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Holds() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Nothing can be created in the folder, also when the tests run as root: the power to write where
// the permissions say no is taken from the process while the object lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        using std::filesystem::perms;
        std::filesystem::permissions(folder_, perms::owner_read | perms::owner_exec);
#ifdef __linux__
        if (::geteuid() == 0 && ::syscall(SYS_capget, &header_, saved_) == 0) {
            __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
            reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
        }
#endif
    }
    ~ReadOnlyFolder() {
#ifdef __linux__
        if (dropped_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
#endif
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Holds() const {
        const std::filesystem::path probe = folder_ / "probe";
        std::ofstream file(probe);
        const bool made = file.is_open();
        file.close();
        std::error_code ignored;
        std::filesystem::remove(probe, ignored);
        return !made;
    }

private:
    std::filesystem::path folder_;
#ifdef __linux__
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
#endif
};

// Every write into a file fails as on a full disk while the object lives.
class FullDisk : public testing::FileSizeLimit {
public:
    FullDisk() : FileSizeLimit(0) {}
    bool Holds() const { return Active(); }
};

} // namespace kw::test
