#pragma once

#include "logbook/core/TripStore.h"
#include "logbook/journal/TripJournal.h"

#include <string>

namespace kw {

// Whether changes are recorded in the change journal. Off exists only to measure what the journal costs.
using JournalMode = ChangeRecording;

// The trip file Kilometerwart.dat as the program keeps it: its trips (TripStore), each change recorded
// in its change journal.
class TripFile : public TripStore {
public:
    explicit TripFile(JournalMode mode = JournalMode::Kept);

    // Creates an empty trip file with its keys and its journal; never overwrites an existing file.
    static int Create(const std::string& path);

    // The store was made with a TripJournal as its change log.
    TripJournal& Journal() { return static_cast<TripJournal&>(ChangeLog()); }
};

} // namespace kw
