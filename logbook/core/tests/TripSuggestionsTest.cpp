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

    ASSERT_EQ(CollectTripSuggestions(folder.file, 3, suggestions), 0);
    EXPECT_TRUE(suggestions.text1.empty());
    EXPECT_TRUE(suggestions.text2.empty());
    EXPECT_EQ(suggestions.highestEndKm, 0);
}

} // namespace
} // namespace kw
