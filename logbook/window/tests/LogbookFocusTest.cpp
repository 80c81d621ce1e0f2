#include "logbook/window/tests/LogbookKeyboardFixture.h"

namespace kw::test {
namespace {

using LogbookFocusTest = LogbookKeyboardFixture;

// The start picture comes once the logbook window is on the screen and stays above it for its time;
// the keyboard stays with the logbook window's date field. (The offscreen platform activates every
// window it shows, whatever it asks for, so the test reads the request and the window's own focus.)
TEST_F(LogbookFocusTest, StartPictureShowsAboveWithoutTakingTheFocus) {
    companions_.showStartInfo = DefaultCompanions().showStartInfo;
    WinFahrtenbuch& window = OpenWindow();
    QWidget* picture = nullptr;
    const auto shownPicture = [&picture] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("StartInfoWindow") && w->isVisible()) {
                picture = w;
            }
        }
        return picture != nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor(shownPicture));
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(picture->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(picture->geometry().intersects(window.geometry()));
    EXPECT_EQ(ControlNumber(window.focusWidget()), 13);
    picture->close();
}

TEST_F(LogbookFocusTest, TabFollowsTheControlNumbers) {
    OpenWindow();
    QList<int> numbers;
    QWidget* start = Find<QWidget>("yearSpin");
    for (QWidget* w = start; numbers.size() < 20; w = w->nextInFocusChain()) {
        const int number = ControlNumber(w);
        if (number != 0 && (w->focusPolicy() & Qt::TabFocus) &&
            (numbers.isEmpty() || numbers.last() != number)) {
            numbers << number;
        }
        if (w->nextInFocusChain() == start) {
            break;
        }
    }
    EXPECT_EQ(numbers, (QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(LogbookFocusTest, UpGoesBackAndEnterLeadsFromTheLastTextToTakeOver) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    OpenWindow();
    ASSERT_EQ(Focused(), 13);
    Press(Qt::Key_Up);
    EXPECT_EQ(Focused(), 12);

    Field("dateEdit")->setFocus(Qt::OtherFocusReason);
    TypeTrip(QStringLiteral("3.1.2014"), QStringLiteral("1100"), QStringLiteral("1150"),
             QStringLiteral("Baustelle"));
    ASSERT_EQ(Focused(), 17);
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), 10);
    // Backwards the numbers lead into the tool bar.
    Press(Qt::Key_Up);
    EXPECT_EQ(Focused(), 9);
    // With the take-over button off, Enter from the last text goes on to the first control that takes
    // the focus.
    Field("text2Edit")->setFocus(Qt::OtherFocusReason);
    Find<QPushButton>("takeOverButton")->setEnabled(false);
    Press(Qt::Key_Return);
    EXPECT_EQ(Focused(), 11);
}

// After storing or clearing, the date field is empty: a click into the list keeps the focus there; Enter
// in the date field still refuses what is no date of the years.
TEST_F(LogbookFocusTest, ListRowClickedAfterStoringOrClearingKeepsTheFocus) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    const struct {
        const char* button;
        const char* text;
    } cases[] = {{"takeOverButton", "Zulieferer"}, {"clearButton", "Werkstatt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        OpenWindow();
        TypeTrip(QStringLiteral("20.1.2014"), QStringLiteral("9000"), QStringLiteral("9050"),
                 QString::fromLatin1(c.text));
        Click(c.button);
        ASSERT_EQ(Focused(), 13);
        ASSERT_TRUE(Field("dateEdit")->text().isEmpty());

        ClickRow(0);
        EXPECT_EQ(Focused(), 12);
        const int selected = Find<TripListView>("tripList")->SelectedRow();
        Press(Qt::Key_Down);
        EXPECT_EQ(Find<TripListView>("tripList")->SelectedRow(), selected + 1);
        EXPECT_TRUE(Notices().empty());

        // Accepted with Enter, a date out of range or an emptied field keeps the focus.
        Field("dateEdit")->setFocus(Qt::OtherFocusReason);
        Type("dateEdit", QStringLiteral("31.12.1979"));
        EXPECT_EQ(Focused(), 13);
        EXPECT_TRUE(Field("dateEdit")->text().isEmpty());
        Press(Qt::Key_5);
        Press(Qt::Key_Backspace);
        Press(Qt::Key_Return);
        EXPECT_EQ(Focused(), 13);
    }
}

} // namespace
} // namespace kw::test
