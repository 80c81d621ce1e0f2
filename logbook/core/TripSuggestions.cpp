#include "logbook/core/TripSuggestions.h"

#include "logbook/core/FixedText.h"
#include "logbook/core/TripStore.h"

#include <algorithm>
#include <functional>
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
        // Looked up as it stands in the record: a text is copied only the first time it comes.
        auto found = uses_.find(text);
        if (found == uses_.end()) {
            found = uses_.emplace(std::string(text), Use{}).first;
        }
        Use& use = found->second;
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
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Use, TextHash, std::equal_to<>> uses_;
};

} // namespace

int CollectTripSuggestions(TripStore& file, std::int16_t vehicle, TripSuggestions& suggestions,
                           std::size_t newest) {
    TextTally text1;
    TextTally text2;
    const int error = file.ForEachNewestTrip(
        vehicle, newest,
        [&](const TripRecord& trip) {
            text1.Count(TrimmedFixed(trip.TEXT1), trip.DATUM);
            text2.Count(TrimmedFixed(trip.TEXT2), trip.DATUM);
        },
        TripFields::Listed);
    suggestions.text1 = text1.Ranked();
    suggestions.text2 = text2.Ranked();
    const int highestError = file.HighestEndKm(vehicle, suggestions.highestEndKm);
    return error != 0 ? error : highestError;
}

std::int32_t EndKmBefore(TripStore& file, std::int16_t vehicle, std::uint32_t date) {
    std::int32_t km = 0;
    return file.EndKmOnOrBefore(vehicle, date, km) == 0 ? km : 0;
}

const TripSuggestions& SuggestionKeeper::Of(TripStore& file, std::int16_t vehicle, bool* collected) {
    keyed::ContentVersion version;
    // Without a version every call collects: suggestions of a file that changed are never kept.
    const bool known = file.Version(version) == 0;
    const auto found = kept_.find(vehicle);
    const bool fresh = known && found != kept_.end() && found->second.version == version;
    if (collected != nullptr) {
        *collected = !fresh;
    }
    if (fresh) {
        return found->second.suggestions;
    }
    Kept& kept = kept_[vehicle];
    // A read that failed leaves what it read, collected again next time.
    kept.version = CollectTripSuggestions(file, vehicle, kept.suggestions) == 0 && known
                       ? version
                       : keyed::ContentVersion{};
    return kept.suggestions;
}

} // namespace kw
