#pragma once

#include <thread>

namespace kw {

// Loads the system's font configuration on a second thread while the application object connects to
// the display, so that the first text measured by the window finds it ready. Hold it for as long as
// the program runs; it waits for the thread when it goes. Does nothing where fonts need no such
// configuration (Windows).
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace kw
