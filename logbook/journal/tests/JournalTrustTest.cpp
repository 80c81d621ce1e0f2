#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/tests/JournalTestHelpers.h"

#include <filesystem>

namespace kw {
namespace {

using test::Entries;
using test::Trip;

// Writes every chain value anew, as whoever recomputes the chain with a tool would.
void Rechain(const std::string& path, std::vector<JournalEntry> entries) {
    Sha256 sha;
    std::string previous(kChainStart);
    std::string sql;
    for (JournalEntry& entry : entries) {
        entry.chain = sha.Chain(previous, CanonicalEntry(entry));
        previous = entry.chain;
        sql += "UPDATE PROTOKOLL SET ZEITPUNKT = '" + entry.time + "', KETTE = '" + entry.chain +
               "' WHERE LFDNR = " + std::to_string(entry.number) + ";";
    }
    test::RunSql(path, sql);
}

class JournalCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(trips_.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
        ASSERT_EQ(trips_.file.Add(Trip(1, PackDate(12, 1, 2014), 1150, 1300, "Kunde")), 0);
        ASSERT_EQ(trips_.file.Add(Trip(2, PackDate(3, 2, 2014), 500, 620, "Werkstatt")), 0);
    }

    JournalVerdict Reopened() {
        trips_.file.Close();
        EXPECT_EQ(trips_.file.OpenForReading(trips_.path()), 0);
        return VerifyJournal(trips_.file.Journal());
    }

    test::TripFileFolder trips_;
};

TEST_F(JournalCheck, TimeStampsThatRunBackwardsAreFoundEvenUnderARecomputedChain) {
    std::vector<JournalEntry> entries = Entries(trips_.file);
    ASSERT_EQ(entries.size(), 3u);
    entries[2].time = "2014-01-01T08:00:00+01:00";
    trips_.file.Close();
    Rechain(trips_.path(), entries);
    const JournalVerdict verdict = Reopened();
    EXPECT_FALSE(verdict.intact);
    EXPECT_EQ(verdict.message,
              "Änderungsprotokoll verletzt: Eintrag 3 (01.01.2014 08:00, angelegt) ist älter "
              "als der Eintrag davor.");
}

TEST_F(JournalCheck, TimeStampsAreComparedAsInstantsAcrossOffsets) {
    std::vector<JournalEntry> entries = Entries(trips_.file);
    // The night the clocks go back: 02:30 summer time is 00:30 UTC, the later 02:15 winter time 01:15 UTC.
    entries[0].time = "2026-10-25T02:30:00+02:00";
    entries[1].time = "2026-10-25T02:15:00+01:00";
    entries[2].time = "2026-10-25T02:15:00+01:00";
    trips_.file.Close();
    Rechain(trips_.path(), entries);
    const JournalVerdict verdict = Reopened();
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_NE(verdict.message.find(", Protokoll seit 25.10.2026"), std::string::npos) << verdict.message;
}

TEST(JournalTimeSeconds, ReadsTheJournalsFormOnly) {
    EXPECT_EQ(JournalTimeSeconds("1970-01-01T01:00:00+01:00"), 0);
    EXPECT_EQ(JournalTimeSeconds("2026-12-12T17:16:23+01:00"), 1797092183);
    EXPECT_EQ(JournalTimeSeconds("2000-03-01T00:00:00-05:00"), 951886800);
    for (const char* bad : {"", "2026-12-12 17:16:23+01:00", "2026-13-12T17:16:23+01:00",
                            "2026-12-12T17:16:23Z", "2026-12-12T17:16:2x+01:00"}) {
        EXPECT_FALSE(JournalTimeSeconds(bad)) << bad;
    }
}

TEST_F(JournalCheck, PrintIsCoveredOnlyByAJournalThatChecksOut) {
    JournalPrint print;
    ASSERT_EQ(ReadJournalPrint(trips_.file.Journal(), 1, 2014, print), 0);
    EXPECT_TRUE(print.present);
    EXPECT_TRUE(print.covered) << print.verdict;
    EXPECT_EQ(print.checkValue, CheckValueOf(Entries(trips_.file).back().chain));

    trips_.file.Close();
    test::RunSql(trips_.path(), "UPDATE FAHRTEN SET ENDKM = 1120 WHERE STARTKM = 1000");
    ASSERT_EQ(trips_.file.OpenForReading(trips_.path()), 0);
    ASSERT_EQ(ReadJournalPrint(trips_.file.Journal(), 1, 2014, print), 0);
    EXPECT_TRUE(print.present);
    EXPECT_FALSE(print.covered);
    EXPECT_TRUE(print.checkValue.empty());
    EXPECT_NE(print.verdict.find("Start-km 1000, End-km 1120, Büro steht in der Datei"), std::string::npos)
        << print.verdict;
}

TEST_F(JournalCheck, ProtocolIsCollectedInTheSameReadAndAlsoPastABreak) {
    TripRecord out{};
    std::int64_t takeOut = 0;
    ASSERT_EQ(trips_.file.DeleteByStartKm(1, 1000, &out, &takeOut), 0);
    out.ENDKM = 1120;
    ASSERT_EQ(trips_.file.PutBack(out, takeOut), 0);
    ASSERT_EQ(trips_.file.DeleteByStartKm(1, 1150, &out, &takeOut), 0);
    trips_.file.Close();
    test::RunSql(trips_.path(), "UPDATE PROTOKOLL SET TEXT1 = 'Urlaub' WHERE LFDNR = 2");
    ASSERT_EQ(trips_.file.OpenForReading(trips_.path()), 0);
    JournalPrint print;
    ASSERT_EQ(ReadJournalPrint(trips_.file.Journal(), 1, 2014, print), 0);
    EXPECT_FALSE(print.covered);
    ASSERT_EQ(print.protocol.size(), 2u);
    EXPECT_EQ(print.protocol[0].kind, "geändert");
    EXPECT_EQ(print.protocol[0].after->endKm, 1120);
    EXPECT_EQ(print.protocol[1].kind, "entnommen");
    EXPECT_EQ(print.protocol[1].before->startKm, 1150);
}

// A file of the earlier format whose texts the trip record cannot hold as they are: longer than the
// field, or with characters outside Windows-1252.
class EarlierFileWithWideTexts : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(KW_JOURNAL_TEST_DATA) + "/Kilometerwart-ohne-Protokoll.dat",
                                   path_);
        test::RunSql(path_, "INSERT INTO FAHRTEN (AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2) VALUES "
                            "(3, 131989770, 100, 170, '" +
                                std::string(70, 'x') + "', 'Łódź  '), (3, 131989780, 200, 230, 'Ωmega', '')");
    }

    test::TripFileFolder trips_;
    std::string path_ = std::filesystem::path(trips_.path()).parent_path() / "Alt.dat";
};

TEST_F(EarlierFileWithWideTexts, VerifiesAfterMigrationAndAfterTakingTripsOutAndBack) {
    TripFile file;
    ASSERT_EQ(file.Open(path_), 0);
    JournalVerdict verdict = VerifyJournal(file.Journal());
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(verdict.existing, 5);
    EXPECT_NE(verdict.message.find("5 Einträge (davon 5 Bestand)"), std::string::npos) << verdict.message;

    for (const std::int32_t start : {100, 200}) {
        TripRecord out{};
        std::int64_t takeOut = 0;
        ASSERT_EQ(file.DeleteByStartKm(3, start, &out, &takeOut), 0);
        ASSERT_EQ(file.PutBack(out, takeOut), 0);
        verdict = VerifyJournal(file.Journal());
        EXPECT_TRUE(verdict.intact) << start << ": " << verdict.message;
    }
    const std::vector<JournalEntry> entries = Entries(file);
    EXPECT_EQ(entries.back().kind, "unverändert zurück");
    EXPECT_EQ(entries[3].trip.text1, std::string(60, 'x'));
    EXPECT_EQ(entries[3].trip.text2, "?ód?");
    EXPECT_EQ(entries[4].trip.text1, "?mega");

    file.Close();
    ASSERT_EQ(file.OpenForReading(path_), 0);
    verdict = VerifyJournal(file.Journal());
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(verdict.entries, 9);
}

} // namespace
} // namespace kw
