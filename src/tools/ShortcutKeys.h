// Shortcut values: 16 bits, the low byte a Windows virtual-key code, 0x2000
// Shift, 0x4000 Ctrl, 0x8000 Alt, 0 none. Shortcut files store them as
// decimal numbers, so the virtual-key codes stay the keys' identity here and
// are translated to and from Qt keys only at the keyboard's edge. Keys of the
// punctuation row take the codes of a US layout's physical keys.
#pragma once

#include <QKeySequence>
#include <QString>
#include <cstdint>

class QKeyEvent;

using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scKeyMask = 0x00FF;

constexpr int VK_TAB = 9;
constexpr int VK_ESCAPE = 27;
constexpr int VK_DELETE = 46;
constexpr int VK_F4 = 115;
constexpr int VK_OEM_PLUS = 187;
constexpr int VK_OEM_MINUS = 189;
constexpr int VK_OEM_4 = 219;  // [
constexpr int VK_OEM_6 = 221;  // ]

// The Qt key of a virtual-key code, or 0 when the code has none.
int QtKeyOfVirtualKey(int virtualKey);
// The virtual-key code of a Qt key, or 0 when it has none.
int VirtualKeyOfQtKey(int qtKey);

// The key combination of a value; empty for 0 or a key Qt cannot name.
QKeySequence KeySequenceOf(TShortCut value);
// The value of a key press: its virtual-key code plus the modifier bits;
// 0 for a key without a code (a modifier pressed alone among them).
TShortCut ShortcutOfKeyEvent(const QKeyEvent& event);

// "Alt + ", "Shift + ", "Ctrl + " for the modifiers set, in that order, then
// the letter for A..Z; Esc gives "ESC" alone; other keys add nothing.
QString ShortcutToText(TShortCut value);
