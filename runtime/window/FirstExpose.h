#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace kw {

// Runs `then` once on the event loop, after the shown window's first expose has been painted, so that
// what the first picture does not need stays off the way to it. A window that is never exposed (started
// minimized, say) gets it after `latest`. Nothing runs once the window is gone. Call after show().
void AfterFirstExpose(QWidget& window, std::function<void()> then, std::chrono::milliseconds latest);

} // namespace kw
