#include "logbook/window/tests/LogbookKeyboardFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <fstream>

namespace kw::test {
namespace {

using LogbookKeysTest = LogbookKeyboardFixture;

// Runs `act` on the modal dialog of type D once its loop is running and it has the keyboard.
template <class D> void WhenModal(std::function<void(D&)> act) {
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            act(*dialog);
        } else {
            ADD_FAILURE() << "no such dialog open";
        }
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
    QTimer::singleShot(0, [&] {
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
    });
    Find<QAction>("importCsvAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(confirmedByEnter);
    EXPECT_EQ(FileList(1, 2014).rows.size(), 2000u);
}

} // namespace
} // namespace kw::test
