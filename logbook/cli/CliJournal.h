#pragma once

#include <iosfwd>
#include <string>

namespace kw {
class TripFile;
}

namespace kw::cli {

struct Arguments;

// verify: the chain, the replay and the stored trips; with a check value, whether it belongs to the
// chain. Exit code 0 when all holds, 1 when not, 2 when the file cannot be read.
int RunVerify(const Arguments& arguments, TripFile& file, std::ostream& out, std::ostream& err);

// journal: the entries as CSV, filtered by vehicle and by the year of the trip's date when given.
int RunJournal(const Arguments& arguments, TripFile& file, std::ostream& out, std::ostream& err);

// The CSV header of the journal.
extern const char* const kJournalCsvHeader;

} // namespace kw::cli
