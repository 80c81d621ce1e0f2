#include "runtime/os/FileLock.h"

#include "runtime/os/win32/WideText.h"

#include <windows.h>

namespace kw::os {
namespace {

// SQLite locks the bytes from 1 GiB up to 1 GiB + 512; the writer lock lies far above them and far
// above any data the file will hold, so it stands in the way of no read, no write and no SQLite lock.
constexpr DWORD kWriterLockOffsetHigh = 0x100; // 1 TiB
constexpr DWORD kWriterLockOffsetLow = 0;

class Win32FileLock final : public FileLock {
public:
    explicit Win32FileLock(HANDLE file) : file_(file) {}
    ~Win32FileLock() override { ::CloseHandle(file_); } // releases the lock too
    Win32FileLock(const Win32FileLock&) = delete;
    Win32FileLock& operator=(const Win32FileLock&) = delete;

private:
    HANDLE file_;
};

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD sharing, FileLockResult& result) {
    const HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = win32::CallerError(::GetLastError());
    }
    return file;
}

} // namespace

FileLockResult LockForWriting(const std::string& path) {
    FileLockResult result;
    // The handle shares reading and writing: SQLite opens the same file again in this process.
    const HANDLE file =
        OpenExisting(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, result);
    if (file == INVALID_HANDLE_VALUE) {
        return result;
    }
    OVERLAPPED range{};
    range.Offset = kWriterLockOffsetLow;
    range.OffsetHigh = kWriterLockOffsetHigh;
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) == 0) {
        result.error = win32::CallerError(::GetLastError()); // 33, lock violation
        ::CloseHandle(file);
        return result;
    }
    result.lock = std::make_unique<Win32FileLock>(file);
    return result;
}

FileLockResult OpenDenyingWrites(const std::string& path) {
    FileLockResult result;
    const HANDLE file = OpenExisting(path, GENERIC_WRITE, FILE_SHARE_READ, result);
    if (file != INVALID_HANDLE_VALUE) {
        result.lock = std::make_unique<Win32FileLock>(file);
    }
    return result;
}

} // namespace kw::os
