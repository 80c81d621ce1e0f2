#include "logbook/core/base/CommandLine.h"

#include <algorithm>
#include <string>

namespace kw {
namespace {

#ifdef _WIN32
constexpr bool kNameWithoutExtension = false;
#else
constexpr bool kNameWithoutExtension = true;
#endif

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// The program as the command line names it, quoted or not; nothing when the cut line does not hold all
// of it.
std::string_view ProgramToken(std::string_view line, bool cut) {
    if (!line.empty() && line.front() == '"') {
        const auto close = line.find('"', 1);
        return close == std::string_view::npos ? std::string_view{} : line.substr(1, close - 1);
    }
    const auto end = line.find_first_of(" \t");
    if (end == std::string_view::npos && cut) {
        return {};
    }
    return line.substr(0, end);
}

} // namespace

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

bool IsPortable(std::string_view commandLine) {
    const std::string_view first = FirstCharacters(commandLine, kCommandLength);
    const std::string upper = UpperAscii(first);
    const auto exe = upper.find(".EXE");
    if (exe != std::string::npos && exe >= 3 && upper.compare(exe - 3, 3, "USB") == 0) {
        return true;
    }
    if (!kNameWithoutExtension) {
        return false;
    }
    std::string_view program = ProgramToken(upper, first.size() < commandLine.size());
    program = program.substr(program.find_last_of('/') + 1);
    return program.size() >= 3 && program.find('.') == std::string_view::npos &&
           program.substr(program.size() - 3) == "USB";
}

} // namespace kw
