#include "installer/core/ShortcutScript.h"

#include "installer/core/InstallNames.h"

#include <vector>

namespace kw::installer {
namespace {

// One launcher's lines 5 to 10, which the start menu's and the desktop's shortcut share.
void AppendShortcutTarget(std::vector<std::string>& lines, std::string_view p) {
    const std::string folder(p);
    lines.push_back("oShellLink.TargetPath = \"" + folder + "Kilometerwart.exe\"");
    lines.push_back("oShellLink.WindowStyle = 1");
    lines.push_back("oShellLink.IconLocation = \"" + folder + "Kilometerwart.exe, 0\"");
    lines.push_back("oShellLink.Description = \"Mein Kilometer-Wart\"");
    lines.push_back("oShellLink.WorkingDirectory = \"" + folder + "\"");
    lines.push_back("oShellLink.Save");
}

// A value of a desktop entry: a backslash is written as two.
std::string EntryValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        value += c;
        if (c == '\\') {
            value += '\\';
        }
    }
    return value;
}

// One argument of an Exec line, quoted when it holds a character that the launcher would otherwise
// take as a separator or a shell character; a percent sign is doubled, as field codes require.
std::string ExecArgument(std::string_view text) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = text.empty();
    for (const char c : text) {
        quote = quote || reserved.find(c) != std::string_view::npos;
    }
    std::string argument = quote ? "\"" : "";
    for (const char c : text) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        argument += c == '%' ? "%%" : std::string(1, c);
    }
    if (quote) {
        argument += '"';
    }
    return argument;
}

// The uninstall command line as an Exec value: each of its words one argument, so that a folder keeps
// its blanks, quotes and percent signs on the way to the uninstall mode.
std::string UninstallExec(const LauncherSetup& setup) {
    std::string exec = ExecArgument(setup.programFolder + std::string(ProgramFileName()));
    for (const std::string& argument : UninstallArguments(setup.programFolder, setup.dataPath)) {
        exec += ' ' + ExecArgument(argument);
    }
    return exec;
}

} // namespace

std::string WindowsShortcutScript(std::string_view programFolder, std::string_view dataPath) {
    std::vector<std::string> lines = {
        "set WshShell = WScript.CreateObject(\"WScript.Shell\")",
        "strDesktop = WshShell.SpecialFolders(\"AllUsersPrograms\")",
        "if strDesktop = \"\" then strDesktop = WshShell.SpecialFolders(\"Programs\")",
        "set oShellLink = WshShell.CreateShortcut(strDesktop & \"\\Mein Kilometer-Wart.lnk\")",
    };
    AppendShortcutTarget(lines, programFolder);
    lines.push_back("strDesktop = WshShell.SpecialFolders(\"AllUsersDesktop\")");
    lines.push_back("if strDesktop = \"\" then strDesktop = WshShell.SpecialFolders(\"Desktop\")");
    lines.push_back("set oShellLink = WshShell.CreateShortcut(strDesktop & \"\\Mein Kilometer-Wart.lnk\")");
    AppendShortcutTarget(lines, programFolder);
    const std::vector<std::string> access = {
        "on error resume next",
        "set obj = GetObject(\"winmgmts://\")",
        "if err=0 then",
        "set result = obj.ExecQuery(\"select Name,SID from WIN32_Group\")",
        "for each it in result",
        "if it.sid=\"S-1-5-32-545\" then",
        "WshShell.Run(\"cacls \"\"" + std::string(dataPath) + "\"\" /e /g \"&it.name&\":c\"),0,TRUE",
        "exit for",
        "end if",
        "next",
        "end if",
    };
    lines.insert(lines.end(), access.begin(), access.end());

    std::string script;
    for (const std::string& line : lines) {
        if (!script.empty()) {
            script += "\r\n";
        }
        script += line;
    }
    script = std::string(FirstCharacters(script, kScriptFieldSize));
    script.erase(script.find_last_not_of(' ') + 1);
    return script;
}

std::string DesktopLauncher(const LauncherSetup& setup) {
    const std::string program = setup.programFolder + std::string(ProgramFileName());
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Mein Kilometer-Wart\n"
           "GenericName=Fahrtenbuch\n"
           "Comment=Fahrtenbuch für die Geschäftsfahrten von bis zu vier Fahrzeugen\n"
           "Icon=" +
           EntryValue(setup.programFolder + std::string(kIconFileName)) +
           "\n"
           "Exec=" +
           EntryValue(ExecArgument(program)) +
           "\n"
           "Path=" +
           EntryValue(setup.programFolder) +
           "\n"
           "Terminal=false\n"
           "Categories=Office;Finance;\n"
           "Keywords=Fahrtenbuch;Kilometer;Fahrzeug;\n"
           "Actions=Deinstallieren;\n"
           "\n"
           "[Desktop Action Deinstallieren]\n"
           "Name=Deinstallieren\n"
           "Exec=" +
           EntryValue(UninstallExec(setup)) + "\n";
}

std::string PosixShortcutScript(const LauncherSetup& setup) {
    return "#!/bin/sh\n"
           "# Puts \"Mein Kilometer-Wart\" into the menu and onto the desktop, then lets the group users\n"
           "# change the data folder; a system without ACLs simply keeps the folder's rights.\n"
           "# Every text from outside is one quoted word: no folder name can end it early.\n"
           "launcher=" +
           ShellQuoted(kLauncherFileName) +
           "\n"
           "content=" +
           ShellQuoted(DesktopLauncher(setup)) +
           "\n"
           "for folder in " +
           ShellQuoted(setup.programsFolder) + " " + ShellQuoted(setup.desktopFolder) +
           "; do\n"
           "  mkdir -p -- \"$folder\" || continue\n"
           "  printf '%s' \"$content\" > \"$folder/$launcher\" || continue\n"
           "  chmod 755 \"$folder/$launcher\"\n"
           "done\n"
           "setfacl -m g:users:rwx,d:g:users:rwx -- " +
           ShellQuoted(setup.dataPath) +
           " 2>/dev/null\n"
           "exit 0\n";
}

std::string ShellQuoted(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    word += '\'';
    return word;
}

} // namespace kw::installer
