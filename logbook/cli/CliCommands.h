#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kw::os {
class Os;
}

namespace kw::cli {

enum ExitCode : int {
    kExitDone = 0,    // everything was stored or written
    kExitRefused = 1, // a trip was refused
    kExitFailed = 2,  // wrong arguments, or a file that cannot be read or written
};

// Runs kilometerwart-cli with its arguments (without the program name). The data folder is found as
// Kilometerwart finds it, through os, unless --data-folder names it.
int RunCli(const std::vector<std::string>& args, os::Os& os, std::ostream& out, std::ostream& err);

} // namespace kw::cli
