#pragma once

#include "logbook/core/base/CommandLine.h"

#include <string>
#include <string_view>

namespace kw {

namespace os {
class Os;
}

// Where the data files lie, each name complete with the data folder. An empty data folder is the
// current working folder.
struct ProgramPaths {
    std::string dataFolder;
    std::string tripFileName;
    std::string parameterFileName;
    std::string startMarkerName;
};

// Empty in portable mode; else the shell folder "Common AppData" with Nordak/Kilometerwart/ below it,
// or empty when that value is missing or blank.
std::string FindDataFolder(os::Os& os, bool portable);
ProgramPaths MakeProgramPaths(const std::string& dataFolder);

} // namespace kw
