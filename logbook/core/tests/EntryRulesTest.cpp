#include "logbook/core/EntryRules.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/TripFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Trip;

constexpr const char* kKm = "Km falsch! Es ist bereits eine Fahrt eingetragen, die";
constexpr const char* kDate = "Datum falsch! Es ist bereits eine Fahrt eingetragen, die";
constexpr const char* kSmallerKm = "einen kleineren km-Stand aber ein späteres Datum hat:";
constexpr const char* kGreaterKm = "einen größeren km-Stand aber ein früheres Datum hat:";
constexpr const char* kTripA = "10.01.2014 / Start-km: 1000 / End-km: 1100";
const std::string kTextA = "Büro" + std::string(56, ' ');
constexpr const char* kAllFields = "Es müssen alle Felder ausgefüllt werden!";

// The notice's four lines joined by "|".
std::string NoticeText(const Notice& notice) {
    return notice.a + '|' + notice.b + '|' + notice.c + '|' + notice.d;
}

int CountTrips(TripFile& file, std::int16_t vehicle, int year) {
    int count = 0;
    EXPECT_EQ(file.ForEachTripOfYear(vehicle, year, [&count](const TripRecord&) { ++count; }), 0);
    return count;
}

// Vehicle 1 holds A; vehicle 2 holds a trip across all of A's readings, which must never matter to
// vehicle 1; on request vehicle 1 also holds C, a trip of 0 km.
class EntryFixture {
public:
    explicit EntryFixture(bool withZeroKmTrip) {
        EXPECT_EQ(folder.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
        EXPECT_EQ(folder.file.Add(Trip(2, PackDate(20, 1, 2014), 500, 5000, "Fremd")), 0);
        if (withZeroKmTrip) {
            EXPECT_EQ(folder.file.Add(Trip(1, PackDate(15, 1, 2014), 1200, 1200, "Null")), 0);
        }
    }
    test::TripFileFolder folder;
};

struct TakeOverCase {
    const char* name;
    bool withZeroKmTrip;
    TripRecord entry;               // its AUTONR is the current vehicle
    std::vector<std::string> lines; // empty: stored
    bool middle = false;
};

std::vector<TakeOverCase> TakeOverCases() {
    const std::uint32_t d9 = PackDate(9, 1, 2014), d12 = PackDate(12, 1, 2014);
    return {
        {"MeetsTheTripBefore", false, Trip(1, d12, 1100, 1150), {}},
        {"OverlapsTheTripBefore",
         false,
         Trip(1, d12, 1050, 1200),
         {kKm, "den Start-km-Stand 1050 überschreitet:", kTripA, kTextA}},
        {"StartsWhereTheTripBeforeStarts",
         false,
         Trip(1, d12, 1000, 1050),
         {kKm, "den Start-km-Stand 1000 überschreitet:", kTripA, kTextA}},
        {"OverlapsTheTripBeforeAndEnclosesAnother",
         true,
         Trip(1, d12, 1050, 1250),
         {kKm, "den Start-km-Stand 1050 überschreitet:", kTripA, kTextA}},
        {"AboveAnOlderTripButDatedEarlier",
         false,
         Trip(1, d9, 1200, 1300),
         {kDate, kSmallerKm, kTripA, kTextA}},
        {"EndsWhereALaterTripStarts", false, Trip(1, d9, 900, 1000), {}},
        {"EndsWhereALaterTripStartsOnTheSameDate", false, Trip(1, PackDate(10, 1, 2014), 900, 1000), {}},
        {"BelowATripButDatedLater",
         false,
         Trip(1, PackDate(11, 1, 2014), 900, 1000),
         {kDate, kGreaterKm, kTripA, kTextA}},
        {"OverlapsTheTripAfter",
         false,
         Trip(1, d9, 900, 1050),
         {kKm, "den End-km-Stand 1050 unterschreitet:", kTripA, kTextA}},
        {"ZeroKmAtTheEndOfATrip",
         false,
         Trip(1, PackDate(10, 1, 2014), 1100, 1100),
         {kKm, "den End-km-Stand 1100 unterschreitet:", kTripA, kTextA}},
        {"ZeroKmAfterZeroKmAtTheSameReading", true, Trip(1, PackDate(16, 1, 2014), 1200, 1200), {}},
        {"TripEndingAtAZeroKmTripDatedAfterIt",
         true,
         Trip(1, PackDate(16, 1, 2014), 1100, 1200),
         {kDate, kGreaterKm, "15.01.2014 / Start-km: 1200 / End-km: 1200", "Null" + std::string(56, ' ')}},
        {"ZeroKmBeforeZeroKmAtTheSameReading",
         true,
         Trip(1, PackDate(14, 1, 2014), 1200, 1200),
         {kDate, kSmallerKm, "15.01.2014 / Start-km: 1200 / End-km: 1200", "Null" + std::string(56, ' ')}},
        {"EnclosesAStoredTrip",
         false,
         Trip(1, d12, 200, 2100),
         {kKm, "den End-km-Stand 2100 unterschreitet:", kTripA, kTextA}},
        {"EnclosesAStoredTripBelowTheTripAfter",
         true,
         Trip(1, d9, 900, 1150),
         {kKm, "den End-km-Stand 1150 unterschreitet:", kTripA, kTextA}},
        {"EnclosesAZeroKmTrip",
         true,
         Trip(1, d12, 1150, 1250),
         {kKm, "den End-km-Stand 1250 unterschreitet:", "15.01.2014 / Start-km: 1200 / End-km: 1200",
          "Null" + std::string(56, ' ')}},
        {"ForwardSearchRunsOntoTheNextVehicle", false, Trip(1, PackDate(30, 1, 2014), 3000, 3100), {}},
        {"BackwardSearchRunsOntoTheVehicleBefore", false, Trip(2, d9, 100, 200), {}},
        {"OtherVehicleHasItsOwnTrips",
         false,
         Trip(2, PackDate(1, 1, 2014), 6000, 6100),
         {kDate, kSmallerKm, "20.01.2014 / Start-km: 500 / End-km: 5000", "Fremd" + std::string(55, ' ')}},
        {"StartAboveEndWinsOverMissingFields",
         false,
         Trip(1, 0, 200, 100, ""),
         {"Start-km muss kleiner/gleich End-km sein!", "", "", ""},
         true},
        {"StartKmZero", false, Trip(1, d12, 0, 500), {kAllFields, "", "", ""}, true},
        {"FirstTextBlank", false, Trip(1, d12, 1100, 1150, "   "), {kAllFields, "", "", ""}, true},
        {"NoDate", false, Trip(1, 0, 1100, 1150), {kAllFields, "", "", ""}, true},
    };
}

void PrintTo(const TakeOverCase& c, std::ostream* os) {
    *os << c.name;
}

class TakeOver : public ::testing::TestWithParam<TakeOverCase> {};

TEST_P(TakeOver, StoresOrNamesTheConflictingTrip) {
    const TakeOverCase& c = GetParam();
    EntryFixture fixture(c.withZeroKmTrip);
    TripFile& file = fixture.folder.file;
    const std::int16_t vehicle = c.entry.AUTONR;
    TripList list;
    ASSERT_EQ(FillTripList(file, vehicle, 2014, list), 0);
    const std::size_t rowsBefore = list.rows.size();
    const int tripsBefore = CountTrips(file, vehicle, 2014);
    TripRecord entry = c.entry;

    const TakeOverResult result = TakeOverTrip(file, vehicle, 2014, entry, list);

    if (c.lines.empty()) {
        EXPECT_TRUE(result.stored);
        EXPECT_FALSE(result.notice.has_value()) << result.notice->a << " / " << result.notice->b;
        EXPECT_EQ(result.buttons, (EntryButtons{false, false}));
        EXPECT_TRUE(IsEntryEmpty(entry));
        EXPECT_EQ(entry.AUTONR, vehicle);
        EXPECT_EQ(CountTrips(file, vehicle, 2014), tripsBefore + 1);
        ASSERT_FALSE(list.rows.empty());
        bool listed = false;
        for (const TripListRow& row : list.rows) {
            listed |= !IsGapRow(row) && row.DATUM == c.entry.DATUM && row.STARTKM == c.entry.STARTKM &&
                      row.ENDKM == c.entry.ENDKM;
        }
        EXPECT_TRUE(listed);
        return;
    }
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.error, 0);
    ASSERT_TRUE(result.notice.has_value());
    EXPECT_EQ(result.notice->a, c.lines[0]);
    EXPECT_EQ(result.notice->b, c.lines[1]);
    EXPECT_EQ(result.notice->c, c.lines[2]);
    EXPECT_EQ(result.notice->d, c.lines[3]);
    EXPECT_EQ(result.notice->middle, c.middle);
    EXPECT_FALSE(result.notice->question);
    EXPECT_TRUE(result.buttons.takeOver);
    EXPECT_TRUE(result.buttons.clear);
    EXPECT_EQ(std::memcmp(&entry, &c.entry, sizeof entry), 0);
    EXPECT_EQ(list.rows.size(), rowsBefore);
    EXPECT_EQ(CountTrips(file, vehicle, 2014), tripsBefore);
}

INSTANTIATE_TEST_SUITE_P(EntryRules, TakeOver, ::testing::ValuesIn(TakeOverCases()),
                         [](const ::testing::TestParamInfo<TakeOverCase>& info) { return info.param.name; });

TEST(EntryRules, StoresForTheCurrentVehicleWithReservedBytesZero) {
    test::TripFileFolder folder;
    TripRecord entry = Trip(3, PackDate(1, 2, 2015), 100, 40100, "Hamburg", "Messe");
    std::memset(entry.INTERN, 0xAB, sizeof entry.INTERN);
    std::memset(entry.EXTRA, 0xCD, sizeof entry.EXTRA);
    TripList list;

    const TakeOverResult result = TakeOverTrip(folder.file, 1, 2015, entry, list);

    ASSERT_TRUE(result.stored);
    EXPECT_EQ(entry.AUTONR, 1);
    TripRecord cleared;
    ResetEntry(cleared, 1);
    EXPECT_EQ(std::memcmp(&entry, &cleared, sizeof entry), 0);
    const std::optional<TripRecord> stored = folder.file.TripBefore(1, 100);
    ASSERT_TRUE(stored.has_value());
    TripRecord expected = Trip(1, PackDate(1, 2, 2015), 100, 40100, "Hamburg", "Messe");
    EXPECT_EQ(std::memcmp(&*stored, &expected, sizeof expected), 0);
    EXPECT_FALSE(folder.file.TripBefore(3, 100).has_value());
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].KMGESCHAEFT, 40000);
    EXPECT_EQ(list.SumBusiness, 40000);
}

struct LockCase {
    const char* name;
    const char* lock; // taken by another connection to the file
    const char* upper;
    std::size_t listedRows;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class LockedFile : public ::testing::TestWithParam<LockCase> {};

// Another writer holds the file: the searches still read, so the add fails.
TEST_P(LockedFile, KeepsTheEntryAndStoresNothing) {
    const LockCase& c = GetParam();
    EntryFixture fixture(false);
    TripFile& file = fixture.folder.file;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(fixture.folder.path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    TripRecord entry = Trip(1, PackDate(12, 1, 2014), 1100, 1150,
                            "Stra\xDF"
                            "e",
                            "zweite Zeile");
    const TripRecord typed = entry;
    TripList list;

    const TakeOverResult refused = TakeOverTrip(file, 1, 2014, entry, list);

    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(refused.error, 5);
    ASSERT_TRUE(refused.notice.has_value());
    EXPECT_EQ(NoticeText(*refused.notice),
              std::string(c.upper) + "|Die Datei \"Kilometerwart.dat\" wird von einem anderen Programm "
                                     "benutzt.|Die Eingabefelder bleiben erhalten.|(Fehlercode 5)");
    EXPECT_EQ(refused.buttons, (EntryButtons{true, true}));
    EXPECT_EQ(std::memcmp(&entry, &typed, sizeof entry), 0);
    EXPECT_EQ(list.rows.size(), c.listedRows);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(CountTrips(file, 1, 2014), 1);
    const TakeOverResult stored = TakeOverTrip(file, 1, 2014, entry, list);
    EXPECT_TRUE(stored.stored);
    EXPECT_EQ(list.rows.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EntryRules, LockedFile,
                         ::testing::Values(LockCase{"AddFailsWhileAnotherWrites", "BEGIN IMMEDIATE",
                                                    "Die Fahrt konnte nicht gespeichert werden:", 1},
                                           LockCase{"AddFailsWhileAnotherHoldsAll", "BEGIN EXCLUSIVE",
                                                    "Die Fahrt konnte nicht gespeichert werden:", 1}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return info.param.name; });

// A search the file cannot answer is no "there is no such trip": nothing is stored on it.
TEST(EntryRules, RefusesWhenTheStoredTripsCannotBeRead) {
    EntryFixture fixture(false);
    fixture.folder.file.Close();
    TripRecord entry = Trip(1, PackDate(12, 1, 2014), 1050, 1200, "Baustelle");
    const TripRecord typed = entry;
    TripList list;

    const TakeOverResult refused = TakeOverTrip(fixture.folder.file, 1, 2014, entry, list);

    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(refused.error, 37);
    ASSERT_TRUE(refused.notice.has_value());
    EXPECT_EQ(NoticeText(*refused.notice),
              "Die gespeicherten Fahrten konnten nicht gelesen werden:|Die Datei \"Kilometerwart.dat\" ist "
              "nicht geöffnet.|Die Eingabefelder bleiben erhalten.|(Fehlercode 37)");
    EXPECT_EQ(std::memcmp(&entry, &typed, sizeof entry), 0);
}

struct DateCase {
    std::uint32_t date;
    bool accepted;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << FormatDate(c.date);
}

class AcceptDateCase : public ::testing::TestWithParam<DateCase> {};

TEST_P(AcceptDateCase, KeepsOnlyYears1980To2099) {
    const DateCase& c = GetParam();
    TripRecord entry = Trip(1, c.date, 0, 0, "");
    const DateAcceptance result = AcceptDate(entry);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(result.enableClear, c.accepted);
    EXPECT_EQ(entry.DATUM, c.accepted ? c.date : 0u);
}

INSTANTIATE_TEST_SUITE_P(EntryRules, AcceptDateCase,
                         ::testing::Values(DateCase{PackDate(31, 12, 2099), true},
                                           DateCase{PackDate(1, 1, 1980), true},
                                           DateCase{PackDate(1, 1, 2100), false},
                                           DateCase{PackDate(31, 12, 1979), false}, DateCase{0, false}));

struct CommandsCase {
    TripRecord entry;
    EntryButtons buttons;
};

void PrintTo(const CommandsCase& c, std::ostream* os) {
    *os << FormatDate(c.entry.DATUM) << ' ' << c.entry.STARTKM << '-' << c.entry.ENDKM;
}

class UpdateEntryCommandsCase : public ::testing::TestWithParam<CommandsCase> {};

TEST_P(UpdateEntryCommandsCase, FollowsTheFields) {
    const CommandsCase& c = GetParam();
    EXPECT_EQ(UpdateEntryCommands(c.entry), c.buttons);
    EXPECT_EQ(IsEntryEmpty(c.entry), !c.buttons.clear);
}

INSTANTIATE_TEST_SUITE_P(
    EntryRules, UpdateEntryCommandsCase,
    ::testing::Values(CommandsCase{Trip(1, 0, 0, 0, ""), {false, false}},
                      CommandsCase{Trip(1, PackDate(1, 1, 2014), 1, 2, "x"), {true, true}},
                      CommandsCase{Trip(1, 0, 1, 2, "x"), {false, true}},
                      CommandsCase{Trip(1, PackDate(1, 1, 2014), 0, 2, "x"), {false, true}},
                      CommandsCase{Trip(1, PackDate(1, 1, 2014), 1, 0, "x"), {false, true}},
                      CommandsCase{Trip(1, PackDate(1, 1, 2014), 1, 2, " "), {false, true}},
                      CommandsCase{Trip(1, 0, 0, 0, "", "nur Zeile zwei"), {false, true}},
                      CommandsCase{Trip(1, 0, 0, 7, ""), {false, true}}));

} // namespace
} // namespace kw
