#include "logbook/core/ProgramPaths.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct CommandLineCase {
    const char* label;
    std::string line;
    bool portable;
    bool uninstall;
};

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

class StartupCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(StartupCommandLine, DecidesModeAndPortability) {
    const CommandLineCase& c = GetParam();
    EXPECT_EQ(IsPortable(c.line), c.portable) << c.line;
    EXPECT_EQ(HasUninstallSwitch(CommandTail(c.line)), c.uninstall) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartupCommandLine,
    ::testing::Values(
        CommandLineCase{"usb_before_exe", "\"C:\\Programme\\KM\\KMUSB.EXE\"", true, false},
        CommandLineCase{"usb_at_the_front", "\"C:\\Programme\\KM\\USBKM.EXE\"", false, false},
        CommandLineCase{"lower_case_exe", "\"c:\\km\\kmusb.exe\"", true, false},
        CommandLineCase{"unquoted", "C:\\KM\\KMUSB.EXE /x", true, false},
        CommandLineCase{"quoted_path_with_blanks", "\"C:\\Program Files\\Kilometer Wart\\KmUsb.Exe\" x", true,
                        false},
        CommandLineCase{"first_exe_decides", "C:\\KM.EXE D:\\KMUSB.EXE", false, false},
        CommandLineCase{"exe_beyond_200", "\"C:\\" + Repeat("a", 200) + "USB.EXE\"", false, false},
        CommandLineCase{"umlauts_count_once_inside", "/" + Repeat("\xC3\xA4", 192) + "USB.EXE", true, false},
        CommandLineCase{"umlauts_count_once_beyond", "/" + Repeat("\xC3\xA4", 193) + "USB.EXE", false, false},
        CommandLineCase{"posix_name_ending_in_usb", "/opt/km/KilometerwartUSB", true, false},
        CommandLineCase{"posix_name_lower_case", "/opt/km/kilometerwart-usb --x", true, false},
        CommandLineCase{"posix_quoted_with_blanks", "\"/home/anna/Mein Stick/KMUSB\" /x", true, false},
        CommandLineCase{"posix_plain_name", "/opt/km/Kilometerwart", false, false},
        CommandLineCase{"posix_usb_folder", "/media/USB/Kilometerwart", false, false},
        CommandLineCase{"posix_usb_as_extension", "/opt/km/Kilometerwart.USB", false, false},
        CommandLineCase{"posix_usb_argument", "/opt/km/Kilometerwart KMUSB", false, false},
        CommandLineCase{"posix_name_cut_at_200", "/" + Repeat("a", 199) + "USB", false, false},
        CommandLineCase{"uninstall", "\"/opt/km/Kilometerwart\" /UnInstall Path1=\"/opt/km/\" Path2=\"/d/\"",
                        false, true},
        CommandLineCase{"uninstall_lower_case", "/opt/km/Kilometerwart /uninstall Path1=/opt/km/", false,
                        false},
        CommandLineCase{"uninstall_upper_case", "/opt/km/Kilometerwart /UNINSTALL", false, false},
        CommandLineCase{"uninstall_in_program_name", "/opt/UnInstall/Kilometerwart", false, false},
        CommandLineCase{"uninstall_inside_200", "km " + Repeat("x", 190) + "/UnInstall", false, true},
        CommandLineCase{"uninstall_beyond_200", "km " + Repeat("x", 191) + "/UnInstall", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StartupCommandTail, IsWhatFollowsTheProgramName) {
    EXPECT_EQ(CommandTail("\"C:\\Mein KM\\KM.EXE\"   /UnInstall Path1=x"), "/UnInstall Path1=x");
    EXPECT_EQ(CommandTail("/opt/km/Kilometerwart a b"), "a b");
    EXPECT_EQ(CommandTail("/opt/km/Kilometerwart"), "");
    EXPECT_EQ(CommandTail("\"/opt/km/Kilo"), "");
}

} // namespace
} // namespace kw
