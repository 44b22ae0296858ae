/*
 * Works on images whose bytes are palette indices: counts the indices in use, hands palette
 * channels to the automatic grouping, overwrites what lies outside a mask, maps indices to chosen
 * colours, and replaces a pixel by the majority of its 3 x 3 block. A run opens line access, walks
 * the rows, passes each row it may have changed to WriteLine and closes access again. The majority
 * filter also opens the history step's lines, because it must read the old pixels while it writes
 * the new ones.
 */
#include "grouping/GroupingRuns.h"

#include "grouping/AreaMask.h"
#include "grouping/AutoGrouping.h"
#include "grouping/SelectionRuns.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Indexed by size item, then orientation: four lines of three cells, then an upright and a
// diagonal cross of five, then the full block of nine. The empty entries are out of reach, since
// FilterPattern clamps the orientation to what the size offers.
const std::array<std::array<TFilterPattern, 4>, 3> Patterns = { {
    { { { 0, 0, 0, 1, 1, 1, 0, 0, 0 }, { 0, 0, 1, 0, 1, 0, 1, 0, 0 }, { 0, 1, 0, 0, 1, 0, 0, 1, 0 },
        { 1, 0, 0, 0, 1, 0, 0, 0, 1 } } },
    { { { 0, 1, 0, 1, 1, 1, 0, 1, 0 }, { 1, 0, 1, 0, 1, 0, 1, 0, 1 }, {}, {} } },
    { { { 1, 1, 1, 1, 1, 1, 1, 1, 1 }, {}, {}, {} } },
} };

} // namespace

int CountUsedGroupingColors(TUnionBitmap& image, const VQWorkArea* area)
{
    TAreaMask run(image, area);
    if (!image.BeginLineAccess())
        return -1;
    std::array<bool, 256> used {};
    for (int32_t y = run.Top; y < run.Bottom; ++y) {
        const uint8_t* row = image.ReadLine(y);
        const uint8_t* inside = run.InsideRow(y);
        for (int32_t x = run.Left; x < run.Right; ++x)
            if (inside[x - run.Left])
                used[row[x]] = true;
    }
    image.EndLineAccess();
    // The end is exclusive, so this covers indices 1 to 251; 0 and 252 to 255 are marked above but
    // not counted.
    return int(std::count(used.begin() + 1, used.begin() + 252, true));
}

bool FillGroupingChannels(TAutoGrouping& grouping, TUnionBitmap& image, const RGBQUAD* palette, int32_t left,
    int32_t top, int32_t right, int32_t bottom)
{
    if (!image.BeginLineAccess())
        return false;
    const int32_t width = right - left;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = image.ReadLine(y) + left;
        // Pixels are numbered row by row within the rectangle, not the image: with width 10, its
        // third row starts at 20.
        const int32_t first = (y - top) * width;
        for (int32_t x = 0; x < width; ++x) {
            const RGBQUAD& c = palette[row[x]];
            grouping.PutRed(first + x, uint8_t(c.red >> 2));
            grouping.PutGreen(first + x, uint8_t(c.green >> 2));
            grouping.PutBlue(first + x, uint8_t(c.blue >> 2));
        }
    }
    image.EndLineAccess();
    return true;
}

bool FillOutsideArea(TUnionBitmap& image, const VQWorkArea* area, uint8_t index)
{
    TSelectionRuns runs(area, 0, image.Width);
    if (!runs.Masked())
        return true;
    if (!image.BeginLineAccess())
        return false;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        if (!row)
            continue;
        // x is the first column not yet settled. In a row of 10 with a run from 3 to 6 (end
        // exclusive), columns 0 to 2 are filled, x becomes 6 and the tail fill covers 6 to 9. The
        // clamps stop an overlapping or overlong run from moving x back or past the row.
        int32_t x = 0;
        for (const TColumnRun& run : runs.Row(y)) {
            const int32_t begin = std::clamp(run.Begin, x, image.Width);
            std::fill(row + x, row + begin, index);
            x = std::clamp(run.End, begin, image.Width);
        }
        std::fill(row + x, row + image.Width, index);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    return true;
}

bool ChooseNearestColors(TUnionBitmap& image, const VQWorkArea* area, const RGBQUAD* palette,
    const std::vector<TChosenColor>& chosen)
{
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i);
    for (int i = 1; i < 256 && !chosen.empty(); ++i) {
        int best = -1, bestCode = 1;
        for (const TChosenColor& c : chosen) {
            const RGBQUAD& p = palette[i];
            const int d = std::abs(p.red - c.Red) + std::abs(p.green - c.Green) + std::abs(p.blue - c.Blue);
            // Strictly less keeps the earlier colour on a tie: at distances 30 and 30 the first
            // stays.
            if (best < 0 || d < best)
                best = d, bestCode = c.Code;
        }
        table[size_t(i)] = uint8_t(bestCode);
    }
    // This also maps index 0, which the loop above leaves alone.
    if (chosen.empty())
        table.fill(1);  // with nothing chosen the whole area becomes the background
    TAreaMask run(image, area);
    if (!image.BeginLineAccess())
        return false;
    for (int32_t y = run.Top; y < run.Bottom; ++y) {
        uint8_t* row = image.ReadLine(y);
        const uint8_t* inside = run.InsideRow(y);
        for (int32_t x = run.Left; x < run.Right; ++x)
            if (inside[x - run.Left])
                row[x] = table[row[x]];
        image.WriteLine(y);
    }
    image.EndLineAccess();
    return true;
}

const TFilterPattern& FilterPattern(int sizeIndex, int orientation)
{
    const int size = std::clamp(sizeIndex, 0, 2);
    return Patterns[size_t(size)][size_t(std::clamp(orientation, 0, FilterOrientationMax(size)))];
}

int FilterOrientationMax(int sizeIndex)
{
    return sizeIndex <= 0 ? 3 : sizeIndex == 1 ? 1 : 0;
}

namespace {

// The colour of the block that first reaches the highest count, cells in
// order; its count.
inline std::pair<uint8_t, int> majority(const uint8_t* const rows[3], int32_t x, const TFilterPattern& pattern)
{
    // Left unset: a count is zeroed when its colour first turns up, which spares clearing 256
    // bytes for each pixel.
    uint8_t counts[256];
    uint8_t seen[9];
    int seenCount = 0;
    uint8_t winner = 0;
    int high = 0;
    for (int k = 0; k < 9; ++k) {
        if (!pattern[size_t(k)])
            continue;
        const uint8_t c = rows[k / 3][x + k % 3 - 1];
        bool fresh = true;
        for (int s = 0; s < seenCount; ++s)
            fresh = fresh && seen[s] != c;
        if (fresh) {
            seen[seenCount++] = c;
            counts[c] = 0;
        }
        // Only a higher count takes over. With cells A B B A, B wins at the third cell and A's
        // later tie does not displace it.
        if (++counts[c] > high)
            high = counts[c], winner = c;
    }
    return { winner, high };
}

} // namespace

bool FilterByMajority(TUnionBitmap& image, const VQWorkArea* area, const TFilterPattern& pattern,
    const std::array<bool, 256>& chosen, const std::function<void(int)>& progress)
{
    TAreaMask run(image, area);
    if (!image.UndoManager)
        return false;
    image.UndoManager->BeginUndoRead(nullptr);
    if (!image.BeginUndoLineAccessN(3))
        return false;
    if (!image.BeginLineAccess()) {
        image.EndUndoLineAccess();
        return false;
    }
    const int32_t top = run.Top + 1, bottom = run.Bottom - 1;
    const int32_t left = run.Left + 1, right = run.Right - 1;
    const int32_t width = image.Width;
    // Three before-state rows in turn; copied, as a read may reuse its buffer.
    std::vector<uint8_t> held(size_t(3) * size_t(width));
    // Rows y - 1, y and y + 1 fall in three different slots, so loading row y + 1 overwrites only
    // row y - 2, which is no longer needed. Adding 3 keeps the slot from going negative.
    auto slot = [&](int32_t y) { return held.data() + size_t((y % 3 + 3) % 3) * size_t(width); };
    auto hold = [&](int32_t y) {
        const uint8_t* line = image.ReadUndoLineTo(y, int(((y % 3) + 3) % 3));
        if (line)
            std::copy(line, line + width, slot(y));
    };
    if (top < bottom) {
        hold(top - 1);
        hold(top);
    }
    for (int32_t y = top; y < bottom; ++y) {
        hold(y + 1);
        const uint8_t* rows[3] = { slot(y - 1), slot(y), slot(y + 1) };
        uint8_t* out = image.ReadLine(y);
        const uint8_t* inside = run.InsideRow(y);
        for (int32_t x = left; x < right; ++x) {
            const uint8_t before = rows[1][x];
            if (chosen[before] || !inside[x - run.Left])
                continue;
            const auto [winner, count] = majority(rows, x, pattern);
            // A count of 1 means that no two cells agree; the pixel then keeps its colour instead
            // of taking that of the first cell.
            if (!chosen[winner] && count >= 2)
                out[x] = winner;
        }
        image.WriteLine(y);
        if (progress)
            progress(y - top + 1);
    }
    image.EndLineAccess();
    image.EndUndoLineAccess();
    return true;
}
