#pragma once

#include "installer/core/BlockFile.h"
#include "installer/core/InstallerTrailer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kw::installer {

enum class CopyResult { Copied, NotWritten, SourceUnreadable };
enum class CheckStep { BlockRead, Through, Unreadable };

// The installer's own file, open for reading until the installer ends, with the payloads its trailer
// describes.
class InstallerFile {
public:
    // Opens the file and reads its trailer: 0, the system's error code, or kErrorInvalidData when the
    // file ends in no trailer whose payloads fit into it.
    int Open(const std::string& path);

    const InstallerTrailer& Trailer() const { return trailer_; }
    std::int64_t Size() const { return size_; }

    // Reads every block from the first payload to the end of the file; after each block progress gets
    // the share read before it. 0, or kErrorUnreadableBlock at the first block that yields no byte.
    int CheckReadable(const std::function<void(int)>& progress);
    // The same pass a block at a time, so that a window can draw and answer between the blocks.
    // StartCheck positions at the first payload (false: it cannot); each CheckNextBlock then reads one
    // block and sets progress to the share read before it, until the pass is through or a block yields
    // no byte.
    bool StartCheck();
    CheckStep CheckNextBlock(int& progress);

    // Writes payload slot (1 to 5) into a new file target; after each block afterBlock is called, and
    // blockCount counts the blocks. A slot whose start is 0 is skipped.
    CopyResult CopyPayload(std::size_t slot, const std::string& target, std::int64_t& blockCount,
                           const std::function<void()>& afterBlock);

private:
    BlockFile file_;
    InstallerTrailer trailer_;
    std::int64_t size_ = 0;
    std::int64_t checkAt_ = 0;
};

} // namespace kw::installer
