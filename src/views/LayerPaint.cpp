/*
 * Paints layers, plain or through a mask, onto an 8-bit or 24-bit device surface, and copies a
 * cache bitmap to the control. A screen plan gives the visible part of the bitmap and its size on
 * screen; Mapping turns tile edges into screen edges, and mapSpan supplies the source column or
 * row for the target pixels. PaintCopy and PaintMasked check surface and clip, then leave the work
 * to paintTiles. A masked paint combines with what already lies on the surface, so the layers
 * below must be painted before it.
 */
#include "views/LayerPaint.h"

#include "imaging/UnionBitmapPaintBlit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <climits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>

namespace layerpaint {
namespace {

// Converts to int with the result held to half the int range, since casting a double that does not
// fit is undefined. The halved limits leave room to add or subtract two results.
int32_t truncated(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here.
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
        // Within these limits 2 * a * num stays below 2^61 and the integer sum fits 64 bits. With
        // num 3, den 2 and a 3 it gives (18 + 2) / 4 = 5, that is 4.5 rounded up. Larger values
        // and a zero den take the floating-point way below, which also adds a half and truncates
        // toward zero.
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

    // Rounds the edges and takes the size as their difference, instead of rounding the size
    // itself, so that neighbouring tiles meet without gap or overlap. At 3/2, tiles 0 to 5 and 5
    // to 10 have edges 0, 8 and 15: widths 8 and 7, touching at 8.
    QRect destination(const TileRect& a) const
    {
        const int32_t left = x.rnd(a.left) - x.rnd(originX);
        const int32_t top = y.rnd(a.top) - y.rnd(originY);
        return QRect(left, top, x.rnd(a.right) - x.rnd(a.left), y.rnd(a.bottom) - y.rnd(a.top));
    }
};

using imaging::mapSpan;
using imaging::Span;

// True when blank tiles of the mask hide the layer completely, which lets paintTiles pass over
// them. On a 1-bit mask palette index 1 means a set bit, hence the test of the lowest bit.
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
    // The level count must match too, because paintTiles chooses the level from the layer and
    // reads the mask at that same level.
    return a.Width == b.Width && a.Height == b.Height && a.TileColumns == b.TileColumns
        && a.TileRows == b.TileRows && a.LevelCount == b.LevelCount;
}

// The level tile with current pixels (rebuilt from level 0 when stale).
kit::KitBitmap* levelTile(TUnionBitmap& image, int32_t tile, int32_t level)
{
    if (!image.LoadTile(tile, level) && !image.IsTileAllocated(tile, level))
        return nullptr;
    // The refresh has to come before the pixels are handed out, or a reduced level could show an
    // older state of level 0. Level 0 is the source itself and needs none.
    if (level > 0)
        image.RefreshLevelTile(tile, level, 1);
    kit::KitBitmap& bitmap = image.Tiles[level][size_t(tile)]->KitHandle;
    return bitmap.allocated ? &bitmap : nullptr;
}

// d = (d AND m) OR (l AND NOT m) on palette indices; consecutive pixels
// eight at a time.
void composeIndexRow(uint8_t* __restrict d, const uint8_t* __restrict l, const uint8_t* __restrict m,
    const int* columns, int n, bool straight)
{
    // With consecutive columns the first one fixes the offset for the whole row. It is read
    // unconditionally, so n must be at least 1; paintTiles skips empty spans before coming here.
    if (straight) {
        const int p = columns[0];
        l += p;
        m += p;
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t dw, lw, mw;
            std::memcpy(&dw, d + k, 8);
            std::memcpy(&lw, l + k, 8);
            std::memcpy(&mw, m + k, 8);
            dw = (dw & mw) | (lw & ~mw);
            std::memcpy(d + k, &dw, 8);
        }
        for (; k < n; ++k)
            d[k] = uint8_t((d[k] & m[k]) | (l[k] & ~m[k]));
        return;
    }
    // d starts at the first visible target pixel and is indexed by k, while layer and mask are
    // indexed by the bitmap column p, which may repeat or skip.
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
        // One mask bit per pixel, highest bit first: column 9 is bit 6 of byte 1, and its colour
        // starts at byte 27 of the layer row.
        if (!((m[p >> 3] >> (7 - (p & 7))) & 1)) {
            uint8_t* q = d + 3 * k;
            const uint8_t* s = l + 3 * p;
            q[0] = s[0];
            q[1] = s[1];
            q[2] = s[2];
        }
    }
}

// The rows are combined without conversion, so the surface must have the layer's own depth, and
// the mask the depth that goes with it.
bool composable(const TUnionBitmap& layer, const TUnionBitmap& mask, const gdi::Surface& out)
{
    if (!sameGrid(layer, mask) || out.bpp != layer.BitsPerPixel)
        return false;
    return (layer.BitsPerPixel == 8 && mask.BitsPerPixel == 8) || (layer.BitsPerPixel == 24 && mask.BitsPerPixel == 1);
}

QRect clipOf(const gdi::DeviceContext& dc, const gdi::Surface& out)
{
    QRect clip(0, 0, out.width, out.height);
    // An empty clip rectangle on the device counts as no clip and leaves the whole surface open.
    if (!dc.clipRect().isEmpty())
        clip = clip.intersected(dc.clipRect());
    return clip;
}

} // namespace

// Passes screen pixels per bitmap pixel for each axis. It divides by the view size without a test,
// so the plan must not be empty; PaintCopy and PaintMasked check that before they paint.
int32_t LevelOf(const TUnionBitmap& image, const TScreenPlan& plan)
{
    return image.ChooseLevel(double(plan.ScreenWidth) / plan.ViewWidth, double(plan.ScreenHeight) / plan.ViewHeight);
}

std::vector<int32_t> TilesUnder(const TUnionBitmap& image, const TScreenPlan& plan)
{
    std::vector<int32_t> tiles;
    if (plan.empty() || image.Tiles[0].empty())
        return tiles;
    // The right and bottom of the source are exclusive, so the last row and column are looked up
    // one pixel inside. Without the - 1 a view ending exactly on a tile edge would also visit the
    // next tile.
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

// The place of the tile's visible part on screen, found with the same mapping as paintTiles uses,
// so both agree to the pixel. An index out of range or a tile outside the view gives an empty
// rectangle.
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
    // Uniting with a null QRect returns the other one, so neither the empty start nor tiles out of
    // view stretch the result.
    QRect united;
    for (int32_t tile : tiles)
        united = united.united(ScreenRectOf(image, plan, tile));
    return united;
}

namespace {

// What a blank tile of the image holds: its background as a pixel value
// (an index on 8 bits, B,G,R bytes on 24).
void blankPixel(const TUnionBitmap& image, uint8_t out[3])
{
    uint32_t c = image.BackgroundColor;
    if (image.BitsPerPixel == 8) {
        out[0] = uint8_t(c);
        return;
    }
    // A palette colour is first resolved to RGB with red in the lowest byte, the order the
    // unpacking below expects. 0xFF8040 then comes out as the bytes FF, 80, 40: blue, green, red.
    if (kit::isPaletteIndexColor(c) && image.Palette) {
        const RGBQUAD& e = image.Palette[c & 0xFF];
        c = uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
    }
    out[0] = uint8_t(c >> 16);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(c);
}

void fillRows(const gdi::Surface& out, const QRect& area, const uint8_t value[3])
{
    const int bytes = out.bpp / 8;
    // QRect's bottom() is the last row inside, hence the <=. For an empty intersection it lies
    // above top() or the width is zero, and nothing is written.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uint8_t* d = out.row(y) + ptrdiff_t(area.left()) * bytes;
        if (bytes == 1) {
            std::memset(d, value[0], size_t(area.width()));
        } else {
            for (int k = 0; k < area.width(); ++k)
                std::memcpy(d + 3 * k, value, 3);
        }
    }
}

void copyRow(uint8_t* __restrict d, const uint8_t* __restrict l, const int* columns, int n, int bytes, bool straight)
{
    // Consecutive columns are one block in the source row; otherwise each target pixel fetches its
    // own column. Depths other than one byte are taken as three.
    if (straight) {
        std::memcpy(d, l + ptrdiff_t(columns[0]) * bytes, size_t(n) * size_t(bytes));
    } else if (bytes == 1) {
        for (int k = 0; k < n; ++k)
            d[k] = l[columns[k]];
    } else {
        for (int k = 0; k < n; ++k)
            std::memcpy(d + 3 * k, l + 3 * columns[k], 3);
    }
}

// The layer (through the mask when there is one) onto the surface, tile by
// tile. A target row whose source row is the previous one's, over the same
// pixels as the previous row had, is a copy of the previous result.
int paintTiles(TUnionBitmap& layer, TUnionBitmap* mask, const gdi::Surface& out, const QRect& clip,
    const TScreenPlan& plan, const std::vector<int32_t>& list)
{
    const Mapping mapping(plan);
    const TileRect source = plan.source();
    const int32_t level = LevelOf(layer, plan);
    const double scale = TUnionBitmap::LevelScale(level);
    const bool skipBlankMask = mask && transparentBackground(*mask);
    const int bytes = out.bpp / 8;
    uint8_t blank[3];
    blankPixel(layer, blank);
    // Kept per thread so that their storage is reused from tile to tile and paint to paint without
    // being shared between threads.
    thread_local Span columns, rows;
    thread_local std::vector<uint8_t> saved;  // the row before its compose, when the next row repeats it
    int result = 0;
    for (int32_t tile : list) {
        if (tile < 0 || size_t(tile) >= layer.Tiles[0].size())
            continue;
        // First the clip in bitmap coordinates, which gives the place on screen; further down the
        // same clip is taken relative to the tile to find the pixels to read.
        const TileRect a = layer.ClipToTile(tile, false, source);
        if (a.width() <= 0 || a.height() <= 0 || (skipBlankMask && mask->TileStates[0][size_t(tile)].Blank))
            continue;
        const QRect d = mapping.destination(a);
        if (d.width() <= 0 || d.height() <= 0)
            continue;
        // Only for plain copies: with a mask, even a blank layer tile has to be combined pixel by
        // pixel.
        if (!mask && layer.TileStates[0][size_t(tile)].Blank) {
            // A blank tile is its background: nothing to read.
            fillRows(out, d.intersected(clip), blank);
            continue;
        }
        kit::KitBitmap* pixels = levelTile(layer, tile, level);
        kit::KitBitmap* coverage = mask && pixels ? levelTile(*mask, tile, level) : nullptr;
        // Stops the whole paint; tiles painted before this one stay on the surface.
        if (!pixels || (mask && !coverage))
            return -1;
        const TileRect r = layer.ClipToTile(tile, true, source);
        const int fromX = truncated(r.left * scale), fromY = truncated(r.top * scale);
        // A narrow clip can shrink to nothing on a reduced level: 3 pixels at a scale of 0.25
        // truncate to 0. One source pixel is kept so that there is something to show.
        const int fromWidth = std::max(truncated(r.width() * scale), 1);
        const int fromHeight = std::max(truncated(r.height() * scale), 1);
        mapSpan(columns, d.left(), d.width(), fromX, fromWidth, clip.left(), clip.left() + clip.width(),
            pixels->width);
        mapSpan(rows, d.top(), d.height(), fromY, fromHeight, clip.top(), clip.top() + clip.height(), pixels->height);
        if (columns.source.empty() || rows.source.empty())
            continue;
        const int n = int(columns.source.size());
        const size_t rowBytes = size_t(n) * size_t(bytes);
        // Compares only the ends: columns 4, 5, 6, 7 give 7 - 4 = 3 = n - 1, while the enlarged 4,
        // 4, 5, 5 give 1 and take the pixel by pixel way.
        const bool straight = columns.source.back() - columns.source.front() == n - 1;
        for (size_t j = 0; j < rows.source.size(); ++j) {
            const int sy = rows.source[j];
            uint8_t* target = out.row(rows.first + int(j)) + ptrdiff_t(columns.first) * bytes;
            // When enlarging, several target rows share a source row: at twice the size each
            // result can serve the row below it.
            const bool repeated = j > 0 && sy == rows.source[j - 1];
            uint8_t* previous = repeated ? out.row(rows.first + int(j) - 1) + ptrdiff_t(columns.first) * bytes : nullptr;
            if (!mask) {
                if (repeated)
                    std::memcpy(target, previous, rowBytes);
                else
                    copyRow(target, pixels->row(sy), columns.source.data(), n, bytes, straight);
                continue;
            }
            // Through a mask the result depends on what lay there before.
            const bool same = repeated && saved.size() == rowBytes && std::memcmp(target, saved.data(), rowBytes) == 0;
            // Must follow the test above, which still needs the previous row's saved pixels, and
            // precede the compose, which overwrites the target. The first row of a tile is never
            // repeated, so content left from another tile is not used, and clearing keeps an
            // outdated row from matching later.
            if (j + 1 < rows.source.size() && rows.source[j + 1] == sy)
                saved.assign(target, target + rowBytes);
            else
                saved.clear();
            if (same)
                std::memcpy(target, previous, rowBytes);
            else if (bytes == 1)
                composeIndexRow(target, pixels->row(sy), coverage->row(sy), columns.source.data(), n, straight);
            else
                composeColourRow(target, pixels->row(sy), coverage->row(sy), columns.source.data(), n);
        }
        result = 1;
    }
    return result;
}

} // namespace

// Returns 0 when there is nothing to paint and -1 when the surface cannot take the image's pixels
// as they are or a tile yields none. Without a list, the tiles under the plan are painted.
int PaintCopy(TUnionBitmap& image, HDC dc, const TScreenPlan& plan, const std::vector<int32_t>* tiles)
{
    if (!dc || plan.empty() || image.Tiles[0].empty())
        return 0;
    const gdi::Surface out = gdi::surfaceOf(*dc, true);
    if (!out.valid() || out.bpp != image.BitsPerPixel || (out.bpp != 8 && out.bpp != 24))
        return -1;
    const QRect clip = clipOf(*dc, out);
    if (clip.isEmpty())
        return 0;
    return paintTiles(image, nullptr, out, clip, plan, tiles ? *tiles : TilesUnder(image, plan));
}

// Like PaintCopy, but the surface is read as well as written: where the mask is transparent, what
// lay there before remains.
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
    return paintTiles(layer, &mask, out, clip, plan, tiles ? *tiles : TilesUnder(layer, plan));
}

namespace {

void lookUpRow(uint32_t* __restrict d, const uint8_t* __restrict s, const uint32_t* colours, int n)
{
    // An index is one byte, so a table of 256 colours covers every value without a check.
    for (int k = 0; k < n; ++k)
        d[k] = colours[s[k]];
}

#if defined(__x86_64__)
// Eight colours per step from the table by one gather.
__attribute__((target("avx2"))) void lookUpRowWide(uint32_t* d, const uint8_t* s, const uint32_t* colours, int n)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        // Loads exactly eight bytes, so the read never passes the end of the row, then widens them
        // to 32-bit indices; the gather's scale of 4 is the size of a table entry.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
        const __m256i index = _mm256_cvtepu8_epi32(bytes);
        const __m256i colour = _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), index, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), colour);
    }
    // The rest, at most seven pixels, goes one by one: of 20 pixels two steps do 16 and this does
    // 4.
    lookUpRow(d + k, s + k, colours, n - k);
}

// Tested once at start-up. lookUpRowWide holds AVX2 instructions and may run only when this is
// true, since other processors would fault on them.
const bool hasWideLookUp = __builtin_cpu_supports("avx2");
#endif

} // namespace

// Copies an area to the same position in the control, cut to the cache. An 8-bit cache going to an
// RGB32 image is translated here through a colour table; other combinations are offered to
// copyTileToScreen, and BitBlt does what that declines.
void CopyToControl(const kit::KitBitmap& cache, gdi::DeviceContext& control, const QRect& area)
{
    const QRect r = area.intersected(QRect(0, 0, cache.width, cache.height));
    if (r.isEmpty() || !cache.allocated)
        return;
    if (cache.bitsPerPixel == 8 && control.image() && control.image()->format() == QImage::Format_RGB32) {
        QImage& out = *control.image();
        const QRect o = r.intersected(out.rect());
        uint32_t colours[256];
        // Builds the table once per call, in the 0xFFRRGGBB layout of RGB32, so that a pixel costs
        // a single lookup.
        for (int i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | uint32_t(cache.palette[i].red) << 16 | uint32_t(cache.palette[i].green) << 8
                | cache.palette[i].blue;
        for (int y = o.top(); y <= o.bottom(); ++y) {
            const uint8_t* __restrict s = cache.row(y) + o.left();
            uint32_t* __restrict d = reinterpret_cast<uint32_t*>(out.scanLine(y)) + o.left();
            // Enlarged views repeat rows: a row like the one above is a copy.
            if (y > o.top() && std::memcmp(s, cache.row(y - 1) + o.left(), size_t(o.width())) == 0) {
                // Takes the translated row above, which this loop has already written; that is why
                // the comparison starts only at the second row.
                std::memcpy(d, reinterpret_cast<const uint32_t*>(out.constScanLine(y - 1)) + o.left(),
                    size_t(o.width()) * 4);
                continue;
            }
#if defined(__x86_64__)
            if (hasWideLookUp) {
                lookUpRowWide(d, s, colours, o.width());
                continue;
            }
#endif
            lookUpRow(d, s, colours, o.width());
        }
        return;
    }
    if (imaging::copyTileToScreen(control, r, cache, r, gdi::SRCCOPY))
        return;
    // The device context wants a mutable bitmap, but here it is only the source of the blit, so
    // the cache's pixels are just read.
    gdi::DeviceContext source(const_cast<kit::KitBitmap&>(cache));
    gdi::BitBlt(control, r.x(), r.y(), r.width(), r.height(), source, r.x(), r.y(), gdi::SRCCOPY);
}

} // namespace layerpaint
