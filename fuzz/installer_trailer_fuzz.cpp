// Links: kw_installer_core
// Arbitrary bytes as the installer's own file: a trailer whose payloads do not fit is refused before
// anything is written, and a payload that is accepted is copied with exactly its size.
#include "fuzz/FuzzSupport.h"
#include "installer/core/InstallerFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = kw::fuzz::ScratchFolder();
    const std::string path = (folder / "install_kilometerwart").string();
    const std::string target = (folder / "payload").string();
    kw::fuzz::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(target);

    kw::installer::InstallerFile file;
    if (file.Open(path) != 0) {
        return 0;
    }
    const kw::installer::InstallerTrailer& trailer = file.Trailer();
    kw::fuzz::Require(kw::installer::PayloadsFitFile(trailer, static_cast<std::int64_t>(size)));
    kw::fuzz::Require(file.CheckReadable([](int) {}) == 0);
    for (std::size_t slot = 1; slot <= kw::installer::InstallerTrailer::kSlots; ++slot) {
        std::int64_t blocks = 0;
        const auto result = file.CopyPayload(slot, target, blocks, [] {});
        const std::int32_t start = trailer.PayloadStart[slot - 1];
        if (start != 0) {
            kw::fuzz::Require(result == kw::installer::CopyResult::Copied);
            const std::string copied = kw::fuzz::ReadBytes(target);
            kw::fuzz::Require(copied.size() == static_cast<std::size_t>(trailer.PayloadSize[slot - 1]));
            kw::fuzz::Require(copied ==
                              std::string_view(reinterpret_cast<const char*>(data) + start, copied.size()));
        }
        std::filesystem::remove(target);
    }
    return 0;
}
