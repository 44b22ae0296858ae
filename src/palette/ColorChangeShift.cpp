#include "palette/ColorChangeShift.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <vector>

namespace {

using gdi::kernels::bitAt;

// The work area over the visited rectangle: its rows as the work area's own
// test gives them, a byte a pixel (1 selected) from the rectangle's left.
class ShiftSelection {
public:
    // The work area's, or none when the work area has no mask.
    ShiftSelection(const VQWorkArea* area, const TileRect& rect)
    {
        if (!area || !area->Mask)
            return;
        area_ = area;
        mask = area->Mask.get();
        left_ = rect.left;
        width_ = std::max(rect.right - rect.left, 0);
        selected_.resize(size_t(width_));
    }

    // Row y's bytes, or none without a mask or when the mask gives no row
    // (valid until the next call).
    const uint8_t* row(int32_t y)
    {
        if (!mask)
            return nullptr;
        const uint8_t* maskRow = mask->GetRow(y - area_->Bounds.y());
        if (!maskRow)
            return nullptr;
        area_->SelectsSpan(maskRow, left_ - area_->Bounds.x(), width_, selected_.data());
        return selected_.data();
    }
    // Whether pixel x (from the image's left edge) of a row is selected.
    bool inside(const uint8_t* row, int32_t x) const { return row[x - left_] != 0; }

    TSarvikBitmap* mask = nullptr;

private:
    const VQWorkArea* area_ = nullptr;
    int32_t left_ = 0, width_ = 0;
    std::vector<uint8_t> selected_;
};

// Line accesses begun in turn; each ends on every way out.
class ShiftLines {
public:
    bool image(TUnionBitmap* b) { return (image_ = b->BeginLineAccess() ? b : nullptr) != nullptr; }
    bool layerMask(TUnionBitmap* b) { return (mask_ = b->BeginLineAccess() ? b : nullptr) != nullptr; }
    bool before(TUnionBitmap* b) { return (undo_ = b->BeginUndoRead(nullptr) ? b : nullptr) != nullptr; }
    bool selection(TSarvikBitmap* b) { return (selection_ = b->BeginLineAccess() ? b : nullptr) != nullptr; }
    ~ShiftLines()
    {
        if (selection_)
            selection_->EndLineAccess();
        if (undo_)
            undo_->EndUndoLineAccess();
        if (mask_)
            mask_->EndLineAccess();
        if (image_)
            image_->EndLineAccess();
    }

private:
    TUnionBitmap* image_ = nullptr;
    TUnionBitmap* mask_ = nullptr;
    TUnionBitmap* undo_ = nullptr;
    TSarvikBitmap* selection_ = nullptr;
};

uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Channel sums of n pixels (B, G, R bytes): 16 pixels (48 bytes) at a time,
// each byte widened into a 16-bit lane, which cannot overflow within 256
// blocks; lane j of the block's byte half h of vector v is byte 16v + 8h + j.
using ShiftBytes16 = uint8_t __attribute__((vector_size(16)));
using ShiftWords8 = uint16_t __attribute__((vector_size(16)));

void addChannelSums(const uint8_t* p, int32_t n, uint64_t sums[3])
{
    const ShiftBytes16 zero {};
    int32_t i = 0;
    while (i + 16 <= n) {
        ShiftWords8 acc[3][2] = {};
        const int32_t blocks = std::min<int32_t>((n - i) / 16, 256);
        for (int32_t b = 0; b < blocks; ++b, i += 16) {
            const uint8_t* q = p + size_t(i) * 3;
            for (int v = 0; v < 3; ++v) {
                ShiftBytes16 bytes;
                std::memcpy(&bytes, q + 16 * v, 16);
                acc[v][0] += (ShiftWords8)__builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                    21, 6, 22, 7, 23);
                acc[v][1] += (ShiftWords8)__builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                    13, 29, 14, 30, 15, 31);
            }
        }
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < 2; ++h)
                for (int j = 0; j < 8; ++j)
                    sums[(16 * v + 8 * h + j) % 3] += acc[v][h][j];
    }
    for (; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            sums[c] += p[size_t(i) * 3 + size_t(c)];
}

// The preview's move of every pixel: each byte less its channel's offset,
// held within 0..255, as a saturating subtraction of the positive part and
// addition of the negative part, 16 pixels (three vectors, the channels in
// turn) at a time. Before and live may be the same row.
struct ShiftMove {
    explicit ShiftMove(const int d[3])
    {
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                table[c][v] = clampByte(v - d[c]);
        uint8_t sub[48], add[48];
        for (int i = 0; i < 48; ++i) {
            sub[i] = uint8_t(std::clamp(d[i % 3], 0, 255));
            add[i] = uint8_t(std::clamp(-d[i % 3], 0, 255));
        }
        for (int v = 0; v < 3; ++v) {
            subtract[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + 16 * v));
            addBack[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + 16 * v));
        }
    }

    void Pixels(const uint8_t* s, uint8_t* t, int32_t n) const
    {
        int32_t i = 0;
        for (; i + 16 <= n; i += 16, s += 48, t += 48)
            for (int v = 0; v < 3; ++v) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * v));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16 * v),
                    _mm_adds_epu8(_mm_subs_epu8(bytes, subtract[v]), addBack[v]));
            }
        for (; i < n; ++i, s += 3, t += 3) {
            t[0] = table[0][s[0]];
            t[1] = table[1][s[1]];
            t[2] = table[2][s[2]];
        }
    }

    uint8_t table[3][256];
    __m128i subtract[3];
    __m128i addBack[3];
};

// The same over pixels x .. end - 1 (before and live start at x), leaving
// those under the layer mask or outside the selection; with only, pixels of
// another colour get their before-state.
void shiftMasked(const uint8_t* before, uint8_t* live, int32_t x, int32_t end, const uint8_t* lm, const uint8_t* m,
    const ShiftSelection& sel, const uint8_t* only, const ShiftMove& move)
{
    for (; x < end; ++x, before += 3, live += 3) {
        if ((lm && bitAt(lm, x)) || (m && !sel.inside(m, x)))
            continue;
        const bool moves = !only || (before[0] == only[0] && before[1] == only[1] && before[2] == only[2]);
        for (int c = 0; c < 3; ++c)
            live[c] = moves ? move.table[c][before[c]] : before[c];
    }
}

} // namespace

ColorChangeShift::ColorChangeShift(const ColorChangeTarget& target) : target_(target) { }

TileRect ColorChangeShift::VisitedRect() const
{
    TUnionBitmap* image = target_.Image;
    if (!image)
        return {};
    TileRect rect { 0, 0, image->Width, image->Height };
    const VQWorkArea* wa = target_.WorkArea;
    if (wa && wa->Mask) {
        const QRect& b = wa->Bounds;
        rect.left = std::clamp(b.x(), 0, image->Width);
        rect.top = std::clamp(b.y(), 0, image->Height);
        rect.right = std::clamp(b.x() + std::min(b.width(), wa->Mask->Width), rect.left, image->Width);
        rect.bottom = std::clamp(b.y() + std::min(b.height(), wa->Mask->Height), rect.top, image->Height);
    }
    return rect;
}

TMessageCode ColorChangeShift::MoveToWorkingEntries(const std::array<uint8_t, 256>& table)
{
    TUnionBitmap* image = target_.Image;
    if (!image || image->BitsPerPixel != 8)
        return ErrNoMemory;
    const TileRect rect = VisitedRect();
    ShiftSelection sel(target_.WorkArea, rect);
    ShiftLines lines;
    if (!lines.image(image) || (sel.mask && !lines.selection(sel.mask)))
        return ErrNoMemory;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = image->ReadLine(y);
        const uint8_t* m = sel.row(y);
        if (!row || (sel.mask && !m))
            return ErrNoMemory;
        if (!m) {
            for (int32_t x = rect.left; x < rect.right; ++x)
                row[x] = table[row[x]];
        } else {
            for (int32_t x = rect.left; x < rect.right; ++x)
                if (sel.inside(m, x))
                    row[x] = table[row[x]];
        }
        image->WriteLine(y);
    }
    return NoError;
}

TMessageCode ColorChangeShift::AverageColour(std::array<uint8_t, 3>& bgr)
{
    bgr = {};
    TUnionBitmap* image = target_.Image;
    if (!image || image->BitsPerPixel != 24)
        return ErrNoMemory;
    const TileRect rect = VisitedRect();
    ShiftSelection sel(target_.WorkArea, rect);
    ShiftLines lines;
    if (!lines.image(image) || (sel.mask && !lines.selection(sel.mask)))
        return ErrNoMemory;
    uint64_t sums[3] {};
    uint64_t count = 0;
    const int32_t width = rect.right - rect.left;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = image->ReadLineSpan(y, rect.left, width);
        const uint8_t* m = sel.row(y);
        if (!row || (sel.mask && !m))
            return ErrNoMemory;
        if (!m) {
            addChannelSums(row + size_t(rect.left) * 3, width, sums);
            count += uint64_t(width);
            continue;
        }
        for (int32_t x = rect.left; x < rect.right; ++x) {
            if (!sel.inside(m, x))
                continue;
            for (int c = 0; c < 3; ++c)
                sums[c] += row[size_t(x) * 3 + size_t(c)];
            ++count;
        }
    }
    if (count)
        for (int c = 0; c < 3; ++c)
            bgr[size_t(c)] = uint8_t(sums[c] / count);
    return NoError;
}

TMessageCode ColorChangeShift::Preview(const ShiftOffsets& offsets)
{
    TUnionBitmap* image = target_.Image;
    if (!image || image->BitsPerPixel != 24)
        return ErrNoMemory;
    TUnionBitmap* layerMask = target_.LayerMask;
    if (layerMask
        && (layerMask->BitsPerPixel != 1 || layerMask->Width != image->Width || layerMask->Height != image->Height))
        return ErrNoMemory;
    const TileRect rect = VisitedRect();
    ShiftSelection sel(target_.WorkArea, rect);
    ShiftLines lines;
    if (!lines.image(image) || (layerMask && !lines.layerMask(layerMask)) || !lines.before(image)
        || (sel.mask && !lines.selection(sel.mask)))
        return ErrNoMemory;
    const int d[3] = { offsets.Blue, offsets.Green, offsets.Red };
    const ShiftMove move(d);
    const uint8_t* only = offsets.Only.data();
    // Each row tile by tile, from the before-state to the live pixels where
    // they lie; each tile is captured and marked as a line write takes it.
    // The before-state is read where the step keeps it, not loaded into a
    // tile of its own first.
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* lm = layerMask ? layerMask->ReadLine(y) : nullptr;
        const uint8_t* m = sel.row(y);
        if ((layerMask && !lm) || (sel.mask && !m))
            return ErrNoMemory;
        const bool plain = !lm && !m && !offsets.OneColour;
        for (int32_t x = rect.left; x < rect.right;) {
            const int32_t tile = image->TileIndexOf(x, y);
            const TileRect& tileRect = image->TileRects[0][size_t(tile)];
            const int32_t end = std::min(rect.right, tileRect.right);
            uint8_t* live = image->HeldWriteTileRow(tile, y);
            const uint8_t* before = live ? image->ReadUndoTileRow(tile, y) : nullptr;
            if (before) {
                const size_t at = size_t(x - tileRect.left) * 3;
                if (plain)
                    move.Pixels(before + at, live + at, end - x);
                else
                    shiftMasked(before + at, live + at, x, end, lm, m, sel, offsets.OneColour ? only : nullptr, move);
            }
            x = end;
        }
    }
    return NoError;
}

ShiftReference ColorChangeShift::Reference(const TPalette& palette, int first, int n)
{
    ShiftReference ref;
    if (n <= 0)
        return ref;
    for (int k = 0; k < n; ++k) {
        double h = 0, l = 0, s = 0;
        palette.GetHLS(first + k, h, l, s);
        if (h == NoHue) {
            ref.Lightness += l;
            continue;
        }
        if (k > 0) {
            const double mean = ref.Hue / k;
            if (mean < 180 && h >= mean + 180)
                h -= 360;
            else if (mean >= 180 && h <= mean - 180)
                h += 360;
        }
        ref.Hue += h;
        ref.Lightness += l;
        ref.Saturation += s;
    }
    ref.Hue /= n;
    ref.Lightness /= n;
    ref.Saturation /= n;
    if (ref.Hue < 0)
        ref.Hue += 360;
    else if (ref.Hue >= 360)
        ref.Hue -= 360;
    return ref;
}

void ColorChangeShift::ShiftHLS(const TPalette& originals, TPalette& palette, int first, int n,
    const ShiftReference& ref, double hue, double lightness, double saturation)
{
    const double dH = hue - ref.Hue, dL = lightness - ref.Lightness, dS = saturation - ref.Saturation;
    for (int k = 0; k < n; ++k) {
        double h = 0, l = 0, s = 0;
        originals.GetHLS(first + k, h, l, s);
        if (h == NoHue) {
            // A grey takes the shift's hue; the hue is kept within one turn
            // so the conversion never sees it more than a turn away.
            h = dH;
            s = dS;
        } else {
            h += dH;
            s += dS;
        }
        if (h < 0)
            h += 360;
        else if (h >= 360)
            h -= 360;
        l = std::clamp(l + dL, 0.0, 1.0);
        s = std::clamp(s, 0.0, 1.0);
        palette.SetHLS(first + k, h, l, s);
    }
}

void ColorChangeShift::ShiftCMY(const TPalette& originals, TPalette& palette, int first, int n,
    const ShiftReference& ref, double cyan, double magenta, double yellow)
{
    uint8_t r0 = 0, g0 = 0, b0 = 0;
    HLSToRGB(ref.Hue, ref.Lightness, ref.Saturation, r0, g0, b0);
    const int dR = int(std::trunc((255 - cyan) - r0));
    const int dG = int(std::trunc((255 - magenta) - g0));
    const int dB = int(std::trunc((255 - yellow) - b0));
    for (int k = 0; k < n; ++k) {
        const TColorData& c = originals.GetColorData(first + k);
        palette.SetRGB(first + k, clampByte(c.Red + dR), clampByte(c.Green + dG), clampByte(c.Blue + dB));
    }
}
