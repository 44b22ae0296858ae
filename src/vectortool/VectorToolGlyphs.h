// The pictures on the vector tool window's tool buttons, drawn in code.
#pragma once

#include <QIcon>

// The picture of the tool button with this tag; a null icon for a tag that
// has no picture.
QIcon VectorToolGlyph(int tag);
