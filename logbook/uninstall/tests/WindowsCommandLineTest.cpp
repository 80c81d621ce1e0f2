// Command lines as Windows hands them to a program, quoted or not, in the case the user typed: only on
// Windows (and under wine).
#ifdef _WIN32
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"
#include "runtime/os/tests/Probe.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct LineCase {
    const char* label;
    const char* fileName; // the probe is copied under this name into the program folder
    const char* line;     // @ stands for the program folder, # for the data folder
    const char* answer;
};

std::string Expand(std::string_view text, const std::string& program, const std::string& data) {
    std::string out;
    for (const char c : text) {
        out += c == '@' ? program : c == '#' ? data : std::string(1, c);
    }
    return out;
}

class WindowsCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WindowsCommandLine, IsReadAsTheProgramWasStarted) {
    const LineCase& c = GetParam();
    const auto os = os::CreateSystemOs();
    testing::IsolatedFolder folder;
    // Short names keep the switch within the 200 characters in which the program looks for it.
    const std::string program = folder.Path() + "\\M P";
    const std::string data = folder.Path() + "\\D\\Nordak\\KW";
    ASSERT_TRUE(os->CreateFolder(program));
    ASSERT_TRUE(os->CopyFileTo((testing::OwnFolder() / "kw_command_line_probe.exe").string(),
                               program + "\\" + c.fileName));
    const std::string answer = folder.Path() + "\\antwort.txt";
    folder.Environment().Set("KW_PROBE_ANSWER", answer);

    const std::string line = Expand(c.line, program, data);
    ASSERT_TRUE(testing::RunCommandLine(line)) << line;
    EXPECT_EQ(os->ReadWholeFile(answer), Expand(c.answer, program, data)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WindowsCommandLine,
    ::testing::Values(LineCase{"quoted_usb", "KMUSB.EXE", "\"@\\KMUSB.EXE\"", "portabel\n"},
                      LineCase{"unquoted_with_blank", "KMUSB.EXE", "@\\KMUSB.EXE", "portabel\n"},
                      LineCase{"lower_case_name", "kmusb.exe", "\"@\\kmusb.exe\"", "portabel\n"},
                      LineCase{"usb_in_front", "USBKM.EXE", "\"@\\USBKM.EXE\"", "installiert\n"},
                      LineCase{"uninstall_as_registered", "Kilometerwart.exe",
                               "@\\Kilometerwart.exe /UnInstall Path1=@\\ Path2=#",
                               "installiert\ndeinstallieren\n@\n#\n"},
                      LineCase{"uninstall_quoted", "Kilometerwart.exe",
                               "\"@\\Kilometerwart.exe\" /UnInstall Path1=@\\ Path2=#\\",
                               "installiert\ndeinstallieren\n@\n#\n"},
                      LineCase{"uninstall_portable", "KMUSB.EXE", "@\\KMUSB.EXE /UnInstall Path1=@\\ Path2=#",
                               "portabel\ndeinstallieren\n@\n#\n"},
                      LineCase{"switch_in_lower_case", "Kilometerwart.exe",
                               "\"@\\Kilometerwart.exe\" /uninstall Path1=@\\ Path2=#", "installiert\n"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw
#endif
