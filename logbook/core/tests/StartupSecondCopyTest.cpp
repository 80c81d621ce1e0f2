#include "logbook/core/tests/StartupFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kw {
namespace {

// The second copy runs in a process of its own: this test program started again with only the test
// below selected and KW_SECOND_COPY_REPORT naming the file it reports to. It inherits the environment,
// and with it the hive and the home folder of the temporary system.
constexpr const char* kReportVariable = "KW_SECOND_COPY_REPORT";

std::string RunSecondCopy(const std::string& report) {
    std::filesystem::remove(report);
    testing::ScopedEnvironment environment;
    environment.Set(kReportVariable, report);
    const auto system = os::CreateSystemOs();
    const auto run =
        system->StartProcess(std::filesystem::read_symlink("/proc/self/exe").string(),
                             {"--gtest_filter=StartupChildProcess.ReportsWhatItsStartDid"}, true);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using StartupSecondCopy = testing::StartupFixture;

TEST_F(StartupSecondCopy, IsToldTheProgramIsAlreadyRunningAndEnds) {
    Touch(DataFolder() + "Start.inf");
    StartupResult first = Start();
    ASSERT_EQ(first.outcome, StartupOutcome::Run);
    const std::string report = folder.Path() + "/report.txt";

    EXPECT_EQ(RunSecondCopy(report), "End\n" + testing::kAlreadyRunning + "\n");

    first.tripFile->Close();
    EXPECT_EQ(RunSecondCopy(report), "Run\n");
}

// Not a test of its own: the body of the second process above.
TEST(StartupChildProcess, ReportsWhatItsStartDid) {
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr) {
        GTEST_SKIP() << "runs only as the second copy of StartupSecondCopy";
    }
    testing::ScriptedNotices notices;
    const auto system = os::CreateSystemOs("/opt/km/Kilometerwart");
    TripFile file;
    const StartupResult result = StartLogbook(*system, notices, file);
    std::ofstream out(report);
    out << (result.outcome == StartupOutcome::Run   ? "Run"
            : result.outcome == StartupOutcome::End ? "End"
                                                    : "Other")
        << '\n';
    for (const std::string& line : notices.Lines()) {
        out << line << '\n';
    }
    EXPECT_TRUE(out.good());
}

} // namespace
} // namespace kw
