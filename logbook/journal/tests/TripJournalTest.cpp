#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/tests/JournalTestHelpers.h"
#include "runtime/keyed/ErrorCodes.h"

#include <filesystem>
#include <openssl/evp.h>

namespace kw {
namespace {

using test::Entries;
using test::JournalKinds;
using test::Trip;

// SHA-256 in one call, apart from the program's own helper.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

TEST(TripJournal, EveryChangeIsRecordedWithItsKindAndTheReplayMatchesTheFile) {
    test::TripFileFolder trips;
    TripFile& file = trips.file;
    ASSERT_EQ(file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
    ASSERT_EQ(file.Add(Trip(1, PackDate(12, 1, 2014), 1150, 1300, "Kunde"), ChangeKind::Imported), 0);

    TripRecord out{};
    std::int64_t takeOut = 0;
    ASSERT_EQ(file.DeleteByStartKm(1, 1000, &out, &takeOut), 0);
    EXPECT_EQ(takeOut, 3);
    ASSERT_EQ(file.PutBack(out, takeOut), 0);
    ASSERT_EQ(file.DeleteByStartKm(1, 1000, &out, &takeOut), 0);
    SetFixed(out.TEXT2, "Umweg");
    ASSERT_EQ(file.PutBack(out, takeOut), 0);
    ASSERT_EQ(file.DeleteByStartKm(1, 1150, &out, &takeOut), 0);
    ASSERT_EQ(file.Discard(takeOut), 0);

    EXPECT_EQ(JournalKinds(file),
              (std::vector<std::string>{"angelegt", "importiert", "entnommen", "unverändert zurück>3",
                                        "entnommen", "geändert>5", "entnommen", "gelöscht>7"}));
    const JournalVerdict verdict = VerifyJournal(file.Journal());
    const std::vector<JournalEntry> entries = Entries(file);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(verdict.message, "Fahrtenbuch unverändert: 8 Einträge, Prüfwert " +
                                   CheckValueOf(entries.back().chain) + ", Protokoll seit " +
                                   ShowJournalTime(entries.front().time).substr(0, 10));
    EXPECT_EQ(entries[5].trip.text2, "Umweg");
}

TEST(TripJournal, ChainFollowsTheDocumentedCanonicalForm) {
    test::TripFileFolder trips;
    ASSERT_EQ(trips.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro | 1", "K\xF6ln")), 0);
    ASSERT_EQ(trips.file.Add(Trip(2, PackDate(3, 2, 2014), 500, 620, "Werkstatt")), 0);
    const std::vector<JournalEntry> entries = Entries(trips.file);
    ASSERT_EQ(entries.size(), 2u);
    const std::string first = std::string(kChainStart) + "|1|" + entries[0].time +
                              "|angelegt|0|1|131989770|1000|1100|9:Büro | 1|5:Köln";
    EXPECT_EQ(entries[0].chain, Sha256Hex(first));
    const std::string second =
        entries[0].chain + "|2|" + entries[1].time + "|angelegt|0|2|131990019|500|620|9:Werkstatt|0:";
    EXPECT_EQ(entries[1].chain, Sha256Hex(second));
    EXPECT_EQ(entries[0].time.size(), 25u) << entries[0].time; // 2026-12-12T17:16:23+01:00
}

struct Tampering {
    const char* what;
    const char* sql;
    const char* found; // part of the verdict's message; nullptr: the file is intact
};

class JournalTampering : public ::testing::TestWithParam<Tampering> {};

TEST_P(JournalTampering, IsFoundAndNamed) {
    const Tampering& c = GetParam();
    test::TripFileFolder trips;
    ASSERT_EQ(trips.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
    ASSERT_EQ(trips.file.Add(Trip(1, PackDate(12, 1, 2014), 1150, 1300, "Kunde")), 0);
    ASSERT_EQ(trips.file.Add(Trip(2, PackDate(3, 2, 2014), 500, 620, "Werkstatt")), 0);
    trips.file.Close();
    if (c.sql != nullptr) {
        test::RunSql(trips.path(), c.sql);
    }
    ASSERT_EQ(trips.file.OpenForReading(trips.path()), 0);
    const JournalVerdict verdict = VerifyJournal(trips.file.Journal());
    if (c.found == nullptr) {
        EXPECT_TRUE(verdict.intact) << verdict.message;
        EXPECT_EQ(verdict.message.rfind("Fahrtenbuch unverändert: 3 Einträge, Prüfwert ", 0), 0u);
    } else {
        EXPECT_FALSE(verdict.intact);
        EXPECT_NE(verdict.message.find(c.found), std::string::npos) << verdict.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalTampering,
    ::testing::Values(
        Tampering{"untouched", nullptr, nullptr},
        Tampering{
            "trip edited", "UPDATE FAHRTEN SET ENDKM = 1120 WHERE STARTKM = 1000",
            "Fahrt weicht vom Änderungsprotokoll ab: Auto 1, 10.01.2014, Start-km 1000, End-km 1120, Büro "
            "steht in der Datei"},
        Tampering{"trip added",
                  "INSERT INTO FAHRTEN (AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2) VALUES "
                  "(1, 131989780, 2000, 2100, 'Nachtrag', '')",
                  "Start-km 2000, End-km 2100, Nachtrag steht in der Datei"},
        Tampering{"trip row deleted", "DELETE FROM FAHRTEN WHERE STARTKM = 1150",
                  "Auto 1, 12.01.2014, Start-km 1150, End-km 1300, Kunde steht im Protokoll, fehlt aber in "
                  "der Datei"},
        Tampering{"entry edited", "UPDATE PROTOKOLL SET TEXT1 = 'Urlaub' WHERE LFDNR = 2",
                  "Änderungsprotokoll verletzt: Eintrag 2 ("},
        Tampering{"entry deleted", "DELETE FROM PROTOKOLL WHERE LFDNR = 2",
                  "Änderungsprotokoll verletzt: Eintrag 2 fehlt."},
        Tampering{"entries swapped",
                  "UPDATE PROTOKOLL SET LFDNR = -LFDNR WHERE LFDNR IN (2, 3);"
                  "UPDATE PROTOKOLL SET LFDNR = 3 WHERE LFDNR = -2; UPDATE PROTOKOLL SET LFDNR = 2 WHERE "
                  "LFDNR = -3",
                  "Änderungsprotokoll verletzt: Eintrag 2 ("},
        Tampering{"time stamp changed",
                  "UPDATE PROTOKOLL SET ZEITPUNKT = '2014-01-01T08:00:00+01:00' WHERE LFDNR = 3",
                  "Eintrag 3 (01.01.2014 08:00, angelegt) passt nicht zur Prüfkette"},
        Tampering{"km not whole", "UPDATE FAHRTEN SET STARTKM = 1000.4 WHERE STARTKM = 1000",
                  "hat in STARTKM keine ganze Zahl"},
        Tampering{"km with letters", "UPDATE FAHRTEN SET ENDKM = '1300x' WHERE STARTKM = 1150",
                  "hat in ENDKM keine ganze Zahl"},
        Tampering{"date not whole", "UPDATE FAHRTEN SET DATUM = DATUM + 0.5 WHERE STARTKM = 500",
                  "hat in DATUM keine ganze Zahl"},
        Tampering{"entry and trip edited alike",
                  "UPDATE FAHRTEN SET ENDKM = 1120 WHERE STARTKM = 1000;"
                  "UPDATE PROTOKOLL SET ENDKM = 1120 WHERE STARTKM = 1000",
                  "Eintrag 1 ("}),
    [](const ::testing::TestParamInfo<Tampering>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

class FileWithoutJournal : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(KW_JOURNAL_TEST_DATA) + "/Kilometerwart-ohne-Protokoll.dat",
                                   path_);
    }

    std::string Version() const { return test::QueryText(path_, "PRAGMA user_version"); }

    test::TripFileFolder trips_;
    std::string path_ = std::filesystem::path(trips_.path()).parent_path() / "Alt.dat";
};

TEST_F(FileWithoutJournal, IsReadAsItIsAndGetsItsJournalWhenOpenedForWriting) {
    TripFile file;
    ASSERT_EQ(file.OpenForReading(path_), 0);
    EXPECT_FALSE(file.Journal().Present());
    EXPECT_NE(VerifyJournal(file.Journal()).message.find("noch kein Änderungsprotokoll"), std::string::npos);
    file.Close();
    EXPECT_EQ(Version(), "1");

    ASSERT_EQ(file.Open(path_), 0);
    EXPECT_EQ(JournalKinds(file), (std::vector<std::string>{"Bestand", "Bestand", "Bestand"}));
    EXPECT_EQ(Entries(file)[1].trip,
              (JournalTrip{1, PackDate(12, 1, 2014), 1150, 1300, "Kunde Müller", "Köln, Straße 1"}));
    EXPECT_EQ(file.Add(Trip(1, PackDate(20, 1, 2014), 1300, 1400, "Lager")), 0);
    const JournalVerdict verdict = VerifyJournal(file.Journal());
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(verdict.entries, 4);
    file.Close();
    EXPECT_EQ(Version(), "3");
}

struct KeptTakeOutTampering {
    const char* what;
    const char* sql;
    const char* found;
};

class KeptTakeOuts : public ::testing::TestWithParam<KeptTakeOutTampering> {};

// The start puts back only the take-outs the table names: the check must see any row removed or added.
TEST_P(KeptTakeOuts, TamperingIsFoundAndNamed) {
    const KeptTakeOutTampering& c = GetParam();
    test::TripFileFolder trips;
    ASSERT_EQ(trips.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
    ASSERT_EQ(trips.file.Add(Trip(1, PackDate(12, 1, 2014), 1150, 1300, "Kunde")), 0);
    std::int64_t takeOut = 0;
    ASSERT_EQ(trips.file.DeleteByStartKm(1, 1000, nullptr, &takeOut), 0);
    ASSERT_EQ(trips.file.Discard(takeOut), 0);
    ASSERT_EQ(trips.file.DeleteByStartKm(1, 1150, nullptr, &takeOut), 0);
    EXPECT_EQ(takeOut, 5);
    trips.file.Close();
    EXPECT_EQ(test::QueryText(trips.path(), "SELECT group_concat(LFDNR) FROM ENTNAHMEN"), "5");
    if (c.sql != nullptr) {
        test::RunSql(trips.path(), c.sql);
    }
    ASSERT_EQ(trips.file.OpenForReading(trips.path()), 0);
    const JournalVerdict verdict = VerifyJournal(trips.file.Journal());
    if (c.found == nullptr) {
        EXPECT_TRUE(verdict.intact) << verdict.message;
    } else {
        EXPECT_FALSE(verdict.intact);
        EXPECT_EQ(verdict.message, c.found);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptTakeOuts,
    ::testing::Values(
        KeptTakeOutTampering{"untouched", nullptr, nullptr},
        KeptTakeOutTampering{
            "open take-out removed", "DELETE FROM ENTNAHMEN",
            "Änderungsprotokoll verletzt: die offene Entnahme Eintrag 5 fehlt in der Tabelle ENTNAHMEN."},
        KeptTakeOutTampering{"closed take-out added", "INSERT INTO ENTNAHMEN VALUES (3)",
                             "Änderungsprotokoll verletzt: die Tabelle ENTNAHMEN nennt Eintrag 3, der keine "
                             "offene Entnahme ist."},
        KeptTakeOutTampering{"other entry added", "INSERT INTO ENTNAHMEN VALUES (9)",
                             "Änderungsprotokoll verletzt: die Tabelle ENTNAHMEN nennt Eintrag 9, der keine "
                             "offene Entnahme ist."},
        KeptTakeOutTampering{
            "table dropped", "DROP TABLE ENTNAHMEN",
            "Änderungsprotokoll verletzt: die Tabelle ENTNAHMEN wurde aus der Datei entfernt."}),
    [](const ::testing::TestParamInfo<KeptTakeOutTampering>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(KeptTakeOutsTable, DroppedKeepsTheFileFromBeingWritten) {
    test::TripFileFolder trips;
    trips.file.Close();
    test::RunSql(trips.path(), "DROP TABLE ENTNAHMEN");
    EXPECT_EQ(trips.file.Open(trips.path()), keyed::kInvalidFile);
}

TEST_F(FileWithoutJournal, WhoseJournalWasDroppedIsNotWrittenTo) {
    {
        TripFile file;
        ASSERT_EQ(file.Open(path_), 0);
    }
    test::RunSql(path_, "DROP TABLE PROTOKOLL");
    TripFile file;
    EXPECT_EQ(file.Open(path_), keyed::kInvalidFile);
    ASSERT_EQ(file.OpenForReading(path_), 0);
    EXPECT_EQ(VerifyJournal(file.Journal()).message,
              "Änderungsprotokoll verletzt: die Tabelle PROTOKOLL wurde aus der Datei entfernt.");
}

} // namespace
} // namespace kw

namespace kw {
namespace {

TEST(TripJournal, TakeOutIsClosedOnlyOnce) {
    test::TripFileFolder trips;
    TripFile& file = trips.file;
    ASSERT_EQ(file.Add(test::Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Kunde")), 0);
    TripRecord out{};
    std::int64_t takeOut = 0;
    ASSERT_EQ(file.DeleteByStartKm(1, 1000, &out, &takeOut), 0);
    ASSERT_EQ(file.PutBack(out, takeOut), 0);
    EXPECT_EQ(file.PutBack(out, takeOut), keyed::kRecordNotFound);
    EXPECT_EQ(file.Discard(takeOut), keyed::kRecordNotFound);
    EXPECT_EQ(file.Discard(1), keyed::kRecordNotFound); // "angelegt", no take-out
    EXPECT_EQ(test::JournalKinds(file),
              (std::vector<std::string>{"angelegt", "entnommen", "unverändert zurück>2"}));
    EXPECT_TRUE(VerifyJournal(file.Journal()).intact);
}

} // namespace
} // namespace kw
