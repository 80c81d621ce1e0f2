#include "logbook/cli/posix/CliHandOver.h"

#include "logbook/cli/CliCommands.h"
#include "logbook/core/Utf8Text.h"

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

namespace kw::cli {
namespace {

constexpr char kHandOverVariable[] = "KILOMETERWART_CLI_PDF";
constexpr char kWindowProgram[] = "Kilometerwart";

// Kilometerwart beside the running program itself, not beside a link to it (~/.local/bin holds one).
// Empty when the running program cannot be found.
std::string KilometerwartBesideThisProgram() {
    char resolved[PATH_MAX];
    if (::realpath("/proc/self/exe", resolved) == nullptr) {
        return {};
    }
    std::string path = resolved;
    path.resize(path.find_last_of('/') + 1);
    return path + kWindowProgram;
}

} // namespace

int HandOverToKilometerwart(char* const argv[], std::ostream& err) {
    const std::string program = KilometerwartBesideThisProgram();
    if (!program.empty() && ::setenv(kHandOverVariable, "1", 1) == 0) {
        err.flush();
        ::execv(program.c_str(), argv);
        ::unsetenv(kHandOverVariable);
    }
    err << "Für das PDF wird Kilometerwart im selben Ordner gebraucht: \""
        << VisibleControls(program.empty() ? kWindowProgram : program) << "\".\n";
    return kExitFailed;
}

bool TakeHandOverMark() {
    if (std::getenv(kHandOverVariable) == nullptr) {
        return false;
    }
    ::unsetenv(kHandOverVariable);
    return true;
}

} // namespace kw::cli
