#pragma once

#include <memory>
#include <string>

namespace kw::os {

// The single-writer guard of a data file: held by the process that opened the file for writing, it
// keeps other writers out but lets readers (a backup copy, the sqlite3 shell) read. It does not
// interfere with SQLite's own locks.
class FileLock {
public:
    virtual ~FileLock() = default;
};

struct FileLockResult {
    int error = 0; // 0, 2 (file not found), 5 (held by another process), 19 (may not be written)
    std::unique_ptr<FileLock> lock;
};

// Opens the existing file for writing and takes the writer lock without waiting.
FileLockResult LockForWriting(const std::string& path);

// Opens the existing file with write access, letting other processes read it but not write it; the
// handle is held as long as the result's lock lives. Error 5 also when another process has the file
// open for writing (a running copy of the program).
FileLockResult OpenDenyingWrites(const std::string& path);

} // namespace kw::os
