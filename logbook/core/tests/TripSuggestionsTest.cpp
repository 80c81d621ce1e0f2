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
        EXPECT_EQ(EndKmBefore(folder.file, 1, b.date), b.endKm) << FormatDate(b.date);
    }

    ASSERT_EQ(CollectTripSuggestions(folder.file, 3, suggestions), 0);
    EXPECT_TRUE(suggestions.text1.empty());
    EXPECT_TRUE(suggestions.text2.empty());
    EXPECT_EQ(suggestions.highestEndKm, 0);
    EXPECT_EQ(EndKmBefore(folder.file, 3, PackDate(1, 1, 2014)), 0);
}

// Only the newest trips offer their texts; the highest end km and the start-km hint still come from
// every trip, found on their keys.
TEST(TripSuggestions, TextsComeFromTheNewestTripsOnly) {
    test::TripFileFolder folder;
    const TripRecord trips[] = {
        Trip(1, PackDate(1, 1, 2014), 1000, 1100, "Alt", "Alt"),
        Trip(1, PackDate(2, 1, 2014), 1100, 1200, "Alt", "Alt"),
        Trip(1, PackDate(3, 1, 2014), 1200, 9000, "Alt"),
        // Stored after the older ones, dated before them: the date decides what is newest.
        Trip(1, PackDate(4, 1, 2015), 9000, 9100, "Neu"),
        Trip(1, PackDate(1, 1, 2013), 500, 600, "Uralt"),
        Trip(1, PackDate(3, 1, 2015), 9100, 9200, "B\xFCro", "Post"),
        Trip(1, PackDate(3, 1, 2015), 9200, 9300, "Neu"),
    };
    for (const TripRecord& trip : trips) {
        ASSERT_EQ(folder.file.Add(trip), 0);
    }
    TripSuggestions suggestions;
    ASSERT_EQ(CollectTripSuggestions(folder.file, 1, suggestions, 4), 0);
    EXPECT_EQ(suggestions.text1, (Texts{"Neu", "B\xFCro", "Alt"}));
    EXPECT_EQ(suggestions.text2, (Texts{"Post"}));
    EXPECT_EQ(suggestions.highestEndKm, 9300);
    EXPECT_EQ(EndKmBefore(folder.file, 1, PackDate(1, 1, 2014)), 1100);
    EXPECT_EQ(EndKmBefore(folder.file, 1, PackDate(1, 2, 2013)), 600);
}

TEST(SuggestionKeeper, CollectsOncePerVehicleUntilTheFileChanges) {
    test::TripFileFolder folder;
    ASSERT_EQ(folder.file.Add(Trip(1, PackDate(1, 1, 2014), 1000, 1100, "Eins")), 0);
    ASSERT_EQ(folder.file.Add(Trip(2, PackDate(1, 1, 2014), 5000, 5100, "Zwei")), 0);
    SuggestionKeeper keeper;
    bool collected = false;
    EXPECT_EQ(keeper.Of(folder.file, 1, &collected).text1, Texts{"Eins"});
    EXPECT_TRUE(collected);
    EXPECT_EQ(keeper.Of(folder.file, 1, &collected).text1, Texts{"Eins"});
    EXPECT_FALSE(collected);
    EXPECT_EQ(keeper.Of(folder.file, 2, &collected).text1, Texts{"Zwei"});
    EXPECT_TRUE(collected);
    keeper.Of(folder.file, 1, &collected);
    EXPECT_FALSE(collected);

    // Every change counts, also one that is taken back: a take-out, then the trip put back.
    std::int64_t takeOut = 0;
    TripRecord taken{};
    ASSERT_EQ(folder.file.DeleteByStartKm(1, 1000, &taken, &takeOut), 0);
    EXPECT_TRUE(keeper.Of(folder.file, 1, &collected).text1.empty());
    EXPECT_TRUE(collected);
    ASSERT_EQ(folder.file.PutBack(taken, takeOut), 0);
    EXPECT_EQ(keeper.Of(folder.file, 2, &collected).text1, Texts{"Zwei"});
    EXPECT_TRUE(collected);
    EXPECT_EQ(keeper.Of(folder.file, 1, &collected).text1, Texts{"Eins"});
    EXPECT_TRUE(collected);
    EXPECT_EQ(keeper.Of(folder.file, 1, &collected).highestEndKm, 1100);
    EXPECT_FALSE(collected);
}

} // namespace
} // namespace kw
