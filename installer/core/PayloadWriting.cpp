#include "installer/core/PayloadWriting.h"

#include "installer/core/BlockFile.h"
#include "installer/core/InstallNames.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace kw::installer {
namespace {

constexpr std::size_t kTemplateSlot = 2;

} // namespace

std::string PartFileName(const std::string& target) {
    return target + ".neu";
}

bool IsLinkToForeignFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        return false;
    }
    const std::string inside = folder + static_cast<char>(std::filesystem::path::preferred_separator);
    return !std::filesystem::is_directory(path, error) ||
           !FileNamedExists(inside + std::string(ProgramFileName())) ||
           !FileNamedExists(inside + std::string(PayloadName(2)));
}

PayloadsWritten WritePayloads(InstallerFile& file, const std::string& programFolder, std::int64_t& blockCount,
                              const std::function<void()>& afterBlock) {
    struct Payload {
        std::size_t slot;
        std::string target;
        std::string part;
    };
    std::vector<Payload> payloads;
    for (std::size_t slot = 1; slot <= InstallerTrailer::kSlots; ++slot) {
        if (!PayloadName(slot).empty()) {
            const std::string target = programFolder + std::string(PayloadName(slot));
            payloads.push_back({slot, target, PartFileName(target)});
        }
    }
    // Also what an interrupted installation left behind, so that no stale part is moved into place.
    const auto discardParts = [&payloads] {
        for (const Payload& payload : payloads) {
            RemoveFileNamed(payload.part);
        }
    };
    discardParts();
    for (const Payload& payload : payloads) {
        const CopyResult result = file.CopyPayload(payload.slot, payload.part, blockCount, afterBlock);
        if (result != CopyResult::Copied) {
            discardParts();
            return {result, payload.target};
        }
        // Every payload but the uninstall template is a program.
        if (payload.slot != kTemplateSlot) {
            MakeExecutable(payload.part);
        }
    }
    // The program (slot 1) last: a program file in the folder stands for a whole installation.
    for (auto payload = payloads.rbegin(); payload != payloads.rend(); ++payload) {
        if (FileNamedExists(payload->part) && !ReplaceFileNamed(payload->part, payload->target)) {
            discardParts();
            return {CopyResult::NotWritten, payload->target};
        }
    }
    return {};
}

} // namespace kw::installer
