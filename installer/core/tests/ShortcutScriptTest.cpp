#include "installer/core/ShortcutScript.h"

#include "installer/core/InstallNames.h"
#include "logbook/core/base/CommandLine.h"
#include "logbook/uninstall/UninstallCommand.h"
#include "runtime/os/FitFolders.h"
#include "runtime/os/tests/IsolatedFolder.h"
#ifndef _WIN32
#include "installer/core/tests/LauncherArguments.h"
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#ifndef _WIN32
#include "runtime/os/posix/PosixOs.h"

#include <sys/wait.h>
#endif

namespace kw::installer {
namespace {

std::vector<std::string> ExpectedWindowsLines(const std::string& p, const std::string& d) {
    const std::vector<std::string> target = {
        "oShellLink.TargetPath = \"" + p + "Kilometerwart.exe\"",
        "oShellLink.WindowStyle = 1",
        "oShellLink.IconLocation = \"" + p + "Kilometerwart.exe, 0\"",
        "oShellLink.Description = \"Mein Kilometer-Wart\"",
        "oShellLink.WorkingDirectory = \"" + p + "\"",
        "oShellLink.Save",
    };
    std::vector<std::string> lines = {
        R"(set WshShell = WScript.CreateObject("WScript.Shell"))",
        R"(strDesktop = WshShell.SpecialFolders("AllUsersPrograms"))",
        R"(if strDesktop = "" then strDesktop = WshShell.SpecialFolders("Programs"))",
        R"(set oShellLink = WshShell.CreateShortcut(strDesktop & "\Mein Kilometer-Wart.lnk"))",
    };
    lines.insert(lines.end(), target.begin(), target.end());
    lines.push_back(R"(strDesktop = WshShell.SpecialFolders("AllUsersDesktop"))");
    lines.push_back(R"(if strDesktop = "" then strDesktop = WshShell.SpecialFolders("Desktop"))");
    lines.push_back(R"(set oShellLink = WshShell.CreateShortcut(strDesktop & "\Mein Kilometer-Wart.lnk"))");
    lines.insert(lines.end(), target.begin(), target.end());
    const std::vector<std::string> access = {
        "on error resume next",
        R"(set obj = GetObject("winmgmts://"))",
        "if err=0 then",
        R"(set result = obj.ExecQuery("select Name,SID from WIN32_Group"))",
        "for each it in result",
        R"(if it.sid="S-1-5-32-545" then)",
        R"(WshShell.Run("cacls "")" + d + R"("" /e /g "&it.name&":c"),0,TRUE)",
        "exit for",
        "end if",
        "next",
        "end if",
    };
    lines.insert(lines.end(), access.begin(), access.end());
    return lines;
}

TEST(WindowsShortcutScript, ThirtyLinesByteForByte) {
    const std::string p = "C:\\Programme\\Kilometerwart\\";
    const std::string d = "C:\\Daten\\Nordak\\Kilometerwart";
    const std::string script = WindowsShortcutScript(p, d);

    std::string expected;
    const auto lines = ExpectedWindowsLines(p, d);
    ASSERT_EQ(lines.size(), 30u);
    for (const std::string& line : lines) {
        expected += (expected.empty() ? "" : "\r\n") + line;
    }
    EXPECT_EQ(script, expected);
    EXPECT_NE(script.substr(script.size() - 6), "end if\r\n");
    EXPECT_EQ(WindowsShortcutScript("", "").size(), 1202u);
    EXPECT_EQ(script.size(), 1202 + 6 * p.size() + d.size());
}

TEST(WindowsShortcutScript, LongFoldersAreCutAtTheScriptField) {
    const std::string p = "D:\\" + std::string(60, 'A') + "\\";
    const std::string script = WindowsShortcutScript(p, "D:\\Daten");
    const std::string whole = [&] {
        std::string text;
        for (const std::string& line : ExpectedWindowsLines(p, "D:\\Daten")) {
            text += (text.empty() ? "" : "\r\n") + line;
        }
        return text;
    }();
    ASSERT_GT(whole.size(), 1500u);
    std::string cut = whole.substr(0, 1500);
    cut.erase(cut.find_last_not_of(' ') + 1);
    EXPECT_EQ(script, cut);
}

#ifndef _WIN32 // the launcher script runs under /bin/sh
// The launcher's keys by group, "Desktop Entry" and "Desktop Action Deinstallieren".
std::map<std::string, std::map<std::string, std::string>> Groups(const std::string& text) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::istringstream lines(text);
    std::string line, group;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            group = line.substr(1, line.size() - 2);
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            groups[group][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return groups;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PosixShortcutScript, WritesValidLaunchersIntoMenuAndDesktop) {
    struct Case {
        std::string programFolder; // below the test folder
        std::string exec;          // the launchers' Exec values, with the test folder as @
        std::string uninstallExec;
    };
    const Case cases[] = {
        {"/opt/Kilometerwart/", "@/opt/Kilometerwart/Kilometerwart",
         "@/opt/Kilometerwart/Kilometerwart /UnInstall Path1=@/opt/Kilometerwart/ "
         "Path2=@/daten/Nordak/Kilometerwart"},
        {"/Meine Programme/100% $Wart's/", R"("@/Meine Programme/100%% \\$Wart's/Kilometerwart")",
         R"("@/Meine Programme/100%% \\$Wart's/Kilometerwart" /UnInstall "Path1=@/Meine Programme/100%% )"
         R"(\\$Wart's/" Path2=@/daten/Nordak/Kilometerwart)"},
    };
    for (const Case& c : cases) {
        kw::testing::IsolatedFolder folder;
        const std::string root = folder.Path();
        const auto withRoot = [&root](std::string text) {
            for (std::size_t at = text.find('@'); at != std::string::npos;
                 at = text.find('@', at + root.size())) {
                text.replace(at, 1, root);
            }
            return text;
        };
        LauncherSetup setup;
        setup.programFolder = root + c.programFolder;
        setup.dataPath = root + "/daten/Nordak/Kilometerwart";
        setup.programsFolder = root + "/menue";
        setup.desktopFolder = root + "/Schreibtisch";
        std::filesystem::create_directories(setup.dataPath);
        std::filesystem::create_directories(setup.programFolder);
        const std::string script = setup.programFolder + "Shortcut.sh";
        std::ofstream(script) << PosixShortcutScript(setup);
        ASSERT_EQ(RunShell("cd " + ShellQuoted(root) + " && /bin/sh " + ShellQuoted(script) + " 2>&1"), 0)
            << c.programFolder;

        const std::string menu = ReadAll(setup.programsFolder + "/Mein Kilometer-Wart.desktop");
        EXPECT_EQ(menu, DesktopLauncher(setup));
        EXPECT_EQ(ReadAll(setup.desktopFolder + "/Mein Kilometer-Wart.desktop"), menu);
        auto groups = Groups(menu);
        auto& entry = groups["Desktop Entry"];
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(entry["Name"], "Mein Kilometer-Wart");
        EXPECT_EQ(entry["Comment"], "Fahrtenbuch für die Geschäftsfahrten von bis zu vier Fahrzeugen");
        EXPECT_EQ(entry["Exec"], withRoot(c.exec));
        EXPECT_EQ(entry["Path"], setup.programFolder);
        EXPECT_EQ(entry["Icon"], setup.programFolder + "Kilometerwart.svg");
        EXPECT_EQ(entry["Categories"], "Office;Finance;");
        EXPECT_EQ(entry["Actions"], "Deinstallieren;");
        EXPECT_EQ(groups["Desktop Action Deinstallieren"]["Name"], "Deinstallieren");
        EXPECT_EQ(groups["Desktop Action Deinstallieren"]["Exec"], withRoot(c.uninstallExec));

        EXPECT_EQ(
            RunShell("desktop-file-validate '" + setup.desktopFolder + "/Mein Kilometer-Wart.desktop' 2>&1"),
            0);
        EXPECT_EQ(RunShell("getfacl -p '" + setup.dataPath + "' 2>/dev/null | grep -q '^group:users:rwx'"),
                  0);
    }
}

// No folder text reaches the shell as anything but a quoted word, whatever it holds.
TEST(PosixShortcutScript, AFolderWithLineBreaksRunsNoCommand) {
    kw::testing::IsolatedFolder folder;
    const std::string planted = folder.Path() + "/eingeschleust";
    LauncherSetup setup;
    setup.programFolder =
        folder.Path() + "/prog\nKW_LAUNCHER_END\ntouch " + planted + "\n'$(touch " + planted + ")'\n/";
    setup.dataPath = folder.Path() + "/daten\n$(touch " + planted + ")";
    setup.programsFolder = folder.Path() + "/menue\n`touch " + planted + "`";
    setup.desktopFolder = folder.Path() + "/desktop";
    const std::string script = folder.Path() + "/Shortcut.sh";
    std::ofstream(script) << PosixShortcutScript(setup);

    EXPECT_EQ(RunShell("cd " + ShellQuoted(folder.Path()) + " && /bin/sh " + ShellQuoted(script) + " 2>&1"),
              0);

    EXPECT_FALSE(std::filesystem::exists(planted));
    EXPECT_EQ(ReadAll(setup.desktopFolder + "/Mein Kilometer-Wart.desktop"), DesktopLauncher(setup));
    EXPECT_EQ(ReadAll(setup.programsFolder + "/Mein Kilometer-Wart.desktop"), DesktopLauncher(setup));
}

// Every folder the installer lets through reaches the uninstall mode as it was, started from the menu.
TEST(PosixShortcutScript, AnyFolderRoundTripsThroughTheLauncher) {
    struct Case {
        const char* label;
        std::string programFolder; // below the test folder, with its trailing slash
        std::string dataBase;      // below the test folder; empty for no data folder
    };
    const Case cases[] = {
        {"plain", "/opt/Kilometerwart/", "/daten"},
        {"two_blanks", "/P  F/", "/D  E"},
        {"quotes", "/Anführung \"zitiert\"/", "/'einfach' \"doppelt\""},
        {"dollar_and_backtick", "/Kosten $HOME `date`/", "/$(id) ${x}"},
        {"percent", "/100 % sicher %u/", "/%f%%"},
        {"backslash", "/Back\\slash \\n \\/", "/\\\\s \\t"},
        {"umlauts", "/Fahrtenbücher äöß/", "/Grüße"},
        {"blank_at_the_end", "/Wart /", "/Daten "},
        {"shell_characters", "/#a ~b;c&d|e<f>g*h?i(j)k=l/", "/~"},
        {"no_data_folder", "/ohne Daten  /", ""},
    };
    for (const Case& c : cases) {
        kw::testing::IsolatedFolder folder;
        LauncherSetup setup;
        setup.programFolder = folder.Path() + c.programFolder;
        setup.dataPath = c.dataBase.empty() ? "" : folder.Path() + c.dataBase + "/Nordak/Kilometerwart";
        setup.programsFolder = folder.Path() + "/menue";
        setup.desktopFolder = folder.Path() + "/Schreibtisch";
        const std::string program = setup.programFolder.substr(0, setup.programFolder.size() - 1);
        const std::string data = setup.dataPath.empty() ? program : setup.dataPath;
        ASSERT_EQ(os::CheckFolders(program, data, folder.Path() + "/home", '/'), os::FolderRefusal::None)
            << c.label;
        std::filesystem::create_directories(setup.programFolder);
        const std::string script = folder.Path() + "/Shortcut.sh";
        std::ofstream(script) << PosixShortcutScript(setup);
        ASSERT_EQ(RunShell("/bin/sh " + ShellQuoted(script) + " 2>&1"), 0) << c.label;
        const std::string launcher = setup.programsFolder + "/Mein Kilometer-Wart.desktop";
        EXPECT_EQ(RunShell("desktop-file-validate " + ShellQuoted(launcher)), 0) << c.label;

        const std::string programFile = setup.programFolder + "Kilometerwart";
        EXPECT_EQ(StartedArguments(launcher, "Desktop Entry"), std::vector<std::string>{programFile})
            << c.label;
        const auto uninstall = StartedArguments(launcher, "Desktop Action Deinstallieren");
        ASSERT_TRUE(uninstall.has_value()) << c.label;
        ASSERT_FALSE(uninstall->empty()) << c.label;
        EXPECT_EQ(uninstall->front(), programFile) << c.label;
        // What the program makes of the arguments it is started with.
        const std::string tail(CommandTail(os::posix::JoinCommandLine(*uninstall)));
        EXPECT_TRUE(HasUninstallSwitch(tail)) << c.label;
        const UninstallFolders parsed = ParseUninstallFolders(tail, '/');
        EXPECT_EQ(parsed.programFolder, program) << c.label;
        EXPECT_EQ(parsed.dataFolder, data) << c.label;
    }
}

TEST(PosixShortcutScript, ThePermissionStepIgnoresItsErrors) {
    kw::testing::IsolatedFolder folder;
    LauncherSetup setup;
    setup.programFolder = folder.Path() + "/prog/";
    setup.programsFolder = folder.Path() + "/menue";
    setup.desktopFolder = folder.Path() + "/desktop";
    std::ofstream(folder.Path() + "/Shortcut.sh") << PosixShortcutScript(setup);
    EXPECT_EQ(RunShell("/bin/sh '" + folder.Path() + "/Shortcut.sh'"), 0);
    EXPECT_TRUE(std::filesystem::exists(setup.desktopFolder + "/Mein Kilometer-Wart.desktop"));
}
#endif

TEST(UninstallString, ProgramFolderTwiceThenTheDataFolder) {
    const std::string program(ProgramFileName()); // Kilometerwart.exe on Windows
    EXPECT_EQ(UninstallString("/home/anna/.local/opt/Kilometerwart/",
                              "/home/anna/.local/share/Nordak/Kilometerwart"),
              "/home/anna/.local/opt/Kilometerwart/" + program +
                  " /UnInstall "
                  "Path1=/home/anna/.local/opt/Kilometerwart/"
                  " Path2=/home/anna/.local/share/Nordak/Kilometerwart");
    EXPECT_EQ(UninstallString("/p/", ""), "/p/" + program + " /UnInstall Path1=/p/ Path2=/p/");
    const std::string deep = "/home/" + std::string(120, 'k') + "/";
    EXPECT_EQ(UninstallString(deep, "/d"), deep + program + " /UnInstall Path1=" + deep + " Path2=/d");
}

TEST(FirstCharacters, NeverCutsACharacter) {
    EXPECT_EQ(FirstCharacters("Änderung", 2), "Än");
    EXPECT_EQ(FirstCharacters("ab", 5), "ab");
    EXPECT_EQ(FirstCharacters("äöü", 0), "");
}

} // namespace
} // namespace kw::installer
