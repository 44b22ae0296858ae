// The pictures of the stripe designer's small buttons (insert and delete a
// row, copy a list, delete the warp, the weft or all stripes, file and
// exit), drawn in code on a 16 x 16 grid and looked up by the button's
// object name; the caption stays as the button's text and its hint as the
// tooltip.
#pragma once

#include <QIcon>

class QString;
class QToolButton;

// The picture of the named button; a null icon for a button without one.
QIcon StripeGlyph(const QString& buttonName);

// Puts the picture of the button's name on it.
void SetStripeGlyph(QToolButton* button);
