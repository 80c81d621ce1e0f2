#include "runtime/window/FirstExpose.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace kw {
namespace {

class FirstExposeWait final : public QObject {
public:
    FirstExposeWait(QWidget& window, std::function<void()> then, std::chrono::milliseconds latest)
        : QObject(&window), then_(std::move(then)) {
        if (QWindow* handle = window.windowHandle()) {
            handle->installEventFilter(this);
        }
        QTimer::singleShot(latest, this, &FirstExposeWait::Run);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Queued behind the expose, which paints the window.
            QTimer::singleShot(0, this, &FirstExposeWait::Run);
        }
        return false;
    }

private:
    void Run() {
        if (!then_) {
            return;
        }
        const std::function<void()> then = std::move(then_);
        then_ = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> then_;
};

} // namespace

void AfterFirstExpose(QWidget& window, std::function<void()> then, std::chrono::milliseconds latest) {
    new FirstExposeWait(window, std::move(then), latest);
}

} // namespace kw
