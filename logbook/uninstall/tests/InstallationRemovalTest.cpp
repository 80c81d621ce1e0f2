// Runs on the POSIX file system, with a hive in a temporary folder.
#ifndef _WIN32

#include "logbook/uninstall/UninstallMode.h"
#include "logbook/uninstall/tests/UninstallTestSupport.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"
#include "runtime/os/tests/Unprivileged.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

using testing::HKCU;
using testing::HKLM;
using testing::KeptNotices;
using testing::kShellFolders;
using testing::kUninstallKey;

// Every file with its permissions and content, and every folder, below root.
std::map<std::string, std::string> ListAll(const fs::path& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto permissions = static_cast<unsigned>(entry.symlink_status().permissions());
        std::string text = std::to_string(permissions) + ' ';
        if (entry.is_directory()) {
            text += "<Ordner>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        listing[entry.path().lexically_relative(root).string()] = text;
    }
    return listing;
}

struct PlaceCase {
    const char* label;
    std::string temporaryFolder; // @ stands for the sandbox
    bool startFails;
    std::string notice;
};

class InstallationRemoval : public ::testing::TestWithParam<PlaceCase> {
protected:
    void Install() {
        fs::create_directories(program);
        fs::create_directories(data);
        // No case gets as far as running it.
        std::ofstream(program / "UnInst.int") << "#!/bin/sh\nexit 0\n";
        std::ofstream(program / "Kilometerwart") << "Programm";
        std::ofstream(data / "Kilometerwart.dat") << "Fahrten";
        const auto system = os::CreateSystemOs();
        ASSERT_TRUE(system->WriteRegistryValue(HKLM, kUninstallKey, "DisplayName", "Mein Kilometer-Wart"));
        ASSERT_TRUE(system->WriteRegistryValue(HKLM, kUninstallKey, "UnInstallString", UninstallLine()));
        const std::pair<os::RegistryRoot, const char*> places[] = {
            {HKLM, "Common Desktop"}, {HKCU, "Desktop"}, {HKLM, "Common Programs"}, {HKCU, "Programs"}};
        for (const auto& [hiveRoot, name] : places) {
            const fs::path place = root / "starter" / name;
            fs::create_directories(place);
            std::ofstream(place / "Mein Kilometer-Wart.desktop") << "[Desktop Entry]\nName=" << name << '\n';
            fs::permissions(place / "Mein Kilometer-Wart.desktop",
                            fs::perms::owner_all | fs::perms::group_read);
            ASSERT_TRUE(system->WriteRegistryValue(hiveRoot, kShellFolders, name, place.string()));
        }
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "nur-lesen");
        std::ofstream(root / "datei") << "kein Ordner";
    }

    std::string UninstallLine() const {
        return (program / "Kilometerwart").string() + " /UnInstall Path1=" + program.string() +
               "/ Path2=" + data.string();
    }

    testing::IsolatedFolder folder;
    fs::path root = folder.Path();
    fs::path program = root / "opt" / "Kilometerwart";
    fs::path data = root / "daten" / "Nordak" / "Kilometerwart";
};

// When the copy of the template cannot be made or started, "OK" leaves the installation as it was: the
// uninstall entry, the launchers with their permissions, the files; and a notice says why.
TEST_P(InstallationRemoval, WithoutAScriptToRunNothingIsRemoved) {
    Install();
    // A user whom permissions bind must be able to reach all of it, and not to write into nur-lesen.
    const auto readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : readWrite,
                        fs::perm_options::add);
    }
    fs::permissions(root, fs::perms::all);
    testing::OpenPathToEveryone(root);
    fs::permissions(root / "nur-lesen", fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const auto before = ListAll(root);
    const std::string noticeFile = (root / "hinweise.txt").string();
    std::string temporary = GetParam().temporaryFolder;
    if (!temporary.empty() && temporary[0] == '@') {
        temporary = root.string() + temporary.substr(1);
    }

    const int exitCode = testing::RunUnprivileged([&] {
        testing::SetEnvironmentVariable("TMPDIR", temporary);
        std::unique_ptr<os::Os> system =
            GetParam().startFails ? std::make_unique<testing::WithoutProcesses>() : os::CreateSystemOs();
        KeptNotices notices;
        const int code =
            RunUninstallMode(*system, "/UnInstall Path1=" + program.string() + "/ Path2=" + data.string(),
                             notices, [] { return true; });
        std::ofstream out(noticeFile);
        for (const std::string& shown : notices.shown) {
            out << shown << '\n';
        }
        return code;
    });

    EXPECT_EQ(exitCode, 0);
    std::ifstream in(noticeFile);
    std::ostringstream shown;
    shown << in.rdbuf();
    std::string expected = GetParam().notice;
    if (const auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, root.string());
    }
    EXPECT_EQ(shown.str(), expected);
    auto after = ListAll(root);
    after.erase("hinweise.txt");
    auto unchanged = before;
    // The hive is written anew when the entry is put back; what counts is its values.
    after.erase("hive.txt");
    unchanged.erase("hive.txt");
    EXPECT_EQ(after, unchanged);
    const auto system = os::CreateSystemOs();
    EXPECT_EQ(system->ReadRegistryValue(HKLM, kUninstallKey, "DisplayName"), "Mein Kilometer-Wart");
    EXPECT_EQ(system->ReadRegistryValue(HKLM, kUninstallKey, "UnInstallString"), UninstallLine());
}

const std::string kNothingRemoved = "Deinstallation nicht möglich, es wurde nichts entfernt:|";
const std::string kNoTemporaryFolder =
    kNothingRemoved + "Im Ordner für temporäre Dateien (TMPDIR) kann nichts angelegt werden:|";

INSTANTIATE_TEST_SUITE_P(
    Places, InstallationRemoval,
    ::testing::Values(
        PlaceCase{"temporary_folder_missing", "@/fehlt", false, kNoTemporaryFolder + "\"@/fehlt\"|\n"},
        PlaceCase{"temporary_folder_is_a_file", "@/datei", false, kNoTemporaryFolder + "\"@/datei\"|\n"},
        PlaceCase{"temporary_folder_read_only", "@/nur-lesen", false,
                  kNoTemporaryFolder + "\"@/nur-lesen\"|\n"},
        PlaceCase{"temporary_folder_relative", "tmp", false, kNoTemporaryFolder + "\"tmp\"|\n"},
        PlaceCase{"script_cannot_start", "@/tmp", true,
                  kNothingRemoved + "Das Deinstallationsprogramm lässt sich nicht starten:|\"/bin/sh\"|\n"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw

#endif
