// A writer killed in the middle of a transaction leaves its rollback journal beside the trip file.
// The reading commands put the file right and read it; where they may not, they say what has to
// happen first.
#include "logbook/cli/tests/CliFixture.h"
#include "runtime/os/tests/Unprivileged.h"

#include <csignal>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using test::CliProgram;

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process begins a write transaction, changes the stored trips and more pages than its cache
// holds, so that changed pages reach the file itself, and is killed: the journal it leaves is hot.
void LeaveHotJournal(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        const char* sql = "PRAGMA cache_size = 2; BEGIN; UPDATE FAHRTEN SET TEXT1 = 'GEAENDERT';"
                          "CREATE TABLE FUELLUNG (X BLOB);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                          "INSERT INTO FUELLUNG SELECT zeroblob(2000) FROM n;";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
}

class InterruptedWrite : public CliProgram {
protected:
    void SetUp() override {
        CliProgram::SetUp();
        ASSERT_EQ(Cli({"add", "--vehicle", "1", "--date", "10.01.2014", "--start", "1000", "--end", "1100",
                       "--text1", "Büro"})
                      .exitCode,
                  0);
        pristine_ = Content(TripFileName());
    }
    void Interrupt() {
        std::ofstream(TripFileName(), std::ios::binary | std::ios::trunc) << pristine_;
        LeaveHotJournal(TripFileName());
        ASSERT_GT(fs::file_size(Journal()), 0u);
        ASSERT_TRUE(Content(TripFileName()) != pristine_) << "changed pages reached the file";
    }
    std::string Journal() const { return TripFileName() + "-journal"; }

    std::string pristine_;
};

TEST_F(InterruptedWrite, ReadingCommandsRollTheWriteBackAndRead) {
    const std::string pdf = (folder_ / "Fahrtenbuch.pdf").string();
    const struct {
        Args args;
        std::string outStart;
    } cases[] = {
        {{"list", "--vehicle", "1", "--year", "2014"},
         "Datum;Start;Ende;Text;privat;Geschäft;Text2\n10.01.2014;1000;1100;Büro;;100;\n"},
        {{"verify"}, "Fahrtenbuch unverändert: 1 Eintrag, Prüfwert "},
        {{"journal"}, "Nr;Zeitpunkt;Art;Bezug;Fahrzeug;Datum;Start-km;End-km;Text1;Text2;Kette\n1;"},
        {{"pdf", "--vehicle", "1", "--year", "2014", pdf}, ""},
    };
    for (const auto& c : cases) {
        Interrupt();
        const test::Outcome outcome = Cli(c.args);
        EXPECT_EQ(outcome.exitCode, 0) << c.args.front() << ": " << outcome.err;
        EXPECT_EQ(outcome.err, "") << c.args.front();
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart) << c.args.front();
        EXPECT_EQ(outcome.out.find("GEAENDERT"), std::string::npos) << c.args.front();
        EXPECT_FALSE(fs::exists(Journal())) << c.args.front();
        EXPECT_TRUE(Content(TripFileName()) == pristine_)
            << c.args.front() << ": the file as before the write";
    }
    EXPECT_GT(fs::file_size(pdf), 0u);
}

// Who may not write the file cannot complete the write either: told so, and everything stays.
TEST_F(InterruptedWrite, WithoutTheRightToWriteTheMessageSaysWhatCompletesIt) {
    Interrupt();
    const std::string damaged = Content(TripFileName());
    const std::string journal = Content(Journal());
    testing::OpenPathToEveryone(folder_);
    ASSERT_EQ(::chmod(TripFileName().c_str(), 0444), 0);
    ASSERT_EQ(::chmod(Journal().c_str(), 0444), 0);
    ASSERT_EQ(::chmod(data_.c_str(), 0555), 0);

    const std::string message =
        "Die Datei \"" + TripFileName() +
        "\" wurde beim Schreiben unterbrochen (Fehlercode 21). Sie kann erst wieder "
        "gelesen werden, wenn Kilometer-Wart einmal mit Schreibrecht für die Datei und "
        "ihren Ordner gestartet wurde.\n";
    for (const Args& args : {Args{"list", "--vehicle", "1", "--year", "2014"}, Args{"verify"}}) {
        const test::Outcome outcome = Cli(args, true);
        EXPECT_EQ(outcome.exitCode, 2) << args.front();
        EXPECT_EQ(outcome.err, message) << args.front();
        EXPECT_EQ(outcome.out, "") << args.front();
    }
    EXPECT_TRUE(Content(TripFileName()) == damaged);
    EXPECT_TRUE(Content(Journal()) == journal);
}

} // namespace
} // namespace kw::cli
