#pragma once

namespace kw {

// The logbook program from its start to its end; the exit code. Needs the QApplication.
int RunProgram();

} // namespace kw
