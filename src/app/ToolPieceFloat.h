// A piece a tool window made (a stripe repeat, a loaded style) floats over
// the design once the tool has closed, as a pasted piece does: drag it,
// Enter places it, Esc drops it.
#pragma once

#include <memory>

class TUnionBitmap;

// piece: 8 bits on a palette design, else 24; mask: 8 bits, 255 see-through.
void FloatPieceAfterToolCloses(std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask);
