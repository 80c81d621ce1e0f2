#include "logbook/dialogs/InstallInfoWindow.h"
#include "logbook/dialogs/StartInfoWindow.h"
#include "runtime/window/DialogUnits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace kw {
namespace {

using namespace std::chrono_literals;

bool Gone(const QPointer<StartInfoWindow>& window) {
    return QTest::qWaitFor([&window] { return window.isNull(); });
}

TEST(StartInfoWindow, ClosesByItselfWhenItsTimeIsUp) {
    QPointer<StartInfoWindow> window = ShowStartInfo(20ms);
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(Gone(window));
}

struct ClickCase {
    const char* what;
    const char* target; // object name of the child clicked, or empty for the window itself
    std::function<void(QWidget*)> act;
    bool closes;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.what;
}

class StartInfoInput : public ::testing::TestWithParam<ClickCase> {};

TEST_P(StartInfoInput, ClosesOnClickOrEsc) {
    const ClickCase& c = GetParam();
    QPointer<StartInfoWindow> window = ShowStartInfo(); // its own lifetime is far longer than the test
    QWidget* target = *c.target ? window->findChild<QWidget*>(QString::fromLatin1(c.target)) : window.data();
    ASSERT_NE(target, nullptr);
    c.act(target);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.isNull(), c.closes);
    delete window.data();
}

INSTANTIATE_TEST_SUITE_P(
    Input, StartInfoInput,
    ::testing::Values(
        ClickCase{"LeftClick", "", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, true},
        ClickCase{"RightClick", "", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }, true},
        ClickCase{"ClickOnTheSlogan", "slogan", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); },
                  true},
        ClickCase{"Esc", "", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true},
        ClickCase{"MiddleClickKeepsIt", "", [](QWidget* w) { QTest::mouseClick(w, Qt::MiddleButton); },
                  false},
        ClickCase{"OtherKeyKeepsIt", "", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.what); });

TEST(StartInfoWindow, IsAFramelessPictureWithSloganAndVersion) {
    StartInfoWindow window;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.size(), DialogUnits(window.font()).ToPixels(QSize(258, 150)));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("slogan"))->text(),
              QStringLiteral("die sinnvolle Fahrtenbuchhilfe"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("Version 2014"));
    window.resize(window.size());
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), QColor(128, 128, 128)); // the grey border
}

class InstallInfoTest : public ::testing::Test {
protected:
    InstallInfoTest() {
        logbook.setFont(QFont(QStringLiteral("Arial"), 10));
        logbook.resize(500, 300);
    }
    static QLineEdit* Folder(InstallInfoWindow& window) {
        return window.findChild<QLineEdit*>(QStringLiteral("dataFolder"));
    }
    QWidget logbook;
};

TEST_F(InstallInfoTest, LongFolderShowsItsEndAndCannotBeChanged) {
    QString path = QStringLiteral("/home/anwender");
    for (int i = 0; i < 12; ++i)
        path += QStringLiteral("/ein-recht-langer-ordnername");
    path += QStringLiteral("/Nordak/Kilometerwart/");
    InstallInfoWindow window(path + QStringLiteral("    "), &logbook);
    window.show();
    QLineEdit* folder = Folder(window);
    ASSERT_NE(folder, nullptr);

    EXPECT_EQ(folder->text(), path);
    EXPECT_EQ(folder->cursorPosition(), path.size());
    EXPECT_FALSE(folder->hasSelectedText());
    folder->grab(); // the field works out how far to scroll when it paints
    const QRect caret = folder->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(folder->rect().contains(caret.center())); // scrolled to the end

    EXPECT_TRUE(folder->isReadOnly());
    QTest::keyClicks(folder, QStringLiteral("xy"));
    QTest::keyClick(folder, Qt::Key_Backspace);
    QTest::keyClick(folder, Qt::Key_Home);
    QTest::keyClick(folder, Qt::Key_Delete);
    EXPECT_EQ(folder->text(), path);

    folder->selectAll();
    folder->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), path);
}

TEST(InstallInfoFolder, ShownWithoutTrailingBlanksAndEmptyIsTheWorkingFolder) {
    const QString here = QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
    const struct {
        QString given, shown;
    } cases[] = {
        {QString(), here},
        {QStringLiteral("   "), here},
        {QStringLiteral("/srv/daten/Nordak/Kilometerwart/  "),
         QStringLiteral("/srv/daten/Nordak/Kilometerwart/")},
        {QStringLiteral("/mit blank/"), QStringLiteral("/mit blank/")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallInfoWindow::ShownFolder(c.given), c.shown) << c.given.toStdString();
}

TEST_F(InstallInfoTest, PlacedUpAndLeftOfTheLogbookWindowAndOnTheScreen) {
    const DialogUnits units(logbook.font());
    logbook.move(400, 300);
    InstallInfoWindow beside(QStringLiteral("/d/"), &logbook);
    EXPECT_EQ(beside.pos(), QPoint(400, 300) + units.ToPixels(QPoint(-90, -47)));

    logbook.move(10, 10); // the place would be off the screen's top left corner
    InstallInfoWindow clamped(QStringLiteral("/d/"), &logbook);
    const QRect screen = logbook.screen()->availableGeometry();
    EXPECT_EQ(clamped.pos(), screen.topLeft());
}

// Underscores and descenders of the folder must not fall off the window's lower edge.
TEST_F(InstallInfoTest, FolderFieldLiesInsideTheWindowWithRoomForItsLine) {
    InstallInfoWindow window(QStringLiteral("/mein_ordner/"), &logbook);
    window.show();
    const QLineEdit* folder = Folder(window);
    const QRect field = folder->geometry();
    EXPECT_TRUE(window.rect().contains(field)) << field.bottom() << " in " << window.height();
    EXPECT_GE(field.height(), folder->fontMetrics().height());
    const QRect units = GeometryInUnits(folder, DialogUnits(window.font()));
    EXPECT_EQ(units.x(), 2);
    EXPECT_EQ(units.width(), 218);
    EXPECT_EQ(units.y() + units.height(), 148);
}

TEST_F(InstallInfoTest, EscClosesIt) {
    InstallInfoWindow window(QStringLiteral("/d/"), &logbook);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(InstallInfoTest, ShowsItsTexts) {
    InstallInfoWindow window(QStringLiteral("/d/"), &logbook);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Installationsinfo"));
    EXPECT_EQ(window.size(), DialogUnits(window.font()).ToPixels(QSize(221, 148)));
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"slogan", QStringLiteral("die sinnvolle Fahrtenbuchhilfe")},
        {"freeware", QStringLiteral("als Freeware auf")},
        {"version", QStringLiteral("Version 2014")},
        {"folderPrompt", QStringLiteral("Daten-Ordner:")},
    };
    for (const auto& t : texts) {
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(t.name));
        ASSERT_NE(label, nullptr) << t.name;
        EXPECT_EQ(label->text(), t.text) << t.name;
    }
    for (const char* site : {"site1", "site2", "site3"})
        EXPECT_TRUE(window.findChild<QLabel*>(QString::fromLatin1(site))->text().startsWith("www.")) << site;
    for (const QLabel* label : window.findChildren<QLabel*>())
        EXPECT_TRUE(window.rect().contains(label->geometry())) << label->objectName().toStdString();
}

} // namespace
} // namespace kw
