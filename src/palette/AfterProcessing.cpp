/*
 * Does the pixel work on a layer, limited to the work area that afterArea clips to the image.
 * ShadeWithPattern takes each pixel's before-state from the undo step, moves its lightness by the
 * tiled pattern level and writes the row back. Rearrange comes in steps: RearrangeMap ranks the
 * palette colours by lightness, RearrangePixels applies the resulting map, and
 * RearrangeGreyPalette gives the new values their greys. The map must be built before the grey
 * palette is set, because that overwrites the colours being ranked.
 */
#include "palette/AfterProcessing.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "foundation/StatusProgress.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The work area's bounding rectangle clipped to the image, or the image.
TileRect afterArea(const TUnionBitmap& image, const VQWorkArea* workArea, bool& masked)
{
    // A mask without allocated pixels counts as no selection, so the whole image is used.
    masked = workArea && workArea->Mask && workArea->Mask->KitHandle.allocated;
    TileRect whole { 0, 0, image.Width, image.Height };
    if (!masked)
        return whole;
    const QRect& b = workArea->Bounds;
    TileRect area { std::clamp(b.left(), 0, image.Width), std::clamp(b.top(), 0, image.Height), 0, 0 };
    // Using area.left as the lower limit keeps the width from going negative. In an image 100
    // wide, bounds from 150 to 200 give left 100 and right 100: an empty area.
    area.right = std::clamp(b.left() + b.width(), area.left, image.Width);
    area.bottom = std::clamp(b.top() + b.height(), area.top, image.Height);
    return area;
}

// Closes on every return path whatever was opened, and only that: the undo reading first, then the
// line access begun before it.
class AfterLines {
public:
    explicit AfterLines(TUnionBitmap& image) : image_(image) { }
    bool begin() { return open_ = image_.BeginLineAccess(); }
    bool beginUndo() { return undoOpen_ = image_.BeginUndoRead(nullptr); }
    ~AfterLines()
    {
        if (undoOpen_)
            image_.EndUndoLineAccess();
        if (open_)
            image_.EndLineAccess();
    }

private:
    TUnionBitmap& image_;
    bool open_ = false;
    bool undoOpen_ = false;
};

// Pixels are stored blue, green, red. Hue and saturation are kept and the lightness is held within
// 0 to 1: at density 50 the factor is 0.01, so a shift of 20 adds 0.2, and 0.9 ends at 1.0.
void shadePixel(const uint8_t* before, uint8_t* out, int shift, double factor)
{
    double hue = 0, lightness = 0, saturation = 0;
    ColorRefToHLS(PackRGB(before[2], before[1], before[0]), hue, lightness, saturation);
    lightness = std::clamp(lightness + shift * factor, 0.0, 1.0);
    uint8_t r = 0, g = 0, b = 0;
    UnpackRGB(HLSToColorRef(hue, lightness, saturation), r, g, b);
    out[0] = b;
    out[1] = g;
    out[2] = r;
}

} // namespace

TileRect ShadeArea(const TUnionBitmap& image, const VQWorkArea* workArea)
{
    bool masked = false;
    return afterArea(image, workArea, masked);
}

TMessageCode ShadeWithPattern(TUnionBitmap& image, const VQWorkArea* workArea, const TSarvikBitmap& pattern,
    int density, int neutral, TStatusProgress* progress)
{
    // Also keeps an empty pattern away from the remainder by its height below.
    if (image.BitsPerPixel != 24 || pattern.BitsPerPixel != 8 || pattern.Width <= 0 || pattern.Height <= 0)
        return ErrNoMemory;
    bool masked = false;
    const TileRect area = afterArea(image, workArea, masked);
    // A selection wholly outside the image leaves nothing to shade, which is a success.
    if (area.width() <= 0 || area.height() <= 0)
        return NoError;
    AfterLines lines(image);
    if (!lines.begin() || !lines.beginUndo())
        return ErrNoMemory;
    const double factor = density * 0.0002;
    const int32_t w = area.width();
    // The work area's own test, a row at a time (1 selected).
    std::vector<uint8_t> selected(size_t(w), 1);
    // One part: the bar is cleared also when a row cannot be read.
    TProgressParts rows(progress, 1);
    rows.Next(1);
    if (progress)
        progress->SetMax(area.height());
    for (int32_t y = area.top; y < area.bottom; ++y) {
        if (progress)
            progress->SetPosition(y - area.top);
        // Both rows are indexed from image column 0, as the 3 * x offsets below show, although
        // only the w pixels from area.left are asked for.
        const uint8_t* before = image.ReadUndoLineSpan(y, area.left, w);
        uint8_t* row = image.ReadLineSpan(y, area.left, w);
        if (!before || !row)
            return ErrNoMemory;
        const uint8_t* levels = pattern.KitHandle.row((y - area.top) % pattern.Height);
        // The mask has its own origin at the corner of Bounds. If Bounds starts at -10 and the
        // area is clipped to 0, reading begins at mask column 10. Without a mask the vector keeps
        // its ones and every pixel is shaded.
        if (masked)
            workArea->SelectsSpan(workArea->Mask->KitHandle.row(y - workArea->Bounds.top()),
                area.left - workArea->Bounds.left(), w, selected.data());
        // Counts along the pattern row and wraps at its width, so the tiling starts at the left
        // edge of the area in each row.
        int32_t column = 0;
        for (int32_t x = area.left; x < area.right; ++x) {
            if (selected[size_t(x - area.left)])
                shadePixel(before + 3 * size_t(x), row + 3 * size_t(x), levels[column] - neutral, factor);
            if (++column == pattern.Width)
                column = 0;
        }
        image.WriteLineSpan(y, area.left, w);
    }
    return NoError;
}

uint8_t RearrangeLevel(int rank)
{
    // trunc(r x 50 / 51 + 2) as the levels come out: ranks 0 and 1 share
    // level 2, rank 51 shares 51 with rank 50; 52 is the background's.
    if (rank <= 1)
        return 2;
    // For rank 10 the formula gives 11.8, cut to 11, which is rank + 1; this holds from 2 to 50.
    if (rank <= 50)
        return uint8_t(rank + 1);
    return 51;
}

std::array<uint8_t, 256> RearrangeMap(const TPalette& palette)
{
    constexpr int first = 2, count = RearrangeLastEntry;  // entries 2..53
    struct Entry {
        uint32_t colour;
        double lightness;
    };
    std::vector<Entry> sorted;
    for (int i = first; i < first + count; ++i) {
        double h = 0, l = 0, s = 0;
        const uint32_t colour = palette.GetColorRef(i) & 0xFFFFFF;
        ColorRefToHLS(colour, h, l, s);
        sorted.push_back({ colour, l });
    }
    // Puts the darkest colour first. All 52 entries take part, so entries the design does not use
    // also take up ranks.
    for (int i = 0; i < count - 1; ++i)
        for (int j = i + 1; j < count; ++j)
            if (sorted[size_t(i)].lightness > sorted[size_t(j)].lightness)
                std::swap(sorted[size_t(i)], sorted[size_t(j)]);
    std::array<uint8_t, 256> map {};
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uint8_t(v);
    // One above the highest level a colour can get, so the background stays distinct from the
    // design.
    map[1] = RearrangeLastEntry;
    for (int k = first; k < first + count; ++k) {
        const uint32_t colour = palette.GetColorRef(k) & 0xFFFFFF;
        int rank = 0;
        // Searching by colour gives equal colours the same level: two identical darkest entries
        // both stop at rank 0 and get level 2, while the next colour has rank 2 and gets level 3.
        while (rank < count - 1 && sorted[size_t(rank)].colour != colour)
            ++rank;
        map[size_t(k)] = RearrangeLevel(rank);
    }
    return map;
}

// Makes the level a pixel received visible as a grey: darkest colours at entry 2, the background
// lightest at entry 52.
void RearrangeGreyPalette(TPalette& palette)
{
    palette.SetRGB(1, 0, 0, 0);
    for (int i = 2; i <= RearrangeLastEntry; ++i) {
        const uint8_t g = uint8_t((i - 2) * 49 / 10);  // trunc((i - 2) x 4.9)
        palette.SetRGB(i, g, g, g);
    }
    palette.SetUseColor(RearrangeLastEntry);
}

// Works in place, so a second run would map values that are already levels. A map from
// RearrangeMap never yields 1, which leaves that value to mark the pixels outside the selection.
TMessageCode RearrangePixels(TUnionBitmap& image, const VQWorkArea* workArea, const std::array<uint8_t, 256>& map)
{
    if (image.BitsPerPixel != 8)
        return ErrNoMemory;
    bool masked = false;
    const TileRect area = afterArea(image, workArea, masked);
    AfterLines lines(image);
    if (!lines.begin())
        return ErrNoMemory;
    for (int32_t y = 0; y < image.Height; ++y) {
        const bool inside = y >= area.top && y < area.bottom;
        // Rows above and below the selection need no lookup and are filled with 1 at once.
        if (masked && !inside) {
            uint8_t* row = image.ReadLine(y);
            if (!row)
                return ErrNoMemory;
            std::fill(row, row + image.Width, uint8_t(1));
            image.WriteLine(y);
            continue;
        }
        uint8_t* row = image.ReadLine(y);
        if (!row)
            return ErrNoMemory;
        for (int32_t x = 0; x < image.Width; ++x) {
            const bool in = !masked || (x >= area.left && x < area.right);
            row[x] = in ? map[row[x]] : uint8_t(1);
        }
        image.WriteLine(y);
    }
    return NoError;
}
