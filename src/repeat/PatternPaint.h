// Painting from the pattern repeat tool's motif: the run setters that the
// canvas hands every horizontal run of a pen stroke, and the spread pens
// that lay a whole pen footprint (a dab) at a time.
//
// REGULAR lays the motif as a wallpaper anchored at the selection's top-left
// corner: canvas pixel (ox + W m + u, oy + H n + v) always takes tile pixel
// (u, v), for every whole m and n, so strokes that cross or restart stay in
// register. Irregular scatters the motif's colours at random.
//
// Both paint the current layer (joining painted pixels to the layer when it
// has a mask) and leave alone masked pixels of the mask area and, on palette
// designs, protected colours and colours outside the pen's colour selection.
// On palette designs the setters leave motif index 0 alone (it reads as the
// outside of the selection) while the spread pens paint it.
#pragma once

#include "repeat/PatternMotif.h"

#include <QPoint>
#include <cstdint>
#include <vector>

class TBrushStamps;
class TUnionBitmap;

enum TPatternFunction : uint8_t { pfRegular = 0, pfIrregular = 1, pfSpray = 2 };

// The canvas bitmaps a painter touches.
struct TPatternSurface {
    TUnionBitmap* Image = nullptr;  // the current layer's image, 8 or 24 bits
    TUnionBitmap* LayerMask = nullptr;  // the current layer's mask, or none
    TUnionBitmap* MaskArea = nullptr;  // the view mask while the mask area is on, or none
    // Palette designs only: 256 flags, non-zero for protected entries while
    // protection is on / for the colours chosen while the pen's colour
    // selection is on; none otherwise.
    const uint8_t* Protected = nullptr;
    const uint8_t* Chosen = nullptr;
};

// What the painters read of the motif, made by the tool for its function.
struct TPatternSource {
    int32_t Depth = 8;
    QPoint Origin;
    int32_t Width = 0;
    int32_t Height = 0;
    TMotifImage Tile;  // REGULAR: the motif turned by the direction
    TMotifImage TileMask;  // and its shape, turned alike
    std::vector<uint8_t> Colours;  // Irregular, palette: the indices under the shape
    std::vector<uint32_t> Pixels;  // Irregular, full colour: the pixels under the shape
};

// Fills source for a function from the motif (direction: TPatternDirection).
void MakePatternSource(const TPatternMotif& motif, int function, int direction, TPatternSource& source);

// (value - origin) reduced into 0 .. period - 1; 0 for a period below 1.
int32_t TilePhase(int32_t value, int32_t origin, int32_t period);

// One run x .. x + length - 1 of row y, clipped to the image. False when
// line access cannot begin (nothing painted).
bool PatternSetHLine(const TPatternSurface& surface, const TPatternSource& source, int function, int32_t x, int32_t y,
    int32_t length);

// One dab of a spread pen at (x, y): the stamp of shape and size (1 .. 50)
// centred there. A crayon threshold of 0 or above keeps a footprint pixel
// only when a draw of the program's 0 .. 32767 generator is below it; -1
// keeps every pixel. False when line access cannot begin (nothing painted).
struct TPatternDab {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Size = 1;
    int32_t Shape = 0;
    int32_t CrayonThreshold = -1;
};
bool PatternSpreadDab(const TPatternSurface& surface, const TPatternSource& source, int function,
    const TBrushStamps& stamps, const TPatternDab& dab);
