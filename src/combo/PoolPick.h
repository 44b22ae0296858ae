// Pool picks on a picture of palette indices, shared by the combo form's
// slots and the colour-way editor's view.
#pragma once

#include <QImage>
#include <QRect>

class TColorSelector;

// The band between two corners of a picture, its right and bottom edge
// excluded: corners on one row or column give an empty rectangle.
QRect PoolBand(const QPoint& a, const QPoint& b);

// Every index of the 8-bit picture inside r leaves the pool (remove), or
// joins it while the pool holds at most maxBefore colours.
void PickPoolColours(TColorSelector& pool, const QImage& image, const QRect& r, bool remove, int maxBefore);
