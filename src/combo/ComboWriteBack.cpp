/*
 * Scans 8-bit bitmaps for the indices they use and writes a recoloured slot back into the design.
 * WriteSlotIntoDesign gets m from HighestUsedIndex and tests for room before it changes anything.
 * Pixels are written before the palette, so failing to reach the lines leaves the palette
 * unchanged.
 */
#include "combo/ComboWriteBack.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>

int HighestUsedIndex(TUnionBitmap& design)
{
    if (design.BitsPerPixel != 8 || !design.BeginLineAccess())
        return -1;
    uint8_t m = 0;
    // Stops early at 255, as no higher index can follow.
    for (int32_t y = 0; y < design.Height && m < 255; ++y) {
        const uint8_t* row = design.ReadLine(y);
        m = std::max(m, *std::max_element(row, row + design.Width));
    }
    design.EndLineAccess();
    return m;
}

bool UsesIndexIn(TUnionBitmap& bitmap, int first, int last)
{
    if (bitmap.BitsPerPixel != 8)
        return false;
    if (!bitmap.BeginLineAccess())
        return true;
    bool found = false;
    for (int32_t y = 0; y < bitmap.Height && !found; ++y) {
        const uint8_t* row = bitmap.ReadLine(y);
        found = std::any_of(row, row + bitmap.Width, [first, last](uint8_t p) { return p >= first && p <= last; });
    }
    bitmap.EndLineAccess();
    return found;
}

TMessageCode WriteSlotIntoDesign(TUnionBitmap& design, const QPoint& at, const QImage& slotImage,
    const TPalette& slot, TPalette& designPalette)
{
    const int m = HighestUsedIndex(design);
    if (m < 0)
        return ErrNoMemory;
    // The new block must end below entry 252: m = 125 ends at 250 and passes, 126 would reach 252.
    if (2 * m >= 252)
        return ComboPaletteFull;
    if (m == 0)
        return 0;
    const QRect target = QRect(at, slotImage.size()).intersected(QRect(0, 0, design.Width, design.Height));
    if (!design.BeginLineAccess())
        return ErrNoMemory;
    const uint8_t shift = uint8_t(m);
    for (int32_t y = target.top(); y <= target.bottom(); ++y) {
        // Skips the part of the picture left of or above the design. With at.x() = -3 reading
        // starts at its fourth pixel.
        const uint8_t* from = slotImage.constScanLine(y - at.y()) + (target.left() - at.x());
        uint8_t* row = design.ReadLine(y) + target.left();
        // With m = 40, pixel 3 becomes 43, and entry 43 receives the slot's colour 3 below.
        std::transform(from, from + target.width(), row, [shift](uint8_t p) { return uint8_t(p + shift); });
        design.WriteLine(y);
    }
    design.EndLineAccess();
    for (int k = 1; k <= m; ++k)
        designPalette.AssignColor(m + k, slot.GetColorData(k));
    designPalette.SetUseColor(uint16_t(2 * m));
    return 0;
}
