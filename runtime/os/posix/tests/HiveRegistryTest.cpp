#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kw::os {
namespace {

constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";
constexpr const char* kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HiveRegistry : public ::testing::Test {
protected:
    testing::IsolatedFolder folder;
    std::unique_ptr<Os> os = CreateSystemOs();
};

TEST_F(HiveRegistry, ValuesSurviveInTheHiveFileAndAreFoundByAnotherInstance) {
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName",
                                       "Mein Kilometer-Wart"));
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "UnInstallString",
                                       "\"/opt/km/Kilometerwart\" /UnInstall Path1=\"a\\b\""));
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::CurrentUser, kUninstallKey, "DisplayName", "Benutzer"));

    EXPECT_NE(
        FileText(folder.HivePath())
            .find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                  "Kilometerwart]\n\"DisplayName\"=\"Mein Kilometer-Wart\"\n"
                  "\"UnInstallString\"=\"\\\"/opt/km/Kilometerwart\\\" /UnInstall Path1=\\\"a\\\\b\\\"\"\n"),
        std::string::npos)
        << FileText(folder.HivePath());

    const auto other = CreateSystemOs();
    EXPECT_EQ(other->ReadRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "displayname"),
              "Mein Kilometer-Wart");
    EXPECT_EQ(other->ReadRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "UnInstallString"),
              "\"/opt/km/Kilometerwart\" /UnInstall Path1=\"a\\b\"");
    EXPECT_EQ(other->ReadRegistryValue(RegistryRoot::CurrentUser, kUninstallKey, "DisplayName"), "Benutzer");

    EXPECT_TRUE(other->DeleteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName"));
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName"), std::nullopt);
    EXPECT_FALSE(os->DeleteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName"));

    EXPECT_TRUE(os->DeleteRegistryKey(RegistryRoot::LocalMachine,
                                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "UnInstallString"),
              std::nullopt);
    EXPECT_FALSE(os->DeleteRegistryKey(RegistryRoot::LocalMachine, kUninstallKey));
    EXPECT_FALSE(os->DeleteRegistryKey(RegistryRoot::CurrentUser, ""));
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, kUninstallKey, "DisplayName"), "Benutzer");

    // Written atomically: no temporary file is left beside the hive.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        files += entry.path().filename().string().rfind("hive.txt", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(HiveRegistry, MissingHiveReadsAsEmptyAndIsNotCreatedByReading) {
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName"), std::nullopt);
    EXPECT_FALSE(os->DeleteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName"));
    EXPECT_FALSE(os->DeleteRegistryKey(RegistryRoot::LocalMachine, kUninstallKey));
    EXPECT_FALSE(std::filesystem::exists(folder.HivePath()));

    EXPECT_TRUE(os->CreateRegistryKey(RegistryRoot::CurrentUser, "Software\\Nordak"));
    EXPECT_EQ(FileText(folder.HivePath()), "[HKEY_CURRENT_USER\\Software\\Nordak]\n");
}

TEST_F(HiveRegistry, HiveThatCannotBeReadIsNeverOverwritten) {
    std::filesystem::create_directories(folder.HivePath());
    EXPECT_FALSE(os->WriteRegistryValue(RegistryRoot::LocalMachine, kUninstallKey, "DisplayName", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.HivePath()));
}

struct HiveLocation {
    const char* label;
    bool setHiveVariable;
    bool setConfigHome;
    const char* expected; // below the temporary folder
};

class HivePlace : public ::testing::TestWithParam<HiveLocation> {};

TEST_P(HivePlace, FollowsTheEnvironment) {
    const HiveLocation& c = GetParam();
    testing::IsolatedFolder folder;
    if (c.setHiveVariable) {
        folder.Environment().Set("KILOMETERWART_HIVE", folder.Path() + "/eigene/hive.reg");
    } else {
        folder.Environment().Unset("KILOMETERWART_HIVE");
    }
    if (c.setConfigHome) {
        folder.Environment().Set("XDG_CONFIG_HOME", folder.Path() + "/config");
    }
    const auto os = CreateSystemOs();
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::CurrentUser, "Software\\Nordak", "Ort", "hier"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() + c.expected));
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, "Software\\Nordak", "Ort"), "hier");
}

INSTANTIATE_TEST_SUITE_P(
    Places, HivePlace,
    ::testing::Values(HiveLocation{"variable", true, true, "/eigene/hive.reg"},
                      HiveLocation{"config_home", false, true, "/config/kilometerwart/hive.txt"},
                      HiveLocation{"home_default", false, false, "/home/.config/kilometerwart/hive.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

struct FallbackCase {
    const char* label;
    RegistryRoot root;
    const char* key;
    const char* name;
    const char* dataHome; // XDG_DATA_HOME, or nullptr for unset; "@" stands for the temporary folder
    const char* userDirs; // content of $HOME/.config/user-dirs.dirs, or nullptr
    const char* expected; // "~" stands for $HOME, "@" for the temporary folder; nullptr for no value
};

std::string Expand(const char* text, const testing::IsolatedFolder& folder) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out += *p == '~' ? folder.Home() : *p == '@' ? folder.Path() : std::string(1, *p);
    }
    return out;
}

class ShellFolderDefault : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ShellFolderDefault, StandsInForAnUnsetValue) {
    const FallbackCase& c = GetParam();
    testing::IsolatedFolder folder;
    if (c.dataHome != nullptr) {
        folder.Environment().Set("XDG_DATA_HOME", Expand(c.dataHome, folder));
    }
    if (c.userDirs != nullptr) {
        std::filesystem::create_directories(folder.Home() + "/.config");
        std::ofstream(folder.Home() + "/.config/user-dirs.dirs") << c.userDirs;
    }
    const auto os = CreateSystemOs();
    const auto value = os->ReadRegistryValue(c.root, c.key, c.name);
    if (c.expected == nullptr) {
        EXPECT_EQ(value, std::nullopt);
    } else {
        EXPECT_EQ(value, Expand(c.expected, folder));
    }

    // A value in the hive always wins over the default.
    ASSERT_TRUE(os->WriteRegistryValue(c.root, c.key, c.name, "/eigener/Ordner"));
    EXPECT_EQ(os->ReadRegistryValue(c.root, c.key, c.name), "/eigener/Ordner");
}

constexpr auto HKLM = RegistryRoot::LocalMachine;
constexpr auto HKCU = RegistryRoot::CurrentUser;
const char* const kDirs =
    "# xdg-user-dirs\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";

INSTANTIATE_TEST_SUITE_P(
    Names, ShellFolderDefault,
    ::testing::Values(
        FallbackCase{"appdata_default", HKLM, kShellFolders, "Common AppData", nullptr, nullptr,
                     "~/.local/share"},
        FallbackCase{"appdata_xdg", HKLM, kShellFolders, "common appdata", "@/daten", nullptr, "@/daten"},
        FallbackCase{"appdata_relative_xdg_ignored", HKLM, kShellFolders, "Common AppData", "daten", nullptr,
                     "~/.local/share"},
        FallbackCase{"program_files", HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                     nullptr, nullptr, "~/.local/opt"},
        FallbackCase{"desktop_default", HKCU, kShellFolders, "Desktop", nullptr, nullptr, "~/Desktop"},
        FallbackCase{"desktop_user_dirs", HKCU, kShellFolders, "Desktop", nullptr, kDirs, "~/Schreibtisch"},
        FallbackCase{"common_desktop", HKLM, kShellFolders, "Common Desktop", nullptr, kDirs,
                     "~/Schreibtisch"},
        FallbackCase{"programs", HKCU, kShellFolders, "Programs", "@/d", nullptr, "@/d/applications"},
        FallbackCase{"common_programs", HKLM, kShellFolders, "Common Programs", nullptr, nullptr,
                     "~/.local/share/applications"},
        FallbackCase{"other_name", HKLM, kShellFolders, "Fonts", nullptr, nullptr, nullptr},
        FallbackCase{"other_key", HKLM, "SOFTWARE\\Nordak", "Common AppData", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ShellFolderWithoutHome, HasNoValue) {
    testing::IsolatedFolder folder;
    folder.Environment().Unset("HOME");
    const auto os = CreateSystemOs();
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::LocalMachine, kShellFolders, "Common AppData"),
              std::nullopt);
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, kShellFolders, "Desktop"), std::nullopt);
}

} // namespace
} // namespace kw::os
