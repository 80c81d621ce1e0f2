#include "logbook/core/TripSuggestions.h"

#include "logbook/core/EntryRules.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/TripStore.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace kw {
namespace {

class TextTally {
public:
    void Count(std::string_view text, std::uint32_t date) {
        if (text.empty()) {
            return;
        }
        Use& use = uses_[std::string(text)];
        ++use.count;
        use.latest = std::max(use.latest, date);
    }
    // Most frequent first, then the most recently used, then in the order of the code page.
    std::vector<std::string> Ranked() const {
        std::vector<const std::pair<const std::string, Use>*> ranked;
        ranked.reserve(uses_.size());
        for (const auto& entry : uses_) {
            ranked.push_back(&entry);
        }
        std::sort(ranked.begin(), ranked.end(), [](const auto* a, const auto* b) {
            if (a->second.count != b->second.count) {
                return a->second.count > b->second.count;
            }
            if (a->second.latest != b->second.latest) {
                return a->second.latest > b->second.latest;
            }
            return a->first < b->first;
        });
        std::vector<std::string> texts;
        texts.reserve(ranked.size());
        for (const auto* entry : ranked) {
            texts.push_back(entry->first);
        }
        return texts;
    }

private:
    struct Use {
        int count = 0;
        std::uint32_t latest = 0;
    };
    std::unordered_map<std::string, Use> uses_;
};

} // namespace

int CollectTripSuggestions(TripStore& file, std::int16_t vehicle, TripSuggestions& suggestions) {
    TextTally text1;
    TextTally text2;
    std::int32_t highestEndKm = 0;
    suggestions.endKmByDate.clear();
    int error = 0;
    // Trips are dated in the entry years only; the key on the date reads them year by year.
    for (int year = kFirstEntryYear; year <= kLastEntryYear && error == 0; ++year) {
        error = file.ForEachTripOfYear(vehicle, year, [&](const TripRecord& trip) {
            text1.Count(TrimmedFixed(trip.TEXT1), trip.DATUM);
            text2.Count(TrimmedFixed(trip.TEXT2), trip.DATUM);
            highestEndKm = std::max(highestEndKm, trip.ENDKM);
            suggestions.endKmByDate.emplace_back(trip.DATUM, trip.ENDKM);
        });
    }
    suggestions.text1 = text1.Ranked();
    suggestions.text2 = text2.Ranked();
    suggestions.highestEndKm = highestEndKm;
    return error;
}

std::int32_t EndKmBefore(const TripSuggestions& suggestions, std::uint32_t date) {
    const auto& trips = suggestions.endKmByDate;
    // The first trip dated after the date; the one before it is the last on or before it.
    const auto after = std::upper_bound(trips.begin(), trips.end(), date,
                                        [](std::uint32_t day, const auto& trip) { return day < trip.first; });
    return after == trips.begin() ? 0 : std::prev(after)->second;
}

} // namespace kw
