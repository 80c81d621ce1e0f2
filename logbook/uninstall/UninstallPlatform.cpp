#include "logbook/uninstall/UninstallPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kw {

#ifdef _WIN32

std::string_view LauncherName() {
    return "Mein Kilometer-Wart.lnk";
}

std::string UserHomeFolder() {
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr ? home : "";
}

std::string DriveRoot(const std::string& programFolder) {
    return programFolder.substr(0, 3);
}

std::optional<ScriptPlace> MakeScriptPlace() {
    return ScriptPlace{"C:\\UnInst.bat", {}, "C:\\UnInst.bat", {}};
}

#else

std::string_view LauncherName() {
    return "Mein Kilometer-Wart.desktop";
}

std::string UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

std::string DriveRoot(const std::string& /*programFolder*/) {
    return "/";
}

std::optional<ScriptPlace> MakeScriptPlace() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    std::string folder = (temp / "kilometerwart-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return std::nullopt;
    }
    const std::string script = folder + "/UnInst.sh";
    return ScriptPlace{script, folder, "/bin/sh", {script}};
}

#endif

} // namespace kw
