// The repeated design for the "Image" print and the grid drawn over it.
#include "print/PrintImages.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "repeat/TileFill.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double InchesPerCm = 0.3937007874015748;

// Finds the palette entry with the smallest squared RGB distance to a colour whose red is in the
// low byte. Only a strictly smaller distance replaces the best, so among equal entries the lowest
// index wins.
uint8_t nearestPrintIndex(const RGBQUAD* palette, uint32_t colorRef)
{
    const int r = int(colorRef & 0xFF), g = int(colorRef >> 8 & 0xFF), b = int(colorRef >> 16 & 0xFF);
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// One grid line: its pixel position along the axis, and whether it takes the section colour.
struct GridLine {
    int32_t at;
    bool section;
};

// Lines at k x gap for k = 0 .. floor(extent / gap); with a work area only
// those inside [low, high], moved to the work area's origin.
std::vector<GridLine> gridLines(double gap, int32_t extent, int32_t linesPerSection, bool clipped, int32_t low,
    int32_t high)
{
    std::vector<GridLine> lines;
    // An extent of 100 with a gap of 30 gives last = 3, so lines at 0, 30, 60 and 90. The gap must
    // be above zero; DrawPrintGrid sees to that.
    const int64_t last = int64_t(std::floor(extent / gap));
    double x = 0;
    // The position is summed as a double and cut to a pixel only for output, so a gap of 7.5 gives
    // 0, 7, 15, 22 and the lost halves do not add up.
    for (int64_t k = 0; k <= last; ++k, x += gap) {
        // Sections are counted from the design's own origin even when a work area clips the lines,
        // so the same lines stay section lines. Zero lines per section turns them off.
        const bool section = linesPerSection > 0 && k % linesPerSection == 0;
        const int32_t at = int32_t(x);
        if (clipped) {
            // With low 50, high 110 and a gap of 30, the lines at 60 and 90 are kept and become 10
            // and 40.
            if (at >= low && at <= high)
                lines.push_back({ at - low, section });
        } else if (at <= extent) {
            lines.push_back({ at, section });
        }
    }
    return lines;
}

// Writes one pixel of a row: the index in an 8-bit bitmap, else three bytes in the order blue,
// green, red, the reverse of the colour value's byte order.
void writeGridPixel(uint8_t* row, int32_t x, bool indexed, uint8_t index, uint32_t colorRef)
{
    if (indexed) {
        row[x] = index;
        return;
    }
    uint8_t* p = row + size_t(x) * 3;
    p[0] = uint8_t(colorRef >> 16);
    p[1] = uint8_t(colorRef >> 8);
    p[2] = uint8_t(colorRef);
}

} // namespace

// Makes the bitmap at its full repeated size, clears it to white and has TileFill lay the units.
// False can come back after the bitmap was created, so the caller must not take a created bitmap
// for a finished one.
bool MakeRepeatPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t drop, int32_t repeatKind,
    int32_t columns, int32_t rows)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    if (!image || columns < 1 || rows < 1)
        return false;
    const VQWorkArea* area = window.WorkArea && window.WorkArea->Mask ? window.WorkArea.get() : nullptr;
    const TileRect unit = area
        ? TileRect { area->Bounds.left(), area->Bounds.top(), area->Bounds.right() + 1, area->Bounds.bottom() + 1 }
        : TileRect { 0, 0, image->Width, image->Height };
    // Multiplied in 64 bits, because a unit 50000 wide in 50000 columns would overflow 32 bits
    // before the limit could be tested.
    const int64_t width = int64_t(unit.width()) * columns, height = int64_t(unit.height()) * rows;
    if (unit.width() <= 0 || unit.height() <= 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    RGBQUAD palette[256] {};
    const bool indexed = image->BitsPerPixel == 8;
    if (indexed)
        image->GetPalette(0, 256, palette);
    if (!bitmap.Create(int32_t(width), int32_t(height), indexed ? palette : nullptr, indexed ? 8 : 24))
        return false;
    // The white must go down before the tiling, as it is what shows wherever the tiling paints
    // nothing.
    bitmap.FillRect(0xFFFFFF, 0, 0, bitmap.Width, bitmap.Height);
    std::unique_ptr<TUnionBitmap> composed;
    TUnionBitmap* source = image;
    // A design of several layers prints as its composition, which is held here until TileFill has
    // read it.
    if (window.iMainImage->LayerCount() >= 2) {
        composed.reset(window.iMainImage->Composition());
        if (!composed)
            return false;
        source = composed.get();
    }
    return TileFill(bitmap, drop, *source, repeatKind, unit, unit.width(), unit.height(), columns, rows, area);
}

// Draws the grid into a print image that already holds its pixels. Gaps are first turned into
// pixels, then line positions are collected per axis, and last the bitmap is gone through once,
// row by row.
void DrawPrintGrid(TMainImageForm& window, TUnionBitmap& bitmap, uint32_t gridColor, uint32_t sectionColor,
    int32_t linesPerSection, uint8_t gridUnit, double gapX, double gapY, int32_t columns, int32_t rows)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    if (!image || bitmap.Width <= 0)
        return;
    const double dpi = window.CanvasSize.DPI;
    // Unit 1 is inches, 2 centimetres, and other values leave the gaps in pixels. At 300 DPI a gap
    // of 1 cm becomes 300 x 0.3937, about 118.1 pixels.
    const double factor = gridUnit == 1 ? dpi : gridUnit == 2 ? dpi * InchesPerCm : 1.0;
    gapX *= factor;
    gapY *= factor;
    // Gaps of 5 pixels or less on either axis draw no grid. Written as a negated test, it also
    // turns away a gap that is not a number.
    if (!(gapX > 5 && gapY > 5))
        return;
    const VQWorkArea* area = window.WorkArea && window.WorkArea->Mask ? window.WorkArea.get() : nullptr;
    const int32_t unitW = area ? area->Bounds.width() : image->Width;
    const int32_t unitH = area ? area->Bounds.height() : image->Height;
    const std::vector<GridLine> xs = gridLines(gapX, image->Width, linesPerSection, area != nullptr,
        area ? area->Bounds.left() : 0, area ? area->Bounds.right() + 1 : 0);
    const std::vector<GridLine> ys = gridLines(gapY, image->Height, linesPerSection, area != nullptr,
        area ? area->Bounds.top() : 0, area ? area->Bounds.bottom() + 1 : 0);
    const int32_t printW = std::min<int64_t>(int64_t(columns) * unitW, bitmap.Width);
    const int32_t printH = std::min<int64_t>(int64_t(rows) * unitH, bitmap.Height);
    const bool indexed = bitmap.BitsPerPixel == 8;
    RGBQUAD palette[256] {};
    if (indexed)
        bitmap.GetPalette(0, 256, palette);
    // An 8-bit bitmap can show only its palette's colours, so each grid colour is replaced by its
    // nearest entry, looked up once and not per pixel.
    const uint8_t gridIndex = indexed ? nearestPrintIndex(palette, gridColor) : 0;
    const uint8_t sectionIndex = indexed ? nearestPrintIndex(palette, sectionColor) : 0;
    // Which row holds a horizontal line, and of which colour.
    std::vector<int8_t> rowLine(size_t(std::max(printH, 0)), -1);
    // A line can fall just past the last row: a height of 100 with a gap of 10 gives one at 100,
    // which this range test drops when the print is 100 rows high.
    for (const GridLine& line : ys)
        if (line.at >= 0 && line.at < printH)
            rowLine[size_t(line.at)] = line.section ? 1 : 0;
    if (!bitmap.BeginLineAccess())
        return;
    for (int32_t y = 0; y < printH; ++y) {
        uint8_t* row = bitmap.ReadLine(y);
        if (!row)
            continue;
        for (const GridLine& line : xs)
            if (line.at >= 0 && line.at < bitmap.Width)
                writeGridPixel(row, line.at, indexed, line.section ? sectionIndex : gridIndex,
                    line.section ? sectionColor : gridColor);
        // Horizontal lines are drawn after the vertical ones, so where the two cross the
        // horizontal line's colour stays.
        if (rowLine[size_t(y)] >= 0) {
            const bool section = rowLine[size_t(y)] == 1;
            for (int32_t x = 0; x < printW; ++x)
                writeGridPixel(row, x, indexed, section ? sectionIndex : gridIndex, section ? sectionColor : gridColor);
        }
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}
