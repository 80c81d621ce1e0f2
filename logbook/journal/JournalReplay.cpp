#include "logbook/journal/JournalReplay.h"

#include "logbook/core/Numbers.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace kw {

// Bytes of a trip's canonical form, reserved ahead: room not written to costs no memory.
constexpr std::size_t kFormBytes = 128;

void TripCounts::Reserve(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        Rehash(capacity);
    }
    forms_.reserve(count * kFormBytes);
}

std::uint32_t TripCounts::HashOf(std::string_view form) {
    const std::size_t hash = std::hash<std::string_view>{}(form);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::int32_t* TripCounts::Find(std::string_view form) {
    if (slots_.empty()) {
        return nullptr;
    }
    Slot& slot = Probe(form, HashOf(form));
    return slot.offset == kEmpty ? nullptr : &slot.count;
}

void TripCounts::Prefetch(std::string_view form) const {
    if (!slots_.empty()) {
        __builtin_prefetch(&slots_[HashOf(form) & (slots_.size() - 1)]);
    }
}

void TripCounts::Add(std::string_view form) {
    if (2 * (used_ + 1) > slots_.size()) {
        Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
    }
    const std::uint32_t hash = HashOf(form);
    Slot& slot = Probe(form, hash);
    if (slot.offset == kEmpty) {
        slot = {hash, static_cast<std::uint32_t>(forms_.size()), static_cast<std::uint32_t>(form.size()), 0};
        forms_ += form;
        ++used_;
    }
    ++slot.count;
}

TripCounts::Slot& TripCounts::Probe(std::string_view form, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.offset == kEmpty ||
            (slot.hash == hash && std::string_view(forms_).substr(slot.offset, slot.length) == form)) {
            return slot;
        }
    }
}

void TripCounts::Rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.offset != kEmpty) {
            std::size_t i = slot.hash & mask;
            while (slots_[i].offset != kEmpty) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }
}

std::string JournalReplay::Apply(std::int64_t number, std::string_view kindName, std::int64_t reference,
                                 std::string_view trip) {
    const std::optional<ChangeKind> kind = ChangeKindFromName(kindName);
    if (!kind) {
        return "unbekannte Art";
    }
    if (*kind == ChangeKind::Existing) {
        if (!existingAllowed_) {
            return "Bestand nach der ersten Änderung";
        }
        trips_.Add(trip);
        return {};
    }
    existingAllowed_ = false;
    switch (*kind) {
    case ChangeKind::Created:
    case ChangeKind::Imported:
        trips_.Add(trip);
        return {};
    case ChangeKind::TakenOut: {
        std::int32_t* found = trips_.Find(trip);
        if (found == nullptr || *found == 0) {
            return "die herausgenommene Fahrt stand nicht im Fahrtenbuch";
        }
        --*found;
        out_.emplace(number, trip);
        return {};
    }
    default:
        break;
    }
    const auto open = out_.find(reference);
    if (open == out_.end()) {
        return "Bezug auf Eintrag " + FormatWhole(reference) + ", der keine offene Entnahme ist";
    }
    const bool same = open->second == trip;
    if ((*kind == ChangeKind::ReturnedUnchanged || *kind == ChangeKind::Deleted) && !same) {
        return "die Fahrt ist nicht die herausgenommene";
    }
    if (*kind == ChangeKind::Changed && same) {
        return "als geändert vermerkt, aber unverändert";
    }
    if (*kind != ChangeKind::Deleted) {
        trips_.Add(trip);
    }
    out_.erase(open);
    return {};
}

std::vector<std::int64_t> JournalReplay::OpenTakeOuts() const {
    std::vector<std::int64_t> numbers;
    numbers.reserve(out_.size());
    for (const auto& open : out_) {
        numbers.push_back(open.first);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace kw
