// The two bitmaps a pattern-filled path is painted with, made when it is
// first painted and again after a change of its geometry or pattern: a
// 1-bit mask of its bounding box (bit 1
// outside the shape, 0 inside) and a 24-bit image of the same size, black
// outside and the tile inside, scaled by the pattern's percentages, turned
// by its angle and shifted by its offsets, repeated from the box's top-left
// corner. Pixels on the box's right and bottom edges are outside both.
// The box is the stored one cut to the points' own box, so a damaged
// record cannot ask for more than its points cover; a paint makes only the
// part its target shows once that box is large.
#pragma once

#include "vector/VecData.h"

#include <QImage>

// Makes PatternMask and PatternImage afresh; nothing without PatternTile.
// A box of no width or height gets a 1 x 1 mask (and an image of that
// size without pixels); a tile scaled below one pixel keeps one pixel.
void BuildObjectMask(TVecData& object);
// The same for the part of the box inside within (PatternBox tells which).
void BuildObjectMask(const TVecData& object, const TileRect& within);

// Whether the bitmaps held were made from the object's present outline,
// box, tile and pattern settings (always, for bitmaps without a tile to
// make them from again).
bool PatternPicturesCurrent(const TVecData& object);

// The stored bounds cut to the box of the points; empty when they miss.
TileRect PatternArea(const TVecData& object);

// For a paint of the visible document rectangle: makes the bitmaps unless
// those held are current and cover its part of the box. True when they now
// cover it.
bool EnsureObjectMask(const TVecData& object, const TileRect& visible);

// The tile's mean colour (COLORREF), for a target that shows the pattern
// too small to make out; black without a tile.
uint32_t PatternMeanColour(const TVecData& object);

// The pattern image with the mask as transparency (32-bit ARGB), for the
// renderers; null without both bitmaps.
QImage MaskedPatternImage(const TVecData& object);
// The shape's inside as the mask gives it, in one colour (transparent
// outside): what a pattern covers in a layer's mask.
QImage PatternCoverage(const TVecData& object, const QColor& color);

// Ends the suspension of every pattern of the list: a drag of outlines is
// over, and each shows its pattern at its new shape again.
void ResumePatterns(TVecList& list);
