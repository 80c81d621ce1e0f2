#pragma once

#include "logbook/journal/JournalChain.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw {

// How many trips of each canonical form: open addressing over one buffer of all forms, so that a
// journal of a hundred thousand trips costs no allocation per trip and one probe per look-up.
class TripCounts {
public:
    // Room for this many forms, so that a run of adds neither moves the forms nor rehashes.
    void Reserve(std::size_t count);
    // The count of the form; nullptr when it was never counted.
    std::int32_t* Find(std::string_view form);
    void Add(std::string_view form);
    // Fetches the form's slot into the cache ahead of its Find or Add: on a large journal the slots
    // are spread over megabytes, and the hashing of the entry hides the fetch.
    void Prefetch(std::string_view form) const;
    // Each form whose count is above 0.
    template <class Visit> void ForEachLeft(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.offset != kEmpty && slot.count > 0) {
                visit(std::string_view(forms_).substr(slot.offset, slot.length));
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    // 16 bytes: a verify of a large journal probes these at random, so their size is its memory traffic.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t offset = kEmpty;
        std::uint32_t length = 0;
        std::int32_t count = 0;
    };
    static std::uint32_t HashOf(std::string_view form);
    Slot& Probe(std::string_view form, std::uint32_t hash);
    void Rehash(std::size_t capacity);

    std::vector<Slot> slots_;
    std::string forms_;
    std::size_t used_ = 0;
};

// The journal played forward: which trips it leaves in the file and which are out right now.
class JournalReplay {
public:
    void Reserve(std::size_t entries) { trips_.Reserve(entries); }
    // Applies the entry whose trip has the canonical form `trip`; empty when it fits the entries
    // before it, else why not.
    std::string Apply(std::int64_t number, std::string_view kindName, std::int64_t reference,
                      std::string_view trip);
    TripCounts& Trips() { return trips_; }
    // The numbers of the "entnommen" entries still open, in ascending order.
    std::vector<std::int64_t> OpenTakeOuts() const;

private:
    TripCounts trips_;
    // Open take-outs: entry number -> canonical trip form.
    std::unordered_map<std::int64_t, std::string> out_;
    bool existingAllowed_ = true;
};

} // namespace kw
