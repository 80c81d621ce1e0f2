#include "logbook/core/Dates.h"
#include "logbook/core/tests/StartupFixture.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/tests/JournalTestHelpers.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

using test::Trip;

constexpr const char* kFileVariable = "KW_TAKE_OUT_FILE";
constexpr const char* kReadyVariable = "KW_TAKE_OUT_READY";
const std::string kLastEnd = "Beim letzten Programmende war eine Fahrt zur Bearbeitung herausgenommen.";

class TakenOutTrip : public testing::StartupFixture {
protected:
    std::string TripFileName() const { return DataFolder() + "Kilometerwart.dat"; }

    // Two trips of vehicle 1; the second is taken out and the file closed, as if the program had died.
    void StoreAndTakeOut(const std::optional<TripRecord>& storedMeanwhile = std::nullopt) {
        std::filesystem::create_directories(DataFolder());
        ASSERT_EQ(TripFile::Create(TripFileName()), 0);
        TripFile file;
        ASSERT_EQ(file.Open(TripFileName()), 0);
        ASSERT_EQ(file.Add(Trip(1, PackDate(10, 1, 2031), 1000, 1100, "B\xFCro")), 0);
        ASSERT_EQ(file.Add(Trip(1, PackDate(12, 1, 2031), 1150, 1300, "Kunde")), 0);
        ASSERT_EQ(file.DeleteByStartKm(1, 1150), 0);
        if (storedMeanwhile) {
            ASSERT_EQ(file.Add(*storedMeanwhile), 0);
        }
    }

    void ExpectVerified(TripFile& file) {
        const JournalVerdict verdict = VerifyJournal(file.Journal());
        EXPECT_TRUE(verdict.intact) << verdict.message;
    }
};

TEST_F(TakenOutTrip, GoesBackIntoTheFileAtTheNextStartWithANoticeNamingIt) {
    StoreAndTakeOut();
    StartupResult start = Start();
    ASSERT_EQ(start.outcome, StartupOutcome::Run);
    const std::optional<kw::TakenOutTrip> takenOut = RestoreTakenOutTrips(StartedFile(), notices);
    EXPECT_FALSE(takenOut);
    EXPECT_EQ(notices.Lines(),
              (std::vector<std::string>{kLastEnd +
                                        "|Sie wurde wieder ins Fahrtenbuch eingetragen:|Auto 1: 12.01.2031 / "
                                        "Start-km: 1150 / End-km: 1300|Kunde|lines|ok"}));
    const std::optional<TripRecord> back = start.tripFile->TripBefore(1, 1150);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ENDKM, 1300);
    EXPECT_EQ(test::JournalKinds(StartedFile()).back(), "unverändert zurück>3");
    ExpectVerified(StartedFile());
}

TEST_F(TakenOutTrip, ThatTheChecksRefuseGoesIntoTheEntryFields) {
    StoreAndTakeOut(Trip(1, PackDate(11, 1, 2031), 1100, 1200, "Dazwischen"));
    StartupResult start = Start();
    ASSERT_EQ(start.outcome, StartupOutcome::Run);
    const std::optional<kw::TakenOutTrip> takenOut = RestoreTakenOutTrips(StartedFile(), notices);
    ASSERT_TRUE(takenOut);
    EXPECT_EQ(takenOut->trip.STARTKM, 1150);
    EXPECT_EQ(takenOut->takeOut, 3);
    ASSERT_EQ(notices.shown.size(), 2u);
    EXPECT_EQ(notices.shown[0].b, "Sie passt nicht mehr und steht in den Eingabefeldern:");
    EXPECT_EQ(notices.shown[1].a, "Km falsch! Es ist bereits eine Fahrt eingetragen, die");
    // Still out of the file, and still open: a start that dies now loses nothing either.
    std::vector<JournalEntry> open;
    ASSERT_EQ(StartedFile().Journal().OpenTakeOuts(open), 0);
    EXPECT_EQ(open.size(), 1u);
    ExpectVerified(StartedFile());
}

TEST_F(TakenOutTrip, SurvivesAProgramKilledWhileItIsOut) {
    std::filesystem::create_directories(DataFolder());
    {
        ASSERT_EQ(TripFile::Create(TripFileName()), 0);
        TripFile file;
        ASSERT_EQ(file.Open(TripFileName()), 0);
        ASSERT_EQ(file.Add(Trip(1, PackDate(12, 1, 2031), 1150, 1300, "Kunde")), 0);
    }
    const std::string ready = folder.Path() + "/ready";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ::setenv(kFileVariable, TripFileName().c_str(), 1);
    ::setenv(kReadyVariable, ready.c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self.c_str(), self.c_str(), "--gtest_filter=TakenOutChildProcess.TakesOutATripAndWaits",
                nullptr);
        ::_exit(127);
    }
    ::unsetenv(kFileVariable);
    ::unsetenv(kReadyVariable);
    ASSERT_GT(child, 0);
    for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool tookOut = std::filesystem::exists(ready);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(tookOut) << "the second process did not take the trip out";
    EXPECT_TRUE(WIFSIGNALED(status));

    StartupResult start = Start();
    ASSERT_EQ(start.outcome, StartupOutcome::Run);
    EXPECT_FALSE(RestoreTakenOutTrips(StartedFile(), notices));
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].c, "Auto 1: 12.01.2031 / Start-km: 1150 / End-km: 1300");
    EXPECT_TRUE(start.tripFile->TripBefore(1, 1150));
    ExpectVerified(StartedFile());
}

// Not a test of its own: the body of the process killed above.
TEST(TakenOutChildProcess, TakesOutATripAndWaits) {
    const char* path = std::getenv(kFileVariable);
    const char* ready = std::getenv(kReadyVariable);
    if (path == nullptr || ready == nullptr) {
        GTEST_SKIP() << "runs only as the process that TakenOutTrip kills";
    }
    TripFile file;
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.DeleteByStartKm(1, 1150), 0);
    std::ofstream(ready) << "out";
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

} // namespace
} // namespace kw
