// One placed copy of the motif: turned by its angle with nearest-neighbour
// sampling (so a palette copy holds only the motif's own indices), and
// drawn into the canvas in one of the overview's four drawing modes.
#pragma once

#include "repeat/PatternMotif.h"
#include "repeat/PatternPaint.h"

#include <QPoint>
#include <cstdint>
#include <functional>

enum TPlacementMode : int { pmOff = 0, pmNormal = 1, pmGauze = 2, pmOverlap = 3 };

struct TPlacedMotif {
    TMotifImage Pixels;  // the turned copy; outside the motif index 0 / KeyColor
    TMotifImage Mask;  // 255 where the copy shows motif
};

// Turns src (1 or 3 bytes a pixel) by angle (hundredths of a degree,
// clockwise on screen) about its centre into a bitmap that grows to hold
// it; the new area takes fill (an index or a packed colour). srcMask goes
// along, its new area 0. False when memory is short.
bool RotateNearest(const TMotifImage& src, const TMotifImage& srcMask, int32_t angle, uint32_t fill,
    TMotifImage& out, TMotifImage& outMask);

// The copy for one placement: the motif (over its upside-down mirror for
// Both Side) turned by angle. Palette motifs show where their index is not
// 0; full-colour motifs where the selection's shape is set. False when
// memory is short.
bool PreparePlacement(const TPatternMotif& motif, int position, int32_t angle, TPlacedMotif& placed);

// The top-left corner of a copy of size w x h placed at (x, y): centred,
// or shifted half the motif's height to the left or right of the direction
// of travel.
QPoint PlacementCorner(int position, int32_t angle, int32_t x, int32_t y, int32_t w, int32_t h, int32_t motifHeight);

// The blend of the overlap mode: the colour of `below` overlapped by
// `above` (indices, or colours blue << 16 | green << 8 | red); on palette
// designs 255 when no entry is left for a new blend.
using TPlacementBlend = std::function<uint32_t(uint32_t below, uint32_t above)>;

enum class TPlacementResult { Drawn, AccessFailed, BlendFull };

// Draws the copy with its top-left corner at (left, top). background is
// palette entry 1 (index 1, or its colour on full colour); protectedAlways,
// on palette designs, the 256 protect flags the overlap mode honours even
// while protection is off. On BlendFull the rows drawn so far stay.
TPlacementResult DrawPlacedMotif(const TPatternSurface& surface, const TPlacedMotif& placed, int mode, int32_t left,
    int32_t top, uint32_t background, const uint8_t* protectedAlways, const TPlacementBlend& blend);
