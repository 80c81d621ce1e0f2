#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"
#include "runtime/os/tests/Probe.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kw::os {
namespace {

using testing::ProbeProgram;

class ProcessExit : public ::testing::TestWithParam<int> {};

TEST_P(ProcessExit, WaitingGivesTheExitCode) {
    const auto result =
        CreateSystemOs()->StartProcess(ProbeProgram(), {"exit", std::to_string(GetParam())}, true);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Codes, ProcessExit, ::testing::Values(0, 3, 200));

class ProcessArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ProcessArguments, ArriveOneByOneAsGiven) {
    testing::IsolatedFolder folder;
    const auto os = CreateSystemOs();
    const std::string out = folder.Path() + "/args.txt";
    std::vector<std::string> arguments{"args", out};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const auto result = os->StartProcess(ProbeProgram(), arguments, true);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    std::string expected;
    for (const std::string& argument : GetParam()) {
        expected += argument + '\0';
    }
    EXPECT_EQ(os->ReadWholeFile(out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProcessArguments,
    ::testing::Values(std::vector<std::string>{"/UnInstall", "Path1=C:\\Programme\\Kilometerwart\\"},
                      std::vector<std::string>{"a \"b\" c", ""},
                      std::vector<std::string>{"C:\\Mein Ordner\\", "\\\\server\\share", "ends\\\"", "\\"},
                      std::vector<std::string>{"K\xC3\xB6ln \xE2\x82\xAC", "tab\there"}));

TEST(Process, ProgramsAreFoundInThePath) {
#ifdef _WIN32
    const auto result = CreateSystemOs()->StartProcess("cmd", {"/c", "exit 4"}, true);
#else
    const auto result = CreateSystemOs()->StartProcess("sh", {"-c", "exit 4"}, true);
#endif
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 4);
}

TEST(Process, MissingProgramIsNotStarted) {
    testing::IsolatedFolder folder;
    const auto result = CreateSystemOs()->StartProcess(folder.Path() + "/fehlt", {}, true);
    EXPECT_FALSE(result.started);
}

TEST(Process, StartWithoutWaitingReturnsWhileTheProgramRuns) {
    testing::IsolatedFolder folder;
    const auto os = CreateSystemOs();
    const std::string go = folder.Path() + "/go";
    const std::string done = folder.Path() + "/done";
    // The program waits for a file that appears only after StartProcess has returned.
    const auto result = os->StartProcess(ProbeProgram(), {"await", go, done}, false);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, -1);
    ASSERT_TRUE(os->WriteWholeFile(go, ""));
    std::optional<std::string> answer;
    for (int i = 0; i < 6000 && !answer; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = os->ReadWholeFile(done);
    }
    EXPECT_EQ(answer, "fertig");
}

TEST(CommandLine, IsTheOneTheProcessWasStartedWith) {
    testing::IsolatedFolder folder;
    const auto os = CreateSystemOs();
    // A program folder with a blank, as "Program Files" has one.
    const std::string program = folder.Path() + "/Mein Programm/KMUSB.EXE";
    ASSERT_TRUE(os->CreateFolder(folder.Path() + "/Mein Programm"));
    ASSERT_TRUE(os->CopyFileTo(ProbeProgram(), program));
    const std::string out = folder.Path() + "/line.txt";
    const auto result = os->StartProcess(program, {"commandline", out, "/UnInstall", "Path1=C:\\KM\\"}, true);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(os->ReadWholeFile(out), '"' + program + "\" commandline " + out + " /UnInstall Path1=C:\\KM\\");
}

TEST(CommandLine, CanBeGivenInstead) {
    EXPECT_EQ(CreateSystemOs("\"C:\\KM\\KMUSB.EXE\" /x")->CommandLine(), "\"C:\\KM\\KMUSB.EXE\" /x");
}

} // namespace
} // namespace kw::os
