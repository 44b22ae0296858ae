// The pictures of the print windows' buttons: the order-sheet editor's tool
// bar (looked up by the button's object name) and the print preview's
// all-pages / one-page toggle, drawn in code on a 16 x 16 grid.
#pragma once

#include <QIcon>

class QString;

// The picture of the named tool bar button; a null icon for another name.
QIcon PrintToolGlyph(const QString& buttonName);

// Every page (shown while the toggle is on) or one page (while it is off).
QIcon AllPartsGlyph();
