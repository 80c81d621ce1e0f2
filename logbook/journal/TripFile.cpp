#include "logbook/journal/TripFile.h"

#include <memory>

namespace kw {

TripFile::TripFile(JournalMode mode) : TripStore(std::make_unique<TripJournal>(), mode) {}

int TripFile::Create(const std::string& path) {
    return TripFile().CreateFile(path);
}

} // namespace kw
