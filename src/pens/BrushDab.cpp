#include "pens/BrushDab.h"

#include "imaging/LineItr.h"
#include "imaging/SarvikRandom.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushStamps.h"
#include "views/VQLayerImage.h"

#include <algorithm>

namespace {

// One stamp row's pixels in image columns, clipped to the image.
struct Span {
    int32_t y = 0;
    int32_t first = 0;
    int32_t last = -1;
    bool empty() const { return last < first; }
    int32_t length() const { return last - first + 1; }
};

// Calls paint(span) for every stamp row of the dab that has pixels inside
// a width x height image.
template <typename Paint>
void forEachSpan(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y, int32_t width,
    int32_t height, Paint&& paint)
{
    const int32_t u0 = TBrushStamps::ScanFirst(size);
    const int32_t u1 = TBrushStamps::ScanLast(size);
    for (int32_t u = u0; u <= u1; ++u) {
        Span span;
        span.y = y - TBrushStamps::Centre + u;
        if (span.y < 0 || span.y >= height)
            continue;
        const TBrushStamps::Run run = stamps.RowRun(shape, size, u);
        span.first = std::max(x - TBrushStamps::Centre + run.First, 0);
        span.last = std::min(x - TBrushStamps::Centre + run.Last, width - 1);
        if (!span.empty())
            paint(span);
    }
}

TUnionBitmap* imageOf(const LineItr& itr)
{
    return itr.View ? itr.View->ActiveImage() : nullptr;
}

// The shared walk of the plain and crayon brushes; keep(X) decides per
// pixel inside the stamp and the image, after the colour selection.
template <typename Keep>
bool paintDab(LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, const TDabSettings& settings, Keep&& keep)
{
    TUnionBitmap* image = imageOf(itr);
    if (!settings.Stamps || !TBrushStamps::HasStamp(settings.Shape, size) || !image || !itr.HasPens())
        return true;
    itr.SetProtect(settings.Protect);
    itr.SetPenValue(value);
    if (!itr.Begin())
        return false;
    const uint8_t* chosen = image->BitsPerPixel == 8 ? settings.ChosenColours : nullptr;
    forEachSpan(*settings.Stamps, settings.Shape, size, x, y, image->Width, image->Height, [&](const Span& span) {
        itr.SetRow(span.y, span.first, span.length());
        for (int32_t X = span.first; X <= span.last; ++X) {
            if (!keep(X))
                continue;
            if (chosen && !chosen[itr.PixelValue(X) & 0xFF])
                continue;
            itr.Put(X);
        }
        itr.WriteRow(span.y, span.first, span.length());
    });
    itr.End();
    return true;
}

} // namespace

bool PaintBrushDab(LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, const TDabSettings& settings)
{
    return paintDab(itr, x, y, value, size, settings, [](int32_t) { return true; });
}

int32_t CrayonThreshold(int32_t density, int32_t size)
{
    static constexpr int32_t Bases[] = { 5000, 12000, 18000, 24000 };
    const int32_t base = density >= 1 && density <= 4 ? Bases[density - 1] : 30000;
    return base / std::max(size, 1);
}

bool PaintCrayonDab(
    LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, int32_t threshold, const TDabSettings& settings)
{
    return paintDab(itr, x, y, value, size, settings, [threshold](int32_t) { return TSarvikRandom::Rand() < threshold; });
}

bool PaintMaskDab(
    TUnionBitmap& mask, int32_t x, int32_t y, int32_t size, const TBrushStamps& stamps, int32_t shape, bool erase)
{
    if (!TBrushStamps::HasStamp(shape, size))
        return true;
    if (!mask.BeginLineAccess())
        return false;
    const bool bits = mask.BitsPerPixel == 1;
    forEachSpan(stamps, shape, size, x, y, mask.Width, mask.Height, [&](const Span& span) {
        uint8_t* row = mask.ReadLineSpan(span.y, span.first, span.length());
        if (!row)
            return;
        if (!bits) {
            std::fill(row + span.first, row + span.last + 1, uint8_t(erase ? 0 : 15));
        } else {
            for (int32_t X = span.first; X <= span.last; ++X) {
                const uint8_t bit = uint8_t(0x80 >> (X & 7));
                row[X >> 3] = erase ? uint8_t(row[X >> 3] & ~bit) : uint8_t(row[X >> 3] | bit);
            }
        }
        mask.WriteLineSpan(span.y, span.first, span.length());
    });
    mask.EndLineAccess();
    return true;
}

uint32_t SpreadColour(uint32_t first, uint32_t second, uint32_t position, uint32_t maxPressure)
{
    const uint32_t m = maxPressure ? maxPressure : 1;
    const uint32_t p = std::min(position, m);
    uint32_t colour = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t a = (first >> shift) & 0xFF;
        const uint32_t b = (second >> shift) & 0xFF;
        const uint32_t c = a < b ? a + p * (b - a) / m : b + (m - p) * (a - b) / m;
        colour |= (c & 0xFF) << shift;
    }
    return colour;
}
