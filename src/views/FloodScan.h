// Scanline flood fills over a tiled image and the layer mask beside it, on an
// explicit stack of points (no recursion, so a region of any shape costs
// stack memory, never call depth).
//
// A popped point is filled without testing; its row is extended right and
// left while the test holds; then each run of passing pixels of the rows
// below and above (within the span just filled) is pushed once, by its last
// pixel. The row above is pushed last and so taken first.
//
// With a marking bitmap every taken pixel is marked and a marked pixel stops
// a scan and is never pushed, so the test need not know filled pixels.
// Without one the test must refuse what the fill has changed, or the fill
// does not end.
//
// The test (image row, mask row or none, x, y) and the fill (row, x) are
// template arguments so that a caller's lambdas are inlined: the per-pixel
// work stays a compare and a store.
#pragma once

#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace floodscan {

// Rows of one bitmap held in its line buffers: a row still held is not read
// again, and the row being filled stays held while its neighbours are read.
class RowCache {
public:
    static constexpr int Slots = 3;

    // A missing bitmap gives no rows (Row returns none) and is no failure.
    bool Begin(TUnionBitmap* bitmap)
    {
        bitmap_ = bitmap;
        if (!bitmap_)
            return true;
        if (!bitmap_->BeginLineAccessN(Slots)) {
            bitmap_ = nullptr;
            return false;
        }
        begun_ = true;
        return true;
    }
    void End()
    {
        if (begun_)
            bitmap_->EndLineAccess();
        begun_ = false;
        bitmap_ = nullptr;
    }
    ~RowCache() { End(); }

    uint8_t* Row(int32_t y)
    {
        if (!bitmap_)
            return nullptr;
        int oldest = 0;
        for (int i = 0; i < Slots; ++i) {
            if (rows_[i] == y) {
                used_[i] = ++clock_;
                return data_[i];
            }
            if (used_[i] < used_[oldest])
                oldest = i;
        }
        uint8_t* line = bitmap_->ReadLineTo(y, oldest);
        rows_[oldest] = line ? y : -1;
        data_[oldest] = line;
        used_[oldest] = ++clock_;
        return line;
    }

    // Writes back x .. x + length - 1 of row y, which Row gave last.
    void WriteSpan(int32_t y, int32_t x, int32_t length)
    {
        for (int i = 0; i < Slots; ++i)
            if (rows_[i] == y) {
                bitmap_->WriteLineSpanFrom(y, x, i, length);
                return;
            }
    }

private:
    TUnionBitmap* bitmap_ = nullptr;
    bool begun_ = false;
    int32_t rows_[Slots] {-1, -1, -1};
    uint8_t* data_[Slots] {};
    uint64_t used_[Slots] {};
    uint64_t clock_ = 0;
};

// The 1-bit marking rows, pixel x of a row in bit 0x80 >> (x mod 8) of its
// byte x / 8.
struct Marks {
    uint8_t* Bits = nullptr;
    int32_t Stride = 0;

    bool Marked(int32_t x, int32_t y) const
    {
        return (Bits[size_t(y) * size_t(Stride) + size_t(x >> 3)] & (0x80u >> (x & 7))) != 0;
    }
    void Mark(int32_t x, int32_t y)
    {
        uint8_t& b = Bits[size_t(y) * size_t(Stride) + size_t(x >> 3)];
        b = uint8_t(b | (0x80u >> (x & 7)));
    }
};

struct NoFill {
    void operator()(uint8_t*, int32_t) const { }
};

struct Point {
    int32_t x;
    int32_t y;
};

// The bounds of a fill over image: the given ones clipped to the image, or
// the whole image.
inline TileRect ClipBounds(const TUnionBitmap& image, const TileRect* bounds)
{
    TileRect b {0, 0, image.Width, image.Height};
    if (bounds) {
        b.left = std::max(b.left, bounds->left);
        b.top = std::max(b.top, bounds->top);
        b.right = std::min(b.right, bounds->right);
        b.bottom = std::min(b.bottom, bounds->bottom);
    }
    return b;
}

// Fills (and with marks, marks) the region of seed; result grows to cover
// every pixel taken. False when the seed lies outside the bounds or a row
// cannot be read. With writeBack each filled span goes back into the image
// (with undo capture).
template <bool Marking, class Test, class Fill>
bool Scan(TUnionBitmap& image, TUnionBitmap* mask, const TileRect& bounds, Point seed, Test&& test,
    Fill&& fill, bool writeBack, Marks marks, TileRect& result)
{
    result = TileRect {seed.x, seed.y, seed.x + 1, seed.y + 1};
    if (seed.x < bounds.left || seed.x >= bounds.right || seed.y < bounds.top || seed.y >= bounds.bottom)
        return false;
    RowCache lines;
    RowCache maskLines;
    if (!lines.Begin(&image))
        return false;
    if (!maskLines.Begin(mask))
        return false;
    const bool withMask = mask != nullptr;
    auto taken = [&](int32_t x, int32_t y) {
        if constexpr (Marking)
            return marks.Marked(x, y);
        else
            return false;
    };
    auto take = [&](uint8_t* line, int32_t x, int32_t y) {
        fill(line, x);
        if constexpr (Marking)
            marks.Mark(x, y);
    };
    std::vector<Point> stack;
    stack.push_back(seed);
    bool first = true;
    // Pushes the last pixel of each run of row ny that passes, within from .. to.
    auto pushRuns = [&](int32_t ny, int32_t from, int32_t to) -> bool {
        const uint8_t* line = lines.Row(ny);
        const uint8_t* maskLine = withMask ? maskLines.Row(ny) : nullptr;
        if (!line || (withMask && !maskLine))
            return false;
        bool inRun = false;
        for (int32_t x = from; x <= to; ++x) {
            const bool pass = !taken(x, ny) && test(line, maskLine, x, ny);
            if (pass)
                inRun = true;
            else if (inRun) {
                stack.push_back(Point {x - 1, ny});
                inRun = false;
            }
        }
        if (inRun)
            stack.push_back(Point {to, ny});
        return true;
    };
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        // A point pushed twice was taken by the first.
        if (!first && taken(p.x, p.y))
            continue;
        first = false;
        uint8_t* line = lines.Row(p.y);
        const uint8_t* maskLine = withMask ? maskLines.Row(p.y) : nullptr;
        if (!line || (withMask && !maskLine))
            return false;
        take(line, p.x, p.y);
        int32_t j = p.x;
        while (j + 1 < bounds.right && !taken(j + 1, p.y) && test(line, maskLine, j + 1, p.y))
            take(line, ++j, p.y);
        int32_t e = p.x;
        while (e - 1 >= bounds.left && !taken(e - 1, p.y) && test(line, maskLine, e - 1, p.y))
            take(line, --e, p.y);
        result.left = std::min(result.left, e);
        result.right = std::max(result.right, j + 1);
        result.top = std::min(result.top, p.y);
        result.bottom = std::max(result.bottom, p.y + 1);
        if (writeBack)
            lines.WriteSpan(p.y, e, j - e + 1);
        if (p.y + 1 < bounds.bottom && !pushRuns(p.y + 1, e, j))
            return false;
        if (p.y - 1 >= bounds.top && !pushRuns(p.y - 1, e, j))
            return false;
    }
    return true;
}

// Marks every pixel of area (clipped to bounds and the image) that passes;
// result covers them, and stays inverted (right <= left) when none does.
template <class Test>
bool Select(TUnionBitmap& image, TUnionBitmap* mask, const TileRect& area, const TileRect& bounds, Test&& test,
    Marks marks, TileRect& result)
{
    result = TileRect {area.right, area.bottom, area.left, area.top};
    int32_t maxX = area.left - 1, maxY = area.top - 1;
    int32_t minX = area.right, minY = area.bottom;
    RowCache lines;
    RowCache maskLines;
    if (!lines.Begin(&image) || !maskLines.Begin(mask))
        return false;
    const int32_t fromX = std::max(area.left, bounds.left);
    const int32_t toX = std::min(area.right, bounds.right);
    for (int32_t y = std::max(area.top, bounds.top); y < area.bottom && y < bounds.bottom; ++y) {
        const uint8_t* line = lines.Row(y);
        const uint8_t* maskLine = mask ? maskLines.Row(y) : nullptr;
        if (!line || (mask && !maskLine))
            return false;
        bool any = false;
        for (int32_t x = fromX; x < toX; ++x)
            if (test(line, maskLine, x, y)) {
                marks.Mark(x, y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                any = true;
            }
        if (any) {
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    result.left = std::min(result.left, minX);
    result.top = std::min(result.top, minY);
    result.right = std::max(result.right, maxX) + 1;
    result.bottom = std::max(result.bottom, maxY) + 1;
    return true;
}

} // namespace floodscan
