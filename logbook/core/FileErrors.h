#pragma once

#include "logbook/core/Notice.h"

#include <string>
#include <string_view>

namespace kw {

// The name of the trip file as the user knows it.
inline constexpr std::string_view kTripFileName = "Kilometerwart.dat";

// Why a data file failed, in the words a user understands, for an error code of the keyed-file
// layer: "Der Datenträger ist voll", "Die Datei "Kilometerwart.dat" ist schreibgeschützt", ... No
// final period; the code is not in it.
std::string FileErrorCause(std::string_view fileName, int error);

// "(Fehlercode N)": the code, as an addition to the words.
std::string ErrorCodeAddition(int error);

// A failure as a notice: what failed (line 1, with a colon), why (line 2), what follows (line 3)
// and the code (line 4).
Notice FileFailureNotice(std::string_view what, std::string_view fileName, int error,
                         std::string_view consequence);

// The same on one line, for the command line and the import's summary.
std::string FileFailureLine(std::string_view what, std::string_view fileName, int error,
                            std::string_view consequence);

} // namespace kw
