#include "installer/core/InstallerFile.h"

#include "installer/core/Progress.h"
#include "installer/core/StartChecks.h"

#include <algorithm>

namespace kw::installer {

int InstallerFile::Open(const std::string& path) {
    size_ = SizeOfFileNamed(path);
    if (!file_.OpenForReading(path)) {
        return file_.ErrorCode();
    }
    const auto trailer = ReadTrailer(file_.Handle(), size_);
    if (!trailer || !PayloadsFitFile(*trailer, size_)) {
        return kErrorInvalidData;
    }
    trailer_ = *trailer;
    return 0;
}

int InstallerFile::CheckReadable(const std::function<void(int)>& progress) {
    if (!StartCheck()) {
        return kErrorUnreadableBlock;
    }
    for (int shown = 0;;) {
        switch (CheckNextBlock(shown)) {
        case CheckStep::BlockRead:
            progress(shown);
            break;
        case CheckStep::Through:
            return 0;
        case CheckStep::Unreadable:
            return kErrorUnreadableBlock;
        }
    }
}

bool InstallerFile::StartCheck() {
    checkAt_ = trailer_.PayloadStart[0];
    return file_.Seek(checkAt_);
}

CheckStep InstallerFile::CheckNextBlock(int& progress) {
    if (checkAt_ >= size_) {
        return CheckStep::Through;
    }
    char block[kBlockSize];
    if (file_.Read(block, kBlockSize) == 0) {
        return CheckStep::Unreadable;
    }
    progress = CheckProgress(checkAt_, trailer_.PayloadStart[0], size_);
    checkAt_ += kBlockSize;
    return CheckStep::BlockRead;
}

CopyResult InstallerFile::CopyPayload(std::size_t slot, const std::string& target, std::int64_t& blockCount,
                                      const std::function<void()>& afterBlock) {
    const std::int64_t start = trailer_.PayloadStart[slot - 1];
    if (start == 0) {
        return CopyResult::Copied;
    }
    BlockFile out;
    bool written = out.Create(target);
    if (!file_.Seek(start)) {
        return CopyResult::SourceUnreadable;
    }
    char block[kBlockSize];
    for (std::int64_t remaining = trailer_.PayloadSize[slot - 1]; remaining > 0;) {
        const auto length = static_cast<std::size_t>(std::min(remaining, kBlockSize));
        if (file_.Read(block, length) != length) {
            return CopyResult::SourceUnreadable;
        }
        written = written && out.Write(block, length);
        ++blockCount;
        afterBlock();
        remaining -= static_cast<std::int64_t>(length);
    }
    written = written && out.Sync();
    written = out.Close() && written;
    return written ? CopyResult::Copied : CopyResult::NotWritten;
}

} // namespace kw::installer
