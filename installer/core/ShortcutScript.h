#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw::installer {

// The script field holds this many characters; a longer script is cut.
constexpr std::size_t kScriptFieldSize = 1500;

// Shortcut.vbs for the script host: a shortcut "Mein Kilometer-Wart.lnk" in the start menu and on the
// desktop, then change access to the data folder for the built-in Users group. programFolder ends with
// its backslash; dataPath has none. 30 lines joined by CR LF, cut to the script field, trailing blanks
// trimmed.
std::string WindowsShortcutScript(std::string_view programFolder, std::string_view dataPath);

// Where the launchers go and what they run.
struct LauncherSetup {
    std::string programFolder;  // with its trailing slash
    std::string dataPath;       // without one; empty when there is no data folder
    std::string programsFolder; // the menu's folder
    std::string desktopFolder;
};

constexpr std::string_view kLauncherFileName = "Mein Kilometer-Wart.desktop";

// The freedesktop launcher "Mein Kilometer-Wart.desktop": starts the installed program in its folder,
// shows the car icon, and offers the action "Deinstallieren", which runs the uninstall command line with
// each of its words as one argument.
std::string DesktopLauncher(const LauncherSetup& setup);

// Shortcut.sh for /bin/sh, the same role as Shortcut.vbs: writes the launcher into the menu's folder and
// onto the desktop, then grants the group users change access to the data folder, errors ignored.
std::string PosixShortcutScript(const LauncherSetup& setup);

// A word for /bin/sh that stands for exactly the given text.
std::string ShellQuoted(std::string_view text);

} // namespace kw::installer
