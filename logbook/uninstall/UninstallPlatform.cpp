#include "logbook/uninstall/UninstallPlatform.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kw {

#ifdef _WIN32

std::string_view LauncherName() {
    return "Mein Kilometer-Wart.lnk";
}

std::string DriveRoot(const std::string& programFolder) {
    return programFolder.substr(0, 3);
}

std::optional<ScriptPlace> MakeScriptPlace() {
    // A batch file runs in the command processor.
    return ScriptPlace{"C:\\UnInst.bat", {}, "cmd.exe", {"/c", "C:\\UnInst.bat"}};
}

ScriptPlaceName DescribeScriptPlace() {
    return {"Die Datei kann nicht angelegt werden:", "C:\\UnInst.bat"};
}

bool MakeRunnable(const std::string& /*script*/) {
    return true;
}

#else

std::string_view LauncherName() {
    return "Mein Kilometer-Wart.desktop";
}

std::string DriveRoot(const std::string& /*programFolder*/) {
    return "/";
}

// TMPDIR as POSIX names it, else /tmp. A relative one would name another folder once the program
// has left its folder, so it counts as given but unusable.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::optional<ScriptPlace> MakeScriptPlace() {
    const std::string temp = TemporaryFolder();
    if (temp.front() != '/') {
        return std::nullopt;
    }
    std::string folder = temp + (temp.back() == '/' ? "" : "/") + "kilometerwart-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return std::nullopt;
    }
    const std::string script = folder + "/UnInst.sh";
    return ScriptPlace{script, folder, "/bin/sh", {script}};
}

ScriptPlaceName DescribeScriptPlace() {
    return {"Im Ordner für temporäre Dateien (TMPDIR) kann nichts angelegt werden:", TemporaryFolder()};
}

bool MakeRunnable(const std::string& script) {
    return ::chmod(script.c_str(), S_IRWXU) == 0;
}

#endif

} // namespace kw
