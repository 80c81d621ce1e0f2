#include "installer/core/InstallerTrailer.h"

#include <algorithm>

namespace kw::installer {
namespace {

constexpr std::size_t kNumbersSize = 2 * InstallerTrailer::kSlots * 4;

void PutLittleEndian(std::int32_t value, unsigned char* out) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

std::int32_t GetLittleEndian(const unsigned char* in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

bool ReadAt(std::FILE* file, std::int64_t offset, unsigned char* buffer, std::size_t size) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, size, file) == size;
}

} // namespace

std::array<unsigned char, InstallerTrailer::kSize> EncodeTrailer(const InstallerTrailer& trailer) {
    std::array<unsigned char, InstallerTrailer::kSize> bytes{};
    std::copy(trailer.FooterLine.begin(), trailer.FooterLine.end(), bytes.begin());
    unsigned char* numbers = bytes.data() + InstallerTrailer::kFooterSize;
    for (std::size_t i = 0; i < InstallerTrailer::kSlots; ++i) {
        PutLittleEndian(trailer.PayloadStart[i], numbers + 4 * i);
        PutLittleEndian(trailer.PayloadSize[i], numbers + 4 * (InstallerTrailer::kSlots + i));
    }
    return bytes;
}

InstallerTrailer DecodeTrailer(const std::array<unsigned char, InstallerTrailer::kSize>& bytes) {
    InstallerTrailer trailer;
    std::copy_n(bytes.begin(), InstallerTrailer::kFooterSize, trailer.FooterLine.begin());
    const unsigned char* numbers = bytes.data() + InstallerTrailer::kFooterSize;
    for (std::size_t i = 0; i < InstallerTrailer::kSlots; ++i) {
        trailer.PayloadStart[i] = GetLittleEndian(numbers + 4 * i);
        trailer.PayloadSize[i] = GetLittleEndian(numbers + 4 * (InstallerTrailer::kSlots + i));
    }
    return trailer;
}

std::optional<InstallerTrailer> ReadTrailer(std::FILE* file, std::int64_t fileSize) {
    if (fileSize < static_cast<std::int64_t>(InstallerTrailer::kSize)) {
        return std::nullopt;
    }
    std::array<unsigned char, InstallerTrailer::kSize> bytes{};
    if (!ReadAt(file, fileSize - 120, bytes.data(), InstallerTrailer::kFooterSize) ||
        !ReadAt(file, fileSize - 40, bytes.data() + InstallerTrailer::kFooterSize, kNumbersSize)) {
        return std::nullopt;
    }
    return DecodeTrailer(bytes);
}

bool AppendTrailer(std::FILE* file, const InstallerTrailer& trailer) {
    const auto bytes = EncodeTrailer(trailer);
    return std::fseek(file, 0, SEEK_END) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool PayloadsFitFile(const InstallerTrailer& trailer, std::int64_t fileSize) {
    const std::int64_t first = trailer.PayloadStart[0];
    const std::int64_t payloadEnd = fileSize - static_cast<std::int64_t>(InstallerTrailer::kSize);
    if (first <= 0 || first > payloadEnd) {
        return false;
    }
    for (std::size_t i = 0; i < InstallerTrailer::kSlots; ++i) {
        const std::int64_t start = trailer.PayloadStart[i];
        const std::int64_t size = trailer.PayloadSize[i];
        if (start < 0 || size < 0) {
            return false;
        }
        if (start != 0 && (start < first || start + size > payloadEnd)) {
            return false;
        }
    }
    return true;
}

std::int64_t TotalPayloadSize(const InstallerTrailer& trailer) {
    std::int64_t total = 0;
    for (const std::int32_t size : trailer.PayloadSize) {
        total += size;
    }
    return total;
}

} // namespace kw::installer
