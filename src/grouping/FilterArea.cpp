/*
 * Copies a work rectangle out of a 24-bit image into a packed plane, and later copies the altered
 * rows back to the same place. Read sets the position and size that Write relies on, so it has to
 * succeed first, and the image must still have the size it had then.
 */
#include "grouping/FilterArea.h"

#include "grouping/AreaMask.h"
#include "imaging/UnionBitmap.h"

#include <cstring>

std::function<bool()> GroupingScratchFails;

bool TFilterArea::Read(TUnionBitmap& image, const VQWorkArea* workArea)
{
    if (image.BitsPerPixel != 24 || image.Width < 1 || image.Height < 1)
        return false;
    TAreaMask area(image, workArea);
    Left = area.Left;
    Top = area.Top;
    Width = std::max(area.Right - area.Left, 0);
    Height = std::max(area.Bottom - area.Top, 0);
    const size_t pixels = size_t(Width) * size_t(Height);
    // The mask is sized only when the work area has one, because Inside takes an empty mask to
    // mean that the whole rectangle counts.
    if (!Reserve(plane_, pixels * 3) || (area.Mask && !Reserve(mask_, pixels)))
        return false;
    if (pixels == 0)
        return true;
    if (!image.BeginLineAccess())
        return false;
    for (int32_t y = 0; y < Height; ++y) {
        const uint8_t* row = image.ReadLine(Top + y);
        if (!row) {
            image.EndLineAccess();
            return false;
        }
        std::memcpy(Row(y), row + size_t(Left) * 3, size_t(Width) * 3);
        if (area.Mask)
            std::memcpy(mask_.data() + size_t(y) * size_t(Width), area.InsideRow(Top + y), size_t(Width));
    }
    image.EndLineAccess();
    return true;
}

bool TFilterArea::Write(TUnionBitmap& image) const
{
    if (Width == 0 || Height == 0)
        return true;
    if (!image.BeginLineAccess())
        return false;
    const size_t span = size_t(Width) * 3;
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* row = image.ReadLine(Top + y);
        if (!row)
            continue;
        // The whole row goes back with no look at the mask, so a filter must itself leave the
        // pixels outside the mask as they were.
        const uint8_t* mine = Pixel(0, y);
        if (std::memcmp(row + size_t(Left) * 3, mine, span) == 0)
            continue;
        std::memcpy(row + size_t(Left) * 3, mine, span);
        image.WriteLine(Top + y);
    }
    image.EndLineAccess();
    return true;
}
