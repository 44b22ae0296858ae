/*
 * Composes print images from copies of a tile and draws the black-framed cells of mosaics.
 * TileFill works out each row's or column's shift and sends every piece through placeTilePiece,
 * which copies it and then lets MaskByWorkArea whiten what the selection leaves out. The first
 * failed piece stops the fill and leaves the earlier ones in place. The two frame functions share
 * one walk over the clipped cell and differ in how they write a line. Line access is begun and
 * ended within each masking or framing call.
 */
#include "repeat/TileFill.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>

namespace {

// One piece of the tile, 1:1, then the selection's shape on it.
bool placeTilePiece(TUnionBitmap& destination, TUnionBitmap& source, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
    int32_t w, int32_t h, const VQWorkArea* workArea)
{
    // An empty piece counts as placed, so callers need not test for it.
    if (w <= 0 || h <= 0)
        return true;
    if (!destination.StretchRowsFrom(dx, dy, w, h, source, sx, sy, w, h, gdi::SRCCOPY))
        return false;
    if (!workArea || !workArea->Mask)
        return true;
    // Masking comes after the copy, since the copy would overwrite the whitened pixels.
    return MaskByWorkArea(destination, TileRect { dx, dy, dx + w, dy + h }, TileRect { sx, sy, sx + w, sy + h },
        *workArea);
}

int32_t positiveShift(int64_t drop, int32_t index, int32_t length)
{
    if (length <= 0)
        return 0;
    // The product is taken in 64 bits so a large drop cannot overflow, and C++ keeps the sign of a
    // negative remainder: drop -3, index 2 and length 10 give -6, which becomes 4.
    const int64_t s = (drop * index) % length;
    return int32_t(s < 0 ? s + length : s);
}

// Lays one row or column of count tiles; `along` is its fixed position on the other axis. With
// unit 10, shift 3 and count 3 the tile's last 3 pixels go to 0, whole tiles to 3 and 13, and its
// first 7 pixels to 23, ending at 30 as without a shift.
bool fillShiftedLine(TUnionBitmap& destination, TUnionBitmap& source, const TileRect& rect, int32_t f, int32_t g,
    int32_t count, int32_t along, int32_t shift, bool rowsShifted, const VQWorkArea* workArea)
{
    // Along a row (kind 1) the pieces advance in x; along a column (kind 2) in y.
    auto place = [&](int32_t offset, int32_t sourceOffset, int32_t length) {
        if (rowsShifted)
            return placeTilePiece(destination, source, offset, along, rect.left + sourceOffset, rect.top, length, g,
                workArea);
        return placeTilePiece(destination, source, along, offset, rect.left, rect.top + sourceOffset, f, length,
            workArea);
    };
    const int32_t unit = rowsShifted ? f : g;
    if (shift == 0) {
        for (int32_t j = 0; j < count; ++j)
            if (!place(unit * j, 0, unit))
                return false;
        return true;
    }
    if (!place(0, unit - shift, shift))
        return false;
    for (int32_t j = 0; j + 1 < count; ++j)
        if (!place(shift + unit * j, 0, unit))
            return false;
    return place(shift + unit * (count - 1), 0, unit - shift);
}

} // namespace

bool TileFill(TUnionBitmap& destination, int32_t drop, TUnionBitmap& source, int kind, const TileRect& rect,
    int32_t f, int32_t g, int32_t columns, int32_t rows, const VQWorkArea* workArea)
{
    // An empty layout is a success with nothing drawn.
    if (f <= 0 || g <= 0 || columns <= 0 || rows <= 0)
        return true;
    // The shift wraps at the tile's width f for rows and at its height g for columns, so it stays
    // shorter than one tile.
    if (kind == tfRowsShifted) {
        for (int32_t i = 0; i < rows; ++i)
            if (!fillShiftedLine(destination, source, rect, f, g, columns, g * i, positiveShift(drop, i, f), true,
                    workArea))
                return false;
        return true;
    }
    if (kind == tfColumnsShifted) {
        for (int32_t i = 0; i < columns; ++i)
            if (!fillShiftedLine(destination, source, rect, f, g, rows, f * i, positiveShift(drop, i, g), false,
                    workArea))
                return false;
        return true;
    }
    // Any other kind lands here, and drop has no effect.
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            if (!placeTilePiece(destination, source, f * j, g * i, rect.left, rect.top, f, g, workArea))
                return false;
    return true;
}

bool MaskByWorkArea(TUnionBitmap& destination, const TileRect& destinationRect, const TileRect& sourceRect,
    const VQWorkArea& workArea)
{
    if (!workArea.Mask)
        return true;
    const kit::KitBitmap& mask = workArea.Mask->KitHandle;
    if (!mask.allocated)
        return false;
    // Clipping moves the loop bounds but not the origin that mask positions are measured from, so
    // a rectangle starting left of or above the image still lines up with its source.
    const int32_t left = std::max(destinationRect.left, 0);
    const int32_t right = std::min(destinationRect.right, destination.Width);
    if (left >= right)
        return true;
    if (!destination.BeginLineAccess())
        return false;
    const bool eightBit = destination.BitsPerPixel == 8;
    // Any depth other than 8 bits is walked as three bytes a pixel.
    const int32_t pixelBytes = eightBit ? 1 : 3;
    for (int32_t dy = std::max(destinationRect.top, 0); dy < std::min(destinationRect.bottom, destination.Height);
         ++dy) {
        // Mask rows count from the selection's bounds: destination top -2, source top 10 and
        // bounds top 5 put dy 0 on mask row 7.
        const int32_t my = sourceRect.top + (dy - destinationRect.top) - workArea.Bounds.top();
        uint8_t* row = destination.ReadLine(dy);
        if (!row)
            continue;
        // A row beyond the mask is passed on as null, and SelectsAt decides what that means.
        const uint8_t* maskRow = my >= 0 && my < mask.height ? mask.row(my) : nullptr;
        bool changed = false;
        for (int32_t dx = left; dx < right; ++dx) {
            const int32_t mx = sourceRect.left + (dx - destinationRect.left) - workArea.Bounds.left();
            if (workArea.SelectsAt(maskRow, mx))
                continue;
            std::fill_n(row + size_t(dx) * size_t(pixelBytes), pixelBytes, uint8_t(255));
            changed = true;
        }
        // A line that lies wholly inside the selection is not written back.
        if (changed)
            destination.WriteLine(dy);
    }
    destination.EndLineAccess();
    return true;
}

namespace {

template <class FillRow>
void drawFramedCell(TUnionBitmap& bitmap, int32_t column, int32_t row, int32_t cw, int32_t ch, FillRow&& fillRow)
{
    // Starting one pixel early puts this cell's left edge on the previous cell's right edge: with
    // cw 10, column 0 covers pixels 0 to 9 and column 1 covers 9 to 19.
    const int32_t left = column == 0 ? 0 : cw * column - 1;
    const int32_t top = row == 0 ? 0 : ch * row - 1;
    const int32_t right = std::min(cw * (column + 1), bitmap.Width);
    const int32_t bottom = std::min(ch * (row + 1), bitmap.Height);
    // Line access is tried last, so an empty cell returns without having begun it.
    if (left >= right || top >= bottom || !bitmap.BeginLineAccess())
        return;
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        if (!line)
            continue;
        // The first and last rows are taken after clipping, so a cell cut off by the bitmap still
        // closes its frame at the edge.
        fillRow(line, left, right, y == top || y == bottom - 1);
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

} // namespace

void DrawTileFrame8(TUnionBitmap& bitmap, int32_t column, int32_t row, int32_t cw, int32_t ch, uint8_t index)
{
    drawFramedCell(bitmap, column, row, cw, ch, [index](uint8_t* line, int32_t left, int32_t right, bool border) {
        if (border) {
            std::fill(line + left, line + right, uint8_t(0));
            return;
        }
        line[left] = 0;
        std::fill(line + left + 1, line + right - 1, index);
        line[right - 1] = 0;
    });
}

void DrawTileFrame24(TUnionBitmap& bitmap, int32_t column, int32_t row, int32_t cw, int32_t ch, uint32_t color)
{
    // The colour has red lowest, while the pixel bytes are written blue, green, red.
    const uint8_t r = uint8_t(color), g = uint8_t(color >> 8), b = uint8_t(color >> 16);
    drawFramedCell(bitmap, column, row, cw, ch, [=](uint8_t* line, int32_t left, int32_t right, bool border) {
        for (int32_t x = left; x < right; ++x) {
            uint8_t* p = line + size_t(x) * 3;
            const bool edge = border || x == left || x == right - 1;
            p[0] = edge ? 0 : b;
            p[1] = edge ? 0 : g;
            p[2] = edge ? 0 : r;
        }
    });
}
