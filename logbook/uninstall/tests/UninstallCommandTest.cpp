#include "logbook/uninstall/UninstallCommand.h"

#include "logbook/core/base/CommandLine.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct ParseCase {
    const char* label;
    std::string commandLine;
    char separator;
    bool uninstall;
    std::string programFolder;
    std::string dataFolder;
};

class UninstallCommandParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UninstallCommandParse, FindsSwitchAndFolders) {
    const ParseCase& c = GetParam();
    const std::string_view tail = CommandTail(c.commandLine);
    EXPECT_EQ(HasUninstallSwitch(tail), c.uninstall);
    if (!c.uninstall) {
        return;
    }
    const UninstallFolders folders = ParseUninstallFolders(tail, c.separator);
    EXPECT_EQ(folders.programFolder, c.programFolder);
    EXPECT_EQ(folders.dataFolder, c.dataFolder);
}

const std::string kLong(160, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lines, UninstallCommandParse,
    ::testing::Values(
        ParseCase{
            "installer_form",
            "C:\\Programme\\Kilometerwart\\Kilometerwart.exe /UnInstall Path1=C:\\Programme\\Kilometerwart\\ "
            "Path2=C:\\Daten\\Nordak\\Kilometerwart",
            '\\', true, "C:\\Programme\\Kilometerwart", "C:\\Daten\\Nordak\\Kilometerwart"},
        ParseCase{"blanks_without_quotes",
                  "C:\\Program Files\\KW\\Kilometerwart.exe /UnInstall Path1=C:\\Program Files\\KW\\ "
                  "Path2=C:\\Dokumente und Einstellungen\\Nordak\\Kilometerwart  ",
                  '\\', true, "C:\\Program Files\\KW",
                  "C:\\Dokumente und Einstellungen\\Nordak\\Kilometerwart"},
        ParseCase{"lower_case_switch", "C:\\KW\\Kilometerwart.exe /uninstall Path1=C:\\KW\\ Path2=C:\\D",
                  '\\', false, "", ""},
        ParseCase{"data_folder_with_separator", "km /UnInstall Path1=C:\\KW\\ Path2=C:\\Daten\\KW\\  ", '\\',
                  true, "C:\\KW", "C:\\Daten\\KW"},
        ParseCase{"long_tail_taken_whole", "km /UnInstall Path1=C:\\KW\\ Path2=C:\\" + kLong + "abcdefghij",
                  '\\', true, "C:\\KW", "C:\\" + kLong + "abcdefghij"},
        ParseCase{"posix_long_home",
                  "km /UnInstall Path1=/home/" + kLong + "/.local/opt/Kilometerwart/ Path2=/home/" + kLong +
                      "/.local/share/Nordak/Kilometerwart",
                  '/', true, "/home/" + kLong + "/.local/opt/Kilometerwart",
                  "/home/" + kLong + "/.local/share/Nordak/Kilometerwart"},
        ParseCase{"only_one_separator_goes", "km /UnInstall Path1=/opt/kw// Path2=/d//", '/', true,
                  "/opt/kw/", "/d/"},
        ParseCase{
            "posix_installer_form",
            "/home/anna/.local/opt/Kilometerwart/Kilometerwart /UnInstall "
            "Path1=/home/anna/.local/opt/Kilometerwart/ Path2=/home/anna/.local/share/Nordak/Kilometerwart",
            '/', true, "/home/anna/.local/opt/Kilometerwart", "/home/anna/.local/share/Nordak/Kilometerwart"},
        ParseCase{"posix_arguments_quoted_by_the_os_layer",
                  "\"/opt/Mein KW/Kilometerwart\" /UnInstall \"Path1=/opt/Mein KW/\" \"Path2=/srv/Meine "
                  "Daten/Nordak/Kilometerwart\"",
                  '/', true, "/opt/Mein KW", "/srv/Meine Daten/Nordak/Kilometerwart"},
        ParseCase{"quoted_values", "km /UnInstall Path1=\"C:\\Mein KW\\\" Path2=\"C:\\D\\\"", '\\', true,
                  "C:\\Mein KW", "C:\\D"},
        ParseCase{"switch_after_the_paths", "km Path1=/opt/kw/ Path2=/d/kw /UnInstall", '/', true, "/opt/kw",
                  "/d/kw /UnInstall"},
        ParseCase{"markers_missing", "km /UnInstall", '/', true, "", ""},
        ParseCase{"data_marker_first", "km /UnInstall Path2=/d/kw Path1=/opt/kw/", '/', true, "",
                  "/d/kw Path1=/opt/kw"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw
