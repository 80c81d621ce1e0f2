#pragma once

#include "runtime/os/FileLock.h"

#include <memory>
#include <string>

namespace kw {

// Opens the existing file for writing, letting others read but not write; the open handle while it
// is held, nothing when the file is missing, not writable or held by another process. The name counts
// with at most 249 characters.
std::unique_ptr<os::FileLock> CanOpenForWriting(const std::string& name);

} // namespace kw
