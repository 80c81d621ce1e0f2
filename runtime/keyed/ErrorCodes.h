#pragma once

namespace kw::keyed {

// Error codes of the keyed-file layer. Every operation leaves one; callers read it at once.
enum ErrorCode : int {
    kOk = 0,
    kFileNotFound = 2,
    kAccessDenied = 5,        // also: another process holds the file for writing, or the file is read-only
    kRecordNotAvailable = 33, // read next/previous ran off the end, or nothing to delete/rewrite
    kRecordNotFound = 35,     // get by key found nothing
    kFileNotOpen = 37,
    kDuplicateKey = 40,
    kInvalidFile = 47,     // not a file of ours: foreign database, damaged or truncated file, newer schema
    kFileSystemError = 90, // disk full, I/O error
};

} // namespace kw::keyed
