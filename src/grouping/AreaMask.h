// The part of an image a run covers: the work area's rectangle on the image,
// or the whole image when there is no selection. Which of its pixels are
// inside is the work area's own test, taken a row at a time.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct TAreaMask {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    const kit::KitBitmap* Mask = nullptr;  // none without a selection

    TAreaMask(const TUnionBitmap& image, const VQWorkArea* area)
    {
        Right = image.Width;
        Bottom = image.Height;
        if (area && area->Mask && HasPixels(*area->Mask)) {
            area_ = area;
            Mask = &area->Mask->KitHandle;
            Left = std::max(area->Bounds.left(), 0);
            Top = std::max(area->Bounds.top(), 0);
            Right = std::min(area->Bounds.left() + Mask->width, image.Width);
            Bottom = std::min(area->Bounds.top() + Mask->height, image.Height);
        }
        inside_.assign(size_t(std::max(Right - Left, 0)), 1);
    }
    // Row y's pixels Left .. Right - 1, a byte each: 1 inside (all of them
    // without a selection). Valid until the next call.
    const uint8_t* InsideRow(int32_t y)
    {
        if (area_)
            area_->SelectsSpan(Mask->row(y - area_->Bounds.top()), Left - area_->Bounds.left(), Right - Left,
                inside_.data());
        return inside_.data();
    }

private:
    const VQWorkArea* area_ = nullptr;
    std::vector<uint8_t> inside_;
};
