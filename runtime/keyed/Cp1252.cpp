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

// The length of the run of bytes below 0x80 at the start of text, eight at a time where it can.
std::size_t AsciiRun(std::string_view text) {
    std::size_t run = 0;
    while (run + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + run, sizeof word);
        if ((word & 0x8080808080808080u) != 0) {
            break;
        }
        run += 8;
    }
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) {
        ++run;
    }
    return run;
}

// Walks valid UTF-8 whose every character Windows-1252 holds: runs of ASCII go to ascii(run), each
// other character to byte(its Windows-1252 byte). False at the first character it cannot hold; broken
// UTF-8 decodes to U+FFFD, which it cannot hold either.
template <class Ascii, class Byte> bool ForEachCp1252(std::string_view utf8, Ascii ascii, Byte byte) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t run = AsciiRun(utf8.substr(pos));
        ascii(utf8.substr(pos, run));
        pos += run;
        if (pos == utf8.size()) {
            break;
        }
        char encoded = 0;
        if (!EncodeCp1252(NextCharacter(utf8, pos), encoded)) {
            return false;
        }
        byte(encoded);
    }
    return true;
}

} // namespace

void AppendCp1252AsUtf8(std::string_view cp1252, std::string& utf8) {
    // Every text written comes through here: plain ASCII is appended in runs.
    utf8.reserve(utf8.size() + 2 * cp1252.size());
    std::size_t pos = 0;
    while (pos < cp1252.size()) {
        const std::size_t run = AsciiRun(cp1252.substr(pos));
        utf8.append(cp1252.data() + pos, run);
        pos += run;
        if (pos == cp1252.size()) {
            break;
        }
        const auto b = static_cast<unsigned char>(cp1252[pos++]);
        char32_t c = b;
        if (b < 0xA0) {
            c = kRange80[b - 0x80] != 0 ? kRange80[b - 0x80] : 0xFFFD;
        }
        if (c < 0x800) {
            const char pair[2] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            utf8.append(pair, 2);
        } else {
            const char triple[3] = {static_cast<char>(0xE0 | c >> 12),
                                    static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                                    static_cast<char>(0x80 | (c & 0x3F))};
            utf8.append(triple, 3);
        }
    }
}

bool FitsCp1252Field(std::string_view utf8, std::size_t size) {
    std::size_t characters = 0;
    return ForEachCp1252(
               utf8, [&characters](std::string_view ascii) { characters += ascii.size(); },
               [&characters](char) { ++characters; }) &&
           characters <= size;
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
    return ForEachCp1252(
        utf8, [&cp1252](std::string_view ascii) { cp1252 += ascii; },
        [&cp1252](char byte) { cp1252 += byte; });
}

} // namespace kw::keyed
