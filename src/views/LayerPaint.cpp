#include "views/LayerPaint.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <climits>

namespace layerpaint {
namespace {

int32_t truncated(double v)
{
    if (!(v > double(INT_MIN / 2)))
        return INT_MIN / 2;
    return v < double(INT_MAX / 2) ? int32_t(v) : INT_MAX / 2;
}

// One axis of the plan: screen = rnd(bitmap x num / den), the ratio kept
// exact as TUnionBitmap's paints keep it.
struct Axis {
    int64_t num = 0;
    int64_t den = 0;

    int32_t rnd(int32_t a) const
    {
        if (den > 0 && num < (int64_t(1) << 36) && den < (int64_t(1) << 36) && a > -(1 << 24) && a < (1 << 24))
            return int32_t((2 * int64_t(a) * num + den) / (2 * den));
        return truncated(a * (double(num) / double(den)) + 0.5);
    }
};

struct Mapping {
    Axis x;
    Axis y;
    int32_t originX = 0;
    int32_t originY = 0;

    explicit Mapping(const TScreenPlan& plan)
        : x {plan.ScreenWidth, plan.ViewWidth}, y {plan.ScreenHeight, plan.ViewHeight}, originX(plan.Left),
          originY(plan.Top)
    {
    }

    QRect destination(const TileRect& a) const
    {
        const int32_t left = x.rnd(a.left) - x.rnd(originX);
        const int32_t top = y.rnd(a.top) - y.rnd(originY);
        return QRect(left, top, x.rnd(a.right) - x.rnd(a.left), y.rnd(a.bottom) - y.rnd(a.top));
    }
};

// Target positions of one axis inside [low, high) and the source position
// of each: floor(k x m / n) from the source start, stopping at the source's
// end, as the gdi stretches map.
struct Span {
    int first = 0;
    std::vector<int> source;
};

void mapSpan(Span& span, int d, int n, int s, int m, int low, int high, int sourceSize)
{
    span.source.clear();
    const int64_t from = std::max<int64_t>(d, low);
    const int64_t to = std::min<int64_t>(int64_t(d) + n, high);
    span.first = int(from);
    for (int64_t t = from; t < to; ++t) {
        const int64_t p = s + (t - d) * m / n;
        if (p >= sourceSize)
            break;
        if (p < 0)
            span.first = int(t + 1);
        else
            span.source.push_back(int(p));
    }
}

bool transparentBackground(const TUnionBitmap& mask)
{
    const uint32_t c = mask.BackgroundColor;
    if (mask.BitsPerPixel == 8)
        return (c & 0xFF) == 0xFF;
    if (kit::isPaletteIndexColor(c))
        return (c & 1) != 0;
    return (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3 >= 128;
}

bool sameGrid(const TUnionBitmap& a, const TUnionBitmap& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.TileColumns == b.TileColumns
        && a.TileRows == b.TileRows && a.LevelCount == b.LevelCount;
}

// The level tile with current pixels (rebuilt from level 0 when stale).
kit::KitBitmap* levelTile(TUnionBitmap& image, int32_t tile, int32_t level)
{
    if (!image.LoadTile(tile, level) && !image.IsTileAllocated(tile, level))
        return nullptr;
    if (level > 0)
        image.RefreshLevelTile(tile, level, 1);
    kit::KitBitmap& bitmap = image.Tiles[level][size_t(tile)]->KitHandle;
    return bitmap.allocated ? &bitmap : nullptr;
}

// d = (d AND m) OR (l AND NOT m) on palette indices.
void composeIndexRow(uint8_t* d, const uint8_t* l, const uint8_t* m, const int* columns, int n, bool straight)
{
    if (straight) {
        const int p = columns[0];
        for (int k = 0; k < n; ++k)
            d[k] = uint8_t((d[k] & m[p + k]) | (l[p + k] & ~m[p + k]));
        return;
    }
    for (int k = 0; k < n; ++k) {
        const int p = columns[k];
        d[k] = uint8_t((d[k] & m[p]) | (l[p] & ~m[p]));
    }
}

// A clear mask bit shows the layer's B,G,R; a set bit keeps the cache.
void composeColourRow(uint8_t* d, const uint8_t* l, const uint8_t* m, const int* columns, int n)
{
    for (int k = 0; k < n; ++k) {
        const int p = columns[k];
        if (!((m[p >> 3] >> (7 - (p & 7))) & 1)) {
            uint8_t* q = d + 3 * k;
            const uint8_t* s = l + 3 * p;
            q[0] = s[0];
            q[1] = s[1];
            q[2] = s[2];
        }
    }
}

bool composable(const TUnionBitmap& layer, const TUnionBitmap& mask, const gdi::Surface& out)
{
    if (!sameGrid(layer, mask) || out.bpp != layer.BitsPerPixel)
        return false;
    return (layer.BitsPerPixel == 8 && mask.BitsPerPixel == 8) || (layer.BitsPerPixel == 24 && mask.BitsPerPixel == 1);
}

QRect clipOf(const gdi::DeviceContext& dc, const gdi::Surface& out)
{
    QRect clip(0, 0, out.width, out.height);
    if (!dc.clipRect().isEmpty())
        clip = clip.intersected(dc.clipRect());
    return clip;
}

} // namespace

int32_t LevelOf(const TUnionBitmap& image, const TScreenPlan& plan)
{
    return image.ChooseLevel(double(plan.ScreenWidth) / plan.ViewWidth, double(plan.ScreenHeight) / plan.ViewHeight);
}

std::vector<int32_t> TilesUnder(const TUnionBitmap& image, const TScreenPlan& plan)
{
    std::vector<int32_t> tiles;
    if (plan.empty() || image.Tiles[0].empty())
        return tiles;
    const TileRect s = plan.source();
    for (int32_t row = image.TileRowOf(s.top); row <= image.TileRowOf(s.bottom - 1); ++row)
        for (int32_t column = image.TileColumnOf(s.left); column <= image.TileColumnOf(s.right - 1); ++column) {
            const int32_t tile = row * image.TileColumns + column;
            const TileRect a = image.ClipToTile(tile, false, s);
            if (a.width() > 0 && a.height() > 0)
                tiles.push_back(tile);
        }
    return tiles;
}

QRect ScreenRectOf(const TUnionBitmap& image, const TScreenPlan& plan, int32_t tile)
{
    if (plan.empty() || tile < 0 || size_t(tile) >= image.Tiles[0].size())
        return QRect();
    const TileRect a = image.ClipToTile(tile, false, plan.source());
    if (a.width() <= 0 || a.height() <= 0)
        return QRect();
    return Mapping(plan).destination(a);
}

QRect ScreenRectOf(const TUnionBitmap& image, const TScreenPlan& plan, const std::vector<int32_t>& tiles)
{
    QRect united;
    for (int32_t tile : tiles)
        united = united.united(ScreenRectOf(image, plan, tile));
    return united;
}

int PaintPlain(TUnionBitmap& image, HDC dc, const TScreenPlan& plan, const std::vector<int32_t>* tiles)
{
    if (!dc || plan.empty())
        return 0;
    if (!tiles)
        return image.PaintRect(dc, plan.ScreenWidth, plan.ScreenHeight, plan.Left, plan.Top, plan.ViewWidth,
            plan.ViewHeight, true, &image, false);
    const QRect area = ScreenRectOf(image, plan, *tiles);
    if (area.isEmpty())
        return 0;
    const QRect saved = dc->clipRect();
    const QRect clip = saved.isEmpty() ? area : saved.intersected(area);
    if (clip.isEmpty())
        return 0;
    dc->setClipRect(clip);
    const int result = image.PaintRect(dc, plan.ScreenWidth, plan.ScreenHeight, plan.Left, plan.Top,
        plan.ViewWidth, plan.ViewHeight, true, &image, false);
    dc->setClipRect(saved);
    return result;
}

int PaintMasked(TUnionBitmap& layer, TUnionBitmap& mask, HDC dc, const TScreenPlan& plan,
    const std::vector<int32_t>* tiles)
{
    if (!dc || plan.empty() || layer.Tiles[0].empty())
        return 0;
    const gdi::Surface out = gdi::surfaceOf(*dc, true);
    if (!out.valid() || !composable(layer, mask, out))
        return -1;
    const QRect clip = clipOf(*dc, out);
    if (clip.isEmpty())
        return 0;
    const std::vector<int32_t> all = tiles ? std::vector<int32_t>() : TilesUnder(layer, plan);
    const std::vector<int32_t>& list = tiles ? *tiles : all;
    const Mapping mapping(plan);
    const TileRect source = plan.source();
    const int32_t level = LevelOf(layer, plan);
    const double scale = TUnionBitmap::LevelScale(level);
    const bool skipBlankMask = transparentBackground(mask);
    thread_local Span columns, rows;
    int result = 0;
    for (int32_t tile : list) {
        if (tile < 0 || size_t(tile) >= layer.Tiles[0].size())
            continue;
        const TileRect a = layer.ClipToTile(tile, false, source);
        if (a.width() <= 0 || a.height() <= 0 || (skipBlankMask && mask.TileStates[0][size_t(tile)].Blank))
            continue;
        kit::KitBitmap* pixels = levelTile(layer, tile, level);
        kit::KitBitmap* coverage = pixels ? levelTile(mask, tile, level) : nullptr;
        if (!coverage)
            return -1;
        const TileRect r = layer.ClipToTile(tile, true, source);
        const int fromX = truncated(r.left * scale), fromY = truncated(r.top * scale);
        const int fromWidth = std::max(truncated(r.width() * scale), 1);
        const int fromHeight = std::max(truncated(r.height() * scale), 1);
        const QRect d = mapping.destination(a);
        if (d.width() <= 0 || d.height() <= 0)
            continue;
        mapSpan(columns, d.left(), d.width(), fromX, fromWidth, clip.left(), clip.left() + clip.width(),
            pixels->width);
        mapSpan(rows, d.top(), d.height(), fromY, fromHeight, clip.top(), clip.top() + clip.height(), pixels->height);
        if (columns.source.empty() || rows.source.empty())
            continue;
        const int n = int(columns.source.size());
        const bool straight = columns.source.back() - columns.source.front() == n - 1;
        for (size_t j = 0; j < rows.source.size(); ++j) {
            const int sy = rows.source[j];
            uint8_t* target = out.row(rows.first + int(j));
            if (out.bpp == 8)
                composeIndexRow(target + columns.first, pixels->row(sy), coverage->row(sy), columns.source.data(), n,
                    straight);
            else
                composeColourRow(target + 3 * columns.first, pixels->row(sy), coverage->row(sy),
                    columns.source.data(), n);
        }
        result = 1;
    }
    return result;
}

} // namespace layerpaint
