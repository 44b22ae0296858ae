// The pictures of the pen window's buttons: the six pen kinds and the colour
// panel's Block and Delete, drawn in code on a 16 x 16 grid.
#pragma once

#include <QIcon>

enum class TPenGlyph { Normal, AirBrush, Crayon, Water, Scratch, Mask, Block, Delete, Kasuri };

QIcon PenButtonGlyph(TPenGlyph glyph);
