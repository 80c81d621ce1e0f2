#include "logbook/dialogs/NoticeWindow.h"

#include "runtime/window/BevelPanel.h"
#include "runtime/window/KeyCodes.h"
#include "runtime/window/Keyboard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace kw {
namespace {

const QString k50 = QString(50, QLatin1Char('x'));
const QString k51 = QString(51, QLatin1Char('x'));
const QString k120 = QStringLiteral("0123456789").repeated(12);

QRect UnitsOf(const NoticeWindow& window, const char* name) {
    return GeometryInUnits(window.findChild<QWidget*>(QLatin1String(name)), window.Units());
}

struct LayoutCase {
    const char* name;
    QString a, b, c, d;
    bool middle;
    bool question;
    QStringList lines;
    int width;
    int okX;
    int cancelX; // 0: no "Abbruch"
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class NoticeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NoticeLayoutTest, LinesButtonsAndWidth) {
    const LayoutCase& c = GetParam();
    const NoticeWindow window(c.a, c.b, c.c, c.d, c.middle, c.question);
    EXPECT_EQ(window.Lines(), c.lines);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("line%1").arg(i))->text(), c.lines.value(i - 1));

    EXPECT_EQ(window.Widened(), c.width == 300);
    EXPECT_EQ(window.Units().XFromPixels(window.width()), c.width);
    EXPECT_EQ(window.Units().YFromPixels(window.height()), 80);
    EXPECT_EQ(UnitsOf(window, "panel"), QRect(0, 0, c.width, 80));
    EXPECT_EQ(UnitsOf(window, "innerPanel"), QRect(7, 6, c.width - 14, 68));
    for (int i = 1; i <= 4; ++i) {
        const QRect line = UnitsOf(window, QStringLiteral("line%1").arg(i).toLatin1().constData());
        EXPECT_EQ(line.topLeft(), QPoint(1, 10 * i));
        EXPECT_EQ(line.width(), c.width);
    }

    const auto* ok = window.findChild<QPushButton*>(QStringLiteral("ok"));
    const auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(UnitsOf(window, "ok").topLeft(), QPoint(c.okX, 55));
    EXPECT_EQ(cancel->isVisibleTo(&window), c.cancelX != 0);
    if (c.cancelX != 0) {
        EXPECT_EQ(UnitsOf(window, "cancel"), QRect(c.cancelX, 55, 50, 14));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeLayoutTest,
    ::testing::Values(
        LayoutCase{
            "OneLine", "Datei fehlt", "", "", "", true, false, {"", "Datei fehlt", "", ""}, 200, 90, 0},
        LayoutCase{"MiddleIgnoresCAndD",
                   "oben",
                   "unten",
                   "C",
                   "D",
                   true,
                   false,
                   {"", "oben", "unten", ""},
                   200,
                   90,
                   0},
        LayoutCase{"FourLines", "1", "2", "3", "4", false, false, {"1", "2", "3", "4"}, 200, 90, 0},
        LayoutCase{"Fifty", k50, "", "", "", true, false, {"", k50, "", ""}, 200, 90, 0},
        LayoutCase{"FiftyOne", k51, "", "", "", true, false, {"", k51, "", ""}, 300, 140, 0},
        LayoutCase{
            "FiftyOneInTheLastLine", "a", "b", "c", k51, false, false, {"a", "b", "c", k51}, 300, 140, 0},
        LayoutCase{"TrailingBlanksCount",
                   QStringLiteral("Fahrt").leftJustified(51),
                   "",
                   "",
                   "",
                   true,
                   false,
                   {"", QStringLiteral("Fahrt").leftJustified(51), "", ""},
                   300,
                   140,
                   0},
        LayoutCase{"CutToEighty", k120, "", "", "", false, false, {k120.left(80), "", "", ""}, 300, 140, 0},
        LayoutCase{"Question",
                   "Datei anlegen?",
                   "",
                   "",
                   "",
                   true,
                   true,
                   {"", "Datei anlegen?", "", ""},
                   200,
                   35,
                   125},
        LayoutCase{"QuestionWidened", "x", k51, "", "", true, true, {"", "x", k51, ""}, 300, 55, 165}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(NoticeWindowTest, LooksAsAFramelessLightBlueWindow) {
    const NoticeWindow window("a", "b", "c", "d", false, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(80, 216, 255));
    const QColor olive(128, 128, 64);
    for (int i = 1; i <= 4; ++i) {
        const auto* line = window.findChild<QLabel*>(QStringLiteral("line%1").arg(i));
        EXPECT_EQ(line->palette().color(QPalette::WindowText) == olive, i >= 3) << i;
        EXPECT_EQ(line->alignment(), Qt::AlignCenter);
        EXPECT_EQ(ControlNumber(line), i + 2);
    }
    const auto* panel = window.findChild<BevelPanel*>(QStringLiteral("panel"));
    EXPECT_EQ(panel->OuterBevel(), BevelPanel::Bevel::Raised);
    EXPECT_EQ(panel->OuterDepth(), 6);
    const auto* inner = window.findChild<BevelPanel*>(QStringLiteral("innerPanel"));
    EXPECT_EQ(inner->OuterBevel(), BevelPanel::Bevel::Sunken);
    EXPECT_EQ(inner->InnerBevel(), BevelPanel::Bevel::Raised);
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("cancel"))->icon().isNull());
}

TEST(NoticeWindowTest, WidenedWindowStaysCentredOnTheScreen) {
    const NoticeWindow narrow("kurz", "", "", "", true, false);
    const NoticeWindow wide(k51, "", "", "", true, false);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((narrow.geometry().center() - screenCentre).manhattanLength(), 2);
    EXPECT_LE((wide.geometry().center() - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(wide.x(), narrow.x() - narrow.Units().XToPixels(50));
}

// Installs a keyboard and keeps the test seam disarmed around each test.
class ShowNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        NoticeTestSeam::Reset();
        keyboard_.Install(qApp);
        caller_.resize(600, 400);
        caller_.show();
        keyboard_.SetEntryKeys(&caller_);
        keyboard_.Substitute(key::Enter, key::Tab);
    }
    void TearDown() override { NoticeTestSeam::Reset(); }

    // Runs `answer` on the notice once its loop is running.
    static void WhenShown(std::function<void(NoticeWindow&)> answer) {
        QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* notice = qobject_cast<NoticeWindow*>(widget);
                    notice != nullptr && notice->isVisible()) {
                    answer(*notice);
                    return;
                }
            }
            ADD_FAILURE() << "no notice shown";
        });
    }

    Keyboard keyboard_;
    QWidget caller_;
};

TEST_F(ShowNoticeTest, AnswersOfThePerson) {
    struct Case {
        const char* name;
        std::function<void(NoticeWindow&)> act;
        bool expected;
    };
    const Case cases[] = {
        {"Enter presses OK", [](NoticeWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"keypad Enter presses OK",
         [](NoticeWindow& w) { QTest::keyClick(&w, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"Enter on the focused OK",
         [](NoticeWindow& w) {
             QTest::keyClick(w.findChild<QPushButton*>(QStringLiteral("ok")), Qt::Key_Return);
         },
         true},
        {"Enter on the focused Abbruch",
         [](NoticeWindow& w) {
             QTest::keyClick(w.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::Key_Return);
         },
         false},
        {"Esc", [](NoticeWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"Abbruch", [](NoticeWindow& w) { w.findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
         false},
        {"close request", [](NoticeWindow& w) { w.close(); }, false},
    };
    for (const Case& c : cases) {
        bool keysClearedWhileShown = false;
        WhenShown([&](NoticeWindow& w) {
            keysClearedWhileShown = !keyboard_.HasSubstitutions() && !keyboard_.IsAlerted(&caller_, key::F2);
            EXPECT_EQ(w.windowModality(), Qt::WindowModal);
            EXPECT_LE((w.geometry().center() - caller_.frameGeometry().center()).manhattanLength(), 2);
            c.act(w);
            if (w.isVisible()) {
                ADD_FAILURE() << c.name << ": the notice is still open";
                w.done(2);
            }
        });
        EXPECT_EQ(ShowNotice("Frage", "", "", "", true, true, &caller_), c.expected) << c.name;
        EXPECT_TRUE(keysClearedWhileShown) << c.name;
    }
}

// Afterwards no substitution is left that a window opened next could inherit.
TEST_F(ShowNoticeTest, KeysAfterwardsSubstituteNothingAndTheCallerLostItsAlertedKeys) {
    NoticeTestSeam::SetNextAnswers({true});
    keyboard_.Alert(&caller_, key::Esc);
    ShowNotice("Hinweis", "", "", "", true, false, &caller_);
    EXPECT_FALSE(keyboard_.HasSubstitutions());
    EXPECT_FALSE(keyboard_.IsAlerted(&caller_, key::F2));
    EXPECT_FALSE(keyboard_.IsAlerted(&caller_, key::Esc));
}

TEST_F(ShowNoticeTest, SeamAnswersInOrderAndLogsTheLines) {
    NoticeTestSeam::SetNextAnswers({true, false});
    EXPECT_TRUE(ShowNotice("Datei fehlt.", "Anlegen?", "", "", true, true, &caller_));
    EXPECT_FALSE(ShowNotice("a", "b", "c", k51, false, true));
    // Out of answers: a plain notice is confirmed, a question refused.
    EXPECT_TRUE(ShowNotice("nur OK", "", "", "", true, false));
    EXPECT_FALSE(ShowNotice("Frage", "", "", "", true, true));

    const std::vector<ShownNotice>& shown = NoticeTestSeam::Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].lines, (QStringList{"", "Datei fehlt.", "Anlegen?", ""}));
    EXPECT_TRUE(shown[0].question);
    EXPECT_FALSE(shown[0].widened);
    EXPECT_TRUE(shown[0].answer);
    EXPECT_EQ(shown[1].lines, (QStringList{"a", "b", "c", k51}));
    EXPECT_TRUE(shown[1].widened);
    EXPECT_FALSE(shown[1].answer);
    EXPECT_FALSE(shown[2].question);

    NoticeTestSeam::Reset();
    EXPECT_FALSE(NoticeTestSeam::Armed());
    EXPECT_TRUE(NoticeTestSeam::Shown().empty());
}

TEST_F(ShowNoticeTest, PresenterPassesTheNoticeOn) {
    NoticeTestSeam::SetNextAnswers({false});
    NoticeWindowPresenter presenter(&caller_);
    EXPECT_FALSE(presenter.Show(MiddleNotice("Fahrt über 100 km", "Zweite Zeile", true)));
    ASSERT_EQ(NoticeTestSeam::Shown().size(), 1u);
    EXPECT_EQ(NoticeTestSeam::Shown()[0].lines, (QStringList{"", "Fahrt über 100 km", "Zweite Zeile", ""}));
    EXPECT_TRUE(NoticeTestSeam::Shown()[0].question);
}

} // namespace
} // namespace kw
