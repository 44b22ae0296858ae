// Painting layers of the layered view onto its screen cache, tile by tile,
// from the preview level TUnionBitmap chooses for the zoom and keeps up to
// date (its level tiles and refresh are what is read here).
//
// Invariant: a tile lands where TUnionBitmap::PaintRect puts it for the same
// view rectangle and screen size - destination edges are rnd(edge x S / V)
// - rnd(origin x S / V) with the ratio kept exact, and each screen pixel of a
// tile takes level pixel floor(k x m / n) of the tile's part - so a layer
// composed here lines up pixel for pixel with one PaintRect painted.
//
// Rows an enlarged view repeats are copied, not sampled again. The masked
// paint reads the layer and its mask at the same level and writes
// dc = (dc AND mask) OR (layer AND NOT mask) in one pass: on 8-bit layers
// over an 8-bit cache the palette indices stay exact; 24-bit layers take
// 1-bit masks (set bit keeps the cache). Blank layer tiles show the pixels
// they stand for; blank mask tiles of the transparent background are skipped.
#pragma once

#include "imaging/UnionBitmap.h"

#include <QRect>
#include <cstdint>
#include <vector>

// The view rectangle of one paint and the screen size it maps to.
struct TScreenPlan {
    int32_t Left = 0;  // bitmap origin
    int32_t Top = 0;
    int32_t ViewWidth = 0;  // bitmap pixels
    int32_t ViewHeight = 0;
    int32_t ScreenWidth = 0;  // device pixels
    int32_t ScreenHeight = 0;

    bool empty() const { return ViewWidth <= 0 || ViewHeight <= 0 || ScreenWidth <= 0 || ScreenHeight <= 0; }
    TileRect source() const { return TileRect {Left, Top, Left + ViewWidth, Top + ViewHeight}; }
};

namespace layerpaint {

// The preview level the image is painted from under this plan.
int32_t LevelOf(const TUnionBitmap& image, const TScreenPlan& plan);

// Level-0 tiles of the image under the plan's view rectangle.
std::vector<int32_t> TilesUnder(const TUnionBitmap& image, const TScreenPlan& plan);

// The screen rectangle a tile's part of the view covers (empty when none).
QRect ScreenRectOf(const TUnionBitmap& image, const TScreenPlan& plan, int32_t tile);

// The smallest rectangle holding the screen rectangles of the tiles.
QRect ScreenRectOf(const TUnionBitmap& image, const TScreenPlan& plan, const std::vector<int32_t>& tiles);

// The image plainly onto a cache of its depth (8 or 24 bits): every tile
// under the view or only the listed ones. Blank tiles show exactly the
// pixel they hold. -1 when the depths differ or a tile cannot be read, 1
// when a tile was read, else 0.
int PaintCopy(TUnionBitmap& image, HDC dc, const TScreenPlan& plan, const std::vector<int32_t>* tiles);

// The layer through its mask over what dc holds, on every tile under the
// view or only the listed ones. -1 when the mask does not fit the layer or a
// tile cannot be read, 1 when a tile was drawn, else 0.
int PaintMasked(TUnionBitmap& layer, TUnionBitmap& mask, HDC dc, const TScreenPlan& plan,
    const std::vector<int32_t>* tiles);

// The cache's pixels in the area onto the control's true-colour pixels at
// the same place.
void CopyToControl(const kit::KitBitmap& cache, gdi::DeviceContext& control, const QRect& area);

} // namespace layerpaint
