// The built installer as a user gets it: run as a process of its own, offscreen, in a fresh home folder
// with a fresh hive, its buttons pressed through KILOMETERWART_INSTALLER_STEPS.
#include "installer/core/InstallerTrailer.h"
#include "installer/core/ShortcutScript.h"
#include "installer/core/tests/LauncherArguments.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

constexpr char kInstaller[] = KW_INSTALLER_FILE;
constexpr char kImage[] = KW_INSTALLER_IMAGE;
constexpr char kProgram[] = KW_PROGRAM_FILE;
constexpr char kCli[] = KW_CLI_FILE;
constexpr char kTemplate[] = KW_UNINSTALL_TEMPLATE_FILE;
constexpr char kAnsweredProgram[] = KW_ANSWERED_PROGRAM;
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

// Every file (with its content) and folder below root, by path relative to root.
std::map<std::string, std::string> ListAll(const fs::path& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        listing[name] = entry.is_directory() ? "<Ordner>" : ReadAll(entry.path().string());
    }
    return listing;
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

class InstallerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Environment().Set("QT_QPA_PLATFORM", "offscreen");
        // The uninstall script's folder lies here, so that the test sees when it is done; Qt would put its
        // runtime folder there too when not given one.
        fs::create_directories(Temp());
        folder_.Environment().Set("TMPDIR", Temp());
        fs::create_directories(folder_.Path() + "/run");
        fs::permissions(folder_.Path() + "/run", fs::perms::owner_all);
        folder_.Environment().Set("XDG_RUNTIME_DIR", folder_.Path() + "/run");
    }

    std::string Home() const { return home_; }
    std::string Temp() const { return folder_.Path() + "/tmp"; }
    std::string ProgramFolder() const { return Home() + "/.local/opt/Kilometerwart/"; }
    std::string DataFolder() const { return Home() + "/.local/share/Nordak/Kilometerwart"; }
    std::string MenuLauncher() const {
        return Home() + "/.local/share/applications/Mein Kilometer-Wart.desktop";
    }
    std::string DesktopLauncher() const { return Home() + "/Desktop/Mein Kilometer-Wart.desktop"; }
    std::string CliLink() const { return Home() + "/.local/bin/kilometerwart-cli"; }

    // Runs the installer with the buttons to press; what it said comes back, one message a line.
    Outcome RunInstaller(const std::string& steps, const std::string& installer = kInstaller) {
        const std::string output = folder_.Path() + "/ausgabe.txt";
        const std::string command =
            "cd " + ShellQuoted(folder_.Path()) + " && KILOMETERWART_INSTALLER_STEPS=" + ShellQuoted(steps) +
            " timeout 120 " + ShellQuoted(installer) + " >" + ShellQuoted(output) + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(output)};
    }

    std::optional<std::string> HiveValue(const std::string& name) {
        return os::CreateSystemOs()->ReadRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, name);
    }

    // Runs the registered uninstall command line as the list of installed programs does, with the
    // installed program replaced by one whose question is answered "OK", and waits for its script.
    void UninstallAsRegistered() {
        const auto uninstall = HiveValue("UnInstallString");
        ASSERT_TRUE(uninstall.has_value());
        fs::copy_file(kAnsweredProgram, ProgramFolder() + "Kilometerwart",
                      fs::copy_options::overwrite_existing);
        const std::string command = "cd " + ShellQuoted(folder_.Path()) +
                                    " && KW_ANSWER_UNINSTALL=OK timeout 120 " + *uninstall +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // The script runs on after the program has ended; its own folder goes last.
        for (int attempt = 0; attempt < 1200 && !fs::is_empty(Temp()); ++attempt) {
            ::usleep(50000);
        }
        ASSERT_TRUE(fs::is_empty(Temp())) << "the uninstall script has not finished";
    }

    kw::testing::IsolatedFolder folder_;
    std::string home_ = folder_.Home();
};

TEST(BuiltInstaller, CarriesKilometerwartTheTemplateAndTheCompanionByteForByte) {
    const std::string installer = ReadAll(kInstaller);
    const std::string image = ReadAll(kImage);
    const std::string program = ReadAll(kProgram);
    const std::string uninstall = ReadAll(kTemplate);
    const std::string cli = ReadAll(kCli);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(uninstall.empty());
    ASSERT_FALSE(cli.empty());
    ASSERT_EQ(installer.size(), image.size() + program.size() + uninstall.size() + cli.size() + 120);

    std::FILE* file = std::fopen(kInstaller, "rb");
    ASSERT_NE(file, nullptr);
    const auto trailer = ReadTrailer(file, static_cast<std::int64_t>(installer.size()));
    std::fclose(file);
    ASSERT_TRUE(trailer.has_value());
    const auto image32 = static_cast<std::int32_t>(image.size());
    const auto program32 = static_cast<std::int32_t>(program.size());
    const auto uninstall32 = static_cast<std::int32_t>(uninstall.size());
    EXPECT_EQ(trailer->PayloadStart, (std::array<std::int32_t, 5>{image32, image32 + program32,
                                                                  image32 + program32 + uninstall32, 0, 0}));
    EXPECT_EQ(
        trailer->PayloadSize,
        (std::array<std::int32_t, 5>{program32, uninstall32, static_cast<std::int32_t>(cli.size()), 0, 0}));
    EXPECT_EQ(installer.compare(0, image.size(), image), 0);
    EXPECT_EQ(installer.compare(trailer->PayloadStart[0], program.size(), program), 0);
    EXPECT_EQ(installer.compare(trailer->PayloadStart[1], uninstall.size(), uninstall), 0);
    EXPECT_EQ(installer.compare(trailer->PayloadStart[2], cli.size(), cli), 0);
    // The publisher's notice in Windows-1252, blank-filled.
    const std::string footer(trailer->FooterLine.begin(), trailer->FooterLine.end());
    const std::string notice = "Freeware \x96 Weitergabe nur unver\xE4ndert";
    EXPECT_EQ(footer.substr(0, notice.size()), notice);
    EXPECT_EQ(footer.back(), ' ');
}

TEST_F(InstallerProcess, InstallsThenInstallsAgainWithoutLaunchersOrMarker) {
    const Outcome first = RunInstaller("Installation starten|Schließen");
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.output, "");
    const std::string installed = ProgramFolder() + "Kilometerwart";
    EXPECT_EQ(ReadAll(installed), ReadAll(kProgram));
    EXPECT_TRUE(IsExecutable(installed));
    EXPECT_EQ(ReadAll(ProgramFolder() + "UnInst.int"), ReadAll(kTemplate));
    EXPECT_EQ(ReadAll(ProgramFolder() + "kilometerwart-cli"), ReadAll(kCli));
    EXPECT_TRUE(IsExecutable(ProgramFolder() + "kilometerwart-cli"));
    EXPECT_EQ(fs::read_symlink(CliLink()), ProgramFolder() + "kilometerwart-cli");
    // Found by its name where ~/.local/bin is on the PATH, as Debian's profile puts it there.
    EXPECT_EQ(
        std::system(("cd " + ShellQuoted(folder_.Path()) + " && PATH=" + ShellQuoted(Home() + "/.local/bin") +
                     ":/usr/bin:/bin kilometerwart-cli --help >/dev/null 2>&1")
                        .c_str()),
        0);
    EXPECT_NE(ReadAll(ProgramFolder() + "Kilometerwart.svg").find("<svg"), std::string::npos);
    EXPECT_FALSE(fs::exists(ProgramFolder() + "Shortcut.sh"));
    EXPECT_TRUE(fs::exists(DataFolder() + "/Start.inf"));
    EXPECT_EQ(fs::file_size(DataFolder() + "/Start.inf"), 0u);
    const std::string uninstall =
        ProgramFolder() + "Kilometerwart /UnInstall Path1=" + ProgramFolder() + " Path2=" + DataFolder();
    EXPECT_EQ(HiveValue("DisplayName"), "Mein Kilometer-Wart");
    EXPECT_EQ(HiveValue("UnInstallString"), uninstall);
    for (const std::string& launcher : {MenuLauncher(), DesktopLauncher()}) {
        const std::string text = ReadAll(launcher);
        EXPECT_NE(text.find("\nExec=" + installed + "\n"), std::string::npos) << launcher;
        EXPECT_NE(text.find("\nExec=" + uninstall + "\n"), std::string::npos) << launcher;
        EXPECT_EQ(std::system(("desktop-file-validate " + ShellQuoted(launcher)).c_str()), 0);
    }

    // The program took its first start; the user tidied the menu. A second installation copies again.
    fs::remove(DataFolder() + "/Start.inf");
    fs::remove(MenuLauncher());
    fs::remove(DesktopLauncher());
    std::ofstream(installed, std::ios::binary | std::ios::trunc) << "alt";
    const Outcome second = RunInstaller("Installation starten|Schließen");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(ReadAll(installed), ReadAll(kProgram));
    EXPECT_FALSE(fs::exists(DataFolder() + "/Start.inf"));
    EXPECT_FALSE(fs::exists(MenuLauncher()));
    EXPECT_FALSE(fs::exists(DesktopLauncher()));
    EXPECT_EQ(HiveValue("UnInstallString"), uninstall);
}

TEST_F(InstallerProcess, ARunningKilometerwartMakesItRefuse) {
    ASSERT_EQ(RunInstaller("Installation starten|Schließen").exitCode, 0);
    const std::string installed = ProgramFolder() + "Kilometerwart";
    pid_t running = 0;
    char* argv[] = {const_cast<char*>(installed.c_str()), nullptr};
    ASSERT_EQ(::posix_spawn(&running, installed.c_str(), nullptr, nullptr, argv, environ), 0);

    const Outcome outcome = RunInstaller("Installation starten|Schließen");
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(outcome.output, "Alle Anwender müssen \"Mein Kilometer Wart\" beenden!\n");
    EXPECT_EQ(ReadAll(installed), ReadAll(kProgram));
}

// A Nordak folder that was there before the installation is not the installation's to remove; one that
// it made goes when empty.
TEST_F(InstallerProcess, TheRegisteredUninstallRemovesEverythingButAnEarlierNordak) {
    fs::create_directories(Home() + "/.local/share/Nordak");
    ASSERT_EQ(RunInstaller("Installation starten|Schließen").exitCode, 0);

    UninstallAsRegistered();

    EXPECT_FALSE(fs::exists(ProgramFolder()));
    EXPECT_FALSE(fs::exists(DataFolder()));
    EXPECT_TRUE(fs::is_directory(Home() + "/.local/share/Nordak"));
    EXPECT_FALSE(fs::exists(MenuLauncher()));
    EXPECT_FALSE(fs::exists(DesktopLauncher()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(CliLink())));
    EXPECT_FALSE(HiveValue("UnInstallString").has_value());
    EXPECT_FALSE(HiveValue("DisplayName").has_value());
    EXPECT_FALSE(HiveValue("AngelegteOrdner").has_value());
}

// A long home folder makes a long uninstall command line; all of it names the data folder. The user's
// copies of the data files in the folders above it are none of the uninstall's business.
TEST_F(InstallerProcess, ALongHomeFolderLosesNothingAboveTheDataFolder) {
    const std::string base = folder_.Path() + "/";
    ASSERT_LT(base.size(), 60u);
    home_ = base + std::string(68 - base.size(), 'h');
    ASSERT_EQ(home_.size(), 68u);
    folder_.Environment().Set("HOME", home_);
    for (fs::path above = fs::path(DataFolder()).parent_path(); above.string().size() >= home_.size();
         above = above.parent_path()) {
        fs::create_directories(above);
        for (const char* name : {"Kilometerwart.dat", "Para.dat", "Start.inf"}) {
            std::ofstream(above / name) << "Sicherung in " << above.filename().string();
        }
    }
    const auto before = ListAll(folder_.Path());
    ASSERT_EQ(RunInstaller("Installation starten|Schließen").exitCode, 0);
    ASSERT_EQ(HiveValue("UnInstallString"), ProgramFolder() + "Kilometerwart /UnInstall Path1=" +
                                                ProgramFolder() + " Path2=" + DataFolder());

    UninstallAsRegistered();

    auto after = ListAll(folder_.Path());
    EXPECT_FALSE(HiveValue("UnInstallString").has_value());
    after.erase("hive.txt");
    after.erase("ausgabe.txt");
    EXPECT_EQ(after, before);
}

// A fresh account: the hive and the XDG folders lie where they normally do and do not exist yet. The
// uninstall is started from the menu's launcher, as the desktop starts it; afterwards nothing of the
// installation is left, and the desktop was told that it has ended.
TEST_F(InstallerProcess, TheUninstallFromTheMenuLeavesTheSandboxAsItWas) {
    folder_.Environment().Unset("KILOMETERWART_HIVE");
    folder_.Environment().Set("XDG_CONFIG_HOME", Home() + "/.config");
    folder_.Environment().Set("XDG_DATA_HOME", Home() + "/.local/share");
    const std::string bin = folder_.Path() + "/bin";
    fs::create_directories(bin);
    std::ofstream(bin + "/notify-send") << "#!/bin/sh\nfor a; do printf '%s|' \"$a\"; done > \"$0.txt\"\n";
    fs::permissions(bin + "/notify-send", fs::perms::owner_all);
    const auto before = ListAll(folder_.Path());

    ASSERT_EQ(RunInstaller("Installation starten|Schließen").output, "");
    ASSERT_TRUE(fs::exists(Home() + "/.config/kilometerwart/hive.txt"));
    const auto started = StartedArguments(MenuLauncher(), "Desktop Action Deinstallieren");
    ASSERT_TRUE(started.has_value());
    fs::copy_file(kAnsweredProgram, ProgramFolder() + "Kilometerwart", fs::copy_options::overwrite_existing);
    std::string command = "cd " + ShellQuoted(folder_.Path()) +
                          " && KW_ANSWER_UNINSTALL=OK PATH=" + ShellQuoted(bin + ":/usr/bin:/bin") +
                          " timeout 120";
    for (const std::string& argument : *started) {
        command += " " + ShellQuoted(argument);
    }
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    for (int attempt = 0; attempt < 1200 && !fs::is_empty(Temp()); ++attempt) {
        ::usleep(50000);
    }
    ASSERT_TRUE(fs::is_empty(Temp())) << "the uninstall script has not finished";

    EXPECT_EQ(ReadAll(bin + "/notify-send.txt"), "--|Mein Kilometer-Wart|Deinstallation abgeschlossen|");
    auto after = ListAll(folder_.Path());
    after.erase("ausgabe.txt");
    after.erase("bin/notify-send.txt");
    EXPECT_EQ(after, before);
}

// The processes running the program file, by their ids.
std::vector<pid_t> ProcessesRunning(const std::string& program) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            fs::read_symlink(entry.path() / "exe", error) == program) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

TEST_F(InstallerProcess, BeendenStartsTheInstalledProgramInItsFolder) {
    const Outcome outcome = RunInstaller("Installation starten|Beenden");
    EXPECT_EQ(outcome.exitCode, 0);
    const std::string installed = ProgramFolder() + "Kilometerwart";
    std::vector<pid_t> started;
    for (int attempt = 0; attempt < 100 && started.empty(); ++attempt) {
        started = ProcessesRunning(installed);
        if (started.empty()) {
            ::usleep(50000);
        }
    }
    ASSERT_EQ(started.size(), 1u);
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(started[0]) + "/cwd", error).string() + "/",
              ProgramFolder());
    ::kill(started[0], SIGKILL);
}

TEST_F(InstallerProcess, ATrailerThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
    // The installer's image with a trailer whose second payload reaches past the end of the file.
    const std::string image = ReadAll(kImage);
    InstallerTrailer trailer;
    trailer.FooterLine.fill(' ');
    trailer.PayloadStart = {static_cast<std::int32_t>(image.size()), static_cast<std::int32_t>(image.size()),
                            0, 0, 0};
    trailer.PayloadSize = {0, 4096, 0, 0, 0};
    const auto bytes = EncodeTrailer(trailer);
    const std::string broken = folder_.Path() + "/install_kilometerwart";
    std::ofstream(broken, std::ios::binary) << image << std::string(bytes.begin(), bytes.end());
    fs::permissions(broken, fs::perms::owner_all);

    const Outcome outcome = RunInstaller("Installation starten|Schließen", broken);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.output, "(Fehlercode 0-13): Auf die Installationsdatei ist kein Zugriff möglich (evtl. "
                              "Datenträger beschädigt).\n");
    EXPECT_FALSE(fs::exists(Home() + "/.local/opt"));
    EXPECT_FALSE(fs::exists(Home() + "/.local/share"));
    EXPECT_FALSE(HiveValue("UnInstallString").has_value());
}

// An automated run tells a script when a step failed.
TEST_F(InstallerProcess, AFailedStepEndsTheRunWithExitCodeOne) {
    const std::string blocker = folder_.Path() + "/Datei";
    std::ofstream(blocker) << "kein Ordner";
    struct Case {
        const char* steps;
        std::string programFilesDir;
        std::string output;
    };
    const Case cases[] = {
        {"Installation starten|Schließen", blocker,
         "Der Ordner \"" + blocker + "/Kilometerwart\" kann nicht angelegt werden.\n"},
        {"Weiter|Schließen", "", ""},
    };
    for (const Case& c : cases) {
        if (!c.programFilesDir.empty()) {
            os::CreateSystemOs()->WriteRegistryValue(os::RegistryRoot::LocalMachine,
                                                     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                     "ProgramFilesDir", c.programFilesDir);
        }
        const Outcome outcome = RunInstaller(c.steps);
        EXPECT_EQ(outcome.exitCode, 1) << c.steps;
        EXPECT_EQ(outcome.output, c.output) << c.steps;
        EXPECT_FALSE(HiveValue("UnInstallString").has_value()) << c.steps;
    }
}

// A full disk, made by a small file system of its own in a private mount namespace over the folder that
// holds the program folder: the installation fails and leaves no half program; the next one, with room,
// is a complete first installation; an update that does not fit leaves the installed program whole.
TEST_F(InstallerProcess, AFullDiskLeavesNoHalfProgramAndTheNextInstallationIsComplete) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unshare -rm is not permitted here: no small file system for the full disk";
    }
    const std::string out = folder_.Path() + "/aus/";
    fs::create_directories(out);
    const auto programSize = fs::file_size(kProgram);
    const std::string script = R"(
opt=$HOME/.local/opt
mkdir -p "$opt" && mount -t tmpfs -o size="$SMALL" kw-voll "$opt" || exit 90
run() {
  KILOMETERWART_INSTALLER_STEPS='Installation starten|Schließen' timeout 120 "$INSTALLER" >"$OUT$1.txt" 2>/dev/null
  echo $? >"$OUT$1.code"
  ls -A "$opt/Kilometerwart" >"$OUT$1.files" 2>&1
  ls -A "$HOME/Desktop" >"$OUT$1.desktop" 2>&1
}
run voll
mount -o remount,size="$BIG" "$opt" || exit 91
run platz
cp "$opt/Kilometerwart/Kilometerwart" "${OUT}installiert"
dd if=/dev/zero of="$opt/Fuellung" bs=4096 >/dev/null 2>&1
run update
cmp -s "$opt/Kilometerwart/Kilometerwart" "${OUT}installiert" && test -x "$opt/Kilometerwart/Kilometerwart" &&
  echo ganz >"${OUT}update.program"
)";
    const std::string command = "SMALL=" + std::to_string(programSize / 2) +
                                " BIG=" + std::to_string(fs::file_size(kInstaller) + (1 << 20)) +
                                " INSTALLER=" + ShellQuoted(kInstaller) + " OUT=" + ShellQuoted(out) +
                                " unshare -rm sh -c " + ShellQuoted(script);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto result = [&out](const std::string& run, const char* what) {
        return ReadAll(out + run + what);
    };

    EXPECT_EQ(result("voll", ".code"), "1\n");
    EXPECT_EQ(result("voll", ".txt"), "Die Datei \"" + ProgramFolder() +
                                          "Kilometerwart\" kann nicht vollständig geschrieben werden.\n");
    // Only the launchers' icon, which the next installation writes again.
    EXPECT_EQ(result("voll", ".files"), "Kilometerwart.svg\n");
    EXPECT_EQ(result("voll", ".desktop").find("Mein Kilometer-Wart.desktop"), std::string::npos);

    EXPECT_EQ(result("platz", ".code"), "0\n");
    EXPECT_EQ(result("platz", ".txt"), "");
    EXPECT_EQ(result("platz", ".files"), "Kilometerwart\nKilometerwart.svg\nUnInst.int\nkilometerwart-cli\n");
    EXPECT_EQ(ReadAll(out + "installiert"), ReadAll(kProgram));
    EXPECT_EQ(result("platz", ".desktop"), "Mein Kilometer-Wart.desktop\n");
    EXPECT_TRUE(fs::exists(MenuLauncher()));
    EXPECT_TRUE(fs::exists(DataFolder() + "/Start.inf"));
    EXPECT_TRUE(HiveValue("UnInstallString").has_value());

    EXPECT_EQ(result("update", ".code"), "1\n");
    EXPECT_NE(result("update", ".txt").find("kann nicht vollständig geschrieben werden."), std::string::npos);
    EXPECT_EQ(result("update", ".files"),
              "Kilometerwart\nKilometerwart.svg\nUnInst.int\nkilometerwart-cli\n");
    EXPECT_EQ(result("update", ".program"), "ganz\n");
}

} // namespace
} // namespace kw::installer
