#include "runtime/window/MoveOnKeys.h"

#include "runtime/window/KeyCodes.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kw {
namespace {

void SendKey(QWidget* receiver, int code, const QKeyEvent& pressed) {
    const QKeyCombination key = QtKeyOf(code);
    QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers(), KeyText(code),
                    pressed.isAutoRepeat(), pressed.count());
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

MoveOnKeys::MoveOnKeys(QObject* parent) : QObject(parent) {}

void MoveOnKeys::Bind(QWidget* control, int role) {
    if (!roles_.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject* gone) { roles_.remove(gone); });
    }
    roles_[control] |= role;
}

void MoveOnKeys::EnterMovesOn(QWidget* control) {
    Bind(control, kEnterMovesOn);
}

void MoveOnKeys::UpMovesBack(QWidget* control) {
    Bind(control, kUpMovesBack);
}

void MoveOnKeys::CompletionListMovesOn(QLineEdit* field) {
    QCompleter* completer = field->completer();
    if (completer == nullptr) {
        return;
    }
    // The completer filters its list's keys too; a filter installed later comes first.
    QAbstractItemView* list = completer->popup();
    list->installEventFilter(this);
    listFields_.insert(list, field);
    connect(list, &QObject::destroyed, this, [this](QObject* gone) { listFields_.remove(gone); });
}

bool MoveOnKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* pressed = static_cast<QKeyEvent*>(event);
    const int code = KeyCode(*pressed);
    if (QLineEdit* field = listFields_.value(watched)) {
        if (!TakeFromCompletionList(static_cast<QAbstractItemView*>(watched), field, code)) {
            return false;
        }
        SendKey(field, code, *pressed);
        return true;
    }
    const int role = roles_.value(watched);
    auto* control = static_cast<QWidget*>(watched);
    if (code == key::Enter && (role & kEnterMovesOn) != 0) {
        SendKey(control, key::Tab, *pressed);
        return true;
    }
    if (code == key::Up && (role & kUpMovesBack) != 0) {
        SendKey(control, key::Shift | key::Tab, *pressed);
        return true;
    }
    return false;
}

bool MoveOnKeys::TakeFromCompletionList(QAbstractItemView* list, QLineEdit* field, int code) {
    if ((code != key::Enter && code != key::Tab) || !list->isVisible() || field->completer() == nullptr) {
        return false;
    }
    const QModelIndex highlighted = list->currentIndex();
    if (highlighted.isValid()) {
        field->setText(highlighted.data(field->completer()->completionRole()).toString());
    }
    list->hide();
    return true;
}

} // namespace kw
