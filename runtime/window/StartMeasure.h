#pragma once

class QWidget;

namespace kw {

// For measuring the start: when the environment variable KILOMETERWART_MEASURE_SHOWN names a file, the
// moment the window is first exposed on the screen is written there (nanoseconds since 1970, the clock
// of `date +%s%N`) and the program leaves its event loop. Without the variable nothing happens. Call
// after the window's show().
void EndWhenFirstExposedIfMeasured(QWidget& window);

} // namespace kw
