#include "logbook/core/FixedText.h"

#include "runtime/keyed/Cp1252.h"

#include <cstring>

namespace kw {

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 8);
    keyed::AppendCp1252AsUtf8(cp1252, out);
    return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& cp1252) {
    return keyed::Utf8ToCp1252(utf8, cp1252);
}

void SetFixed(char* field, std::size_t size, std::string_view cp1252) {
    const std::size_t n = cp1252.size() < size ? cp1252.size() : size;
    if (n > 0) { // an empty view may carry a null pointer, which memcpy must not get
        std::memcpy(field, cp1252.data(), n);
    }
    std::memset(field + n, ' ', size - n);
}

bool SetFixedFromUtf8(char* field, std::size_t size, std::string_view utf8) {
    std::string cp1252;
    if (!Utf8ToCp1252(utf8, cp1252)) {
        return false;
    }
    SetFixed(field, size, cp1252);
    return true;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view TrimmedFixed(const char* field, std::size_t size) {
    return TrimTrailingBlanks({field, size});
}

} // namespace kw
