// The pictures of the 3D mapping tool's buttons and of its fabric window,
// drawn in code on a 16 x 16 grid and looked up by the button's object name.
#pragma once

#include <QIcon>

class QString;
class QToolButton;

// The picture of the named button; a null icon for a button without one.
QIcon Mapping3DGlyph(const QString& buttonName);

// The 16 x 16 icon of a file-type entry of the fabric window's Pattern page
// (0 ".vaz", 1 ".tfc", 2 to 11 the raster files, 12 ".knt", 13 ".wea"): a
// sheet with a mark of its kind and a band of the entry's own colour.
QIcon PatternTypeIcon(int entry);

// Puts the picture of the button's name on it; the caption stays as its
// text and tooltip.
void SetMapping3DGlyph(QToolButton* button);
