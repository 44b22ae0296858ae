// The pictures on the vector tool window's tool buttons, drawn in code.
#pragma once

#include <QIcon>

// The picture of the tool button with this tag; a null icon for a tag that
// has no picture.
QIcon VectorToolGlyph(int tag);

// The pictures of the line types of line and curve drawing: 1 continuous,
// 2 separate, 3 continuous tangent.
QIcon LineTypeGlyph(int lineType);

// The Changing Path Color button's picture with its curve in colour.
QIcon PathColourGlyph(const QColor& colour);

// The pictures of the pen style box's items: 0 SOLID, 1 DASH, 2 DOT,
// 3 DASHDOT, 4 DASHDOTDOT, 5 ARROW, 6 ZIGZAG.
QIcon PenStyleGlyph(int item);
// The line ends of the Round (0) and Flat (1) pen shapes.
QIcon PenShapeGlyph(int shape);
