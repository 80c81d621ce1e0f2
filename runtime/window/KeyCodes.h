#pragma once

#include <QKeyCombination>
#include <QString>
#include <Qt>

class QKeyEvent;

namespace kw {

// The program's key codes: Windows virtual-key numbers plus 0x100 for Shift, 0x200 for Ctrl and
// 0x400 for Alt. The mouse buttons count as keys, so that a window can be alerted to a click.
namespace key {
constexpr int Shift = 0x100;
constexpr int Ctrl = 0x200;
constexpr int Alt = 0x400;

constexpr int LeftButton = 0x01;
constexpr int RightButton = 0x02;
constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Enter = 0x0D;
constexpr int Esc = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int F1 = 0x70;
constexpr int F2 = 0x71;
} // namespace key

// The code of a key pressed with these modifiers; 0 for a key that has no code (a modifier key
// alone, punctuation, which differs between keyboard layouts).
int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int KeyCode(const QKeyEvent& event);
// The code of a mouse button pressed with these modifiers; 0 for buttons other than left and right.
int MouseButtonCode(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// The Qt key and modifiers a code stands for, Qt::Key_unknown for a code without a key.
// Shift+Tab is Qt's Key_Backtab with Shift held, as Qt reports it.
QKeyCombination QtKeyOf(int code);
// The text a key event for the code carries ("\t" for Tab, "\r" for Enter, letters and digits).
QString KeyText(int code);

} // namespace kw
