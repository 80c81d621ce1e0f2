#pragma once

// Answers the next modal window of a test from a timer, while the code under test waits in exec().

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kw::test {

// Calls `answer` once with the first visible modal window of type T; gives up after about five seconds
// and closes whatever is modal then, so that a missing window fails the test instead of hanging it.
template <typename T> void AnswerNextModal(std::function<void(T*)> answer) {
    auto* timer = new QTimer;
    int tries = 0;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer = std::move(answer)]() mutable {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(window);
            return;
        }
        if (++tries > 500) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
    timer->start();
}

} // namespace kw::test
