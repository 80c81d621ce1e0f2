#include "runtime/window/Keyboard.h"

#include "runtime/window/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

namespace kw {

namespace {

constexpr char kKeyboardProperty[] = "kwKeyboard";
constexpr char kControlNumberProperty[] = "controlNumber";

} // namespace

Keyboard::Keyboard(QObject* parent) : QObject(parent) {}

Keyboard::~Keyboard() {
    if (app_ != nullptr && QCoreApplication::instance() == app_) {
        app_->removeEventFilter(this);
        if (Of(app_) == this)
            app_->setProperty(kKeyboardProperty, QVariant());
    }
}

void Keyboard::Install(QCoreApplication* app) {
    app_ = app;
    app->installEventFilter(this);
    app->setProperty(kKeyboardProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

Keyboard* Keyboard::Of(const QCoreApplication* app) {
    if (app == nullptr)
        return nullptr;
    return qobject_cast<Keyboard*>(app->property(kKeyboardProperty).value<QObject*>());
}

void Keyboard::Substitute(int pressed, int actsAs) {
    substitutes_.insert(pressed, actsAs);
}

void Keyboard::ClearSubstitutions() {
    substitutes_.clear();
}

int Keyboard::Effective(int pressed) const {
    return substitutes_.value(pressed, pressed);
}

void Keyboard::Alert(QWidget* window, int code) {
    if (window == nullptr)
        return;
    if (!alerts_.contains(window))
        connect(window, &QObject::destroyed, this, &Keyboard::ForgetWindow, Qt::UniqueConnection);
    alerts_[window].insert(code);
}

void Keyboard::RemoveAlerts(QWidget* window) {
    alerts_.remove(window);
}

bool Keyboard::IsAlerted(const QWidget* window, int code) const {
    const auto found = alerts_.constFind(window);
    return found != alerts_.constEnd() && found->contains(code);
}

void Keyboard::ForgetWindow(QObject* window) {
    alerts_.remove(window);
}

void Keyboard::ResetKeys(QWidget* currentWindow) {
    ClearSubstitutions();
    RemoveAlerts(currentWindow);
}

void Keyboard::SetEntryKeys(QWidget* currentWindow) {
    ResetKeys(currentWindow);
    Alert(currentWindow, key::F2);
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event) {
    // Key and mouse events reach the window object first and then its widgets; act on the widgets.
    if (!watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return FilterKey(receiver, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return FilterMouse(receiver, event);
    default:
        return false;
    }
}

bool Keyboard::FilterKey(QWidget* receiver, QKeyEvent* event) {
    if (sending_.contains(event))
        return false;
    const int pressed = KeyCode(*event);
    if (pressed == 0)
        return false;
    QWidget* window = receiver->window();
    // Menus and drop-down lists keep their own keys, as in a menu's loop on Windows: Up there
    // still moves up the list.
    if (window->windowType() == Qt::Popup)
        return false;
    const int effective = Effective(pressed);
    const bool alerted = IsAlerted(window, effective);
    if (!alerted && effective == pressed)
        return false;

    // Accepting the override keeps a shortcut from taking the key before it is substituted or alerted.
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (alerted) {
        if (event->type() == QEvent::KeyPress)
            emit AlertedKey(window, effective);
        return true;
    }

    const QKeyCombination actsAs = QtKeyOf(effective);
    if (actsAs.key() == Qt::Key_unknown)
        return true;
    QKeyEvent substitute(event->type(), actsAs.key(), actsAs.keyboardModifiers(), KeyText(effective),
                         event->isAutoRepeat(), event->count());
    sending_.append(&substitute);
    QCoreApplication::sendEvent(receiver, &substitute);
    sending_.removeOne(&substitute);
    return true;
}

bool Keyboard::FilterMouse(QWidget* receiver, QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int code = MouseButtonCode(mouse->button(), mouse->modifiers());
    QWidget* window = receiver->window();
    if (code == 0 || !IsAlerted(window, code))
        return false;
    event->accept();
    emit AlertedKey(window, code);
    return true;
}

void SetControlNumber(QWidget* control, int number) {
    control->setProperty(kControlNumberProperty, number);
}

int ControlNumber(const QWidget* control) {
    for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        const QVariant number = w->property(kControlNumberProperty);
        if (number.isValid())
            return number.toInt();
        if (w->isWindow())
            break;
    }
    return 0;
}

void OnAlertedKey(Keyboard& keyboard, QWidget* window, std::function<void(int code)> handler) {
    QObject::connect(&keyboard, &Keyboard::AlertedKey, window,
                     [window, handler = std::move(handler)](QWidget* alertedWindow, int code) {
                         if (alertedWindow == window)
                             handler(code);
                     });
}

} // namespace kw
