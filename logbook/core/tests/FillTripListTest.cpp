#include "logbook/core/FillTripList.h"

#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/journal/TripFile.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Padded;
using test::Trip;

struct Row {
    std::uint32_t date;
    std::int32_t start;
    std::int32_t end;
    const char* text1;
    std::int32_t privateKm;
    std::int32_t businessKm;
    const char* text2;
};

struct ListCase {
    const char* name;
    std::vector<TripRecord> stored; // in the order they are added
    int year;
    std::vector<Row> rows;
    std::int32_t sumPrivate;
    std::int32_t sumBusiness;
    const char* percentPrivate;
    const char* percentBusiness;
};

constexpr const char* kGap = "- privat -";

std::vector<ListCase> ListCases() {
    return {
        {"ThreeTripsWithOneGap",
         {Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde M\xFCller", "Angebot"),
          Trip(2, PackDate(3, 1, 2014), 1100, 9000, "anderes Auto"),
          Trip(1, PackDate(5, 1, 2014), 1100, 1250), Trip(1, PackDate(7, 1, 2014), 1400, 1420)},
         2014,
         {{PackDate(2, 1, 2014), 1000, 1100, "Kunde M\xFCller", 0, 100, "Angebot"},
          {PackDate(5, 1, 2014), 1100, 1250, "Fahrt", 0, 150, ""},
          {0, 1250, 1400, kGap, 150, 0, ""},
          {PackDate(7, 1, 2014), 1400, 1420, "Fahrt", 0, 20, ""}},
         150,
         270,
         "35,71",
         "64,29"},
        {"EmptyYear", {Trip(1, PackDate(2, 1, 2013), 1000, 1100)}, 2014, {}, 0, 0, "0,00", "0,00"},
        {"OnlyTripsOfZeroKm",
         {Trip(1, PackDate(3, 1, 2014), 1000, 1000), Trip(1, PackDate(4, 1, 2014), 1000, 1000)},
         2014,
         {{PackDate(3, 1, 2014), 1000, 1000, "Fahrt", 0, 0, ""},
          {PackDate(4, 1, 2014), 1000, 1000, "Fahrt", 0, 0, ""}},
         0,
         0,
         "0,00",
         "0,00"},
        {"LastDayInFirstDayOfNextYearOut",
         {Trip(1, PackDate(31, 12, 2013), 500, 600), Trip(1, PackDate(2, 1, 2014), 1000, 1100),
          Trip(1, PackDate(31, 12, 2014), 1200, 1300), Trip(1, PackDate(1, 1, 2015), 1300, 1400)},
         2014,
         {{PackDate(2, 1, 2014), 1000, 1100, "Fahrt", 0, 100, ""},
          {0, 1100, 1200, kGap, 100, 0, ""},
          {PackDate(31, 12, 2014), 1200, 1300, "Fahrt", 0, 100, ""}},
         100,
         200,
         "33,33",
         "66,67"},
        {"SameDateByStartKmWithGap",
         {Trip(1, PackDate(10, 3, 2014), 2000, 2050, "zweite"),
          Trip(1, PackDate(10, 3, 2014), 1000, 1100, "erste")},
         2014,
         {{PackDate(10, 3, 2014), 1000, 1100, "erste", 0, 100, ""},
          {0, 1100, 2000, kGap, 900, 0, ""},
          {PackDate(10, 3, 2014), 2000, 2050, "zweite", 0, 50, ""}},
         900,
         150,
         "85,71",
         "14,29"},
        {"TripAndGapAbove32767Km",
         {Trip(3, PackDate(1, 6, 2020), 1000, 1100), Trip(3, PackDate(2, 6, 2020), 60000, 100000)},
         2020,
         {{PackDate(1, 6, 2020), 1000, 1100, "Fahrt", 0, 100, ""},
          {0, 1100, 60000, kGap, 58900, 0, ""},
          {PackDate(2, 6, 2020), 60000, 100000, "Fahrt", 0, 40000, ""}},
         58900,
         40100,
         "59,49",
         "40,51"},
    };
}

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class FillTripListCase : public ::testing::TestWithParam<ListCase> {};

TEST_P(FillTripListCase, ListsTheYearWithGapsAndSums) {
    const ListCase& c = GetParam();
    test::TripFileFolder folder;
    for (const TripRecord& trip : c.stored) {
        ASSERT_EQ(folder.file.Add(trip), 0);
    }
    const std::int16_t vehicle = c.stored.front().AUTONR;
    TripList list;
    list.rows.resize(3); // whatever a previous fill left behind goes
    list.SumPrivate = 7;

    ASSERT_EQ(FillTripList(folder.file, vehicle, c.year, list), 0);

    ASSERT_EQ(list.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const TripListRow& got = list.rows[i];
        const Row& want = c.rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(got.DATUM, want.date);
        EXPECT_EQ(got.STARTKM, want.start);
        EXPECT_EQ(got.ENDKM, want.end);
        EXPECT_EQ(std::string(got.TEXT1, 60), Padded(want.text1));
        EXPECT_EQ(got.KMPRIVAT, want.privateKm);
        EXPECT_EQ(got.KMGESCHAEFT, want.businessKm);
        EXPECT_EQ(got.TRENNER, 0);
        EXPECT_EQ(std::string(got.TEXT2, 60), Padded(want.text2));
        EXPECT_EQ(IsGapRow(got), std::string(want.text1) == kGap);
    }
    EXPECT_EQ(list.SumPrivate, c.sumPrivate);
    EXPECT_EQ(list.SumBusiness, c.sumBusiness);
    EXPECT_EQ(PercentPrivateText(list), c.percentPrivate);
    EXPECT_EQ(PercentBusinessText(list), c.percentBusiness);
    EXPECT_EQ(PercentPrivatePrinted(list), std::string(c.percentPrivate) + "%");
    const double total = double(c.sumPrivate) + c.sumBusiness;
    EXPECT_DOUBLE_EQ(list.PercentPrivate, total == 0 ? 0 : c.sumPrivate * 100 / total);
    EXPECT_DOUBLE_EQ(list.PercentBusiness, total == 0 ? 0 : c.sumBusiness * 100 / total);
}

INSTANTIATE_TEST_SUITE_P(TripList, FillTripListCase, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(FillTripList, ReportsAnUnreadableFileWithAnEmptyList) {
    TripFile closed;
    TripList list;
    list.rows.resize(2);
    list.SumBusiness = 5;
    list.PercentBusiness = 100;
    EXPECT_NE(FillTripList(closed, 1, 2014, list), 0);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.SumBusiness, 0);
    EXPECT_EQ(list.PercentBusiness, 0);
}

} // namespace
} // namespace kw
