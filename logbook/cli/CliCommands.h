#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kw {
struct ProgramPaths;
}
namespace kw::os {
class Os;
}

namespace kw::cli {

enum ExitCode : int {
    kExitDone = 0,    // everything was stored or written
    kExitRefused = 1, // a trip was refused
    kExitFailed = 2,  // wrong arguments, or a file that cannot be read or written
};

struct Arguments;

// The pdf command, the only one that paints and so needs Qt: each program that runs the commands
// supplies it, either writing the PDF itself or handing the command over to a program that can.
using PdfCommand =
    std::function<int(const Arguments& arguments, const ProgramPaths& paths, std::ostream& err)>;

// Runs kilometerwart-cli with its arguments (without the program name). The data folder is found as
// Kilometerwart finds it, through os, unless --data-folder names it.
int RunCli(const std::vector<std::string>& args, os::Os& os, std::ostream& out, std::ostream& err,
           const PdfCommand& pdf);

} // namespace kw::cli
