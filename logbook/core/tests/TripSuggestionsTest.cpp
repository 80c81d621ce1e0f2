#include "logbook/core/TripSuggestions.h"

#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Trip;
using Texts = std::vector<std::string>;

TEST(TripSuggestions, TextsOfTheVehicleMostFrequentFirstAndItsHighestEndKm) {
    test::TripFileFolder folder;
    const TripRecord trips[] = {
        Trip(1, PackDate(1, 1, 1980), 500, 600, "Alt"),
        Trip(1, PackDate(2, 1, 2014), 1000, 1100, "B\xFCro"),
        Trip(1, PackDate(3, 1, 2014), 1100, 1150, "Kunde M\xFCller", "Angebot"),
        Trip(1, PackDate(5, 1, 2015), 1150, 1200, "B\xFCro", "Angebot"),
        Trip(1, PackDate(6, 1, 2015), 1200, 1300, "Baustelle"),
        Trip(1, PackDate(7, 1, 2015), 1300, 1400, "Kunde M\xFCller  ", "Wartung"),
        Trip(1, PackDate(8, 1, 2016), 1400, 1500, "B\xFCro", "   "),
        Trip(1, PackDate(31, 12, 2099), 9990, 9999, "Kunde M\xFCller"),
        // A 0-km trip where the last one starts: it ends lower, yet starts as high.
        Trip(1, PackDate(30, 12, 2099), 9990, 9990, "B\xFCro"),
        Trip(2, PackDate(4, 1, 2014), 5000, 99000, "Fremd", "Fremd"),
    };
    for (const TripRecord& trip : trips) {
        ASSERT_EQ(folder.file.Add(trip), 0);
    }

    TripSuggestions suggestions;
    ASSERT_EQ(CollectTripSuggestions(folder.file, 1, suggestions), 0);
    // "Baustelle" and "Alt" once each: the more recent first.
    EXPECT_EQ(suggestions.text1, (Texts{"B\xFCro", "Kunde M\xFCller", "Baustelle", "Alt"}));
    EXPECT_EQ(suggestions.text2, (Texts{"Angebot", "Wartung"}));
    EXPECT_EQ(suggestions.highestEndKm, 9999);

    // The trip a new trip of the date must follow: the last one on or before it in date order.
    const struct {
        std::uint32_t date;
        std::int32_t endKm;
    } before[] = {{PackDate(31, 12, 1979), 0},    {PackDate(1, 1, 1980), 600},
                  {PackDate(2, 1, 2014), 1100},   {PackDate(4, 1, 2014), 1150},
                  {PackDate(1, 1, 2099), 1500},   {PackDate(30, 12, 2099), 9990},
                  {PackDate(31, 12, 2099), 9999}, {PackDate(1, 1, 2100), 9999}};
    for (const auto& b : before) {
        EXPECT_EQ(EndKmBefore(suggestions, b.date), b.endKm) << FormatDate(b.date);
    }

    ASSERT_EQ(CollectTripSuggestions(folder.file, 3, suggestions), 0);
    EXPECT_TRUE(suggestions.text1.empty());
    EXPECT_TRUE(suggestions.text2.empty());
    EXPECT_EQ(suggestions.highestEndKm, 0);
    EXPECT_EQ(EndKmBefore(suggestions, PackDate(1, 1, 2014)), 0);
}

} // namespace
} // namespace kw
