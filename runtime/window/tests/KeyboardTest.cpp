#include "runtime/window/Keyboard.h"

#include "runtime/window/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kw {
namespace {

struct ReceivedKey {
    QString control;
    int code;
};

// Records the key presses that reach the controls after the keyboard has dealt with them.
class KeyRecorder : public QObject {
public:
    std::vector<ReceivedKey> received;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            received.push_back({watched->objectName(), KeyCode(*static_cast<QKeyEvent*>(event))});
        return false;
    }
};

// A small entry form: two fields, a spin box and a button, numbered 11 to 14.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard_.Install(qApp);
        auto* layout = new QVBoxLayout(&window_);
        int number = 11;
        for (QWidget* control : std::initializer_list<QWidget*>{new QLineEdit, new QSpinBox,
                                                                new QPushButton("X"), new QLineEdit}) {
            control->setObjectName(QStringLiteral("control%1").arg(number));
            control->setFocusPolicy(Qt::StrongFocus);
            SetControlNumber(control, number++);
            control->installEventFilter(&recorder_);
            layout->addWidget(control);
        }
        OnAlertedKey(keyboard_, &window_, [this](int code) { alerted_.push_back(code); });
    }

    QWidget* Control(int number) {
        return window_.findChild<QWidget*>(QStringLiteral("control%1").arg(number));
    }

    // Presses the key on control 11 and returns what reached it (0 when nothing did). QTest presses
    // the modifier keys first, so the key itself comes last.
    int Press(int code) {
        recorder_.received.clear();
        const QKeyCombination key = QtKeyOf(code);
        QTest::keyPress(Control(11), key.key(), key.keyboardModifiers());
        if (recorder_.received.empty() || recorder_.received.back().code == 0)
            return 0;
        return recorder_.received.back().code;
    }

    Keyboard keyboard_;
    QWidget window_;
    KeyRecorder recorder_;
    std::vector<int> alerted_;
};

TEST_F(KeyboardTest, SubstitutionsAndAlertsTakeOnlyTheExactCodes) {
    struct Case {
        const char* name;
        int pressed;
        int reaches;
    };
    keyboard_.SetEntryKeys(&window_);
    keyboard_.Substitute(key::Enter, key::Tab);
    keyboard_.Substitute(key::Up, key::Shift | key::Tab);
    for (const Case& c : {
             Case{"Enter acts as Tab", key::Enter, key::Tab},
             Case{"Up acts as Shift+Tab", key::Up, key::Shift | key::Tab},
             Case{"Shift+Enter stays", key::Shift | key::Enter, key::Shift | key::Enter},
             Case{"Ctrl+Up stays", key::Ctrl | key::Up, key::Ctrl | key::Up},
             Case{"Down stays", key::Down, key::Down},
             Case{"Tab stays", key::Tab, key::Tab},
             Case{"F2 is alerted", key::F2, 0},
             Case{"Shift+F2 is not", key::Shift | key::F2, key::Shift | key::F2},
         }) {
        EXPECT_EQ(Press(c.pressed), c.reaches) << c.name;
    }
    EXPECT_EQ(alerted_, std::vector<int>{key::F2});
}

TEST_F(KeyboardTest, ResetKeysRemovesSubstitutionsAndAlerts) {
    keyboard_.SetEntryKeys(&window_);
    keyboard_.Substitute(key::Enter, key::Tab);
    keyboard_.ResetKeys(&window_);
    EXPECT_FALSE(keyboard_.HasSubstitutions());
    for (int code : {key::Enter, key::Up, key::F2})
        EXPECT_EQ(Press(code), code);
    EXPECT_TRUE(alerted_.empty());
}

// Enter and Up of an entry window belong to its controls; the program-wide table stays empty, so that
// no other window inherits them.
TEST_F(KeyboardTest, EntryKeysAlertF2AndSubstituteNothing) {
    keyboard_.Substitute(key::Enter, key::Tab);
    keyboard_.SetEntryKeys(&window_);
    EXPECT_FALSE(keyboard_.HasSubstitutions());
    EXPECT_TRUE(keyboard_.IsAlerted(&window_, key::F2));
    for (int code : {key::Enter, key::Up}) {
        EXPECT_EQ(Press(code), code);
    }
}

TEST_F(KeyboardTest, SubstitutedKeysMoveTheFocusAsTabDoes) {
    window_.show();
    Control(11)->setFocus();
    ASSERT_EQ(window_.focusWidget(), Control(11));
    keyboard_.Substitute(key::Enter, key::Tab);
    keyboard_.Substitute(key::Up, key::Shift | key::Tab);
    QSignalSpy clicked(qobject_cast<QPushButton*>(Control(13)), &QPushButton::clicked);

    struct Step {
        int from;
        int pressed;
        int to;
    };
    for (const Step& s : {Step{11, key::Enter, 12}, Step{12, key::Enter, 13}, Step{13, key::Enter, 14},
                          Step{14, key::Up, 13}, Step{13, key::Up, 12}, Step{12, key::Up, 11}}) {
        const QKeyCombination k = QtKeyOf(s.pressed);
        QTest::keyClick(Control(s.from), k.key(), k.keyboardModifiers());
        EXPECT_EQ(window_.focusWidget(), Control(s.to)) << s.from << " -> " << s.to;
    }
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(KeyboardTest, AlertedMouseButtonsDoNotReachTheControl) {
    keyboard_.Alert(&window_, key::LeftButton);
    auto* button = qobject_cast<QPushButton*>(Control(13));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(alerted_, std::vector<int>{key::LeftButton});

    keyboard_.RemoveAlerts(&window_);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(KeyboardTest, AlertsBelongToOneWindow) {
    QWidget other;
    QSignalSpy spy(&keyboard_, &Keyboard::AlertedKey);
    keyboard_.Alert(&other, key::Esc);
    EXPECT_EQ(Press(key::Esc), key::Esc);
    QTest::keyClick(&other, Qt::Key_Escape);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.front().at(0).value<QWidget*>(), &other);
    EXPECT_TRUE(alerted_.empty());

    // An alerted Tab also catches an Enter that acts as Tab.
    keyboard_.Alert(&window_, key::Tab);
    keyboard_.Substitute(key::Enter, key::Tab);
    EXPECT_EQ(Press(key::Enter), 0);
    EXPECT_EQ(alerted_, std::vector<int>{key::Tab});
}

TEST_F(KeyboardTest, MenusKeepTheirOwnKeys) {
    keyboard_.Substitute(key::Up, key::Shift | key::Tab);
    QMenu menu;
    menu.addAction(QStringLiteral("&Beenden"));
    menu.addAction(QStringLiteral("&Info"));
    menu.installEventFilter(&recorder_);
    menu.popup(QPoint(0, 0));
    recorder_.received.clear();
    QTest::keyClick(&menu, Qt::Key_Up);
    ASSERT_EQ(recorder_.received.size(), 1u);
    EXPECT_EQ(recorder_.received.front().code, key::Up);
    menu.hide();
}

TEST(KeyboardInstallTest, TheApplicationKnowsItsKeyboard) {
    EXPECT_EQ(Keyboard::Of(qApp), nullptr);
    auto window = std::make_unique<QWidget>();
    const QWidget* gone = window.get();
    {
        Keyboard keyboard;
        keyboard.Install(qApp);
        EXPECT_EQ(Keyboard::Of(qApp), &keyboard);
        keyboard.Alert(window.get(), key::F2);
        window.reset();
        EXPECT_FALSE(keyboard.IsAlerted(gone, key::F2));
    }
    EXPECT_EQ(Keyboard::Of(qApp), nullptr);
}

TEST(KeyCodesTest, QtKeysAndCodesCorrespond) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, Qt::NoModifier, 0x0D}, Case{Qt::Key_Tab, Qt::NoModifier, 0x09},
          Case{Qt::Key_Backtab, Qt::ShiftModifier, 0x109}, Case{Qt::Key_Escape, Qt::NoModifier, 0x1B},
          Case{Qt::Key_Up, Qt::NoModifier, 0x26}, Case{Qt::Key_F2, Qt::NoModifier, 0x71},
          Case{Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 0x641},
          Case{Qt::Key_5, Qt::NoModifier, 0x35}, Case{Qt::Key_5, Qt::KeypadModifier, 0x65}}) {
        EXPECT_EQ(KeyCode(c.key, c.modifiers), c.code) << c.code;
        EXPECT_EQ(QtKeyOf(c.code), QKeyCombination(c.modifiers, c.key)) << c.code;
    }
    // Both Enter keys are one code; keys without a code have none.
    EXPECT_EQ(KeyCode(Qt::Key_Enter, Qt::KeypadModifier), key::Enter);
    EXPECT_EQ(KeyCode(Qt::Key_Backtab, Qt::NoModifier), key::Shift | key::Tab);
    EXPECT_EQ(KeyCode(Qt::Key_Shift, Qt::ShiftModifier), 0);
    EXPECT_EQ(MouseButtonCode(Qt::RightButton, Qt::ShiftModifier), key::Shift | key::RightButton);
    EXPECT_EQ(MouseButtonCode(Qt::MiddleButton, Qt::NoModifier), 0);
}

} // namespace
} // namespace kw
