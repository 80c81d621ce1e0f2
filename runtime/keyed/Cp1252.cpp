#include "runtime/keyed/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kw::keyed {
namespace {

// The characters of bytes 0x80..0x9F; 0 where Windows-1252 leaves the byte undefined.
constexpr std::array<char16_t, 32> kRange80 = {
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};

bool EncodeCp1252(char32_t c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (std::size_t i = 0; i < kRange80.size(); ++i) {
        if (kRange80[i] != 0 && kRange80[i] == c) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

char ToCp1252(char32_t c) {
    char byte = '?';
    return EncodeCp1252(c, byte) ? byte : '?';
}

// Decodes one character at text[pos]; advances pos. Broken sequences yield U+FFFD and skip one byte.
char32_t NextCharacter(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = c << 6 | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return c;
}

} // namespace

void AppendCp1252AsUtf8(std::string_view cp1252, std::string& utf8) {
    for (const char byte : cp1252) {
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (b < 0x80) {
            utf8 += byte;
            continue;
        }
        if (b < 0xA0) {
            c = kRange80[b - 0x80] != 0 ? kRange80[b - 0x80] : 0xFFFD;
        }
        if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
        } else {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void Utf8ToCp1252Field(std::string_view utf8, char* field, std::size_t size) {
    std::size_t out = 0;
    std::size_t pos = 0;
    while (out < size && pos < utf8.size()) {
        // Every row read comes through here: plain ASCII goes eight bytes at a time.
        const std::size_t limit = std::min(size - out, utf8.size() - pos);
        std::size_t run = 0;
        while (run + 8 <= limit) {
            std::uint64_t word;
            std::memcpy(&word, utf8.data() + pos + run, sizeof word);
            if ((word & 0x8080808080808080u) != 0) {
                break;
            }
            std::memcpy(field + out + run, &word, sizeof word);
            run += 8;
        }
        while (run < limit && static_cast<unsigned char>(utf8[pos + run]) < 0x80) {
            field[out + run] = utf8[pos + run];
            ++run;
        }
        out += run;
        pos += run;
        if (out == size || pos == utf8.size()) {
            break;
        }
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        // U+00A0..U+00FF, the umlauts and ß among them, keep their number as the byte.
        if ((lead == 0xC2 || lead == 0xC3) && pos + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[pos + 1]);
            const unsigned c = (lead & 0x1Fu) << 6 | (next & 0x3Fu);
            if ((next & 0xC0) == 0x80 && c >= 0xA0) {
                field[out++] = static_cast<char>(c);
                pos += 2;
                continue;
            }
        }
        field[out++] = ToCp1252(NextCharacter(utf8, pos));
    }
    std::memset(field + out, ' ', size - out);
}

bool Utf8ToCp1252(std::string_view utf8, std::string& cp1252) {
    cp1252.clear();
    cp1252.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char byte = 0;
        // Broken UTF-8 decodes to U+FFFD, which Windows-1252 cannot hold either.
        if (!EncodeCp1252(NextCharacter(utf8, pos), byte)) {
            return false;
        }
        cp1252 += byte;
    }
    return true;
}

} // namespace kw::keyed
