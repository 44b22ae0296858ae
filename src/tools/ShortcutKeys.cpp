/*
 * Translates between Windows virtual-key codes, Qt keys and TShortCut values, which join a
 * virtual-key code under scKeyMask with flags for Shift, Ctrl and Alt. KeySequenceOf goes from a
 * stored value to Qt, ShortcutOfKeyEvent from a key press to a value, and both rest on the same
 * tables. In either direction 0 means there is no matching key.
 */
#include "tools/ShortcutKeys.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace {

// Codes whose Qt key is not a plain offset of a range.
constexpr std::array<std::pair<int, int>, 36> NamedKeys { {
    { 8, Qt::Key_Backspace }, { 9, Qt::Key_Tab }, { 12, Qt::Key_Clear }, { 13, Qt::Key_Return },
    { 19, Qt::Key_Pause }, { 20, Qt::Key_CapsLock }, { 27, Qt::Key_Escape }, { 32, Qt::Key_Space },
    { 33, Qt::Key_PageUp }, { 34, Qt::Key_PageDown }, { 35, Qt::Key_End }, { 36, Qt::Key_Home },
    { 37, Qt::Key_Left }, { 38, Qt::Key_Up }, { 39, Qt::Key_Right }, { 40, Qt::Key_Down },
    { 44, Qt::Key_Print }, { 45, Qt::Key_Insert }, { 46, Qt::Key_Delete }, { 106, Qt::Key_Asterisk },
    { 107, Qt::Key_Plus }, { 109, Qt::Key_Minus }, { 110, Qt::Key_Period }, { 111, Qt::Key_Slash },
    { 186, Qt::Key_Semicolon }, { 187, Qt::Key_Equal }, { 188, Qt::Key_Comma }, { 189, Qt::Key_Minus },
    { 190, Qt::Key_Period }, { 191, Qt::Key_Slash }, { 192, Qt::Key_QuoteLeft }, { 219, Qt::Key_BracketLeft },
    { 220, Qt::Key_Backslash }, { 221, Qt::Key_BracketRight }, { 222, Qt::Key_Apostrophe }, { 144, Qt::Key_NumLock },
} };

// Shifted punctuation arrives as its own Qt key; it is the same physical key.
constexpr std::array<std::pair<int, int>, 11> ShiftedKeys { {
    { Qt::Key_Plus, 187 }, { Qt::Key_Underscore, 189 }, { Qt::Key_BraceLeft, 219 }, { Qt::Key_BraceRight, 221 },
    { Qt::Key_Colon, 186 }, { Qt::Key_Less, 188 }, { Qt::Key_Greater, 190 }, { Qt::Key_Question, 191 },
    { Qt::Key_AsciiTilde, 192 }, { Qt::Key_Bar, 220 }, { Qt::Key_QuoteDbl, 222 },
} };

} // namespace

int QtKeyOfVirtualKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt::Key_0.. and Qt::Key_A.. share the ASCII codes
    // Code 97, keypad 1, becomes Qt::Key_1, the same key as the main keyboard's 1.
    if (vk >= 96 && vk <= 105)
        return Qt::Key_0 + (vk - 96);  // keypad digits
    // Code 116 becomes Qt::Key_F5; the range ends at 135, which is F24.
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    for (const auto& [code, key] : NamedKeys)
        if (code == vk)
            return key;
    return 0;
}

// Not an exact inverse of QtKeyOfVirtualKey: where several codes share a Qt key, one is chosen.
// Keypad code 97 becomes Qt::Key_1, which comes back as 49, the main keyboard's digit.
int VirtualKeyOfQtKey(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Qt reports the keypad's Enter as a key of its own; it shares code 13 with Return.
    if (key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Backtab)
        return 9;
    // Searching this table first decides the result for Qt::Key_Plus, which stands in both tables:
    // it gives 187, not 107.
    for (const auto& [qt, code] : ShiftedKeys)
        if (qt == key)
            return code;
    // Backwards, so that a key on both the main keyboard and the keypad
    // (minus, period, slash) gets the main keyboard's code.
    for (auto it = NamedKeys.rbegin(); it != NamedKeys.rend(); ++it)
        if (it->second == key)
            return it->first;
    return 0;
}

QKeySequence KeySequenceOf(TShortCut value)
{
    // The mask strips the modifier flags before the lookup. A code with no Qt key gives an empty
    // sequence, even when modifiers are set.
    const int key = QtKeyOfVirtualKey(value & scKeyMask);
    if (value == 0 || key == 0)
        return {};
    int modifiers = 0;
    if (value & scShift)
        modifiers |= Qt::SHIFT;
    if (value & scCtrl)
        modifiers |= Qt::CTRL;
    if (value & scAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

TShortCut ShortcutOfKeyEvent(const QKeyEvent& event)
{
    // Shift+Tab arrives as Backtab, which maps to the Tab key.
    const int vk = VirtualKeyOfQtKey(event.key());
    // Leaving before the flags are added keeps 0 as the only result for an unmapped key. Pressing
    // Shift alone thus gives 0, not a bare scShift.
    if (vk == 0)
        return 0;
    TShortCut value = TShortCut(vk);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ShiftModifier)
        value |= scShift;
    if (modifiers & Qt::ControlModifier)
        value |= scCtrl;
    if (modifiers & Qt::AltModifier)
        value |= scAlt;
    return value;
}

// The prefixes follow a fixed order, Alt, Shift, Ctrl, so S with Ctrl and Shift reads "Shift +
// Ctrl + S". A value of 0 gives an empty text.
QString ShortcutToText(TShortCut value)
{
    QString text;
    if (value == 0)
        return text;
    if (value & scAlt)
        text += QStringLiteral("Alt + ");
    if (value & scShift)
        text += QStringLiteral("Shift + ");
    if (value & scCtrl)
        text += QStringLiteral("Ctrl + ");
    const int key = value & scKeyMask;
    if (key >= 'A' && key <= 'Z')
        text += QChar(key);
    else if (key == VK_ESCAPE)
        text = QStringLiteral("ESC");
    return text;
}
