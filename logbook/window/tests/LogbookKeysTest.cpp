#include "logbook/window/tests/LogbookKeyboardFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <fstream>

namespace kw::test {
namespace {

using LogbookKeysTest = LogbookKeyboardFixture;

// Runs `act` on the modal dialog of type D once it is open and has the keyboard; until then it looks
// again now and then, as another window (a progress dialog) may come first.
template <class D> void WhenModal(std::function<void(D&)> act, int looksLeft = 1000) {
    QTimer::singleShot(looksLeft == 1000 ? 0 : 5, qApp, [act = std::move(act), looksLeft]() mutable {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (looksLeft > 0) {
                WhenModal<D>(std::move(act), looksLeft - 1);
            } else {
                ADD_FAILURE() << "no such dialog opened";
            }
            return;
        }
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        act(*dialog);
    });
}

// Enter in an open completion list does what Enter does without it: the text is taken, the list closes
// and the focus moves on, so that the next line typed lands in the next field.
TEST_F(LogbookKeysTest, EnterInTheCompletionListTakesTheTextAndMovesOn) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(3, 1, 2014), 1100, 1200, "Kunde B"));
    const struct {
        const char* name;
        int downs; // how far down the list the highlight goes before Enter
        const char* expected;
    } cases[] = {{"nothing highlighted", 0, "Ku"},
                 {"first highlighted", 1, "Kunde B"},
                 {"second highlighted", 2, "Kunde A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        Field("text1Edit")->setFocus(Qt::TabFocusReason);
        Keys(QStringLiteral("Ku"));
        QAbstractItemView* popup = Field("text1Edit")->completer()->popup();
        ASSERT_TRUE(popup->isVisible());
        for (int i = 0; i < c.downs; ++i) {
            Press(Qt::Key_Down);
        }
        Press(Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(Field("text1Edit")->text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(Focused(), 17);
        Keys(QStringLiteral("Zweite Zeile"));
        EXPECT_EQ(Field("text1Edit")->text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(Field("text2Edit")->text(), QStringLiteral("Zweite Zeile"));
    }
}

// The file dialogs are the platform's: Enter there presses their default button, whatever field of the
// logbook window had the keyboard before.
TEST_F(LogbookKeysTest, EnterInTheFileDialogSavesTheFile) {
    companions_.chooseFile = DefaultCompanions().chooseFile;
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    OpenWindow();
    Field("startKmEdit")->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_5);
    Press(Qt::Key_Backspace);
    ASSERT_EQ(Focused(), 14);
    const QString path = dir_.filePath(QStringLiteral("liste.csv"));
    bool closedByEnter = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        // Not where the program runs: at home, with the name it suggests.
        EXPECT_EQ(dialog.directory().absolutePath(), QDir::homePath());
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("Fahrtenbuch 2014.csv"));
        QTest::keyClicks(QApplication::focusWidget(), path);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closedByEnter = !dialog.isVisible();
        if (!closedByEnter) {
            dialog.reject();
        }
    });
    Find<QAction>("exportCsvAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(Notices().empty());
}

// After a long import, whose progress the window showed, Enter confirms the notice of the result.
TEST_F(LogbookKeysTest, EnterConfirmsTheNoticeAfterAnImportWithProgress) {
    const std::string path = dir_.filePath(QStringLiteral("viele.csv")).toStdString();
    {
        std::ofstream csv(path, std::ios::binary);
        csv << "Datum;Start-km;End-km;Text1;Text2\n";
        for (int i = 0; i < 2000; ++i) {
            csv << "02.01.2014;" << 10 + 10 * i << ';' << 20 + 10 * i << ";Fahrt;\n";
        }
    }
    companions_.chooseFile = [path](QWidget*, bool, const std::string&, const std::string&,
                                    const std::string&) { return path; };
    WinFahrtenbuch& window = OpenWindow();
    NoticeTestSeam::Reset(); // a real notice, answered by keys
    bool progressShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("importProgress"))) {
            progress->show();
            progress->activateWindow();
            progressShown = QTest::qWaitForWindowActive(progress);
        }
    });
    bool confirmedByEnter = false;
    WhenModal<NoticeWindow>([&](NoticeWindow& notice) {
        // As under a window manager: the logbook window's field gets the focus back once the
        // progress has gone, which may come after the notice opened.
        emit qApp->focusChanged(nullptr, Field("dateEdit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        confirmedByEnter = !notice.isVisible();
        if (!confirmedByEnter) {
            notice.done(2);
        }
    });
    Find<QAction>("importCsvAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(confirmedByEnter);
    EXPECT_EQ(FileList(1, 2014).rows.size(), 2000u);
}

// The ways to take a trip out besides the double-click: F2 and the list's menu, opened by the mouse, the
// Menu key or Shift+F10. Each refuses as the double-click does.
TEST_F(LogbookKeysTest, TripIsTakenOutWithF2OrTheListMenu) {
    enum class Way { F2, RightClick, MenuKey, ShiftF10 };
    enum class Situation { TripRow, GapRow, FieldsFilled };
    const char* const wayNames[] = {"F2", "right click", "Menu key", "Shift+F10"};
    const char* const situationNames[] = {"trip row", "gap row", "fields filled"};
    int lastYear = 2000;
    for (const Way way : {Way::F2, Way::RightClick, Way::MenuKey, Way::ShiftF10}) {
        for (const Situation situation : {Situation::TripRow, Situation::GapRow, Situation::FieldsFilled}) {
            SCOPED_TRACE(std::string(wayNames[static_cast<int>(way)]) + ", " +
                         situationNames[static_cast<int>(situation)]);
            // Each case in a year and a stretch of km of its own.
            const int year = ++lastYear;
            const int km = (year - 2000) * 10000;
            NoticeTestSeam::Reset();
            NoticeTestSeam::SetNextAnswers({});
            Store(Trip(1, PackDate(2, 1, year), km + 1000, km + 1100, "Kunde A"));
            Store(Trip(1, PackDate(7, 1, year), km + 1400, km + 1420, "Kunde C"));
            OpenWindow(year);
            if (situation == Situation::FieldsFilled) {
                Type("text2Edit", QStringLiteral("Notiz"));
            }
            const int row = situation == Situation::GapRow ? 1 : 2;
            TripListView* list = Find<TripListView>("tripList");
            ClickRow(row);
            ASSERT_EQ(list->SelectedRow(), row);
            ASSERT_EQ(Focused(), 12);

            QString offered;
            if (way != Way::F2) {
                QTimer::singleShot(0, [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    ASSERT_NE(menu, nullptr);
                    ASSERT_EQ(menu->actions().size(), 1);
                    const QAction* change = menu->actions().front();
                    offered = change->text() + QStringLiteral("  ") + change->shortcut().toString();
                    EXPECT_EQ(menu->activeAction(), change);
                    QTest::keyClick(menu, Qt::Key_Return);
                    if (menu->isVisible()) {
                        ADD_FAILURE() << "Enter left the menu open";
                        menu->close();
                    }
                });
            }
            const QPoint centre = list->visualItemRect(list->topLevelItem(row)).center();
            switch (way) {
            case Way::F2:
                Press(Qt::Key_F2);
                break;
            case Way::RightClick: {
                // The press selects; the platform then sends the menu event.
                QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centre);
                QContextMenuEvent rightClick(QContextMenuEvent::Mouse, centre,
                                             list->viewport()->mapToGlobal(centre));
                QCoreApplication::sendEvent(list->viewport(), &rightClick);
                break;
            }
            case Way::MenuKey: {
                // What the platform sends to the focused control for the Menu key.
                QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
                QCoreApplication::sendEvent(list, &menuKey);
                break;
            }
            case Way::ShiftF10:
                Press(Qt::Key_F10, Qt::ShiftModifier);
                break;
            }
            // On the offscreen platform a closed menu leaves no window active.
            Activate();
            if (way != Way::F2) {
                EXPECT_EQ(offered, QString::fromUtf8("Fahrt ändern  F2"));
            }

            const bool takenOut = situation == Situation::TripRow;
            EXPECT_EQ(ListRows(), takenOut ? 1 : 3);
            EXPECT_EQ(FileList(1, year).rows.size(), takenOut ? 1u : 3u);
            EXPECT_EQ(Field("text1Edit")->text(), takenOut ? QStringLiteral("Kunde C") : QString());
            EXPECT_EQ(Notices().size(), situation == Situation::FieldsFilled ? 1u : 0u);
            if (situation != Situation::FieldsFilled) {
                EXPECT_EQ(Focused(), 13);
            }
        }
    }
}

// Enter in the list keeps its list meaning: it takes nothing out.
TEST_F(LogbookKeysTest, EnterInTheListTakesNothingOut) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    OpenWindow();
    ClickRow(0);
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), 12);
    EXPECT_EQ(ListRows(), 1);
    EXPECT_TRUE(Field("text1Edit")->text().isEmpty());
    EXPECT_TRUE(Notices().empty());
}

// Enter moves on in the entry fields alone and presses the buttons; Up goes back everywhere but in the
// list, whose arrows stay its own.
TEST_F(LogbookKeysTest, EnterAndUpOnEachKindOfControl) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(5, 1, 2014), 1200, 1300, "Kunde B"));
    int printed = 0;
    companions_.printLogbook = [&](QWidget*, const TripList&, int, std::string_view, const JournalPrint&) {
        ++printed;
    };
    const struct {
        const char* control;
        Qt::Key key;
        int focused;      // afterwards
        bool dateCleared; // the date typed before is gone
        int prints;
    } cases[] = {
        {"dateEdit", Qt::Key_Return, 14, false, 0},   {"dateEdit", Qt::Key_Up, 12, false, 0},
        {"text1Edit", Qt::Key_Return, 17, false, 0},  {"text1Edit", Qt::Key_Up, 15, false, 0},
        {"clearButton", Qt::Key_Return, 13, true, 0}, {"clearButton", Qt::Key_Up, 9, false, 0},
        {"printButton", Qt::Key_Return, 9, false, 1}, {"printButton", Qt::Key_Up, 8, false, 0},
        {"tripList", Qt::Key_Return, 12, false, 0},   {"tripList", Qt::Key_Up, 12, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.key == Qt::Key_Up ? " Up" : " Enter"));
        printed = 0;
        OpenWindow();
        Type("dateEdit", QStringLiteral("6.1.2014"));
        ASSERT_TRUE(Find<QPushButton>("clearButton")->isEnabled());
        Find<QWidget>(c.control)->setFocus(Qt::OtherFocusReason);
        TripListView* list = Find<TripListView>("tripList");
        const int selected = list->SelectedRow();
        Press(c.key);
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_EQ(Field("dateEdit")->text().isEmpty(), c.dateCleared);
        EXPECT_EQ(printed, c.prints);
        if (std::string(c.control) == "tripList") {
            EXPECT_EQ(list->SelectedRow(), c.key == Qt::Key_Up ? selected - 1 : selected);
        }
    }
}

// The grey hint in the empty start km field is taken by Enter or Tab; typing replaces it. With a date
// typed, it is the end km of the trip the new one must follow.
TEST_F(LogbookKeysTest, StartKmHintIsTakenByEnterOrTab) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(10, 1, 2014), 1500, 1600, "Kunde B"));
    Store(Trip(1, PackDate(10, 1, 2014), 1650, 1700, "Kunde C"));
    Store(Trip(2, PackDate(11, 1, 2014), 9000, 9900, "Anderer Wagen"));
    const struct {
        const char* date; // typed before, or empty
        const char* typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* hint;
        const char* taken; // the field afterwards
        int focused;
    } cases[] = {
        {"", "", Qt::Key_Return, Qt::NoModifier, "1700", "1700", 15},
        {"", "", Qt::Key_Tab, Qt::NoModifier, "1700", "1700", 15},
        {"", "", Qt::Key_Up, Qt::NoModifier, "1700", "", 13},
        {"", "", Qt::Key_Backtab, Qt::ShiftModifier, "1700", "", 13},
        {"", "12", Qt::Key_Return, Qt::NoModifier, "1700", "12", 15},
        {"5.1.2014", "", Qt::Key_Return, Qt::NoModifier, "1100", "1100", 15},
        {"10.1.2014", "", Qt::Key_Tab, Qt::NoModifier, "1700", "1700", 15},
        {"3.1.2014", "", Qt::Key_Return, Qt::NoModifier, "1100", "1100", 15},
        {"1.1.2014", "", Qt::Key_Return, Qt::NoModifier, "", "", 15},
        {"1.1.2015", "", Qt::Key_Return, Qt::NoModifier, "1700", "1700", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.typed + " key " + std::to_string(c.key));
        OpenWindow();
        if (*c.date != '\0') {
            Type("dateEdit", QString::fromLatin1(c.date));
        }
        QLineEdit* startKm = Field("startKmEdit");
        startKm->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(startKm->placeholderText(), QString::fromLatin1(c.hint));
        Keys(QString::fromLatin1(c.typed));
        Press(c.key, c.modifiers);
        EXPECT_EQ(startKm->text(), QString::fromLatin1(c.taken));
        EXPECT_EQ(Focused(), c.focused);
    }
}

// Ctrl+P prints and Ctrl+Q ends, from wherever the keyboard is in the window; the menu shows both.
TEST_F(LogbookKeysTest, CtrlPPrintsAndCtrlQEnds) {
    int printed = 0;
    companions_.printLogbook = [&](QWidget*, const TripList&, int, std::string_view, const JournalPrint&) {
        ++printed;
    };
    WinFahrtenbuch& window = OpenWindow();
    EXPECT_EQ(Find<QAction>("printAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(Find<QAction>("quitAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    for (const char* control : {"dateEdit", "text2Edit", "tripList", "yearSpin"}) {
        Find<QWidget>(control)->setFocus(Qt::OtherFocusReason);
        Press(Qt::Key_P, Qt::ControlModifier);
    }
    EXPECT_EQ(printed, 4);
    EXPECT_TRUE(window.isVisible());
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace kw::test
