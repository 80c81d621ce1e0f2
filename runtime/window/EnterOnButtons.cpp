#include "runtime/window/EnterOnButtons.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace kw {
namespace {

bool Pressable(const QPushButton* button) {
    return button != nullptr && button->isVisible() && button->isEnabled();
}

QPushButton* DefaultButtonOf(const QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && Pressable(button) && button->window() == window) {
            return button;
        }
    }
    return nullptr;
}

class EnterOnButtons final : public QObject {
public:
    explicit EnterOnButtons(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return false;
        }
        // A key reaches a button only when the button has the focus. At the window it comes from a
        // control that left Enter alone, or from a button made after the filter was installed.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr) {
            button = qobject_cast<QPushButton*>(window_->focusWidget());
        }
        if (button == nullptr || button->window() != window_) {
            button = DefaultButtonOf(window_);
        }
        if (!Pressable(button)) {
            return false;
        }
        button->click();
        return true;
    }

private:
    QWidget* window_;
};

} // namespace

void LetEnterPressFocusedButton(QWidget* window) {
    auto* filter = new EnterOnButtons(window);
    window->installEventFilter(filter);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->installEventFilter(filter);
    }
}

} // namespace kw
