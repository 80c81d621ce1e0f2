#pragma once

#include "logbook/core/Parameters.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/journal/TripFile.h"

#include <string>

namespace kw::cli {

// Opens the trip file for writing, creating it first when it is missing, as Kilometerwart does on
// its first start; it must not be held by another process (Kilometerwart). Empty when the file is
// open, else the German message.
std::string OpenTripFileForWriting(TripFile& file, const std::string& path);

// Opens the trip file for reading, also while Kilometerwart holds it. Reading creates and changes
// nothing, so it works on a read-only folder too; a folder without a logbook is said so. Empty when
// the file is open, else the German message.
// The check that reads every page of the file runs as `check` says: at the open unless said otherwise.
std::string OpenTripFileForReading(TripFile& file, const ProgramPaths& paths,
                                   keyed::WholeFileCheck check = keyed::WholeFileCheck::AtOpen);

// "Im Ordner "X" gibt es noch kein Fahrtenbuch." (or that the folder is missing).
std::string NoLogbookLine(const ProgramPaths& paths);

// The names and the vehicle as Kilometerwart reads them, without creating or changing Para.dat: a
// missing file gives the defaults. Empty, or the German message.
std::string ReadParametersOnly(const std::string& path, Parameters& parameters);

} // namespace kw::cli
