#include "runtime/os/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kw::os {
namespace {

// flock() locks belong to the open file description, so they neither clash with nor get released by
// the POSIX record locks SQLite takes on the same file.
class PosixFileLock final : public FileLock {
public:
    explicit PosixFileLock(int fd) : fd_(fd) {}
    ~PosixFileLock() override { ::close(fd_); }
    PosixFileLock(const PosixFileLock&) = delete;
    PosixFileLock& operator=(const PosixFileLock&) = delete;

private:
    int fd_;
};

} // namespace

FileLockResult LockForWriting(const std::string& path) {
    FileLockResult result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno == ENOENT ? 2 : errno == EACCES || errno == EPERM || errno == EROFS ? 19 : 5;
        return result;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        result.error = 5;
        return result;
    }
    result.lock = std::make_unique<PosixFileLock>(fd);
    return result;
}

// POSIX has no sharing modes: the writer lock keeps the other writers that ask for it out.
FileLockResult OpenDenyingWrites(const std::string& path) {
    return LockForWriting(path);
}

} // namespace kw::os
