// Tells what the program makes of the command line it was started with: portable mode, uninstall mode
// and the two folders, one per line, into the file named by KW_PROBE_ANSWER (the command line itself is
// what is being looked at, so it carries nothing for the probe).
#include "logbook/core/base/CommandLine.h"
#include "logbook/uninstall/UninstallCommand.h"
#include "runtime/os/Os.h"

#include <cstdlib>

int main() {
    const auto os = kw::os::CreateSystemOs();
    const std::string line = os->CommandLine();
    const std::string_view tail = kw::CommandTail(line);
    const bool uninstall = kw::HasUninstallSwitch(tail);
    std::string answer = kw::IsPortable(line) ? "portabel\n" : "installiert\n";
    if (uninstall) {
        const kw::UninstallFolders folders = kw::ParseUninstallFolders(tail, os->Separator());
        answer += "deinstallieren\n" + folders.programFolder + "\n" + folders.dataFolder + "\n";
    }
    const char* file = std::getenv("KW_PROBE_ANSWER");
    return file != nullptr && os->WriteWholeFile(file, answer) ? 0 : 1;
}
