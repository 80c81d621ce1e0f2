// Runs on the POSIX file system and shell.
#ifndef _WIN32

#include "logbook/uninstall/template/UninstallTemplate.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Every file and folder below root, as paths relative to it.
std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.insert(entry.path().lexically_relative(root).string());
    }
    return entries;
}

void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script as the uninstall mode starts it: a copy of its own, run by /bin/sh with the two folders.
int RunScript(const fs::path& root, const std::string& programFolder, const std::string& dataFolder) {
    const fs::path script = root / "tmp" / "UnInst.sh";
    fs::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary) << PosixUninstallTemplate();
    return os::CreateSystemOs()
        ->StartProcess("/bin/sh",
                       {"-c", "/bin/sh \"$0\" \"$1\" \"$2\" > \"$3\"", script.string(), programFolder,
                        dataFolder, (root / "out.txt").string()},
                       true)
        .exitCode;
}

class PosixUninstallScript : public ::testing::Test {
protected:
    void Install(const fs::path& program, const fs::path& data) {
        for (const char* name : {"Kilometerwart", "kilometerwart-cli", "UnInst.int", "Kilometerwart.svg"}) {
            Touch(program / name);
        }
        for (const char* name : {"Kilometerwart.dat", "Kilometerwart.dat-wal", "Kilometerwart.dat-shm",
                                 "Para.dat", "Para.dat-journal", "Start.inf"}) {
            Touch(data / name);
        }
    }

    testing::IsolatedFolder folder;
    fs::path root = folder.Path();
};

TEST_F(PosixUninstallScript, RemovesWhatWasInstalledAndKeepsWhatIsNotOurs) {
    const fs::path program = root / "opt" / "Mein Programm *" / "Kilometerwart";
    const fs::path data = root / "share" / "Nordak" / "Kilometer Wart";
    Install(program, data);
    Touch(data / "notizen.txt");
    Touch(data / "Notizen.dat"); // what Windows' *.d* would take, but not ours
    Touch(program.parent_path() / "Kilometerwart.dat");
    Touch(root / "Kilometerwart");

    ASSERT_EQ(RunScript(root, program.string(), data.string()), 0);

    EXPECT_FALSE(fs::exists(program));
    EXPECT_EQ(Listing(data), (std::set<std::string>{"Notizen.dat", "notizen.txt"}));
    EXPECT_TRUE(fs::exists(program.parent_path() / "Kilometerwart.dat"));
    EXPECT_TRUE(fs::exists(root / "Kilometerwart"));
    EXPECT_FALSE(fs::exists(root / "tmp"));
    const std::string stars(46, '*');
    const std::string blank = "***" + std::string(40, ' ') + "***";
    EXPECT_EQ(ReadText(root / "out.txt"), stars + "\n" + stars + "\n" + blank +
                                              "\n***      Deinstallation abgeschlossen      ***\n" + blank +
                                              "\n" + stars + "\n" + stars + "\n");
}

TEST_F(PosixUninstallScript, RemovesTheDataFolderWhenEmptyAndLeavesNordak) {
    const fs::path program = root / "opt" / "Kilometerwart";
    const fs::path data = root / "share" / "Nordak" / "Kilometerwart";
    Install(program, data);

    ASSERT_EQ(RunScript(root, program.string(), data.string()), 0);

    // The script's own folder goes with it.
    EXPECT_EQ(Listing(root), (std::set<std::string>{"home", "opt", "out.txt", "share", "share/Nordak"}));
}

// A user who started the uninstall from the menu sees its end as a desktop notification.
TEST_F(PosixUninstallScript, TellsTheDesktopWhenItIsDone) {
    const fs::path program = root / "opt" / "Kilometerwart";
    const fs::path data = root / "share" / "Nordak" / "Kilometerwart";
    Install(program, data);
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "notify-send") << "#!/bin/sh\nfor a; do printf '%s|' \"$a\"; done > \"$0.txt\"\n";
    fs::permissions(bin / "notify-send", fs::perms::owner_all);
    testing::ScopedEnvironment environment;
    environment.Set("PATH", bin.string() + ":/usr/bin:/bin");

    ASSERT_EQ(RunScript(root, program.string(), data.string()), 0);

    EXPECT_EQ(ReadText(bin / "notify-send.txt"), "--|Mein Kilometer-Wart|Deinstallation abgeschlossen|");
    EXPECT_FALSE(fs::exists(program));
}

struct LinkCase {
    const char* label;
    std::string target; // what ~/.local/bin/kilometerwart-cli leads to; @ the sandbox; empty: a file
    bool removed;
};

class CompanionLink : public PosixUninstallScript, public ::testing::WithParamInterface<LinkCase> {};

// The link that the installer put into ~/.local/bin goes with the program folder it leads into, however
// it is spelt; anything else under its name stays.
TEST_P(CompanionLink, GoesOnlyWhenItLeadsIntoTheProgramFolder) {
    const fs::path program = root / "opt" / "Kilometerwart";
    Install(program, root / "share" / "Nordak" / "Kilometerwart");
    Touch(root / "fremd" / "kilometerwart-cli");
    fs::create_directory_symlink(root / "opt", root / "optverweis");
    const fs::path link = root / "home" / ".local" / "bin" / "kilometerwart-cli";
    fs::create_directories(link.parent_path());
    std::string target = GetParam().target;
    if (!target.empty() && target[0] == '@') {
        target = root.string() + target.substr(1);
    }
    if (target.empty()) {
        Touch(link);
    } else {
        fs::create_symlink(target, link);
    }

    ASSERT_EQ(RunScript(root, program.string(), (root / "share" / "Nordak" / "Kilometerwart").string()), 0);

    EXPECT_EQ(fs::exists(fs::symlink_status(link)), !GetParam().removed);
    EXPECT_FALSE(fs::exists(program));
}

INSTANTIATE_TEST_SUITE_P(
    Links, CompanionLink,
    ::testing::Values(
        LinkCase{"into_the_program_folder", "@/opt/Kilometerwart/kilometerwart-cli", true},
        LinkCase{"through_a_linked_folder", "@/optverweis/Kilometerwart/kilometerwart-cli", true},
        LinkCase{"relative", "../../../opt/Kilometerwart/kilometerwart-cli", true},
        LinkCase{"to_another_companion", "@/fremd/kilometerwart-cli", false},
        LinkCase{"to_another_file_of_the_program_folder", "@/opt/Kilometerwart/Kilometerwart", false},
        LinkCase{"a_file_of_the_user", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PosixUninstallScript, RefusesFoldersThatAreNotAbsoluteOrTheRoot) {
    const fs::path program = root / "opt" / "Kilometerwart";
    const fs::path data = root / "share" / "Nordak" / "Kilometerwart";
    Install(program, data);
    const fs::path saved = fs::current_path();
    fs::current_path(root / "opt"); // a relative folder would name the program folder from here
    auto before = Listing(root);
    before.insert({"tmp", "tmp/UnInst.sh"});
    for (const auto& [p, d] :
         std::vector<std::pair<std::string, std::string>>{{"", data.string()},
                                                          {program.string(), ""},
                                                          {"/", data.string()},
                                                          {program.string(), "/"},
                                                          {"Kilometerwart", data.string()}}) {
        EXPECT_EQ(RunScript(root, p, d), 1) << "'" << p << "' '" << d << "'";
    }
    fs::current_path(saved);
    fs::remove(root / "out.txt");
    EXPECT_EQ(Listing(root), before);
}

// Folders that are, or resolve to, the root, the home folder or a folder above it: the script deletes
// nothing, even when it is started by hand. @ stands for the sandbox; "link-*" are symbolic links there.
struct GuardCase {
    const char* label;
    std::string programFolder;
    std::string dataFolder;
};

class PosixUninstallScriptGuard : public PosixUninstallScript,
                                  public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PosixUninstallScriptGuard, RefusesAndDeletesNothing) {
    const fs::path home = root / "home";
    const fs::path program = root / "opt" / "Kilometerwart";
    const fs::path data = root / "share" / "Nordak" / "Kilometerwart";
    Install(program, data);
    // What the script would take in the home folder and above it, were it let through.
    Install(home, home);
    Install(root, root);
    fs::create_directory_symlink(home, root / "link-home");
    fs::create_directory_symlink("/", root / "link-root");
    fs::create_directory_symlink(root, root / "link-above-home");
    const auto expand = [&](const std::string& text) {
        return text.empty() || text[0] != '@' ? text : root.string() + text.substr(1);
    };
    auto before = Listing(root);
    before.insert({"tmp", "tmp/UnInst.sh"});

    EXPECT_EQ(RunScript(root, expand(GetParam().programFolder), expand(GetParam().dataFolder)), 1);

    fs::remove(root / "out.txt");
    EXPECT_EQ(Listing(root), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PosixUninstallScriptGuard,
    ::testing::Values(GuardCase{"data_doubled_root", "@/opt/Kilometerwart", "//"},
                      GuardCase{"data_root_dot", "@/opt/Kilometerwart", "/."},
                      GuardCase{"data_root_dot_dot", "@/opt/Kilometerwart", "/.."},
                      GuardCase{"program_root_dot", "/.", "@/share/Nordak/Kilometerwart"},
                      GuardCase{"data_is_home", "@/opt/Kilometerwart", "@/home"},
                      GuardCase{"data_is_home_with_slash", "@/opt/Kilometerwart", "@/home/"},
                      GuardCase{"program_is_home", "@/home", "@/share/Nordak/Kilometerwart"},
                      GuardCase{"data_above_home", "@/opt/Kilometerwart", "@"},
                      GuardCase{"data_climbs_to_home", "@/opt/Kilometerwart", "@/opt/../home"},
                      GuardCase{"data_links_to_home", "@/opt/Kilometerwart", "@/link-home"},
                      GuardCase{"program_links_to_home", "@/link-home", "@/share/Nordak/Kilometerwart"},
                      GuardCase{"data_links_to_the_root", "@/opt/Kilometerwart", "@/link-root"},
                      GuardCase{"data_links_above_home", "@/opt/Kilometerwart", "@/link-above-home"},
                      GuardCase{"data_with_a_line_break", "@/opt/Kilometerwart",
                                "@/share/Nordak/Kilometerwart\n"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw

#endif
