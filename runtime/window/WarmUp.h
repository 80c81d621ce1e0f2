#pragma once

#include <thread>

namespace kw {

// What the window needs before it can show and what a second thread can make ready meanwhile.
enum class WarmUpWork {
    // The system's font configuration, while the application object connects to the display: the
    // first text the window measures then finds it loaded.
    FontConfiguration,
    // The connection to the session bus, once the application object stands: the window's first
    // controls ask for it (accessibility, the menu bar), and would wait for it otherwise.
    SessionBus,
};

// Does the work on a second thread. Hold it for as long as the program runs; it waits for the thread
// when it goes. Where the work has no place (Windows), or with no thread to spare, it does nothing:
// Qt then does the same work itself when it first needs it.
class WarmUp {
public:
    explicit WarmUp(WarmUpWork work);
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace kw
