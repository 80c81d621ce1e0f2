#include "installer/core/BlockFile.h"

#include "installer/core/StartChecks.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kw::installer {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

bool BlockFile::Open(const std::string& path, Mode mode) {
    Close();
    error_ = 0;
    writeFailed_ = false;
#ifdef _WIN32
    file_ = ::_wfopen(PathOf(path).c_str(), mode == Mode::Read     ? L"rb"
                                            : mode == Mode::Create ? L"wb"
                                                                   : L"ab");
#else
    file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : mode == Mode::Create ? "wb" : "ab");
#endif
    if (file_ == nullptr) {
        Fail();
    }
    return file_ != nullptr;
}

bool BlockFile::Create(const std::string& path) {
    return Open(path, Mode::Create);
}

bool BlockFile::OpenForReading(const std::string& path) {
    return Open(path, Mode::Read);
}

bool BlockFile::OpenToAppend(const std::string& path) {
    return Open(path, Mode::Append);
}

bool BlockFile::Sync() {
#ifdef _WIN32
    const bool synced = std::fflush(file_) == 0 && ::_commit(::_fileno(file_)) == 0;
#else
    const bool synced = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
#endif
    if (!synced) {
        writeFailed_ = true;
        Fail();
    }
    return synced;
}

bool BlockFile::Close() {
    if (file_ == nullptr) {
        return true;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        Fail();
    }
    return closed && !writeFailed_;
}

bool BlockFile::Seek(std::int64_t offset) {
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
        Fail();
        return false;
    }
    return true;
}

std::size_t BlockFile::Read(char* buffer, std::size_t size) {
    const std::size_t read = std::fread(buffer, 1, size, file_);
    if (read == 0 && std::ferror(file_)) {
        Fail();
    }
    return read;
}

bool BlockFile::Write(const char* buffer, std::size_t size) {
    if (std::fwrite(buffer, 1, size, file_) != size) {
        writeFailed_ = true;
        Fail();
        return false;
    }
    return true;
}

void BlockFile::Fail() {
    error_ = LastErrorCode();
}

std::int64_t SizeOfFileNamed(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(PathOf(path), error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool FileNamedExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(PathOf(path), error);
}

bool RemoveFileNamed(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(PathOf(path), error);
}

bool ReplaceFileNamed(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return ::MoveFileExW(PathOf(from).c_str(), PathOf(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

void MakeExecutable(const std::string& path) {
#ifndef _WIN32
    using std::filesystem::perms;
    std::error_code ignored;
    std::filesystem::permissions(PathOf(path),
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec,
                                 ignored);
#else
    (void)path;
#endif
}

} // namespace kw::installer
