#include "runtime/window/MoveOnKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kw {
namespace {

// A form of two fields and a button; Enter and Up are bound to the first field and the button only.
class MoveOnKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form_);
        for (QWidget* control : {static_cast<QWidget*>(first_), static_cast<QWidget*>(second_),
                                 static_cast<QWidget*>(button_)}) {
            layout->addWidget(control);
        }
        keys_.EnterMovesOn(first_);
        keys_.UpMovesBack(first_);
        keys_.UpMovesBack(button_);
        form_.show();
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    QWidget form_;
    QLineEdit* first_ = new QLineEdit;
    QLineEdit* second_ = new QLineEdit;
    QPushButton* button_ = new QPushButton(QStringLiteral("OK"));
    MoveOnKeys keys_;
};

TEST_F(MoveOnKeysTest, BoundControlsMoveOnAndBackOthersKeepTheirKeys) {
    struct Step {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    };
    QSignalSpy returned(second_, &QLineEdit::returnPressed);
    const Step steps[] = {
        {"Enter moves on", first_, Qt::Key_Return, Qt::NoModifier, second_},
        {"keypad Enter moves on", first_, Qt::Key_Enter, Qt::KeypadModifier, second_},
        {"Shift+Enter stays", first_, Qt::Key_Return, Qt::ShiftModifier, first_},
        {"Up goes back", button_, Qt::Key_Up, Qt::NoModifier, second_},
        {"Enter in an unbound field stays", second_, Qt::Key_Return, Qt::NoModifier, second_},
        {"Up in an unbound field stays", second_, Qt::Key_Up, Qt::NoModifier, second_},
    };
    for (const Step& s : steps) {
        s.from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(s.from, s.key, s.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), s.to) << s.name;
    }
    EXPECT_EQ(returned.count(), 1);
}

// Another window, opened while a bound control has the keyboard, keeps Enter as its own.
TEST_F(MoveOnKeysTest, AnotherWindowKeepsEnter) {
    first_->setFocus(Qt::OtherFocusReason);
    QDialog dialog(&form_);
    auto* name = new QLineEdit(&dialog);
    auto* save = new QPushButton(QStringLiteral("Speichern"), &dialog);
    save->setDefault(true);
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    name->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(MoveOnKeysTest, EnterOrTabInTheCompletionListTakeTheHighlightAndMoveOn) {
    struct Case {
        const char* name;
        Qt::Key key;
        int downs;
        const char* text;
    };
    auto* completer =
        new QCompleter(QStringList{QStringLiteral("Kunde A"), QStringLiteral("Kunde B")}, first_);
    first_->setCompleter(completer);
    keys_.CompletionListMovesOn(first_);
    for (const Case& c : {Case{"Enter, none highlighted", Qt::Key_Return, 0, "Ku"},
                          Case{"Enter, second highlighted", Qt::Key_Return, 2, "Kunde B"},
                          Case{"Tab, first highlighted", Qt::Key_Tab, 1, "Kunde A"}}) {
        first_->clear();
        first_->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(first_, QStringLiteral("Ku"));
        ASSERT_TRUE(completer->popup()->isVisible()) << c.name;
        for (int i = 0; i < c.downs; ++i) {
            QTest::keyClick(completer->popup(), Qt::Key_Down);
        }
        QTest::keyClick(completer->popup(), c.key);
        EXPECT_FALSE(completer->popup()->isVisible()) << c.name;
        EXPECT_EQ(first_->text(), QString::fromLatin1(c.text)) << c.name;
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        EXPECT_EQ(QApplication::focusWidget(), second_) << c.name;
    }
}

} // namespace
} // namespace kw
