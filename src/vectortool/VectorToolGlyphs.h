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
