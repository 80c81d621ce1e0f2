// The checks against the stored trips answer alike whether they search the file's keys row by row or
// the vehicle's trips held in memory.
#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Trip;

struct ChecksCase {
    const char* name;
    std::vector<TripRecord> stored; // added without checks, as another tool may have left them
    std::string rows;               // for vehicle 1, after the header (line 1)
    std::vector<int> refused;       // lines of the rows the checks refuse
};

std::uint32_t Jan(int day) {
    return PackDate(day, 1, 2014);
}

const std::vector<ChecksCase>& Cases() {
    static const std::vector<ChecksCase> cases = {
        {"OverlappingRanges",
         {Trip(1, Jan(10), 1000, 1100, "A")},
         "11.01.2014;1050;1200;x;\n09.01.2014;900;1050;x;\n12.01.2014;1099;1101;x;\n",
         {2, 3, 4}},
        {"TouchingRanges",
         {Trip(1, Jan(10), 1000, 1100, "A")},
         "11.01.2014;1100;1200;x;\n09.01.2014;900;1000;x;\n12.01.2014;1200;1300;x;\n",
         {}},
        {"DatesRunningBackwards",
         {Trip(1, Jan(10), 1000, 1100, "A")},
         "09.01.2014;1100;1200;x;\n11.01.2014;800;900;x;\n",
         {2, 3}},
        {"EqualDates",
         {Trip(1, Jan(10), 1000, 1100, "A")},
         "10.01.2014;1100;1200;x;\n10.01.2014;900;1000;x;\n10.01.2014;1200;1200;x;\n",
         {4}},
        {"RangesInsideAndAround",
         {Trip(1, Jan(10), 1000, 1100, "A"), Trip(1, Jan(12), 1200, 1300, "B")},
         "09.01.2014;900;1400;around both;\n10.01.2014;1020;1050;inside;\n"
         "11.01.2014;1101;1199;between;\n11.01.2014;1150;1250;across;\n",
         {2, 3, 5}},
        {"OtherVehicles",
         {Trip(2, Jan(10), 1000, 1100, "Auto 2"), Trip(3, Jan(1), 1, 5000, "Auto 3"),
          Trip(0, Jan(20), 1, 9000, "Auto 0")},
         "10.01.2014;1000;1100;x;\n05.01.2014;500;600;x;\n11.01.2014;2000;2100;x;\n",
         {}},
        {"RowsRefusedEarlierInTheImport",
         {},
         "10.01.2014;1000;1100;first;\n10.01.2014;2000;1000;;\n11.01.2014;1050;1150;overlaps;\n"
         "11.01.2014;1100;1150;fits;\n09.01.2014;1150;1200;earlier;\n12.01.2014;1150;1200;fits;\n",
         {3, 4, 6}},
        {"FirstAndLastPositions",
         {Trip(1, Jan(10), 1000, 1100, "A"), Trip(1, Jan(20), 1200, 1300, "B")},
         "01.01.2014;1;500;first;\n31.01.2014;5000;6000;last;\n15.01.2014;10;20;too late;\n"
         "02.01.2014;7000;8000;too early;\n05.01.2014;500;1000;touching first;\n",
         {4, 5}},
        {"ZeroKmAtOneReading",
         {Trip(1, Jan(10), 1000, 1100, "A")},
         "11.01.2014;1150;1150;x;\n12.01.2014;1150;1150;y;\n10.01.2014;1150;1150;z;\n"
         "13.01.2014;1150;1200;w;\n12.01.2014;1150;1150;v;\n11.01.2014;1100;1100;at an end;\n",
         {4, 6, 7}},
        {"GapsFilledFromTheTop",
         {Trip(1, Jan(1), 100, 200, "A"), Trip(1, Jan(30), 900, 1000, "B")},
         "20.01.2014;700;800;x;\n15.01.2014;500;600;x;\n10.01.2014;300;400;x;\n"
         "16.01.2014;250;350;x;\n25.01.2014;850;950;x;\n",
         {5, 6}},
        {"StoredTripsOverlappingEachOther",
         {Trip(1, Jan(10), 1000, 1100, "A"), Trip(1, Jan(11), 1000, 1050, "B"),
          Trip(1, Jan(5), 900, 1100, "C"), Trip(1, Jan(3), 950, 1100, "D")},
         "10.01.2014;1100;1200;x;\n12.01.2014;1100;1200;x;\n01.01.2014;800;900;x;\n"
         "04.01.2014;800;850;x;\n",
         {2, 5}},
        // Equal readings are searched in the order the trips were added: stored first, then imported.
        {"EqualStartKmStoredAndImported",
         {Trip(1, Jan(10), 1000, 1000, "A")},
         "12.01.2014;1000;1000;B;\n11.01.2014;1000;1000;C;\n",
         {3}},
        {"EqualEndKmInTheOrderAdded",
         {Trip(1, Jan(15), 1000, 1100, "Y"), Trip(1, Jan(5), 900, 1100, "X")},
         "10.01.2014;800;850;x;\n",
         {}},
    };
    return cases;
}

void PrintTo(const ChecksCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportChecks : public testing::TestWithParam<ChecksCase> {};

TripImportResult ImportCase(const ChecksCase& c, StoredTripChecks checks) {
    test::TripFileFolder folder;
    for (const TripRecord& trip : c.stored) {
        EXPECT_EQ(folder.file.Add(trip), 0);
    }
    return ImportTrips(folder.file, 1, "Datum;Start-km;End-km;Text1;Text2\n" + c.rows, {}, checks);
}

std::vector<std::string> Lines(const TripImportResult& result) {
    std::vector<std::string> lines;
    for (const TripRefusal& refusal : result.refusals) {
        lines.push_back(RefusalLine(refusal));
    }
    return lines;
}

TEST_P(ImportChecks, InMemoryRefusesAsTheIndexSearches) {
    const ChecksCase& c = GetParam();
    const TripImportResult searched = ImportCase(c, StoredTripChecks::IndexSearches);
    const TripImportResult inMemory = ImportCase(c, StoredTripChecks::InMemory);
    ASSERT_EQ(searched.error, "");
    ASSERT_EQ(inMemory.error, "");
    EXPECT_FALSE(searched.checkedInMemory);
    EXPECT_TRUE(inMemory.checkedInMemory);
    std::vector<int> refused;
    for (const TripRefusal& refusal : searched.refusals) {
        refused.push_back(refusal.line);
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(Lines(inMemory), Lines(searched));
    EXPECT_EQ(inMemory.stored, searched.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportChecks, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChecksCase>& info) { return info.param.name; });

} // namespace
} // namespace kw
