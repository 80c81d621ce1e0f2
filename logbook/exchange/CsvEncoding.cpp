#include "logbook/exchange/CsvEncoding.h"

#include "logbook/core/FixedText.h"

#include <algorithm>

namespace kw {
namespace {

// Length of the UTF-8 sequence at bytes[i], 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() - i <= extra) {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = cp << 6 | (next & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return 0;
    }
    return extra + 1;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII runs are the bulk of every file.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t FirstByteOfMixedEncoding(std::string_view bytes) {
    std::size_t firstInvalid = std::string_view::npos;
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size() && (firstInvalid == std::string_view::npos || !multiByte)) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0) {
            firstInvalid = std::min(firstInvalid, i);
            ++i;
        } else {
            multiByte = true;
            i += length;
        }
    }
    return multiByte ? firstInvalid : std::string_view::npos;
}

std::string_view WithoutBom(std::string_view bytes) {
    return bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes;
}

DecodedCsv DecodeCsvBytes(std::string_view bytes) {
    bytes = WithoutBom(bytes);
    if (IsValidUtf8(bytes)) {
        return {std::string(bytes), CsvEncoding::Utf8};
    }
    return {Cp1252ToUtf8(bytes), CsvEncoding::Cp1252};
}

std::string FirstCharacterNotInCp1252(std::string_view utf8) {
    std::size_t i = 0;
    std::string ignored;
    while (i < utf8.size()) {
        const std::size_t length = SequenceLength(utf8, i);
        if (length == 0) {
            return std::string(utf8.substr(i, 1));
        }
        const std::string_view character = utf8.substr(i, length);
        if (!Utf8ToCp1252(character, ignored)) {
            return std::string(character);
        }
        i += length;
    }
    return {};
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

} // namespace kw
