#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace kw::installer {

// The last 120 bytes of the installer file: a line of text, then where the payloads lie. Starts are
// absolute offsets into the installer file; a start of 0 marks an unused slot.
struct InstallerTrailer {
    static constexpr std::size_t kSize = 120;
    static constexpr std::size_t kFooterSize = 80;
    static constexpr std::size_t kSlots = 5;

    std::array<char, kFooterSize> FooterLine{}; // Windows-1252, blank-filled, no terminating zero
    std::array<std::int32_t, kSlots> PayloadStart{};
    std::array<std::int32_t, kSlots> PayloadSize{};
};

// The trailer as it is stored: the footer line, five starts, five sizes, little-endian.
std::array<unsigned char, InstallerTrailer::kSize> EncodeTrailer(const InstallerTrailer& trailer);
InstallerTrailer DecodeTrailer(const std::array<unsigned char, InstallerTrailer::kSize>& bytes);

// Reads the trailer at the end of a file of fileSize bytes: the footer line at fileSize - 120, the starts
// and sizes as one block at fileSize - 40. Nothing when the file is shorter than a trailer or a read fails.
std::optional<InstallerTrailer> ReadTrailer(std::FILE* file, std::int64_t fileSize);
// Appends the trailer at the end of the file.
bool AppendTrailer(std::FILE* file, const InstallerTrailer& trailer);

// True when every used slot lies inside the payload area: slot 1 is used, no start or size is negative,
// and every used payload starts at or after slot 1 and ends before the trailer.
bool PayloadsFitFile(const InstallerTrailer& trailer, std::int64_t fileSize);

// The sum of all five sizes, unused slots included, as the copy's progress counts it.
std::int64_t TotalPayloadSize(const InstallerTrailer& trailer);

} // namespace kw::installer
