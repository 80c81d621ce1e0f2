#include "logbook/dialogs/ImportResultWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace kw {
namespace {

QStringList Refusals(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QStringLiteral("Zeile %1: Das Datum fehlt.").arg(i + 2);
    }
    return lines;
}

class ImportResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    template <class W> W* Find(const char* name) { return window_.findChild<W*>(QString::fromLatin1(name)); }

    const QString summary_ = QStringLiteral("CSV-Import: 3 Fahrten gespeichert, 40 Zeilen abgewiesen.");
    ImportResultWindow window_{summary_, Refusals(40)};
};

TEST_F(ImportResultWindowTest, ShowsEveryRefusedRowInAListThatScrolls) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("CSV importieren"));
    EXPECT_EQ(Find<QLabel>("summary")->text(), summary_);
    QPlainTextEdit* list = Find<QPlainTextEdit>("refusals");
    EXPECT_EQ(list->toPlainText().split(QLatin1Char('\n')), Refusals(40));
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>("ok"));
}

TEST_F(ImportResultWindowTest, CopiedWithTheButtonOrTheKeys) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    Find<QPushButton>("copy")->click();
    EXPECT_EQ(clipboard->text(), window_.Text());
    EXPECT_TRUE(window_.Text().startsWith(summary_ + QStringLiteral("\nZeile 2: Das Datum fehlt.\n")));
    EXPECT_TRUE(window_.isVisible());

    clipboard->clear();
    QPlainTextEdit* list = Find<QPlainTextEdit>("refusals");
    // Reached from "OK" with the keyboard.
    for (int i = 0; i < 3 && QApplication::focusWidget() != list; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    }
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), Refusals(40).join(QLatin1Char('\n')));
}

TEST_F(ImportResultWindowTest, EnterClosesFromTheButtonAndFromTheList) {
    for (const char* from : {"ok", "refusals"}) {
        window_.setResult(QDialog::Rejected);
        window_.show();
        QWidget* control = Find<QWidget>(from);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_FALSE(window_.isVisible()) << from;
        EXPECT_EQ(window_.result(), QDialog::Accepted) << from;
    }
}

} // namespace
} // namespace kw
