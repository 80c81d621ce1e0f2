#include "logbook/dialogs/OperatingHelpWindow.h"
#include "logbook/window/tests/LogbookFixture.h"

#include <QAction>

namespace kw::test {
namespace {

class LogbookCloseTest : public LogbookFixture {
public:
    void SetUp() override {
        LogbookFixture::SetUp();
        companions_.showOperatingHelp = DefaultCompanions().showOperatingHelp;
    }
    void TearDown() override {
        if (window_ && window_->HelpThread() != nullptr) {
            delete window_->HelpThread();
        }
        LogbookFixture::TearDown();
    }

    QAction* Action(const char* name) { return Find<QAction>(name); }
    // Lets posted events, zero timers and deferred deletes run until the condition holds.
    template <class Condition> bool Settle(Condition condition) {
        for (int round = 0; round < 50 && !condition(); ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return condition();
    }
    QPointer<QWidget> OpenHelp() {
        Action("operatingHelpAction")->trigger();
        QPointer<QWidget> help = window_->HelpThread();
        EXPECT_NE(help, nullptr);
        EXPECT_TRUE(help != nullptr && help->isVisible());
        EXPECT_FALSE(Action("operatingHelpAction")->isEnabled());
        return help;
    }
};

TEST_F(LogbookCloseTest, HelpClosedByTheUserEnablesItsMenuItemAgain) {
    WinFahrtenbuch& window = OpenWindow();
    QPointer<QWidget> help = OpenHelp();
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(Settle([&] { return help == nullptr && Action("operatingHelpAction")->isEnabled(); }));
    EXPECT_EQ(window.HelpThread(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LogbookCloseTest, ClosingWithHelpOpenClosesTheHelpFirst) {
    WinFahrtenbuch& window = OpenWindow();
    QPointer<QWidget> help = OpenHelp();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(Settle([&] { return help == nullptr && !window.isVisible(); }));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookCloseTest, QuitLeavesAtOnceAndTheHelpStays) {
    WinFahrtenbuch& window = OpenWindow();
    QPointer<QWidget> help = OpenHelp();
    Action("quitAction")->trigger();
    EXPECT_FALSE(window.isVisible());
    Settle([] { return false; });
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(Settle([&] { return help == nullptr; }));
    EXPECT_FALSE(window.isVisible());
}

enum class Entry { TakenOut, Typed };
enum class Way { CloseBox, Quit };
struct GuardCase {
    Entry entry;
    Way way;
    const char* question;
};

class LogbookCloseGuardTest : public LogbookCloseTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(LogbookCloseGuardTest, ClosingAsksBeforeUnstoredEntryIsLost) {
    const GuardCase& c = GetParam();
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    WinFahrtenbuch& window = OpenWindow(2014);
    if (c.entry == Entry::TakenOut) {
        DoubleClickRow(0);
    } else {
        Type("text2Edit", QStringLiteral("Notiz"));
    }
    const auto requestClose = [&] {
        if (c.way == Way::Quit) {
            Action("quitAction")->trigger();
        } else {
            window.close();
        }
        QCoreApplication::processEvents();
    };

    NoticeTestSeam::SetNextAnswers({false});
    requestClose();
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(Notices()[0].question);
    EXPECT_EQ(Notices()[0].lines[1], QString::fromUtf8(c.question));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Field("text1Edit")->text().isEmpty() && Field("text2Edit")->text().isEmpty());

    NoticeTestSeam::SetNextAnswers({true});
    requestClose();
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_FALSE(window.isVisible());
    // What the user discarded is gone; the rest of the file is as it was.
    EXPECT_EQ(FileList(1, 2014).rows.size(), c.entry == Entry::TakenOut ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EntryAndWay, LogbookCloseGuardTest,
    ::testing::Values(
        GuardCase{Entry::TakenOut, Way::CloseBox, "Die herausgenommene Fahrt ist nicht gespeichert."},
        GuardCase{Entry::TakenOut, Way::Quit, "Die herausgenommene Fahrt ist nicht gespeichert."},
        GuardCase{Entry::Typed, Way::CloseBox, "Die Eingabefelder enthalten nicht gespeicherte Daten."},
        GuardCase{Entry::Typed, Way::Quit, "Die Eingabefelder enthalten nicht gespeicherte Daten."}));

TEST_F(LogbookCloseTest, EmptyEntryClosesWithoutAsking) {
    WinFahrtenbuch& window = OpenWindow();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(Notices().empty());
}

} // namespace
} // namespace kw::test
