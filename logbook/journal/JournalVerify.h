#pragma once

#include "logbook/journal/JournalChain.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kw {

class TripJournal;

struct JournalVerdict {
    bool intact = false;
    std::int64_t entries = 0;
    std::string chain; // of the newest entry; kChainStart for an empty journal
    // One line: "Fahrtenbuch unverändert: N Einträge, Prüfwert XXXX-XXXX-XXXX-XXXX", or what is
    // broken first: an entry of the journal, or a trip that the journal does not explain.
    std::string message;
    int error = 0; // the file could not be read: the error code
};

// Recomputes the chain, replays the journal and compares the trips it leaves with the stored trips.
JournalVerdict VerifyJournal(TripJournal& journal);

// The entry whose chain value begins with the check value's 16 hex digits; nothing when none does.
std::optional<JournalEntry> FindCheckValue(TripJournal& journal, std::string_view digits,
                                           int* error = nullptr);

} // namespace kw
