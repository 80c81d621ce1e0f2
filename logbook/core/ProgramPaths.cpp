#include "logbook/core/ProgramPaths.h"

#include "logbook/core/FixedText.h"
#include "runtime/os/Os.h"

namespace kw {
namespace {

constexpr std::string_view kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

} // namespace

std::string FindDataFolder(os::Os& os, bool portable) {
    if (portable) {
        return {};
    }
    const auto value = os.ReadRegistryValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common AppData");
    if (!value) {
        return {};
    }
    const std::string_view trimmed = TrimTrailingBlanks(*value);
    if (trimmed.empty()) {
        return {};
    }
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
