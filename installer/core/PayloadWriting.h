#pragma once

#include "installer/core/InstallerFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kw::installer {

// The name a payload is written under beside its target until it is complete. It shares the target's
// start, so that the uninstall's patterns on Windows ("*.e*", "*.i*") take a forgotten one along.
std::string PartFileName(const std::string& target);

// True when the program folder (without its trailing separator) is a symbolic link that does not lead
// to an installation of ours (the program file and the uninstall template): the installer would write
// into, and the uninstall later delete from, a folder it did not make.
bool IsLinkToForeignFolder(const std::string& folder);

struct PayloadsWritten {
    CopyResult result = CopyResult::Copied;
    // The target that could not be written.
    std::string file;
};

// Writes the payloads that have a PayloadName into the program folder (ending in its separator) under
// those names. Each is written under its PartFileName first and handed to the disk; only when all are
// complete are they moved over their targets, the program file last. So a full disk or an unreadable
// installer file leaves the folder as it was: an earlier installation whole and runnable, or no program file
// at all, and no part files. After each block afterBlock is called; blockCount counts the blocks.
PayloadsWritten WritePayloads(InstallerFile& file, const std::string& programFolder, std::int64_t& blockCount,
                              const std::function<void()>& afterBlock);

} // namespace kw::installer
