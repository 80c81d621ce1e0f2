#pragma once

#include "logbook/core/TripFile.h"

#include <string>

namespace kw::cli {

// Opens the trip file, creating it first when it is missing, as Kilometerwart does on its first
// start. For writing it must not be held by another process (Kilometerwart); for reading it may.
// Empty when the file is open, else the German message.
std::string OpenTripFile(TripFile& file, const std::string& path, bool forWriting);

} // namespace kw::cli
