/*
 * Decides where the program keeps its data. IsPortable looks at the first kCommandLength
 * characters of the command line for a program name ending in "USB", either with ".EXE" or, off
 * Windows, with no extension. FindDataFolder reads the common application-data folder from the
 * registry through the os layer unless the program is portable. MakeProgramPaths joins a folder
 * with the fixed file names, so an empty folder leaves bare file names.
 */
#include "logbook/core/ProgramPaths.h"

#include "logbook/core/FixedText.h"
#include "runtime/os/Os.h"

#include <algorithm>

namespace kw {
namespace {

constexpr std::string_view kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

#ifdef _WIN32
// Only off Windows does a program name without an extension count as portable.
constexpr bool kNameWithoutExtension = false;
#else
constexpr bool kNameWithoutExtension = true;
#endif

std::string UpperAscii(std::string_view text) {
    // Only a to z are changed; every other byte, including non-ASCII ones, is kept.
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// The program as the command line names it, quoted or not; nothing when the cut line does not hold all
// of it.
std::string_view ProgramToken(std::string_view line, bool cut) {
    // A quoted program runs to the closing quote; without one, the cut line may have lost the
    // rest, so nothing is returned.
    if (!line.empty() && line.front() == '"') {
        const auto close = line.find('"', 1);
        return close == std::string_view::npos ? std::string_view{} : line.substr(1, close - 1);
    }
    const auto end = line.find_first_of(" \t");
    // An unquoted line with no blank is the program itself, unless it was cut and so may be
    // incomplete.
    if (end == std::string_view::npos && cut) {
        return {};
    }
    return line.substr(0, end);
}

} // namespace

bool IsPortable(std::string_view commandLine) {
    const std::string_view first = FirstCharacters(commandLine, kCommandLength);
    const std::string upper = UpperAscii(first);
    const auto exe = upper.find(".EXE");
    // The check is case-insensitive, and "USB" must come directly before the first ".EXE":
    // "KWUSB.EXE" counts.
    if (exe != std::string::npos && exe >= 3 && upper.compare(exe - 3, 3, "USB") == 0) {
        return true;
    }
    if (!kNameWithoutExtension) {
        return false;
    }
    std::string_view program = ProgramToken(upper, first.size() < commandLine.size());
    // When there is no '/', npos + 1 wraps to 0 and the whole token is kept; only '/' is treated
    // as a path separator.
    program = program.substr(program.find_last_of('/') + 1);
    // "/opt/kwusb -x", for example, gives "KWUSB", which has no dot and ends in "USB", so it
    // counts.
    return program.size() >= 3 && program.find('.') == std::string_view::npos &&
           program.substr(program.size() - 3) == "USB";
}

std::string FindDataFolder(os::Os& os, bool portable) {
    if (portable) {
        return {};
    }
    const auto value = os.ReadRegistryValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common AppData");
    if (!value) {
        return {};
    }
    // A value that is blank after trimming counts as no folder, just like a missing one.
    const std::string_view trimmed = TrimTrailingBlanks(*value);
    if (trimmed.empty()) {
        return {};
    }
    // The folder gets two fixed subfolders and a trailing separator, so MakeProgramPaths can
    // append file names directly.
    const char separator = os.Separator();
    std::string folder(trimmed);
    folder += separator;
    folder += "Nordak";
    folder += separator;
    folder += "Kilometerwart";
    folder += separator;
    return folder;
}

ProgramPaths MakeProgramPaths(const std::string& dataFolder) {
    return ProgramPaths{dataFolder, dataFolder + "Kilometerwart.dat", dataFolder + "Para.dat",
                        dataFolder + "Start.inf"};
}

} // namespace kw
