#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kw::installer {

// A file read or written in blocks, which remembers the error code of its last failure.
class BlockFile {
public:
    BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile() { Close(); }

    // Creates the file anew for writing (an existing one is emptied).
    bool Create(const std::string& path);
    bool OpenForReading(const std::string& path);
    // Opens the file for writing without emptying it (creates it when missing): tells whether it may be
    // written, which a running program may not.
    bool OpenToAppend(const std::string& path);
    // Hands what was written to the disk; false when that fails (a full disk).
    bool Sync();
    // False when a write failed or the content could not be flushed to the file.
    bool Close();

    bool IsOpen() const { return file_ != nullptr; }
    std::FILE* Handle() const { return file_; }
    int ErrorCode() const { return error_; }

    bool Seek(std::int64_t offset);
    // The number of bytes read; 0 at the end or on failure.
    std::size_t Read(char* buffer, std::size_t size);
    bool Write(const char* buffer, std::size_t size);

private:
    enum class Mode { Read, Create, Append };
    bool Open(const std::string& path, Mode mode);
    void Fail();

    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool writeFailed_ = false;
};

// The size of the file, or -1 when there is none.
std::int64_t SizeOfFileNamed(const std::string& path);
bool FileNamedExists(const std::string& path);
bool RemoveFileNamed(const std::string& path);
// Moves the file from over the file to, which is replaced at once: to is either the old or the new file.
bool ReplaceFileNamed(const std::string& from, const std::string& to);
// Lets everyone run the file (the installed program); nothing to do on Windows.
void MakeExecutable(const std::string& path);

} // namespace kw::installer
