#include "runtime/window/EnterOnButtons.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kw {
namespace {

// A window with a field and three buttons, "Eins" the default one; it records the buttons pressed.
struct ButtonWindow {
    explicit ButtonWindow(bool dialog) {
        window = dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>(nullptr, Qt::Window);
        field = new QLineEdit(window.get());
        for (const char* name : {"Eins", "Zwei", "Drei"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), window.get());
            QObject::connect(button, &QPushButton::clicked,
                             [this, button] { pressed += button->text().toStdString() + ' '; });
            buttons.push_back(button);
        }
        buttons[0]->setDefault(true);
        LetEnterPressFocusedButton(window.get());
        window->show();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field;
    std::vector<QPushButton*> buttons;
    std::string pressed; // the texts of the buttons pressed, each followed by a blank
};

TEST(EnterOnButtons, PressesTheFocusedButtonElseTheDefaultOne) {
    struct Case {
        const char* what;
        int receiver; // the button that has the focus, -1 the field, -2 the window itself
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool defaultEnabled;
        std::string pressed;
    };
    const Case cases[] = {
        {"Enter on the second button", 1, Qt::Key_Return, Qt::NoModifier, true, "Zwei "},
        {"keypad Enter on the third button", 2, Qt::Key_Enter, Qt::KeypadModifier, true, "Drei "},
        {"Enter on the default button", 0, Qt::Key_Return, Qt::NoModifier, true, "Eins "},
        {"Enter in the field", -1, Qt::Key_Return, Qt::NoModifier, true, "Eins "},
        {"Enter on the window", -2, Qt::Key_Return, Qt::NoModifier, true, "Eins "},
        {"Enter in the field, default disabled", -1, Qt::Key_Return, Qt::NoModifier, false, ""},
        {"Enter on a button, default disabled", 1, Qt::Key_Return, Qt::NoModifier, false, "Zwei "},
        {"Space on a button", 1, Qt::Key_Space, Qt::NoModifier, true, "Zwei "},
        {"a letter in the field", -1, Qt::Key_A, Qt::NoModifier, true, ""},
    };
    for (const bool dialog : {false, true}) {
        for (const Case& c : cases) {
            ButtonWindow window(dialog);
            window.buttons[0]->setEnabled(c.defaultEnabled);
            QWidget* receiver = c.receiver >= 0    ? static_cast<QWidget*>(window.buttons[c.receiver])
                                : c.receiver == -1 ? static_cast<QWidget*>(window.field)
                                                   : window.window.get();
            QTest::keyClick(receiver, c.key, c.modifiers);
            EXPECT_EQ(window.pressed, c.pressed) << c.what << (dialog ? " (dialog)" : " (window)");
        }
    }
}

} // namespace
} // namespace kw
