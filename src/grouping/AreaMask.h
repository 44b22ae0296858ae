// The part of an image a run covers: the work area's rectangle with its
// mask (8-bit: non-zero inside; 1-bit: bit set inside, most significant
// bit first), or the whole image when there is no selection.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cstdint>

struct TAreaMask {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    const kit::KitBitmap* Mask = nullptr;

    TAreaMask(const TUnionBitmap& image, const VQWorkArea* area)
    {
        Right = image.Width;
        Bottom = image.Height;
        if (!area || !area->Mask || !HasPixels(*area->Mask))
            return;
        Mask = &area->Mask->KitHandle;
        maskLeft_ = area->Bounds.left();
        maskTop_ = area->Bounds.top();
        Left = std::max(maskLeft_, 0);
        Top = std::max(maskTop_, 0);
        Right = std::min(maskLeft_ + Mask->width, image.Width);
        Bottom = std::min(maskTop_ + Mask->height, image.Height);
    }
    // Row y of the mask (image rows), or none without a selection.
    const uint8_t* MaskRow(int32_t y) const { return Mask ? Mask->row(y - maskTop_) : nullptr; }
    bool Inside(const uint8_t* maskRow, int32_t x) const
    {
        if (!maskRow)
            return true;
        const int32_t j = x - maskLeft_;
        return Mask->bitsPerPixel == 8 ? maskRow[j] != 0 : (maskRow[j >> 3] & (0x80 >> (j & 7))) != 0;
    }

private:
    int32_t maskLeft_ = 0, maskTop_ = 0;
};
