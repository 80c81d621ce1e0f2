#pragma once

namespace kw::keyed {

// Error codes of the keyed-file layer. Every operation leaves one; callers read it at once.
enum ErrorCode : int {
    kOk = 0,
    kFileNotFound = 2,
    kAccessDenied = 5,        // another process holds the file for writing, or the file may not be looked at
    kWriteProtected = 19,     // the file, its folder or the medium may not be written
    kInterruptedWrite = 21,   // a writer was cut short; only a connection that may write completes it
    kRecordNotAvailable = 33, // read next/previous ran off the end, or nothing to delete/rewrite
    kRecordNotFound = 35,     // get by key found nothing
    kFileNotOpen = 37,
    kDuplicateKey = 40,
    kInvalidFile = 47,     // not a file of ours: foreign database, damaged or truncated file, newer schema
    kFileSystemError = 90, // I/O error
    kDiskFull = 112,       // no space left on the medium
};

} // namespace kw::keyed
