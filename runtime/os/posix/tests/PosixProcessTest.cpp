#include "runtime/os/Os.h"
#include "runtime/os/posix/PosixOs.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace kw::os {
namespace {

TEST(PosixProcess, DeathBySignalHasNoExitCode) {
    const auto result = CreateSystemOs()->StartProcess("/bin/sh", {"-c", "kill -9 $$"}, true);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, -1);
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

TEST(PosixCommandLine, IsTheProcessArguments) {
    const std::string line = CreateSystemOs()->CommandLine();
    const std::string program = program_invocation_name;
    const std::string expected = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    EXPECT_TRUE(line.size() == expected.size() || line[expected.size()] == ' ');
}

} // namespace
} // namespace kw::os
