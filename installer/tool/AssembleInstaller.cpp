// The installer's build step: writes the installer image, then each payload byte for byte, then the
// trailer with the payloads' absolute offsets in the new file and the publisher's footer line.
//
//   assemble_installer OUTPUT IMAGE PAYLOAD1 [PAYLOAD2 ...]
#include "installer/core/InstallerTrailer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The publisher's notice under the installer's title, in Windows-1252.
constexpr std::string_view kFooterLine =
    "Freeware \x96 Weitergabe nur unver\xE4ndert und kostenlos \xB7 \xA9 2014 Nordak";

bool Append(std::FILE* out, const char* path, std::int64_t& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s kann nicht gelesen werden.\n", path);
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size = static_cast<std::int64_t>(bytes.size());
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    static_assert(kFooterLine.size() <= kw::installer::InstallerTrailer::kFooterSize);
    if (argc < 4 || argc > 3 + static_cast<int>(kw::installer::InstallerTrailer::kSlots)) {
        std::fprintf(stderr, "Aufruf: assemble_installer AUSGABE PROGRAMMBILD NUTZLAST1 [NUTZLAST2 ...]\n");
        return 2;
    }
    kw::installer::InstallerTrailer trailer;
    trailer.FooterLine.fill(' ');
    std::copy(kFooterLine.begin(), kFooterLine.end(), trailer.FooterLine.begin());

    std::FILE* out = std::fopen(argv[1], "wb");
    std::int64_t offset = 0;
    if (out == nullptr || !Append(out, argv[2], offset)) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        std::int64_t size = 0;
        if (!Append(out, argv[i], size) || offset + size > std::numeric_limits<std::int32_t>::max()) {
            std::fprintf(stderr, "%s kann nicht angeh\xC3\xA4ngt werden.\n", argv[i]);
            std::fclose(out);
            return 1;
        }
        trailer.PayloadStart[i - 3] = static_cast<std::int32_t>(offset);
        trailer.PayloadSize[i - 3] = static_cast<std::int32_t>(size);
        offset += size;
    }
    const bool written = kw::installer::AppendTrailer(out, trailer);
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", argv[1]);
        return 1;
    }
    // Runs like the image it was made from.
    std::error_code ignored;
    std::filesystem::permissions(argv[1], std::filesystem::status(argv[2], ignored).permissions(), ignored);
    return 0;
}
