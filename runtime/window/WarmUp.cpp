#include "runtime/window/WarmUp.h"

#if defined(__linux__)
#include <QDBusConnection>
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace kw {

WarmUp::WarmUp([[maybe_unused]] WarmUpWork work) {
#if defined(__linux__)
    try {
        if (work == WarmUpWork::FontConfiguration) {
            // fontconfig builds its configuration once per process and publishes it atomically;
            // should Qt ask before this thread is done, both build one and one is dropped, which
            // costs only time.
            thread_ = std::thread([] { FcInit(); });
        } else {
            // Qt connects once per process, on a thread of its own, and every caller waits for
            // that one connection: this caller waits here instead of the window.
            thread_ = std::thread([] { QDBusConnection::sessionBus(); });
        }
    } catch (const std::system_error&) {
        // No thread to spare.
    }
#endif
}

WarmUp::~WarmUp() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace kw
