/*
 * Draws a single brush, crayon or mask dab by opening a TBrushDabWriter, painting once and closing
 * it again. The brush and crayon go through paintDab, which takes the image from the iterator's
 * view, while the mask dab opens its mask directly. A true result also covers the cases with
 * nothing to draw; false means that access could not begin.
 */
#include "pens/BrushDab.h"

#include "imaging/LineItr.h"
#include "imaging/DocumentHost.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushDabWriter.h"
#include "pens/BrushStamps.h"

#include <algorithm>

namespace {

// One dab through a writer of its own: the iterator's access and the tiles
// are taken for this dab only.
template <typename Paint>
bool paintDab(LineItr& itr, const TDabSettings& settings, int32_t size, Paint&& paint)
{
    TUnionBitmap* image = itr.View ? itr.View->ActiveImage() : nullptr;
    if (!settings.Stamps || !TBrushStamps::HasStamp(settings.Shape, size) || !image || !itr.HasPens())
        return true;
    // Must come before Begin, which copies the pen's protected palette entries into the writer.
    itr.SetProtect(settings.Protect);
    TBrushDabWriter writer;
    if (!writer.Begin(itr, settings.ChosenColours))
        return false;
    paint(writer);
    writer.End();
    return true;
}

} // namespace

bool PaintBrushDab(LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, const TDabSettings& settings)
{
    return paintDab(itr, settings, size,
        [&](TBrushDabWriter& writer) { writer.Brush(*settings.Stamps, settings.Shape, size, x, y, value); });
}

int32_t CrayonThreshold(int32_t density, int32_t size)
{
    static constexpr int32_t Bases[] = { 5000, 12000, 18000, 24000 };
    // Density 2 at size 7 gives 12000 / 7 = 1714, so about 5 in 100 draws from 0..32767 pass.
    const int32_t base = density >= 1 && density <= 4 ? Bases[density - 1] : 30000;
    return base / std::max(size, 1);
}

bool PaintCrayonDab(
    LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, int32_t threshold, const TDabSettings& settings)
{
    return paintDab(itr, settings, size, [&](TBrushDabWriter& writer) {
        writer.Crayon(*settings.Stamps, settings.Shape, size, x, y, value, threshold);
    });
}

bool PaintMaskDab(
    TUnionBitmap& mask, int32_t x, int32_t y, int32_t size, const TBrushStamps& stamps, int32_t shape, bool erase)
{
    if (!TBrushStamps::HasStamp(shape, size))
        return true;
    TBrushDabWriter writer;
    if (!writer.BeginMask(mask, erase))
        return false;
    writer.Mask(stamps, shape, size, x, y);
    writer.End();
    return true;
}

uint32_t SpreadColour(uint32_t first, uint32_t second, uint32_t position, uint32_t maxPressure)
{
    // A maximum of 0 counts as 1, which keeps the divisions below defined.
    const uint32_t m = maxPressure ? maxPressure : 1;
    const uint32_t p = std::min(position, m);
    uint32_t colour = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t a = (first >> shift) & 0xFF;
        const uint32_t b = (second >> shift) & 0xFF;
        // Branching on the larger channel keeps the unsigned differences from wrapping. From 200
        // to 100 with p = 1 and m = 4 the result is 100 + 3 x 100 / 4 = 175.
        const uint32_t c = a < b ? a + p * (b - a) / m : b + (m - p) * (a - b) / m;
        colour |= (c & 0xFF) << shift;
    }
    return colour;
}
