#pragma once

#include "logbook/journal/JournalChain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

class TripJournal;

struct JournalVerdict {
    bool intact = false;
    std::int64_t entries = 0;
    std::int64_t existing = 0; // of them "Bestand"
    std::string chain;         // of the newest entry; kChainStart for an empty journal
    // One line: "Fahrtenbuch unverändert: N Einträge, Prüfwert XXXX-XXXX-XXXX-XXXX, Protokoll seit
    // dd.mm.yyyy", or what is broken first: an entry of the journal, or a trip that the journal does
    // not explain.
    std::string message;
    int error = 0; // the file could not be read: the error code
};

// Sees each entry while the journal is checked, in order, also those after a break.
class JournalVisitor {
public:
    virtual ~JournalVisitor() = default;
    // `trip` is the entry's trip in canonical form (see AppendCanonicalTrip).
    virtual void Visit(std::int64_t number, std::string_view time, std::string_view kind,
                       std::int64_t reference, std::string_view trip) = 0;
};

// Recomputes the chain, replays the journal and compares the trips it leaves with the stored trips,
// in one read of each table. A visitor, when given, sees every entry on the way.
JournalVerdict VerifyJournal(TripJournal& journal, JournalVisitor* visitor = nullptr);

// The entry whose chain value begins with the check value's 16 hex digits; nothing when none does.
std::optional<JournalEntry> FindCheckValue(TripJournal& journal, std::string_view digits,
                                           int* error = nullptr);

} // namespace kw
