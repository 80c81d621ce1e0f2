#pragma once

#include <iosfwd>

namespace kw::cli {

// kilometerwart-cli links no Qt, so that its reading commands start about as fast as plain SQLite; its
// pdf command is run by Kilometerwart, which has Qt anyway and always lies in the same folder (the build
// folder, the program folder of the installer, /usr/bin). This replaces the process with that
// Kilometerwart, with the same argument vector (argv, ending with a null pointer) and a mark in the
// environment. Returns only when that failed: kExitFailed, with the German message on err.
int HandOverToKilometerwart(char* const argv[], std::ostream& err);

// In Kilometerwart: whether kilometerwart-cli handed its command over. Takes the mark out of the
// environment, so that no process started from here inherits it.
bool TakeHandOverMark();

} // namespace kw::cli
