// The copy page's layout: copies of the copy window laid row by row from
// the canvas's top-left corner, a copy stepping to the next row when the
// one after it would not end inside the canvas; the copy picture and mask
// stretched from the window; the canvas painted with the copies.
#pragma once

#include "foundation/MessageCode.h"
#include "mapping3d/Data3D.h"

#include <QString>

class TUnionBitmap;

namespace copylayout {

constexpr int32_t MaxCopies = 15;  // further copies after copy 0
constexpr int32_t CopyPointsStep = 5;

// The position after `at` for copies of `size` on a canvas `canvasWidth` wide.
TPointI NextPosition(TPointI at, TPointI size, int32_t canvasWidth);
// Copy k, k steps from copy 0 at (0, 0).
TPointI PositionOf(int32_t k, TPointI size, int32_t canvasWidth);
// Whether `count` copies after copy 0 fit on the canvas.
bool CopiesFit(int32_t count, int32_t height, int32_t width, int32_t canvasWidth, int32_t canvasHeight);
// Shrinks (width, height), keeping the proportions of the size given, one
// pixel at a time until the copies fit; false (size unchanged) when not
// even 1 x 1 fits.
bool ShrinkCopySize(int32_t count, int32_t& width, int32_t& height, int32_t canvasWidth, int32_t canvasHeight);
// Records the next copy position; CopyPoints grows by CopyPointsStep.
// False without memory.
bool AddCopyPosition(TData3D& data, int32_t canvasWidth);
// The copy whose rectangle holds (x, y), -1 none.
int32_t CopyAt(const TData3D& data, int32_t x, int32_t y);
// Drops copy `index` (not copy 0, the one the others repeat).
bool RemoveCopy(TData3D& data, int32_t index);
// The canvas size that holds `copies` copies of the window in a square-ish
// arrangement, for the message when they do not fit.
TPointI NeededSize(int32_t copies, TPointI window);
// That size in the canvas unit (0 dots, 1 inches, 2 centimetres at dpi),
// followed by a blank.
QString NeededSizeText(TPointI size, int unit, int dpi);

// CopyBitmap (hue, lightness, saturation) of CopySize stretched from the
// CopyWindow of BaseImage; 0 or 0x40000010 / 0x40000011.
TMessageCode MakeCopyBitmap(TData3D& data);
// CopyMask of CopySize from the window of the 1-bit mask; none without one.
TMessageCode MakeCopyMask(TData3D& data, TUnionBitmap* mask);
// The canvas filled with the background (COLORREF) and the copy picture
// in RGB drawn at every copy position; false when it could not be written.
bool PaintCopies(const TData3D& data, TUnionBitmap& image, uint32_t background);

} // namespace copylayout
