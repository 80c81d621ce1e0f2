#pragma once

#include <cstddef>
#include <string_view>

namespace kw {

// The part of the command line that the program looks at, in characters.
inline constexpr std::size_t kCommandLength = 200;

// The first count characters of a UTF-8 text (the whole text when it is shorter).
std::string_view FirstCharacters(std::string_view text, std::size_t count);

// The command line after the program name, without the blanks that separate them.
std::string_view CommandTail(std::string_view commandLine);

// "/UnInstall", exactly so written, within the first 200 characters of the command tail.
bool HasUninstallSwitch(std::string_view commandTail);

} // namespace kw
