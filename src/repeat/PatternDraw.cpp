/*
 * Turns a motif and its shape mask into a placed image, works out the corner it goes to, and draws
 * it onto a bitmap pixel by pixel. PreparePlacement builds the pixels and mask, through
 * RotateNearest when there is an angle, and DrawPlacedMotif takes that pair with a top left corner
 * such as PlacementCorner computes. Mask and pixels share one size throughout, so a single (row,
 * column) indexes both. Angles are in hundredths of a degree. Nothing is kept between calls; what
 * is drawn changes the surface's image and layer mask.
 */
#include "repeat/PatternDraw.h"

#include "imaging/UnionBitmap.h"
#include "repeat/PatternPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr long double PiLong = 3.141592653589793238462643383279502884L;

// Sine and cosine of hundredths of a degree, exact on the right angles.
void sinCos(int32_t angle, double& s, double& c)
{
    angle %= 36000;
    if (angle < 0)
        angle += 36000;
    switch (angle) {
    case 0: s = 0; c = 1; return;
    case 9000: s = 1; c = 0; return;
    case 18000: s = 0; c = -1; return;
    case 27000: s = -1; c = 0; return;
    default: break;
    }
    const long double r = angle * PiLong / 18000.0L;
    s = double(std::sin(r));
    c = double(std::cos(r));
}

// Three-byte pixels pack with the first byte highest, so bytes 1, 2, 3 give 0x010203. Fill,
// background and blend values must use the same packing, as they are compared with or written as
// such values.
inline uint32_t packedAt(const uint8_t* row, int32_t x, int32_t bpp)
{
    const uint8_t* p = row + size_t(x) * size_t(bpp);
    return bpp == 1 ? p[0] : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline void putPacked(uint8_t* row, int32_t x, int32_t bpp, uint32_t v)
{
    uint8_t* p = row + size_t(x) * size_t(bpp);
    if (bpp == 1) {
        p[0] = uint8_t(v);
        return;
    }
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

// One-bit rows hold the leftmost pixel in the highest bit: x = 10 is byte 1, mask 0x20.
inline bool bitOrByte(const uint8_t* row, int32_t x, bool bytes)
{
    return bytes ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

} // namespace

bool RotateNearest(const TMotifImage& src, const TMotifImage& srcMask, int32_t angle, uint32_t fill,
    TMotifImage& out, TMotifImage& outMask)
{
    double s = 0, c = 1;
    sinCos(angle, s, c);
    const int32_t w = src.Width, h = src.Height, bpp = src.BytesPerPixel;
    // The box that encloses the turned motif: 10 x 10 at 4500 needs 14.14, so 15 each way. Taking
    // off 1e-9 keeps rounding noise above a whole number from adding an empty row or column.
    const int32_t ow = int32_t(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-9));
    const int32_t oh = int32_t(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-9));
    if (!out.Create(std::max(ow, 1), std::max(oh, 1), bpp) || !outMask.Create(out.Width, out.Height, 1))
        return false;
    const double icx = w / 2.0, icy = h / 2.0, ocx = out.Width / 2.0, ocy = out.Height / 2.0;
    for (int32_t y = 0; y < out.Height; ++y) {
        uint8_t* row = out.Row(y);
        uint8_t* m = outMask.Row(y);
        // Offsets run between pixel centres, hence the 0.5, and are measured from the middle of
        // each image.
        const double dy = y + 0.5 - ocy;
        for (int32_t x = 0; x < out.Width; ++x) {
            const double dx = x + 0.5 - ocx;
            // The inverse of a clockwise turn (y down).
            const int32_t sx = int32_t(std::floor(dx * c + dy * s + icx));
            const int32_t sy = int32_t(std::floor(-dx * s + dy * c + icy));
            // Corners of the box that no source pixel reaches take the fill; their mask entry
            // keeps what Create put there.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                putPacked(row, x, bpp, fill);
                continue;
            }
            std::memcpy(row + size_t(x) * size_t(bpp), src.Row(sy) + size_t(sx) * size_t(bpp), size_t(bpp));
            m[x] = srcMask.Row(sy)[sx];
        }
    }
    return true;
}

bool PreparePlacement(const TPatternMotif& motif, int position, int32_t angle, TPlacedMotif& placed)
{
    // At depth 8 the shape comes from the pixels instead of the motif's mask: index 0 is outside,
    // every other index inside. The mask must still have the motif's size, since it is overwritten
    // in place.
    TMotifImage copy = motif.Motif, shape = motif.Mask;
    if (motif.Depth == 8)
        for (int32_t y = 0; y < copy.Height; ++y)
            for (int32_t x = 0; x < copy.Width; ++x)
                shape.Row(y)[x] = copy.Row(y)[x] != 0 ? 255 : 0;
    // The motif and its flipped copy are stacked into an image of twice the height before any
    // turn, so both halves rotate as one. Appending the pixel arrays relies on equal widths, which
    // give equal row lengths.
    if (position == ppBothSide) {
        TMotifImage both, bothShape;
        if (!both.Create(copy.Width, copy.Height * 2, copy.BytesPerPixel) || !bothShape.Create(copy.Width, copy.Height * 2, 1))
            return false;
        TMotifImage flipped = copy, flippedShape = shape;
        flipped.Flip();
        flippedShape.Flip();
        const size_t half = copy.Pixels.size(), halfShape = shape.Pixels.size();
        std::copy(copy.Pixels.begin(), copy.Pixels.end(), both.Pixels.begin());
        std::copy(flipped.Pixels.begin(), flipped.Pixels.end(), both.Pixels.begin() + std::ptrdiff_t(half));
        std::copy(shape.Pixels.begin(), shape.Pixels.end(), bothShape.Pixels.begin());
        std::copy(flippedShape.Pixels.begin(), flippedShape.Pixels.end(),
            bothShape.Pixels.begin() + std::ptrdiff_t(halfShape));
        copy = std::move(both);
        shape = std::move(bothShape);
    }
    // The palette fill has to be 0: some modes in DrawPlacedMotif test the index without the mask,
    // and 0 is not drawn there.
    const uint32_t fill = motif.Depth == 8 ? 0 : motif.KeyColor;
    if (angle == 0) {
        placed.Pixels = std::move(copy);
        placed.Mask = std::move(shape);
        return true;
    }
    return RotateNearest(copy, shape, angle, fill, placed.Pixels, placed.Mask);
}

QPoint PlacementCorner(int position, int32_t angle, int32_t x, int32_t y, int32_t w, int32_t h, int32_t motifHeight)
{
    // Centres the w x h box on (x, y); an odd side rounds down, so a width of 5 moves the corner
    // left by 2.
    const int32_t cx = x - w / 2, cy = y - h / 2;
    if (position != ppLeft && position != ppRight)
        return QPoint(cx, cy);
    // The left and right positions move the box half a motif height along the motif's turned
    // vertical axis, in opposite directions. With a height of 20, ppLeft goes up 10 at angle 0 and
    // right 10 at 9000. The casts cut fractions toward zero.
    const double theta = (36000 - angle) * double(PiLong) / 18000.0;
    const double sx = std::sin(theta) * motifHeight * 0.5, sy = std::cos(theta) * motifHeight * 0.5;
    if (position == ppLeft)
        return QPoint(int32_t(cx - sx), int32_t(cy - sy));
    return QPoint(int32_t(cx + sx), int32_t(cy + sy));
}

TPlacementResult DrawPlacedMotif(const TPatternSurface& s, const TPlacedMotif& placed, int mode, int32_t left,
    int32_t top, uint32_t background, const uint8_t* protectedAlways, const TPlacementBlend& blend)
{
    TUnionBitmap* image = s.Image;
    if (!image || mode < pmOff || mode > pmOverlap)
        return TPlacementResult::Drawn;
    const bool palette = image->BitsPerPixel == 8;
    const int32_t bpp = palette ? 1 : 3;
    // A motif whose pixel size does not match the surface is skipped, and the result is still
    // Drawn, as for one wholly outside the image.
    if (placed.Pixels.BytesPerPixel != bpp)
        return TPlacementResult::Drawn;
    const int32_t w = placed.Pixels.Width, h = placed.Pixels.Height;
    const int32_t x0 = std::max(left, 0), x1 = std::min(left + w, image->Width);
    if (x0 >= x1)
        return TPlacementResult::Drawn;
    TUnionBitmap* held[3] {};
    int count = 0;
    for (TUnionBitmap* b : { s.Image, s.LayerMask, s.MaskArea }) {
        if (!b)
            continue;
        // Line access is opened on every bitmap before any pixel changes. If one fails, those
        // already opened are closed in reverse order and nothing has been drawn.
        if (!b->BeginLineAccess()) {
            while (count > 0)
                held[--count]->EndLineAccess();
            return TPlacementResult::AccessFailed;
        }
        held[count++] = b;
    }
    TPlacementResult result = TPlacementResult::Drawn;
    // Protection is a table indexed by the palette index already in the image, so it does not
    // apply to three-byte pixels. Overlap mode uses the caller's table in place of the surface's
    // own.
    const uint8_t* protect = palette ? (mode == pmOverlap ? protectedAlways : s.Protected) : nullptr;
    for (int32_t i = 0; i < h && result == TPlacementResult::Drawn; ++i) {
        const int32_t cy = top + i;
        if (cy < 0 || cy >= image->Height)
            continue;
        // The span calls ask for columns x0 to x1, but the returned pointers are indexed by the
        // absolute column cx, not from x0.
        uint8_t* row = image->ReadLineSpan(cy, x0, x1 - x0);
        uint8_t* layer = s.LayerMask ? s.LayerMask->ReadLineSpan(cy, x0, x1 - x0) : nullptr;
        const bool layerBytes = s.LayerMask && s.LayerMask->BitsPerPixel == 8;
        const uint8_t* area = s.MaskArea ? s.MaskArea->ReadLineSpan(cy, x0, x1 - x0) : nullptr;
        const bool areaBytes = s.MaskArea && s.MaskArea->BitsPerPixel == 8;
        const uint8_t* src = placed.Pixels.Row(i);
        const uint8_t* shape = placed.Mask.Row(i);
        for (int32_t cx = x0; cx < x1; ++cx) {
            const int32_t j = cx - left;
            const uint32_t v = packedAt(src, j, bpp);
            const bool inside = shape[j] != 0;
            // A set pixel in the mask area blocks drawing whatever the mode.
            if (area && bitOrByte(area, cx, areaBytes))
                continue;
            const uint32_t current = packedAt(row, cx, bpp);
            if (protect && protect[current & 0xFF])
                continue;
            // The checkerboard is counted in motif coordinates, so it travels with the motif and
            // not with the image.
            const bool odd = ((i + j) & 1) != 0;
            bool write = false;
            uint32_t value = v;
            if (palette) {
                switch (mode) {
                case pmOff: write = inside; break;
                case pmNormal: write = inside && v != 1; break;
                // Over indexes 0 and 1 the gauze writes every motif index above 1, without asking
                // the mask; over other indexes it writes the odd squares inside the shape.
                case pmGauze: write = v != 1 && ((current <= 1) ? v > 1 : inside && odd); break;
                default:
                    // Overlap blends where both indexes are above 1, and writes the motif index
                    // directly over 0 or 1. A value of 255 from the blend branch means no index is
                    // to be written and ends the drawing with BlendFull.
                    if (v > 1) {
                        write = true;
                        if (current > 1) {
                            value = blend ? blend(current, v) : v;
                            if (value == 255) {
                                result = TPlacementResult::BlendFull;
                                write = false;
                            }
                        }
                    }
                    break;
                }
            } else {
                switch (mode) {
                case pmOff: write = inside; break;
                case pmNormal: write = inside && v != background; break;
                // Background pixels take the motif in full, already coloured ones only on the odd
                // squares.
                case pmGauze: write = inside && v != background && (current == background || odd); break;
                default:
                    write = inside && v != background;
                    if (write && blend)
                        value = blend(current, v);
                    break;
                }
            }
            if (result != TPlacementResult::Drawn)
                break;
            if (!write)
                continue;
            putPacked(row, cx, bpp, value);
            // Every pixel written also clears its layer mask entry, as a byte or as a single bit.
            if (layer) {
                if (layerBytes)
                    layer[cx] = 0;
                else
                    layer[cx >> 3] = uint8_t(layer[cx >> 3] & ~(0x80 >> (cx & 7)));
            }
        }
        // The row that stopped is not passed to WriteLineSpan, while rows finished before it stay
        // drawn.
        if (result != TPlacementResult::Drawn)
            break;
        if (s.LayerMask)
            s.LayerMask->WriteLineSpan(cy, x0, x1 - x0);
        image->WriteLineSpan(cy, x0, x1 - x0);
    }
    // Reached after BlendFull as well, so each opened line access is closed once, last opened
    // first.
    while (count > 0)
        held[--count]->EndLineAccess();
    return result;
}
