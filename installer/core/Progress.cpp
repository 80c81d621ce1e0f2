#include "installer/core/Progress.h"

namespace kw::installer {

int CheckProgress(std::int64_t blockStart, std::int64_t firstStart, std::int64_t fileSize) {
    const std::int64_t area = fileSize - firstStart;
    if (area <= 0) {
        return 100;
    }
    return static_cast<int>((blockStart - firstStart) * 100 / area);
}

std::int64_t CopyProgress(std::int64_t blockCount, std::int64_t totalPayloadSize) {
    if (totalPayloadSize <= 0) {
        return 100;
    }
    return blockCount * kBlockSize * 100 / totalPayloadSize;
}

int ShownProgress(std::int64_t value) {
    return value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
}

} // namespace kw::installer
