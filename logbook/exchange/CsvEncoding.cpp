#include "logbook/exchange/CsvEncoding.h"

#include "logbook/core/FixedText.h"
#include "logbook/core/Utf8Text.h"

#include <algorithm>

namespace kw {
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII runs are the bulk of every file.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, i);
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
        const std::size_t length = Utf8SequenceLength(bytes, i);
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
        const std::size_t length = Utf8SequenceLength(utf8, i);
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
