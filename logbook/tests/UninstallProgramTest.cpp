#include "logbook/tests/ProgramProcess.h"
#include "logbook/uninstall/template/UninstallTemplate.h"
#include "runtime/os/Os.h"
#include "runtime/os/posix/Hive.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";
constexpr const char* kOtherKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Anderes";
constexpr const char* kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kLauncher = "Mein Kilometer-Wart.desktop";
const std::string kNoRights = "notice |Deinstallation muss mit Administratorrechten durchgeführt werden!||";
const std::string kStillRunning = "notice |Zur Deinstallation muss \"Mein Kilometer-Wart\" beendet sein!||";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Every file (with its content) and folder below root, by path relative to root.
using Listing = std::map<std::string, std::string>;

Listing ListAll(const fs::path& root) {
    Listing listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        listing[name] = entry.is_directory() ? "<Ordner>" : ReadText(entry.path());
    }
    return listing;
}

// A whole system in a temporary folder: home, hive, temporary folder, an installed program with its
// launchers and uninstall entry, and a data folder with trips, parameters and a note of the user's.
class UninstallProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Temp());
        folder.Environment().Set("TMPDIR", Temp());
        // Qt makes its runtime folder in the temporary one when it is not given one.
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        folder.Environment().Set("XDG_RUNTIME_DIR", (root / "run").string());
        folder.Environment().Set("KW_ANSWER_REPORT", Report());
        system = os::CreateSystemOs();
    }

    void Install(const std::string& programFolder, bool allShellFoldersInHive) {
        program = root / programFolder;
        data = root / "appdata" / "Nordak" / "Kilometerwart";
        Write(program / "Kilometerwart", "Programm");
        Write(program / "UnInst.int", std::string(PosixUninstallTemplate()));
        Write(program / "Kilometerwart.svg", "<svg/>");
        fs::permissions(program / "Kilometerwart", fs::perms::owner_exec, fs::perm_options::add);
        Write(data / "Kilometerwart.dat", "Fahrten");
        Write(data / "Kilometerwart.dat-wal", "Log");
        Write(data / "Para.dat", "Parameter");
        Write(data / "notizen.txt", "Meine Notizen");

        SetValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common AppData",
                 (root / "appdata").string());
        SetValue(os::RegistryRoot::LocalMachine, kUninstallKey, "DisplayName", "Mein Kilometer-Wart");
        SetValue(os::RegistryRoot::LocalMachine, kUninstallKey, "UnInstallString",
                 (program / "Kilometerwart").string() + " /UnInstall Path1=" + program.string() +
                     "/ Path2=" + data.string());
        SetValue(os::RegistryRoot::LocalMachine, kOtherKey, "DisplayName", "Anderes Programm");
        launchers = {root / "alle" / "Schreibtisch" / kLauncher, root / "alle" / "Programme" / kLauncher};
        SetValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common Desktop", launchers[0].parent_path());
        SetValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common Programs",
                 launchers[1].parent_path());
        if (allShellFoldersInHive) {
            launchers.push_back(root / "home" / "Arbeitsfläche" / kLauncher);
            launchers.push_back(root / "home" / "Startmenü" / kLauncher);
            SetValue(os::RegistryRoot::CurrentUser, kShellFolders, "Desktop", launchers[2].parent_path());
            SetValue(os::RegistryRoot::CurrentUser, kShellFolders, "Programs", launchers[3].parent_path());
        } else {
            // Where the hive has no value: the XDG desktop and applications folders.
            launchers.push_back(root / "home" / "Desktop" / kLauncher);
            launchers.push_back(root / "home" / ".local" / "share" / "applications" / kLauncher);
        }
        for (const fs::path& launcher : launchers) {
            Write(launcher, "[Desktop Entry]\n");
            Write(launcher.parent_path() / "Anderes Programm.desktop", "[Desktop Entry]\n");
        }
    }

    void SetValue(os::RegistryRoot hiveRoot, const std::string& key, const std::string& name,
                  const fs::path& value) {
        ASSERT_TRUE(system->WriteRegistryValue(hiveRoot, key, name, value.string()));
    }

    // Runs the program with the installer's uninstall command line and waits for it and the script.
    std::string Uninstall(const std::string& answer, std::vector<std::string> arguments = {}) {
        if (arguments.empty()) {
            arguments = {"/UnInstall", "Path1=" + program.string() + "/", "Path2=" + data.string()};
        }
        testing::ScopedEnvironment environment;
        environment.Set("KW_ANSWER_UNINSTALL", answer);
        const pid_t pid = testing::StartProgram(KW_ANSWERED_PROGRAM, arguments, Output());
        EXPECT_GT(pid, 0);
        EXPECT_EQ(testing::WaitForExit(pid), 0);
        EXPECT_TRUE(testing::WaitUntilEmpty(Temp())) << "the script has not finished";
        const std::string report = ReadText(Report());
        fs::remove(Report());
        return report;
    }

    // The system without the test's own files.
    Listing Snapshot() {
        Listing listing = ListAll(root);
        listing.erase("report.txt");
        listing.erase("ausgabe.txt");
        return listing;
    }
    // The same without the hive, which is looked at by itself.
    Listing SystemListing() {
        Listing listing = Snapshot();
        listing.erase("hive.txt");
        return listing;
    }

    bool HasKey(const std::string& key) {
        const auto hive = os::posix::LoadHive(folder.HivePath());
        return hive && hive->HasKey(std::string("HKEY_LOCAL_MACHINE\\") + key);
    }

    std::string Temp() const { return folder.Path() + "/tmp"; }
    std::string Report() const { return folder.Path() + "/report.txt"; }
    std::string Output() const { return folder.Path() + "/ausgabe.txt"; }

    testing::IsolatedFolder folder;
    fs::path root = folder.Path();
    std::unique_ptr<os::Os> system;
    fs::path program;
    fs::path data;
    std::vector<fs::path> launchers;
};

struct InstallCase {
    const char* label;
    std::string programFolder;
    bool allShellFoldersInHive;
};

class UninstallProgramOk : public UninstallProgram, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(UninstallProgramOk, RemovesExactlyWhatWasInstalled) {
    Install(GetParam().programFolder, GetParam().allShellFoldersInHive);
    Listing expected = SystemListing();
    for (auto it = expected.begin(); it != expected.end();) {
        const fs::path path = root / it->first;
        const bool inProgram = path == program || fs::relative(path, program).native().rfind("..", 0) != 0;
        const bool inData = path.parent_path() == data && path.filename() != "notizen.txt";
        const bool launcher = std::find(launchers.begin(), launchers.end(), path) != launchers.end();
        it = inProgram || inData || launcher ? expected.erase(it) : std::next(it);
    }

    EXPECT_EQ(Uninstall("OK"), "asked 1\n");

    EXPECT_EQ(SystemListing(), expected);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_TRUE(fs::exists(data / "notizen.txt"));
    EXPECT_FALSE(HasKey(kUninstallKey));
    EXPECT_TRUE(HasKey(kOtherKey));
    EXPECT_EQ(system->ReadRegistryValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common Desktop"),
              launchers[0].parent_path().string());
    EXPECT_NE(ReadText(Output()).find("***      Deinstallation abgeschlossen      ***"), std::string::npos);
}

TEST_P(UninstallProgramOk, RemovesBothFoldersWhenNothingElseIsInThem) {
    Install(GetParam().programFolder, GetParam().allShellFoldersInHive);
    fs::remove(data / "notizen.txt");

    EXPECT_EQ(Uninstall("OK"), "asked 1\n");

    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::is_directory(data.parent_path()));
}

INSTANTIATE_TEST_SUITE_P(Installations, UninstallProgramOk,
                         ::testing::Values(InstallCase{"hive_names_all_folders", "opt/Kilometerwart", true},
                                           InstallCase{"xdg_folders_and_blanks_in_the_path",
                                                       "Meine Programme/Kilometer Wart", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UninstallProgram, AbbruchChangesNothing) {
    Install("opt/Kilometerwart", true);
    const Listing before = Snapshot();

    EXPECT_EQ(Uninstall("Abbruch"), "asked 1\n");

    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UninstallProgram, WithoutUnInstIntItTellsAboutTheRightsAndChangesNothing) {
    Install("opt/Kilometerwart", true);
    fs::remove(program / "UnInst.int");
    const Listing before = Snapshot();

    EXPECT_EQ(Uninstall("OK"), kNoRights + "\nasked 0\n");

    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UninstallProgram, UnfitFoldersAreRefusedBeforeAsking) {
    Install("opt/Kilometerwart", true);
    const Listing before = Snapshot();

    EXPECT_EQ(Uninstall("OK", {"/UnInstall", "Path1=" + program.string() + "/", "Path2=/"}),
              "notice |Deinstallation nicht möglich:|Der Datenordner fehlt oder ist unzulässig.|\nasked 0\n");
    EXPECT_EQ(
        Uninstall("OK", {"/UnInstall", "Path1=" + program.string() + "/", "Path2=" + folder.Home()}),
        "notice |Deinstallation nicht möglich:|Ein Ordner enthält das Benutzerverzeichnis.|\nasked 0\n");
    EXPECT_EQ(Snapshot(), before);
    // A link is the folder it leads to.
    fs::create_directory_symlink(folder.Home(), root / "zuhause");
    fs::create_directory_symlink("/", root / "wurzel");
    const Listing withLinks = Snapshot();
    EXPECT_EQ(
        Uninstall("OK",
                  {"/UnInstall", "Path1=" + program.string() + "/", "Path2=" + (root / "zuhause").string()}),
        "notice |Deinstallation nicht möglich:|Ein Ordner enthält das Benutzerverzeichnis.|\nasked 0\n");
    EXPECT_EQ(
        Uninstall("OK",
                  {"/UnInstall", "Path1=" + (root / "wurzel").string() + "/", "Path2=" + data.string()}),
        "notice |Deinstallation nicht möglich:|Der Programmordner fehlt oder ist unzulässig.|\nasked 0\n");

    EXPECT_EQ(Snapshot(), withLinks);
}

TEST_F(UninstallProgram, AnUnusableTemporaryFolderLeavesTheInstallationAsItWas) {
    Install("opt/Kilometerwart", true);
    Write(root / "keine-mappe", "eine Datei, kein Ordner");
    folder.Environment().Set("TMPDIR", (root / "keine-mappe").string());
    const Listing before = Snapshot();

    EXPECT_EQ(Uninstall("OK"), "notice Deinstallation nicht möglich, es wurde nichts entfernt:|Im Ordner für "
                               "temporäre Dateien (TMPDIR) kann nichts angelegt werden:|\"" +
                                   (root / "keine-mappe").string() + "\"|\nasked 1\n");

    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UninstallProgram, ARunningKilometerwartIsToldToEndFirst) {
    Install("opt/Kilometerwart", true);
    // The running copy makes its own trip file on its first start.
    fs::remove(data / "Kilometerwart.dat");
    fs::remove(data / "Kilometerwart.dat-wal");
    fs::remove(data / "Para.dat");
    Write(data / "Start.inf", "");
    const pid_t running = testing::StartProgram(KW_ANSWERED_PROGRAM, {}, Output());
    ASSERT_GT(running, 0);
    const bool locked = testing::WaitUntilLocked(running, (data / "Kilometerwart.dat").string());
    if (!locked) {
        testing::Stop(running);
        FAIL() << "the running copy never held its trip file";
    }
    // The running copy is still setting up its data folder; there, only what the uninstall would take counts.
    const auto outsideData = [&](Listing listing) {
        std::erase_if(listing, [&](const auto& entry) { return (root / entry.first).parent_path() == data; });
        return listing;
    };
    const Listing before = Snapshot();

    const std::string report = Uninstall("OK");

    const Listing after = Snapshot();
    testing::Stop(running);
    EXPECT_EQ(outsideData(after), outsideData(before));
    EXPECT_TRUE(fs::exists(data / "Kilometerwart.dat"));
    EXPECT_TRUE(fs::exists(data / "notizen.txt"));
    EXPECT_EQ(report, kStillRunning + "\nasked 0\n");
}

} // namespace
} // namespace kw
