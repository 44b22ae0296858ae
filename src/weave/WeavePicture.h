// Weaves drawn as pictures: every weave cell a square of cell x cell
// pixels, the weave repeated over the picture, cell row 0 along the bottom
// edge and cell column 0 along the left edge. The mirror states flip the
// result: 0 none, 1 left to right, 2 both ways, 3 top to bottom.
#pragma once

#include <cstdint>

class TVazBitData;

// Writes 1 for a marked cell and 0 for the others into an 8-bit picture
// (rows top-down, stride bytes apart). Nothing for an empty weave or a cell
// size below 1.
void PaintWeave(
    uint8_t* bits, int stride, int width, int height, const TVazBitData& weave, int cell, int mirror);
