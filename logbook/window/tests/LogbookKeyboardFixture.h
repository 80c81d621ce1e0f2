#pragma once

#include "logbook/window/tests/LogbookFixture.h"
#include "runtime/window/Keyboard.h"

namespace kw::test {

// The window with the program's keyboard, and keys pressed wherever the keyboard's keys go.
class LogbookKeyboardFixture : public LogbookFixture {
protected:
    void SetUp() override {
        LogbookFixture::SetUp();
        keyboard_.Install(qApp);
    }
    // Where the keyboard's keys go: an open drop-down list takes them, as it does for the user.
    static QWidget* KeyReceiver() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            return popup;
        }
        return QApplication::focusWidget();
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(KeyReceiver(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // Types text key by key wherever the keys go, without accepting it.
    static void Keys(const QString& text) {
        for (const QChar ch : text) {
            QTest::keyClick(KeyReceiver(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void ClickRow(int row) {
        TripListView* list = Find<TripListView>("tripList");
        const QPoint centre = list->visualItemRect(list->topLevelItem(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCoreApplication::processEvents();
    }

    Keyboard keyboard_;
};

} // namespace kw::test
