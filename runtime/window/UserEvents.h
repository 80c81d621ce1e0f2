#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace kw {

// The program's own posted events, numbered from 1024 as the program counts them.
enum class UserEvent : int {
    ListRefreshed = 1024, // the logbook window to itself: the list was rebuilt
    CloseHelp = 1025,     // to the help window: close, then ask the logbook window to close again
    HelpClosed = 1026,    // from the help window: it has closed
};

constexpr int kFirstUserEvent = 1024;

constexpr QEvent::Type EventType(UserEvent event) {
    return static_cast<QEvent::Type>(QEvent::User + (static_cast<int>(event) - kFirstUserEvent));
}

inline bool IsUserEvent(const QEvent* event, UserEvent which) {
    return event != nullptr && event->type() == EventType(which);
}

// Queues the event for the receiver; it arrives in the receiver's event() once the loop runs.
inline void PostUserEvent(QObject* receiver, UserEvent event) {
    QCoreApplication::postEvent(receiver, new QEvent(EventType(event)));
}

} // namespace kw
