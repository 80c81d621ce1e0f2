#include "logbook/uninstall/window/WinUninstall.h"

#include "runtime/window/Keyboard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace kw {
namespace {

QRect UnitsOf(const WinUninstall& window, const char* name) {
    return GeometryInUnits(window.findChild<QWidget*>(QLatin1String(name)), window.Units());
}

TEST(WinUninstall, CaptionSizeAndControlsInDialogUnits) {
    const WinUninstall window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Deinstallation"));
    EXPECT_EQ(window.Units().FromPixels(window.size()), QSize(300, 80));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    const QPoint offCentre =
        window.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);

    const auto* question = window.findChild<QLabel*>(QStringLiteral("question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(),
              QStringLiteral(
                  "Soll \"Mein Kilometer-Wart\" und alle damit erfassten Daten wirklich gelöscht werden?"));
    EXPECT_EQ(UnitsOf(window, "question").topLeft(), QPoint(10, 10));
    EXPECT_EQ(ControlNumber(question), 1);

    const auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancel"));
    const auto* ok = window.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Abbruch"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(UnitsOf(window, "cancel").topLeft(), QPoint(200, 50));
    EXPECT_EQ(UnitsOf(window, "ok").topLeft(), QPoint(40, 50));
    EXPECT_EQ(ControlNumber(cancel), 2);
    EXPECT_EQ(ControlNumber(ok), 3);
}

TEST(WinUninstall, OnlyTheTwoButtonsAnswer) {
    for (const bool pressOk : {true, false}) {
        WinUninstall window;
        window.open();
        QTest::keyClick(&window, Qt::Key_Escape);
        window.close();
        EXPECT_TRUE(window.isVisible());
        QTest::mouseClick(
            window.findChild<QPushButton*>(pressOk ? QStringLiteral("ok") : QStringLiteral("cancel")),
            Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), pressOk ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(WinUninstall, EnterPressesTheButtonThatHasTheFocus) {
    for (const bool onOk : {true, false}) {
        WinUninstall window;
        window.open();
        QTest::keyClick(
            window.findChild<QPushButton*>(onOk ? QStringLiteral("ok") : QStringLiteral("cancel")),
            Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), onOk ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(WinUninstall, SeamTakesTheScriptedAnswers) {
    UninstallWindowTestSeam::SetNextAnswers({true, false});
    EXPECT_TRUE(AskUninstall());
    EXPECT_FALSE(AskUninstall());
    EXPECT_FALSE(AskUninstall()); // none left: "Abbruch"
    EXPECT_EQ(UninstallWindowTestSeam::TimesAsked(), 3);
    UninstallWindowTestSeam::Reset();
}

} // namespace
} // namespace kw
