// Painting the tiles onto a device context, and the 1:1 blit both ways.
//
// Invariant: a paint reads one preview level for all its tiles (the one that
// suits its zoom, or PaintLevel for the full view), and every destination
// edge is rnd(edge x scale) - rnd(origin x scale) of an image coordinate, for
// stretched and blank tiles alike, so that two tiles sharing an edge in the
// image share it on the device context.
#include "imaging/UnionBitmap.h"

#include "imaging/ScaleRounding.h"
#include "imaging/UnionBitmapPaintBlit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double LevelScales[TUnionBitmap::MaxLevels] = {1.0, 0.5, 0.25, 0.125};

// A scale kept as a ratio of integers where the paint knows one: two edges a
// whole number of view pixels apart then stay exactly that far apart, which
// floating error at a half pixel would break (leaving a column unpainted).
struct AxisScale {
    double value = 1.0;
    int64_t num = 0;
    int64_t den = 0;  // 0: the value alone

    static AxisScale ratio(int64_t num, int64_t den)
    {
        return AxisScale {double(num) / double(den), num, den};
    }

    // rnd(a x scale)
    int32_t rnd(int32_t a) const
    {
        if (den > 0 && num < (int64_t(1) << 36) && den < (int64_t(1) << 36) && a > -(1 << 24) && a < (1 << 24))
            return int32_t((2 * int64_t(a) * num + den) / (2 * den));
        return rounded(a * value);
    }
};

// How the tiles of one paint land on the device context. Rectangles are in
// image coordinates, or in level coordinates when preScale is below 1 (the
// full view maps the level's pixels).
struct PaintPlan {
    int32_t level = 0;
    double levelScale = 1.0;  // of the rectangles handed to the tile stretch
    AxisScale xScale;
    AxisScale yScale;
    int32_t originX = 0;
    int32_t originY = 0;
    double preScale = 1.0;
    TileRect source;  // level-0 image coordinates
};

struct TilePart {
    int32_t tile = 0;
    TileRect relative;
    TileRect absolute;
};

QRect destinationOf(const PaintPlan& plan, const TileRect& a, int32_t offsetX = 0, int32_t offsetY = 0)
{
    const AxisScale& x = plan.xScale;
    const AxisScale& y = plan.yScale;
    const int32_t left = x.rnd(a.left) + offsetX - x.rnd(plan.originX);
    const int32_t top = y.rnd(a.top) + offsetY - y.rnd(plan.originY);
    const int32_t width = x.rnd(a.right) - x.rnd(a.left);
    const int32_t height = y.rnd(a.bottom) - y.rnd(a.top);
    return QRect(left, top, width, height);
}

TileRect scaled(const TileRect& r, double s)
{
    if (s == 1.0)
        return r;
    return TileRect {truncated(r.left * s), truncated(r.top * s), truncated(r.right * s), truncated(r.bottom * s)};
}

// The tile's part of the plan's source rectangle, scaled as the plan maps it;
// false when the tile holds none of it.
bool partOf(const TUnionBitmap& image, const PaintPlan& plan, int32_t tile, TilePart& part)
{
    part.tile = tile;
    const TileRect a = image.ClipToTile(tile, false, plan.source);
    if (a.width() <= 0 || a.height() <= 0)
        return false;
    part.absolute = scaled(a, plan.preScale);
    part.relative = scaled(image.ClipToTile(tile, true, plan.source), plan.preScale);
    return true;
}

// Calls body(part) for each tile of the rows [row0, row1] under the plan's source.
template <class Body>
PaintResult forEachTile(const TUnionBitmap& image, const PaintPlan& plan, int32_t row0, int32_t row1, Body body)
{
    const TileRect& s = plan.source;
    const int32_t column0 = image.TileColumnOf(s.left);
    const int32_t column1 = image.TileColumnOf(s.right - 1);
    PaintResult result = PaintNothing;
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t column = column0; column <= column1; ++column) {
            TilePart part;
            if (!partOf(image, plan, row * image.TileColumns + column, part))
                continue;
            const PaintResult r = body(part);
            if (r < 0)
                return PaintFailed;
            result = std::max(result, r);
        }
    return result;
}

template <class Body>
PaintResult forEachTile(const TUnionBitmap& image, const PaintPlan& plan, Body body)
{
    return forEachTile(
        image, plan, image.TileRowOf(plan.source.top), image.TileRowOf(plan.source.bottom - 1), body);
}

// The level tile with current pixels: loaded, and rebuilt from level 0
// (refresh) or from the finer levels (cascade) when it is out of date.
kit::KitBitmap* levelPixels(TUnionBitmap& image, int32_t tile, int32_t level, bool cascade)
{
    if (level < 0 || level >= image.LevelCount || tile < 0 || size_t(tile) >= image.Tiles[level].size())
        return nullptr;
    if (!image.LoadTile(tile, level) && !image.IsTileAllocated(tile, level))
        return nullptr;
    if (level > 0) {
        if (cascade)
            image.CascadeLevel(tile, level);
        else
            image.RefreshLevelTile(tile, level, 1);
    }
    kit::KitBitmap& bitmap = image.Tiles[level][size_t(tile)]->KitHandle;
    return bitmap.allocated ? &bitmap : nullptr;
}

bool stretchTile(TUnionBitmap& image, HDC dc, int32_t tile, int32_t level, bool cascade, gdi::RasterOp rasterOp,
    const PaintPlan& plan, int32_t offsetX, int32_t offsetY, const TileRect& r, const TileRect& a)
{
    if (!dc)
        return false;
    kit::KitBitmap* pixels = levelPixels(image, tile, level, cascade);
    if (!pixels)
        return false;
    const double s = plan.levelScale;
    const int32_t srcWidth = std::max(truncated((r.right - r.left) * s), 1);
    const int32_t srcHeight = std::max(truncated((r.bottom - r.top) * s), 1);
    const QRect d = destinationOf(plan, a, offsetX, offsetY);
    const QRect from(truncated(r.left * s), truncated(r.top * s), srcWidth, srcHeight);
    if (imaging::copyTileToScreen(*dc, d, *pixels, from, rasterOp))
        return true;
    // A context straight on the pixels: a tile held by line access must
    // still show on the screen.
    gdi::DeviceContext source(*pixels);
    return gdi::StretchBlt(*dc, d.left(), d.top(), d.width(), d.height(), source, from.left(), from.top(),
        from.width(), from.height(), rasterOp);
}

// Blank tiles on the screen show the colour they stand for. An 8-bit image
// shows the palette entry of its background index as a palette-relative
// colour: entry 1, the background role, unless the owner gave the image
// another index (a resize with a fill index does); other depths show
// BackgroundColor, white unless the owner chose another. Entry 1 and white
// alone would show a colour the tile does not hold once its background is
// another: reading, loading and saving the tile all give BackgroundColor.
uint32_t blankColour(const TUnionBitmap& image)
{
    if (image.BitsPerPixel == 8) {
        if (!image.Palette)
            return 0xFFFFFF;
        const uint32_t index = kit::isPaletteIndexColor(image.BackgroundColor) ? image.BackgroundColor & 0xFF : 1;
        const RGBQUAD& e = image.Palette[index];
        return 0x02000000u | uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
    }
    return kit::isPaletteIndexColor(image.BackgroundColor) ? 0xFFFFFFu : (image.BackgroundColor & 0xFFFFFFu);
}

void fillBlank(gdi::DeviceContext& dc, const QRect& r, uint32_t colour)
{
    if (!r.isEmpty())
        gdi::FillSolidRect(dc, r, colour);
}

// The plan of one tile stretch that callers give scales and origin for.
PaintPlan tilePlan(double levelScale, double xScale, double yScale, int32_t originX, int32_t originY)
{
    PaintPlan plan;
    plan.levelScale = levelScale;
    plan.xScale.value = xScale;
    plan.yScale.value = yScale;
    plan.originX = originX;
    plan.originY = originY;
    return plan;
}

PaintPlan rectPlan(int32_t level, int32_t viewWidth, int32_t viewHeight, int32_t srcX, int32_t srcY,
    int32_t srcWidth, int32_t srcHeight)
{
    PaintPlan plan;
    plan.level = level;
    plan.levelScale = TUnionBitmap::LevelScale(level);
    plan.xScale = AxisScale::ratio(viewWidth, srcWidth);
    plan.yScale = AxisScale::ratio(viewHeight, srcHeight);
    plan.originX = srcX;
    plan.originY = srcY;
    plan.source = TileRect {srcX, srcY, srcX + srcWidth, srcY + srcHeight};
    return plan;
}

// The whole image mapped from the level's pixels: rectangles are first scaled
// to the level, so one level pixel maps to the same view pixels in every tile.
PaintPlan fullViewPlan(const TUnionBitmap& image, int32_t level, double scale, int32_t viewWidth,
    int32_t viewHeight)
{
    PaintPlan plan;
    plan.level = level;
    plan.levelScale = 1.0;
    plan.preScale = scale;
    if (level >= 0 && level < TUnionBitmap::MaxLevels && scale == TUnionBitmap::LevelScale(level)) {
        plan.xScale = AxisScale::ratio(int64_t(viewWidth) << level, image.Width);
        plan.yScale = AxisScale::ratio(int64_t(viewHeight) << level, image.Height);
    } else {
        plan.xScale.value = double(viewWidth) / image.Width / scale;
        plan.yScale.value = double(viewHeight) / image.Height / scale;
    }
    plan.source = TileRect {0, 0, image.Width, image.Height};
    return plan;
}

bool usableView(const TUnionBitmap& image, HDC dc, int32_t viewWidth, int32_t viewHeight)
{
    return dc && viewWidth > 0 && viewHeight > 0 && image.LevelCount > 0 && !image.Tiles[0].empty();
}

bool sameGrid(const TUnionBitmap& a, const TUnionBitmap* b)
{
    return b && b->Width == a.Width && b->Height == a.Height && b->TileColumns == a.TileColumns
        && b->TileRows == a.TileRows && b->LevelCount == a.LevelCount;
}

// One tile of a paint: a blank tile as its colour, any other stretched from
// its level's pixels (raw: the level as it stands, without refreshing it).
PaintResult paintTilePart(TUnionBitmap& image, HDC dc, const PaintPlan& plan, const TilePart& p, bool raw,
    uint32_t blank)
{
    if (image.TileStates[0][size_t(p.tile)].Blank) {
        fillBlank(*dc, destinationOf(plan, p.absolute), blank);
        return PaintNothing;
    }
    return stretchTile(image, dc, p.tile, plan.level, raw, gdi::SRCCOPY, plan, 0, 0, p.relative, p.absolute)
        ? PaintDrawn
        : PaintFailed;
}

// The view paints: each tile's level is refreshed from the reference first;
// unless paintAll, only tiles whose level was rebuilt are drawn. 1 when a
// tile was drawn, -1 on a failed stretch, else 0.
PaintResult paintView(TUnionBitmap& image, HDC dc, const PaintPlan& plan, TUnionBitmap* reference, bool paintAll,
    bool forceRefresh)
{
    const uint32_t blank = blankColour(image);
    dc->setStretchMode(gdi::COLORONCOLOR);
    return forEachTile(image, plan, [&](const TilePart& p) {
        reference->RefreshLevelTile(p.tile, plan.level, forceRefresh ? 1 : 0, &image.PaintRefreshed);
        if (!paintAll && !image.PaintRefreshed)
            return PaintNothing;
        return paintTilePart(image, dc, plan, p, false, blank);
    });
}


} // namespace

// ---- levels ----------------------------------------------------------------

int32_t TUnionBitmap::ChooseLevel(double xScale, double yScale) const
{
    const double scale = std::min(xScale, yScale);
    int32_t level = 3;
    if (scale > 0.5)
        level = 0;
    else if (scale > 0.25)
        level = 1;
    else if (scale > 0.125)
        level = 2;
    return std::max(std::min(level, LevelCount - 1), 0);
}

double TUnionBitmap::LevelScale(int32_t level)
{
    return LevelScales[std::clamp(level, 0, MaxLevels - 1)];
}

// ---- per-tile stretch --------------------------------------------------------

bool TUnionBitmap::StretchTileToDC(HDC dc, int32_t tile, int32_t level, gdi::RasterOp rasterOp, double levelScale,
    double xScale, double yScale, int32_t originX, int32_t originY, int32_t offsetX, int32_t offsetY,
    const TileRect& relative, const TileRect& absolute)
{
    const PaintPlan plan = tilePlan(levelScale, xScale, yScale, originX, originY);
    return stretchTile(*this, dc, tile, level, false, rasterOp, plan, offsetX, offsetY, relative, absolute);
}

bool TUnionBitmap::StretchTileToDCRaw(HDC dc, int32_t tile, int32_t level, gdi::RasterOp rasterOp, double levelScale,
    double xScale, double yScale, int32_t originX, int32_t originY, int32_t offsetX, int32_t offsetY,
    const TileRect& relative, const TileRect& absolute)
{
    const PaintPlan plan = tilePlan(levelScale, xScale, yScale, originX, originY);
    return stretchTile(*this, dc, tile, level, true, rasterOp, plan, offsetX, offsetY, relative, absolute);
}

// ---- paints ------------------------------------------------------------------

bool TUnionBitmap::StretchPaint(HDC dc, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
    int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return true;
    if (!dc || Tiles[0].empty())
        return false;
    const double xScale = double(destWidth) / srcWidth;
    const double yScale = double(destHeight) / srcHeight;
    PaintPlan plan = rectPlan(ChooseLevel(xScale, yScale), destWidth, destHeight, srcX, srcY, srcWidth,
        srcHeight);
    dc->setStretchMode(gdi::COLORONCOLOR);
    return forEachTile(*this, plan, [&](const TilePart& p) {
        return stretchTile(*this, dc, p.tile, plan.level, false, rasterOp, plan, destX, destY, p.relative,
                   p.absolute)
            ? PaintNothing
            : PaintFailed;
    }) != PaintFailed;
}

PaintResult TUnionBitmap::PaintRect(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t srcX, int32_t srcY,
    int32_t srcWidth, int32_t srcHeight, bool paintAll, TUnionBitmap* reference, bool forceRefresh)
{
    if (!usableView(*this, dc, viewWidth, viewHeight) || srcWidth <= 0 || srcHeight <= 0)
        return PaintNothing;
    reference = reference ? reference : this;
    const double xScale = double(viewWidth) / srcWidth;
    const double yScale = double(viewHeight) / srcHeight;
    PaintLevel = ChooseLevel(xScale, yScale);
    PaintScale = LevelScale(PaintLevel);
    const PaintPlan plan = rectPlan(PaintLevel, viewWidth, viewHeight, srcX, srcY, srcWidth, srcHeight);
    return paintView(*this, dc, plan, reference, paintAll, forceRefresh);
}

PaintResult TUnionBitmap::PaintFullView(HDC dc, int32_t viewWidth, int32_t viewHeight, bool paintAll,
    TUnionBitmap* reference)
{
    if (Width == 0 || Height == 0 || !usableView(*this, dc, viewWidth, viewHeight))
        return PaintNothing;
    reference = reference ? reference : this;
    const PaintPlan plan = fullViewPlan(*this, PaintLevel, PaintScale, viewWidth, viewHeight);
    return paintView(*this, dc, plan, reference, paintAll, false);
}

// ---- incremental repaints --------------------------------------------------

namespace {

// Paints the tiles of one tile row whose coarsest level in reference changed.
PaintResult paintChangedRow(TUnionBitmap& image, HDC dc, const PaintPlan& plan, int32_t tileRow, TUnionBitmap& reference)
{
    if (tileRow < 0 || tileRow >= image.TileRows)
        return PaintNothing;
    const int32_t coarsest = reference.LevelCount - 1;
    const uint32_t blank = blankColour(image);
    dc->setStretchMode(gdi::COLORONCOLOR);
    return forEachTile(image, plan, tileRow, tileRow, [&](const TilePart& p) {
        if (coarsest < 0 || size_t(p.tile) >= reference.TileStates[coarsest].size())
            return PaintNothing;
        reference.CascadeLevelRaw(p.tile, coarsest);
        if (reference.TileStates[coarsest][size_t(p.tile)].Changed != 1)
            return PaintNothing;
        return paintTilePart(image, dc, plan, p, true, blank);
    });
}

} // namespace

PaintResult TUnionBitmap::PaintRectRow(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t srcX, int32_t srcY,
    int32_t srcWidth, int32_t srcHeight, int32_t tileRow, TUnionBitmap* reference)
{
    if (!usableView(*this, dc, viewWidth, viewHeight) || srcWidth <= 0 || srcHeight <= 0)
        return PaintNothing;
    const int32_t level = ChooseLevel(double(viewWidth) / srcWidth, double(viewHeight) / srcHeight);
    const PaintPlan plan = rectPlan(level, viewWidth, viewHeight, srcX, srcY, srcWidth, srcHeight);
    return paintChangedRow(*this, dc, plan, tileRow, reference ? *reference : *this);
}

PaintResult TUnionBitmap::PaintFullViewRow(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t tileRow,
    TUnionBitmap* reference)
{
    if (Width == 0 || Height == 0 || !usableView(*this, dc, viewWidth, viewHeight))
        return PaintNothing;
    const int32_t level = ChooseLevel(double(viewWidth) / Width, double(viewHeight) / Height);
    const PaintPlan plan = fullViewPlan(*this, level, LevelScale(level), viewWidth, viewHeight);
    return paintChangedRow(*this, dc, plan, tileRow, reference ? *reference : *this);
}

void TUnionBitmap::ClearCoarseChanged(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (LevelCount <= 0 || Tiles[0].empty())
        return;
    std::vector<TileState>& coarse = TileStates[LevelCount - 1];
    for (int32_t row = TileRowOf(y); row <= TileRowOf(y + height); ++row)
        for (int32_t column = TileColumnOf(x); column <= TileColumnOf(x + width); ++column)
            coarse[size_t(row * TileColumns + column)].Changed = 0;
}

// ---- layers through masks ----------------------------------------------------

namespace {

// One tile of the layer through its mask: dc AND mask, then OR the layer
// where the mask is clear (built in temp, which has the view's size).
bool composeTile(TUnionBitmap& layer, TUnionBitmap& mask, HDC dc, HDC temp, const PaintPlan& plan,
    const TilePart& p)
{
    const TileRect& r = p.relative;
    const TileRect& a = p.absolute;
    if (!stretchTile(mask, dc, p.tile, plan.level, false, gdi::SRCAND, plan, 0, 0, r, a)
        || !stretchTile(mask, temp, p.tile, plan.level, false, gdi::NOTSRCCOPY, plan, 0, 0, r, a)
        || !stretchTile(layer, temp, p.tile, plan.level, false, gdi::SRCAND, plan, 0, 0, r, a))
        return false;
    const QRect d = destinationOf(plan, a);
    return gdi::BitBlt(*dc, d.left(), d.top(), d.width(), d.height(), *temp, d.left(), d.top(), gdi::SRCPAINT);
}

PaintResult paintMasked(TUnionBitmap& image, HDC dc, int32_t viewWidth, int32_t viewHeight, TUnionBitmap* layer,
    TUnionBitmap* mask, const PaintPlan& plan, bool paintAll, TUnionBitmap& reference, bool forceRefresh)
{
    if (!sameGrid(image, layer) || !sameGrid(image, mask))
        return PaintFailed;
    TSarvikBitmap temp;
    if (!temp.Create(viewWidth, viewHeight, image.Palette.get(), image.BitsPerPixel))
        return PaintFailed;
    HDC tempDC = temp.GetDC();
    if (!tempDC)
        return PaintFailed;
    dc->setStretchMode(gdi::COLORONCOLOR);
    tempDC->setStretchMode(gdi::COLORONCOLOR);
    const PaintResult result = forEachTile(image, plan, [&](const TilePart& p) {
        reference.RefreshLevelTile(p.tile, plan.level, forceRefresh ? 1 : 0, &image.PaintRefreshed);
        if ((!paintAll && !image.PaintRefreshed) || layer->TileStates[0][size_t(p.tile)].Blank)
            return PaintNothing;
        return composeTile(*layer, *mask, dc, tempDC, plan, p) ? PaintDrawn : PaintFailed;
    });
    temp.ReleaseDC(tempDC);
    return result;
}

} // namespace

PaintResult TUnionBitmap::PaintRectLayerMasked(HDC dc, int32_t viewWidth, int32_t viewHeight, TUnionBitmap* layer,
    TUnionBitmap* mask, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, bool paintAll,
    TUnionBitmap* reference, bool forceRefresh)
{
    if (!usableView(*this, dc, viewWidth, viewHeight) || srcWidth <= 0 || srcHeight <= 0)
        return PaintNothing;
    const int32_t level = ChooseLevel(double(viewWidth) / srcWidth, double(viewHeight) / srcHeight);
    const PaintPlan plan = rectPlan(level, viewWidth, viewHeight, srcX, srcY, srcWidth, srcHeight);
    return paintMasked(*this, dc, viewWidth, viewHeight, layer, mask, plan, paintAll,
        reference ? *reference : *this, forceRefresh);
}

PaintResult TUnionBitmap::PaintFullViewLayerMasked(HDC dc, int32_t viewWidth, int32_t viewHeight, TUnionBitmap* layer,
    TUnionBitmap* mask, bool paintAll, TUnionBitmap* reference)
{
    if (Width == 0 || Height == 0 || !usableView(*this, dc, viewWidth, viewHeight))
        return PaintNothing;
    const PaintPlan plan = fullViewPlan(*this, PaintLevel, PaintScale, viewWidth, viewHeight);
    return paintMasked(
        *this, dc, viewWidth, viewHeight, layer, mask, plan, paintAll, reference ? *reference : *this, false);
}

// ---- 1:1 blit ------------------------------------------------------------------

bool TUnionBitmap::BitBltDC(HDC dc, int32_t x1, int32_t y1, int32_t width, int32_t height, int32_t x2, int32_t y2,
    gdi::RasterOp rasterOp, int direction)
{
    if (!dc || Tiles[0].empty() || (direction != 0 && direction != 1))
        return false;
    if (width <= 0 || height <= 0)
        return true;
    // The image rectangle is at (x2, y2) when reading the tiles, (x1, y1) when writing them.
    const int32_t imageX = direction == 0 ? x2 : x1;
    const int32_t imageY = direction == 0 ? y2 : y1;
    const int32_t dcX = direction == 0 ? x1 : x2;
    const int32_t dcY = direction == 0 ? y1 : y2;
    const TileRect area {std::max(imageX, 0), std::max(imageY, 0),
        int32_t(std::min<int64_t>(int64_t(imageX) + width, Width)),
        int32_t(std::min<int64_t>(int64_t(imageY) + height, Height))};
    if (area.left >= area.right || area.top >= area.bottom)
        return true;
    bool ok = true;
    for (int32_t row = TileRowOf(area.top); row <= TileRowOf(area.bottom - 1); ++row)
        for (int32_t column = TileColumnOf(area.left); column <= TileColumnOf(area.right - 1); ++column) {
            const int32_t tile = row * TileColumns + column;
            const TileRect part = ClipToTile(tile, false, area);
            if (part.width() <= 0 || part.height() <= 0)
                continue;
            if (!LoadTile(tile, 0) && !IsTileAllocated(tile, 0)) {
                ok = false;
                continue;
            }
            const TileRect& t = TileRects[0][size_t(tile)];
            gdi::DeviceContext tileDC(Tiles[0][size_t(tile)]->KitHandle);
            const int32_t tx = part.left - t.left, ty = part.top - t.top;
            const int32_t ox = dcX + (part.left - imageX), oy = dcY + (part.top - imageY);
            if (direction == 0) {
                ok = gdi::BitBlt(*dc, ox, oy, part.width(), part.height(), tileDC, tx, ty, rasterOp) && ok;
            } else {
                ok = gdi::BitBlt(tileDC, tx, ty, part.width(), part.height(), *dc, ox, oy, rasterOp) && ok;
                MarkTileChanged(tile);
            }
        }
    return ok;
}
