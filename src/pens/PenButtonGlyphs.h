// The pictures of the pen window's buttons: the six pen kinds and the colour
// panel's Block and Delete, and the pictures beside the pressure and the
// colour spread boxes, drawn in code on a 16 x 16 grid.
#pragma once

#include <QIcon>
#include <QPixmap>

enum class TPenGlyph { Normal, AirBrush, Crayon, Water, Scratch, Mask, Block, Delete, Kasuri, Pressure, Spread };

// The picture beside one of the pen window's check boxes, at its shown size.
QPixmap PenCheckPicture(TPenGlyph glyph);

QIcon PenButtonGlyph(TPenGlyph glyph);
