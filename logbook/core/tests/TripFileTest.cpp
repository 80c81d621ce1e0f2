#include "logbook/journal/TripFile.h"

#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Padded;
using test::Trip;

constexpr std::uint32_t kDay = PackDate(3, 3, 2014);

// ---- Trip before and trip after ----

struct SearchCase {
    const char* name;
    std::vector<TripRecord> stored; // in the order they are added
    bool before;                    // TripBefore(vehicle, km), else TripAfter(vehicle, km)
    std::int16_t vehicle;
    std::int32_t km;
    std::optional<std::string> found; // TEXT1 of the trip found, trimmed
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SearchCase> SearchCases() {
    const std::vector<TripRecord> twoVehicles = {
        Trip(1, kDay, 100, 150, "v1 a"), Trip(1, kDay, 200, 250, "v1 b"), Trip(2, kDay, 500, 550, "v2 a"),
        Trip(2, kDay, 600, 650, "v2 b")};
    // The same start km twice (a trip of 0 km at 100): the one added last is last in key order.
    const std::vector<TripRecord> equalStart = {
        Trip(1, kDay, 100, 150, "first"), Trip(1, kDay, 100, 100, "zero"), Trip(1, kDay, 300, 300, "later")};
    return {
        {"EmptyFileBefore", {}, true, 1, 100, std::nullopt},
        {"EmptyFileAfter", {}, false, 1, 100, std::nullopt},
        {"BeforeTakesTheLargestStartNotAbove", twoVehicles, true, 1, 199, "v1 a"},
        {"BeforeTakesAnEqualStart", twoVehicles, true, 1, 200, "v1 b"},
        {"BeforeOfEqualStartsTakesTheLastInKeyOrder", equalStart, true, 1, 100, "zero"},
        {"BeforeAboveEqualStarts", equalStart, true, 1, 299, "zero"},
        {"AfterTakesTheSmallestEndNotBelow", twoVehicles, false, 1, 151, "v1 b"},
        {"AfterTakesAnEqualEnd", twoVehicles, false, 1, 150, "v1 a"},
        {"AfterOfEqualEndsTakesTheFirstInKeyOrder", equalStart, false, 1, 100, "zero"},
        // Runs off the vehicle's range onto the neighbour: no trip.
        {"BeforeRunsOntoTheLowerVehicle", twoVehicles, true, 2, 499, std::nullopt},
        {"AfterRunsOntoTheHigherVehicle", twoVehicles, false, 1, 251, std::nullopt},
        {"AfterRunsOffTheEnd", twoVehicles, false, 2, 651, std::nullopt},
        {"BeforeRunsOffTheStart", twoVehicles, true, 1, 99, std::nullopt},
        // A vehicle without trips never sees another's.
        {"VehicleWithoutTripsBefore", twoVehicles, true, 3, 999999, std::nullopt},
        {"VehicleWithoutTripsAfter", {Trip(2, kDay, 500, 550, "v2 a")}, false, 1, 0, std::nullopt},
    };
}

class TripSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TripSearch, FindsOnlyTheVehiclesNeighbour) {
    const SearchCase& c = GetParam();
    test::TripFileFolder folder;
    for (const TripRecord& trip : c.stored) {
        ASSERT_EQ(folder.file.Add(trip), 0);
    }
    const std::optional<TripRecord> found =
        c.before ? folder.file.TripBefore(c.vehicle, c.km) : folder.file.TripAfter(c.vehicle, c.km);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found) {
        EXPECT_EQ(std::string(TrimmedFixed(found->TEXT1)), *c.found);
        EXPECT_EQ(found->AUTONR, c.vehicle);
    }
}

INSTANTIATE_TEST_SUITE_P(TripFile, TripSearch, ::testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The trips of a year ----

struct YearCase {
    const char* name;
    std::int16_t vehicle;
    int year;
    std::vector<std::string> texts; // TEXT1 of the trips listed, in order
};

void PrintTo(const YearCase& c, std::ostream* os) {
    *os << c.name;
}

class TripYear : public ::testing::TestWithParam<YearCase> {};

TEST_P(TripYear, ListsTheVehiclesTripsOfTheYearInDateOrder) {
    const YearCase& c = GetParam();
    test::TripFileFolder folder;
    const TripRecord stored[] = {
        Trip(1, PackDate(31, 12, 2013), 10, 20, "Silvester 2013"),
        Trip(1, PackDate(1, 1, 2014), 30, 40, "Neujahr"),
        Trip(1, PackDate(5, 6, 2014), 70, 80, "Juni spaet"),
        Trip(1, PackDate(5, 6, 2014), 50, 60, "Juni frueh"),
        Trip(1, PackDate(31, 12, 2014), 90, 95, "Silvester 2014"),
        Trip(1, PackDate(1, 1, 2015), 96, 99, "Neujahr 2015"),
        Trip(2, PackDate(7, 7, 2014), 1, 2, "anderes Auto"),
    };
    for (const TripRecord& trip : stored) {
        ASSERT_EQ(folder.file.Add(trip), 0);
    }
    std::vector<std::string> texts;
    const int error = folder.file.ForEachTripOfYear(c.vehicle, c.year, [&texts](const TripRecord& trip) {
        texts.emplace_back(TrimmedFixed(trip.TEXT1));
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(TripFile, TripYear,
                         ::testing::Values(YearCase{"FirstAndLastDayBelongToTheYear",
                                                    1,
                                                    2014,
                                                    {"Neujahr", "Juni frueh", "Juni spaet",
                                                     "Silvester 2014"}},
                                           YearCase{"EndsAtTheLastTripOfTheFile", 1, 2015, {"Neujahr 2015"}},
                                           YearCase{"OtherVehicle", 2, 2014, {"anderes Auto"}},
                                           YearCase{"VehicleWithoutTrips", 3, 2014, {}},
                                           YearCase{"YearWithoutTrips", 2, 2013, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program writing to the file (the sqlite3 shell, say) does not hold up reading the year, and
// a closed file is reported, not taken for an empty year.
TEST(TripFile, ReadsTheYearWhileAnotherConnectionWritesAndReportsAClosedFile) {
    test::TripFileFolder folder;
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 1, 2)), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int visited = 0;
    EXPECT_EQ(folder.file.ForEachTripOfYear(1, 2014, [&visited](const TripRecord&) { ++visited; }), 0);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(folder.file.Add(Trip(1, kDay, 2, 3)), 5);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    folder.file.Close();
    EXPECT_EQ(folder.file.ForEachTripOfYear(1, 2014, [&visited](const TripRecord&) { ++visited; }), 37);
    EXPECT_EQ(visited, 1);
}

// ---- Storing ----

TEST(TripFile, KeepsTextsWithUmlautsAndTrailingBlanks) {
    test::TripFileFolder folder;
    TripRecord trip = Trip(4, PackDate(29, 2, 2016), 999998, 999999,
                           "Gr\xFC\xDF"
                           "e nach K\xF6ln \x80 ",
                           "  \xC4rger mit \xDF  ");
    trip.INTERN[1] = 7; // reserved bytes are stored as zero, whatever the caller left there
    trip.EXTRA[99] = 9;
    ASSERT_EQ(folder.file.Add(trip), 0);

    const std::optional<TripRecord> back = folder.file.TripBefore(4, 999998);
    ASSERT_TRUE(back.has_value());
    TripRecord expected = trip;
    expected.INTERN[1] = 0;
    expected.EXTRA[99] = 0;
    EXPECT_EQ(std::memcmp(&*back, &expected, sizeof expected), 0);
    EXPECT_EQ(std::string(back->TEXT1, 60), Padded("Gr\xFC\xDF"
                                                   "e nach K\xF6ln \x80"));
    folder.file.Close();

    // In the file: UTF-8 without trailing blanks, leading blanks kept, reserved bytes NULL.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT TEXT1, TEXT2, DATUM, INTERN IS NULL AND EXTRA IS NULL FROM FAHRTEN",
                                 -1, &row, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "Grüße nach Köln €");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)), "  Ärger mit ß");
    EXPECT_EQ(sqlite3_column_int64(row, 2), 29 | 2 << 8 | 2016 << 16);
    EXPECT_EQ(sqlite3_column_int(row, 3), 1);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

TEST(TripFile, DeleteByStartKmTakesOneTripOfTheVehicle) {
    test::TripFileFolder folder;
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 100, 150, "erste")), 0);
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 100, 100, "null km")), 0);
    ASSERT_EQ(folder.file.Add(Trip(2, kDay, 100, 180, "anderes Auto")), 0);

    TripRecord deleted{};
    EXPECT_EQ(folder.file.DeleteByStartKm(1, 100, &deleted), 0);
    EXPECT_EQ(std::string(TrimmedFixed(deleted.TEXT1)), "erste");
    EXPECT_EQ(folder.file.DeleteByStartKm(1, 101), 35);
    EXPECT_EQ(folder.file.DeleteByStartKm(3, 100), 35);

    std::vector<std::string> left;
    for (std::int16_t vehicle : {1, 2}) {
        folder.file.ForEachTripOfYear(
            vehicle, 2014, [&left](const TripRecord& trip) { left.emplace_back(TrimmedFixed(trip.TEXT1)); });
    }
    EXPECT_EQ(left, (std::vector<std::string>{"null km", "anderes Auto"}));
}

TEST(TripFile, BatchStoresAllOrNothing) {
    test::TripFileFolder folder;
    const auto count = [&folder] {
        int trips = 0;
        folder.file.ForEachTripOfYear(1, 2014, [&trips](const TripRecord&) { ++trips; });
        return trips;
    };
    ASSERT_EQ(folder.file.BeginBatch(), 0);
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 1, 2)), 0);
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 3, 4)), 0);
    EXPECT_EQ(count(), 2);
    folder.file.RollbackBatch();
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(folder.file.BeginBatch(), 0);
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 1, 2)), 0);
    ASSERT_EQ(folder.file.Add(Trip(1, kDay, 3, 4)), 0);
    EXPECT_EQ(folder.file.CommitBatch(), 0);
    folder.file.Close();
    ASSERT_EQ(folder.file.Open(folder.path()), 0);
    EXPECT_EQ(count(), 2);
}

TEST(TripFile, OpenRefusesMissingHeldAndForeignFiles) {
    test::TripFileFolder folder;
    TripFile second;
    EXPECT_EQ(second.Open(folder.path()), 5); // held for writing by folder.file
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.Open(folder.path() + "-fehlt"), 2);
    EXPECT_EQ(TripFile::Create(folder.path()), 5); // never replaced

    const std::string foreign = folder.path() + "-fremd";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE FAHRTEN (X)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(second.Open(foreign), 47);

    folder.file.Close();
    EXPECT_EQ(second.Open(folder.path()), 0);
    EXPECT_TRUE(second.IsOpen());
}

} // namespace
} // namespace kw
