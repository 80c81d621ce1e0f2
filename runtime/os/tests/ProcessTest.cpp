#include "runtime/os/Os.h"
#include "runtime/os/posix/PosixOs.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kw::os {
namespace {

struct ExitCase {
    std::string script;
    std::vector<std::string> extra;
    int exitCode;
};

class ProcessExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExit, WaitingGivesTheExitCode) {
    const ExitCase& c = GetParam();
    std::vector<std::string> arguments{"-c", c.script, "sh"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const auto result = CreateSystemOs()->StartProcess("/bin/sh", arguments, true);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ProcessExit,
    ::testing::Values(ExitCase{"exit 0", {}, 0}, ExitCase{"exit 3", {}, 3}, ExitCase{"exit 200", {}, 200},
                      // arguments arrive one by one, blanks and quotes intact
                      ExitCase{"[ \"$1\" = 'a \"b\" c' ] && [ \"$2\" = '' ] && exit 9", {"a \"b\" c", ""}, 9},
                      ExitCase{"kill -9 $$", {}, -1}));

TEST(Process, ProgramsAreFoundInThePath) {
    const auto result = CreateSystemOs()->StartProcess("sh", {"-c", "exit 4"}, true);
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
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The program blocks until we open the fifo, so it is still running when StartProcess returns.
    const auto result =
        CreateSystemOs()->StartProcess("/bin/sh", {"-c", "echo fertig > \"$1\"", "sh", fifo}, false);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, -1);
    std::ifstream in(fifo);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "fertig");
}

TEST(Process, StartedWithoutWaitingRunsInASessionOfItsOwn) {
    testing::IsolatedFolder folder;
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Field 6 of /proc/PID/stat is the session.
    const auto result = CreateSystemOs()->StartProcess(
        "/bin/sh", {"-c", "read -r a b c d e s rest < /proc/$$/stat; echo \"$$ $s\" > \"$1\"", "sh", fifo},
        false);
    ASSERT_TRUE(result.started);
    std::ifstream in(fifo);
    pid_t pid = 0;
    pid_t session = 0;
    in >> pid >> session;
    EXPECT_EQ(session, pid);
    EXPECT_NE(session, ::getsid(0));
}

struct JoinCase {
    std::vector<std::string> arguments;
    std::string line;
};

class CommandLineJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CommandLineJoin, QuotesArgumentsWithBlanks) {
    EXPECT_EQ(posix::JoinCommandLine(GetParam().arguments), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineJoin,
                         ::testing::Values(JoinCase{{"/opt/km/Kilometerwart"}, "/opt/km/Kilometerwart"},
                                           JoinCase{
                                               {"/opt/Mein Programm/KMUSB", "/UnInstall", "Path1=/a b/"},
                                               "\"/opt/Mein Programm/KMUSB\" /UnInstall \"Path1=/a b/\""},
                                           JoinCase{{"km", "", "x"}, "km  x"}, JoinCase{{}, ""}));

TEST(CommandLine, IsTheProcessArgumentsOrTheOneGiven) {
    const std::string line = CreateSystemOs()->CommandLine();
    const std::string program = program_invocation_name;
    const std::string expected = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    EXPECT_TRUE(line.size() == expected.size() || line[expected.size()] == ' ');

    EXPECT_EQ(CreateSystemOs("\"C:\\KM\\KMUSB.EXE\" /x")->CommandLine(), "\"C:\\KM\\KMUSB.EXE\" /x");
}

} // namespace
} // namespace kw::os
