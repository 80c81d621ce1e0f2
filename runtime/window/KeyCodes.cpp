#include "runtime/window/KeyCodes.h"

#include <QKeyEvent>
#include <array>

namespace kw {

namespace {

struct KeyPair {
    Qt::Key qt;
    int code;
};

// Keys without a simple numeric run; the first entry of a code is the key that code turns into.
constexpr std::array<KeyPair, 20> kNamedKeys{{
    {Qt::Key_Backspace, key::Backspace},
    {Qt::Key_Tab, key::Tab},
    {Qt::Key_Backtab, key::Tab},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, key::Enter},
    {Qt::Key_Enter, key::Enter},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_Escape, key::Esc},
    {Qt::Key_Space, key::Space},
    {Qt::Key_PageUp, key::PageUp},
    {Qt::Key_PageDown, key::PageDown},
    {Qt::Key_End, key::End},
    {Qt::Key_Home, key::Home},
    {Qt::Key_Left, key::Left},
    {Qt::Key_Up, key::Up},
    {Qt::Key_Right, key::Right},
    {Qt::Key_Down, key::Down},
    {Qt::Key_Insert, key::Insert},
    {Qt::Key_Delete, key::Delete},
    {Qt::Key_Menu, 0x5D},
}};

constexpr int kNumpad0 = 0x60;
constexpr int kFunctionKeys = 24;
constexpr int kModifierMask = key::Shift | key::Ctrl | key::Alt;

int VirtualKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? kNumpad0 : 0x30) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return key::F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.qt == qtKey)
            return pair.code;
    }
    return 0;
}

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= key::Shift;
    if (modifiers & Qt::ControlModifier)
        bits |= key::Ctrl;
    if (modifiers & Qt::AltModifier)
        bits |= key::Alt;
    return bits;
}

} // namespace

int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const int vk = VirtualKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    if (vk == 0)
        return 0;
    int bits = ModifierBits(modifiers);
    // Some platforms report Backtab without the Shift that produced it.
    if (qtKey == Qt::Key_Backtab)
        bits |= key::Shift;
    return vk | bits;
}

int KeyCode(const QKeyEvent& event) {
    return KeyCode(event.key(), event.modifiers());
}

int MouseButtonCode(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    int vk = 0;
    if (button == Qt::LeftButton)
        vk = key::LeftButton;
    else if (button == Qt::RightButton)
        vk = key::RightButton;
    return vk == 0 ? 0 : vk | ModifierBits(modifiers);
}

QKeyCombination QtKeyOf(int code) {
    Qt::KeyboardModifiers modifiers;
    if (code & key::Shift)
        modifiers |= Qt::ShiftModifier;
    if (code & key::Ctrl)
        modifiers |= Qt::ControlModifier;
    if (code & key::Alt)
        modifiers |= Qt::AltModifier;
    const int vk = code & ~kModifierMask;
    Qt::Key qtKey = Qt::Key_unknown;
    if (vk >= 0x30 && vk <= 0x39)
        qtKey = static_cast<Qt::Key>(Qt::Key_0 + (vk - 0x30));
    else if (vk >= kNumpad0 && vk <= kNumpad0 + 9) {
        qtKey = static_cast<Qt::Key>(Qt::Key_0 + (vk - kNumpad0));
        modifiers |= Qt::KeypadModifier;
    } else if (vk >= 0x41 && vk <= 0x5A)
        qtKey = static_cast<Qt::Key>(Qt::Key_A + (vk - 0x41));
    else if (vk >= key::F1 && vk < key::F1 + kFunctionKeys)
        qtKey = static_cast<Qt::Key>(Qt::Key_F1 + (vk - key::F1));
    else if (vk == key::Tab && (code & key::Shift))
        qtKey = Qt::Key_Backtab;
    else {
        for (const KeyPair& pair : kNamedKeys) {
            if (pair.code == vk) {
                qtKey = pair.qt;
                break;
            }
        }
    }
    return QKeyCombination(modifiers, qtKey);
}

QString KeyText(int code) {
    const int vk = code & ~kModifierMask;
    if (code & (key::Ctrl | key::Alt))
        return {};
    // The shifted digits depend on the keyboard layout.
    if (vk >= 0x30 && vk <= 0x39)
        return (code & key::Shift) ? QString() : QString(QChar(vk));
    if (vk >= kNumpad0 && vk <= kNumpad0 + 9)
        return QString(QChar('0' + (vk - kNumpad0)));
    if (vk >= 0x41 && vk <= 0x5A)
        return QString(QChar((code & key::Shift) ? vk : vk + ('a' - 'A')));
    switch (vk) {
    case key::Tab:
        return QStringLiteral("\t");
    case key::Enter:
        return QStringLiteral("\r");
    case key::Esc:
        return QString(QChar(0x1B));
    case key::Space:
        return QStringLiteral(" ");
    case key::Backspace:
        return QString(QChar(0x08));
    default:
        return {};
    }
}

} // namespace kw
