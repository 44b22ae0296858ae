// The pictures of the colour combo's small buttons (change, hue, file,
// print, and the slot list's new, all, block, insert and before), drawn in
// code on a 16 x 16 grid and looked up by the button's object name: their
// 20-pixel squares have no room for a caption, which stays as the tooltip.
#pragma once

#include <QIcon>

class QString;
class QToolButton;

// The picture of the named button; a null icon for a button without one.
QIcon ComboGlyph(const QString& buttonName);

// Puts the picture of the button's name on it; the caption stays as its
// text and tooltip.
void SetComboGlyph(QToolButton* button);
