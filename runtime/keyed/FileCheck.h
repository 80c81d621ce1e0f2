#pragma once

#include "runtime/keyed/Layout.h"

#include <string>

namespace kw::keyed {

// Error code (ErrorCodes.h) of an SQLite result code, plain or extended; systemError is the
// operating system's code behind it (sqlite3_system_errno), telling a full disk from other failures.
int MapSqliteResult(int rc, int systemError = 0);

// 0 when the path names an existing regular file, 2 when nothing is there, 5 when it cannot be
// looked at, 47 for anything else (a folder, a pipe, a device): opening those could wait for good.
int CheckExists(const std::string& path);

// Reads the 100-byte database header through SQLite's own file layer, before any connection opens
// the file, so that a file that is not ours is refused before SQLite could write to it (rolling back
// a journal, checkpointing a log). 0 when the header carries our marks, 47 when not, 5 when the file
// cannot be read, 90 on I/O errors.
int CheckHeader(const std::string& path, const Layout& layout);

} // namespace kw::keyed
