/*
 * Lifts the selected part of an image into a tile plus a byte mask of the selection's shape, and
 * derives turned tiles and colour lists from that pair. Capture reads the image once under line
 * access, clears what lies outside the shape, and on full colour then fills that area with a key
 * colour searched from the cleared tile. The later steps work on these copies alone and take tile
 * and mask together, so both must keep the same size and orientation.
 */
#include "repeat/PatternMotif.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// The largest motif side taken; a selection is never wider than a design.
constexpr int32_t MaxMotifSide = 1 << 16;

// Here x and y count from the corner of the selection's bounds, not of the image. Rows beyond the
// mask bitmap count as unselected, and area.Mask must not be null.
bool selectionBit(const VQWorkArea& area, int32_t x, int32_t y)
{
    const kit::KitBitmap& mask = area.Mask->KitHandle;
    return y >= 0 && y < mask.height && area.SelectsAt(mask.row(y), x);
}

} // namespace

// Every byte starts as fill. The old content is dropped first and the size is set only after the
// allocation succeeds, so a failure leaves an empty picture of size 0.
bool TMotifImage::Create(int32_t width, int32_t height, int32_t bytesPerPixel, uint8_t fill)
{
    Clear();
    if (width <= 0 || height <= 0 || width > MaxMotifSide || height > MaxMotifSide
        || (bytesPerPixel != 1 && bytesPerPixel != 3))
        return false;
    try {
        Pixels.assign(size_t(width) * size_t(height) * size_t(bytesPerPixel), fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Width = width;
    Height = height;
    BytesPerPixel = bytesPerPixel;
    return true;
}

void TMotifImage::Clear()
{
    Pixels.clear();
    Pixels.shrink_to_fit();
    Width = Height = 0;
}

// Does no range check, so x and y must lie inside the picture. Stored bytes 0x10, 0x20, 0x30 give
// 0x102030.
uint32_t TMotifImage::Value(int32_t x, int32_t y) const
{
    const uint8_t* p = Row(y) + size_t(x) * size_t(BytesPerPixel);
    if (BytesPerPixel == 1)
        return p[0];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void TMotifImage::Mirror()
{
    const int32_t n = BytesPerPixel;
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* row = Row(y);
        // Whole pixels are swapped, which keeps the byte order inside each one. With a width of 5,
        // columns 0 and 4 then 1 and 3 change places, and column 2 stays.
        for (int32_t a = 0, b = Width - 1; a < b; ++a, --b)
            std::swap_ranges(row + a * n, row + a * n + n, row + b * n);
    }
}

void TMotifImage::Flip()
{
    const size_t stride = size_t(Stride());
    for (int32_t a = 0, b = Height - 1; a < b; ++a, --b)
        std::swap_ranges(Row(a), Row(a) + stride, Row(b));
}

bool CaptureMotif(TUnionBitmap& image, const VQWorkArea& area, TPatternMotif& motif)
{
    // Resetting first means each early return below leaves a motif that is not Valid().
    motif = TPatternMotif {};
    const int depth = image.BitsPerPixel;
    if (!area.Mask || area.Bounds.isEmpty() || (depth != 8 && depth != 24))
        return false;
    const int32_t bpp = depth / 8;
    const int32_t w = area.Bounds.width(), h = area.Bounds.height();
    const int32_t left = area.Bounds.left(), top = area.Bounds.top();
    TMotifImage pixels, mask;
    if (!pixels.Create(w, h, bpp) || !mask.Create(w, h, 1))
        return false;
    if (!image.BeginLineAccess())
        return false;
    // The rectangle's pixels, and the shape as bytes; what lies outside the
    // image is outside the shape.
    const int32_t x0 = std::max(left, 0), x1 = std::min(left + w, image.Width);
    // The mask row is written even where no pixels can be read. Pixels that are not copied keep
    // the 0 from Create.
    for (int32_t y = 0; y < h; ++y) {
        const int32_t cy = top + y;
        uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < w; ++x)
            m[x] = selectionBit(area, x, y) && left + x >= 0 && left + x < image.Width && cy >= 0
                    && cy < image.Height
                ? 255
                : 0;
        if (cy < 0 || cy >= image.Height || x0 >= x1)
            continue;
        const uint8_t* line = image.ReadLineSpan(cy, x0, x1 - x0);
        // The line is indexed by image column, the tile by column within the bounds. With left =
        // -3 and w = 10 in a wide image, x0 is 0 and x1 is 7, so seven pixels land from tile
        // column 3 on.
        std::memcpy(pixels.Row(y) + size_t(x0 - left) * size_t(bpp), line + size_t(x0) * size_t(bpp),
            size_t(x1 - x0) * size_t(bpp));
    }
    image.EndLineAccess();

    // Motif := pixels AND shape; preview := motif OR NOT shape, byte by byte.
    motif.Depth = depth;
    motif.Origin = QPoint(left, top);
    motif.Width = w;
    motif.Height = h;
    motif.Motif = pixels;
    motif.Preview = pixels;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* m = mask.Row(y);
        uint8_t* a = motif.Motif.Row(y);
        uint8_t* p = motif.Preview.Row(y);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < bpp; ++k) {
                a[x * bpp + k] &= m[x];
                // Inside the shape ~m is 0 and the pixel stays; outside, the cleared byte becomes
                // 255.
                p[x * bpp + k] = uint8_t(a[x * bpp + k] | uint8_t(~m[x]));
            }
    }
    motif.Mask = std::move(mask);
    if (depth == 24) {
        // The search must follow the masking above, so that colours outside the shape do not use
        // up channel values. The cleared pixels do count as black.
        motif.KeyColor = SearchFillColor(motif.Motif);
        const uint8_t key[3] = { uint8_t(motif.KeyColor >> 16), uint8_t(motif.KeyColor >> 8), uint8_t(motif.KeyColor) };
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* m = motif.Mask.Row(y);
            uint8_t* a = motif.Motif.Row(y);
            for (int32_t x = 0; x < w; ++x)
                if (!m[x])
                    std::memcpy(a + x * 3, key, 3);
        }
    }
    return true;
}

uint32_t SearchFillColor(const TMotifImage& motif)
{
    // Byte 2 of a stored pixel is its red, byte 1 green, byte 0 blue.
    std::array<std::array<bool, 256>, 3> seen {};
    if (motif.BytesPerPixel == 3)
        for (int32_t y = 0; y < motif.Height; ++y) {
            const uint8_t* p = motif.Row(y);
            for (int32_t x = 0; x < motif.Width; ++x, p += 3) {
                seen[0][p[2]] = true;
                seen[1][p[1]] = true;
                seen[2][p[0]] = true;
            }
        }
    // One unused channel value is enough, since no pixel can then equal the colour. If red has 0
    // and 1 but not 2, the result is 2; if only green 5 is missing, it is 5 << 8 = 1280. A result
    // of 0 can also mean that no pixel has red 0.
    for (int channel = 0; channel < 3; ++channel)
        for (uint32_t v = 0; v < 256; ++v)
            if (!seen[size_t(channel)][v])
                return v << (8 * channel);
    return 0;
}

// Both flags apply for pdMirrorUpDown, which amounts to a half turn: in a 3 x 2 tile, pixel (0, 0)
// ends at (2, 1). Other values than the three tested leave both pictures as they are.
void ApplyDirection(TMotifImage& tile, TMotifImage& mask, int direction)
{
    if (direction == pdMirror || direction == pdMirrorUpDown) {
        tile.Mirror();
        mask.Mirror();
    }
    if (direction == pdUpDown || direction == pdMirrorUpDown) {
        tile.Flip();
        mask.Flip();
    }
}

// Expects one byte a pixel. Index 0 is listed too when it lies under the shape; indices 7, 3, 7
// give 3, 7, and an empty shape gives an empty list.
std::vector<uint8_t> MotifColours(const TMotifImage& motif, const TMotifImage& mask)
{
    std::array<bool, 256> used {};
    for (int32_t y = 0; y < motif.Height; ++y) {
        const uint8_t* p = motif.Row(y);
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < motif.Width; ++x)
            if (m[x])
                used[p[x]] = true;
    }
    std::vector<uint8_t> colours;
    for (int i = 0; i < 256; ++i)
        if (used[size_t(i)])
            colours.push_back(uint8_t(i));
    return colours;
}

std::vector<uint32_t> MotifInsidePixels(const TMotifImage& motif, const TMotifImage& mask)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < motif.Height; ++y) {
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < motif.Width; ++x)
            if (m[x])
                pixels.push_back(motif.Value(x, y));
    }
    return pixels;
}
