#pragma once

#include <cstdint>

namespace kw::installer {

// The installer file is checked and the payloads copied in blocks of this many bytes.
constexpr std::int64_t kBlockSize = 512;

// Progress of the readability pass after the block at blockStart: the share of the payload area
// (from firstStart to the end of the file) before that block, whole percent, truncated.
int CheckProgress(std::int64_t blockStart, std::int64_t firstStart, std::int64_t fileSize);

// Progress of the copy after blockCount blocks: every block counts as 512 bytes against the sum of all
// payload sizes, so short last blocks can carry it above 100. With nothing to copy it is 100.
std::int64_t CopyProgress(std::int64_t blockCount, std::int64_t totalPayloadSize);

// What the progress bar shows of a value: 0 to 100.
int ShownProgress(std::int64_t value);

} // namespace kw::installer
