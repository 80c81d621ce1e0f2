#pragma once

#include "logbook/core/ProgramPaths.h"
#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"

#include <iosfwd>

namespace kw::cli {

struct Arguments;

// The year's list of the vehicle, read as the logbook window reads it, and, when journal is given, what
// the printout shows of the journal. kExitDone, or kExitFailed with the German message on err.
int ReadYearList(const Arguments& arguments, const ProgramPaths& paths, TripList& list, std::ostream& err,
                 JournalPrint* journal = nullptr);

} // namespace kw::cli
