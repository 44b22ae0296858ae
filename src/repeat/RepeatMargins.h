// The margins of a repeat window: every window pixel outside the unit takes
// the unit pixel it repeats, by the repeat kind and drop.
#pragma once

#include "foundation/MessageCode.h"
#include "repeat/RepeatGeometry.h"

#include <cstdint>
#include <functional>

class TUnionBitmap;

// Fills the margins of the window in the bitmap (8 or 24 bits, or a 1-bit
// mask), row by row; the parts of the window outside the bitmap are left
// out. 0, or ErrNoMemory when the line access cannot begin. rowsDone, when
// given, hears now and then how many of the rows are done.
TMessageCode FillRepeatMargins(TUnionBitmap& bitmap, const TRepeatGeometry& geometry,
    const std::function<void(int32_t done, int32_t rows)>& rowsDone = nullptr);
