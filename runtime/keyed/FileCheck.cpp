#include "runtime/keyed/FileCheck.h"

#include "runtime/keyed/ErrorCodes.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace kw::keyed {
namespace {

constexpr std::size_t kHeaderSize = 100;
#ifdef _WIN32
constexpr int kNoSpaceError = 112; // ERROR_DISK_FULL
#else
constexpr int kNoSpaceError = ENOSPC;
#endif

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A journal or write-ahead log left with content: the file's own header may not tell its size yet.
bool HasPendingLog(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path + suffix, error);
        if (!error && size > 0) {
            return true;
        }
    }
    return false;
}

int CheckMarks(const std::array<unsigned char, kHeaderSize>& header, std::int64_t fileSize,
               const Layout& layout, bool journalPending) {
    static constexpr char kMagic[] = "SQLite format 3";
    for (std::size_t i = 0; i < sizeof kMagic; ++i) {
        if (header[i] != static_cast<unsigned char>(kMagic[i])) {
            return kInvalidFile;
        }
    }
    const std::uint32_t rawPageSize = std::uint32_t{header[16]} << 8 | header[17];
    const std::uint32_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || header[18] > 2 || header[19] > 2) {
        return kInvalidFile;
    }
    if (BigEndian32(&header[68]) != layout.applicationId) {
        return kInvalidFile;
    }
    const auto version = static_cast<std::int32_t>(BigEndian32(&header[60]));
    if (version < 1 || version > layout.schemaVersion) {
        return kInvalidFile;
    }
    // A pending journal means a write was cut short; SQLite puts the file right when it opens it, so
    // its size may not fit yet.
    if (!journalPending) {
        const std::uint32_t pageCount = BigEndian32(&header[28]);
        const bool countValid = pageCount != 0 && BigEndian32(&header[24]) == BigEndian32(&header[92]);
        if (fileSize % pageSize != 0 ||
            (countValid && fileSize < static_cast<std::int64_t>(pageCount) * pageSize)) {
            return kInvalidFile;
        }
    }
    return kOk;
}

} // namespace

int MapSqliteResult(int rc, int systemError) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return kOk;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return kAccessDenied;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: // the file is there: what cannot be opened is a journal in a locked folder
        return kWriteProtected;
    case SQLITE_FULL:
        return kDiskFull;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return kInvalidFile;
    case SQLITE_CONSTRAINT:
        return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ? kDuplicateKey
                                                                                    : kInvalidFile;
    default: // IOERR, NOMEM and the rest; a log that cannot grow on a full disk is an IOERR
        return systemError == kNoSpaceError ? kDiskFull : kFileSystemError;
    }
}

int CheckExists(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return kFileNotFound;
    }
    if (error) {
        return kAccessDenied;
    }
    return status.type() == std::filesystem::file_type::regular ? kOk : kInvalidFile;
}

int CheckHeader(const std::string& path, const Layout& layout) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs == nullptr) {
        return kFileSystemError;
    }
    const std::string journal = path + "-journal";
    const std::string wal = path + "-wal";
    sqlite3_filename name = sqlite3_create_filename(path.c_str(), journal.c_str(), wal.c_str(), 0, nullptr);
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (name == nullptr || file == nullptr) {
        sqlite3_free_filename(name);
        sqlite3_free(file);
        return kFileSystemError;
    }
    file->pMethods = nullptr;
    int outFlags = 0;
    int rc = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &outFlags);
    int result = MapSqliteResult(rc);
    if (rc == SQLITE_OK) {
        sqlite3_int64 size = 0;
        std::array<unsigned char, kHeaderSize> header{};
        rc = file->pMethods->xFileSize(file, &size);
        if (rc != SQLITE_OK) {
            result = kFileSystemError;
        } else if (size < static_cast<sqlite3_int64>(kHeaderSize)) {
            result = kInvalidFile;
        } else if (file->pMethods->xRead(file, header.data(), kHeaderSize, 0) != SQLITE_OK) {
            result = kFileSystemError;
        } else {
            result = CheckMarks(header, size, layout, HasPendingLog(path));
        }
    }
    if (file->pMethods != nullptr) {
        file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return result;
}

} // namespace kw::keyed
