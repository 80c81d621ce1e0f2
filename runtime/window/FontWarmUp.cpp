#include "runtime/window/FontWarmUp.h"

#if defined(__linux__)
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace kw {

FontWarmUp::FontWarmUp() {
#if defined(__linux__)
    try {
        // fontconfig builds its configuration once per process and publishes it atomically; should Qt
        // ask before this thread is done, both build one and one is dropped, which costs only time.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration itself when it first needs it.
    }
#endif
}

FontWarmUp::~FontWarmUp() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace kw
