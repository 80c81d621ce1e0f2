#include "logbook/core/base/CommandLine.h"

#include <algorithm>

namespace kw {

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t bytes = 0;
    for (std::size_t characters = 0; bytes < text.size() && characters < count; ++characters) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) {
            ++bytes;
        }
    }
    return text.substr(0, bytes);
}

std::string_view CommandTail(std::string_view commandLine) {
    std::size_t end;
    if (!commandLine.empty() && commandLine.front() == '"') {
        end = commandLine.find('"', 1);
        end = end == std::string_view::npos ? commandLine.size() : end + 1;
    } else {
        end = std::min(commandLine.find_first_of(" \t"), commandLine.size());
    }
    std::string_view tail = commandLine.substr(end);
    const auto first = tail.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : tail.substr(first);
}

bool HasUninstallSwitch(std::string_view commandTail) {
    return FirstCharacters(commandTail, kCommandLength).find("/UnInstall") != std::string_view::npos;
}

} // namespace kw
