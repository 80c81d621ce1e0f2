// A trip file with its journal as the program wrote it before: four trips stored, one of them
// imported, three taken out and closed (changed, back unchanged, cleared), and the first still out.
// It reads and verifies as it did; opened for writing it gets the table of open take-outs, filled from
// its journal, and then has the tables a new file gets.
#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/tests/JournalTestHelpers.h"
#include "runtime/keyed/ErrorCodes.h"

#include <filesystem>

namespace kw {
namespace {

constexpr const char* kIntact =
    "Fahrtenbuch unverändert: 11 Einträge, Prüfwert FF50-F8C0-5BB4-D82F, Protokoll seit 12.12.2026";

std::string Schema(const std::string& path) {
    return test::QueryText(
        path, "SELECT group_concat(sql, ';\n') FROM (SELECT sql FROM sqlite_schema ORDER BY name)");
}

class FileWrittenBefore : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(KW_JOURNAL_TEST_DATA) + "/Kilometerwart-mit-Protokoll.dat",
                                   path_);
    }

    test::TripFileFolder trips_;
    std::string path_ = std::filesystem::path(trips_.path()).parent_path() / "Vorher.dat";
};

TEST_F(FileWrittenBefore, VerifiesWithItsCheckValueForReadingAndWriting) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "writing" : "reading");
        TripFile file;
        ASSERT_EQ(writing ? file.Open(path_) : file.OpenForReading(path_), 0);
        EXPECT_TRUE(file.Journal().Present());
        const JournalVerdict verdict = VerifyJournal(file.Journal());
        EXPECT_TRUE(verdict.intact);
        EXPECT_EQ(verdict.message, kIntact);
        EXPECT_EQ(test::JournalKinds(file),
                  (std::vector<std::string>{"angelegt", "importiert", "angelegt", "angelegt", "entnommen",
                                            "geändert>5", "entnommen", "unverändert zurück>7", "entnommen",
                                            "gelöscht>9", "entnommen"}));
    }
    EXPECT_EQ(test::QueryText(path_, "PRAGMA user_version"), "3");
}

TEST_F(FileWrittenBefore, KeepsItsOpenTakeOutFromTheFirstOpenForWriting) {
    {
        TripFile file;
        ASSERT_EQ(file.OpenForReading(path_), 0);
        EXPECT_FALSE(file.Journal().TakeOutsKept());
        std::vector<JournalEntry> open;
        ASSERT_EQ(file.Journal().OpenTakeOuts(open), 0);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].number, 11);
    }
    EXPECT_EQ(test::QueryText(path_, "PRAGMA user_version"), "2");
    TripFile file;
    ASSERT_EQ(file.Open(path_), 0);
    EXPECT_TRUE(file.Journal().TakeOutsKept());
    file.Close();
    EXPECT_EQ(test::QueryText(path_, "PRAGMA user_version"), "3");
    EXPECT_EQ(test::QueryText(path_, "SELECT group_concat(LFDNR) FROM ENTNAHMEN"), "11");
}

TEST_F(FileWrittenBefore, GoesOnWithTheTripStillOutAndTheNextEntries) {
    TripFile file;
    ASSERT_EQ(file.Open(path_), 0);
    std::vector<JournalEntry> open;
    ASSERT_EQ(file.Journal().OpenTakeOuts(open), 0);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].number, 11);
    EXPECT_EQ(open[0].trip, (JournalTrip{1, PackDate(10, 1, 2014), 1000, 1100, "Büro München", "Straße 1"}));
    // Closed take-outs stay closed.
    for (const std::int64_t closed : {5, 7, 9}) {
        EXPECT_EQ(file.Discard(closed), keyed::kRecordNotFound);
    }

    ASSERT_EQ(file.PutBack(TripRecordOf(open[0].trip), 11), 0);
    ASSERT_EQ(file.Add(test::Trip(1, PackDate(14, 1, 2014), 1400, 1500, "Heim")), 0);
    const JournalVerdict verdict = VerifyJournal(file.Journal());
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(verdict.entries, 13);
    const std::vector<std::string> kinds = test::JournalKinds(file);
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 2, kinds.end()),
              (std::vector<std::string>{"unverändert zurück>11", "angelegt"}));
    ASSERT_EQ(file.Journal().OpenTakeOuts(open), 0);
    EXPECT_TRUE(open.empty());
}

TEST_F(FileWrittenBefore, HasTheTablesANewFileGetsOnceOpenedForWriting) {
    {
        TripFile file;
        ASSERT_EQ(file.Open(path_), 0);
    }
    const std::string fresh = std::filesystem::path(trips_.path()).parent_path() / "Neu.dat";
    ASSERT_EQ(TripFile::Create(fresh), 0);
    EXPECT_NE(
        Schema(fresh).find("CREATE TABLE PROTOKOLL (LFDNR INTEGER PRIMARY KEY, ZEITPUNKT TEXT NOT NULL"),
        std::string::npos);
    EXPECT_EQ(Schema(fresh), Schema(path_));
    EXPECT_EQ(test::QueryText(fresh, "PRAGMA user_version"), test::QueryText(path_, "PRAGMA user_version"));
    EXPECT_EQ(test::QueryText(fresh, "PRAGMA application_id"),
              test::QueryText(path_, "PRAGMA application_id"));
}

} // namespace
} // namespace kw
