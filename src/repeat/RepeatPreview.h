// The tiled picture of a repeat: the unit drawn again and again over a
// target, each tile the whole unit at the preview's scale, columns (half
// drop vertical) or rows (half drop horizontal) shifted by the drop.
//
// Invariant: every tile side and drop is at least what the scale leaves of
// it, and a side that halves to 0 is kept at 1 pixel, so no walk over the
// tiles ever steps by 0.
#pragma once

#include "repeat/RepeatGeometry.h"

#include <QImage>
#include <QString>

class TUnionBitmap;

// The preview scale is 2 to the power of the level: 0 (1) down to -4 (1/16).
constexpr int PreviewZoomMin = -4;
constexpr int PreviewZoomMax = 0;

struct TPreviewTiles {
    int8_t Mode = rmNormal;
    int32_t TileWidth = 1;
    int32_t TileHeight = 1;
    int32_t HorzDrop = 0;
    int32_t VertDrop = 0;
};

// The tiles of a repeat at a zoom level: the unit size and drops halved once
// per level below 0.
TPreviewTiles PreviewTilesAt(const TRepeatGeometry& geometry, int zoomLevel);

// "1" at level 0, "1/2" .. "1/16" below it.
QString PreviewZoomLabel(int zoomLevel);

// The rectangle of the bitmap as a picture (8 bits through the bitmap's
// palette, or 24 bits); a null image when a row cannot be read.
QImage UnitPicture(TUnionBitmap& bitmap, const TileRect& rect);

// The target of width x height tiled with the unit picture, row by row;
// a null image for an empty unit or target.
QImage RenderRepeatPreview(const QImage& unit, const TPreviewTiles& tiles, int32_t width, int32_t height);
