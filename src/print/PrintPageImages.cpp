// The chip-legend and mosaic page images, flat and over the composed layers.
#include "print/PrintImages.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "repeat/TileFill.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A work area without a mask counts as no selection, and callers then take the whole image. The
// pointer is borrowed from the window.
const VQWorkArea* selectionOf(TMainImageForm& window)
{
    return window.WorkArea && window.WorkArea->Mask ? window.WorkArea.get() : nullptr;
}

// QRect's right and bottom are the last pixels inside, while TileRect's edges lie one past the
// end. Bounds with left 10 and width 5 have right 14, which becomes 15 here.
TileRect areaOf(const VQWorkArea* selection, const TUnionBitmap& image)
{
    if (selection)
        return { selection->Bounds.left(), selection->Bounds.top(), selection->Bounds.right() + 1,
            selection->Bounds.bottom() + 1 };
    return { 0, 0, image.Width, image.Height };
}

// Builds the legend first, because its size decides both the page width and where the legend may
// start. The design is then copied to the top left corner and the legend below it.
bool chipLegendPage(TMainImageForm& window, TUnionBitmap& source, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer)
{
    TUnionBitmap legend;
    int32_t size[2] = { 0, -1 };
    if (MakePrintColorChips(window, &legend, true, size, chipZoom, printer) != 0 || size[1] < 0)
        return false;
    const VQWorkArea* selection = selectionOf(window);
    const TileRect area = areaOf(selection, source);
    const int32_t dpi = window.CanvasSize.DPI;
    // Height of the printable page in design pixels: 6600 printer rows at 600 DPI with a 150 DPI
    // design give 6600 x 150 / 600 = 1650. The product is taken in 64 bits, and the lower limit of
    // 1 keeps the division by pageH valid.
    const int32_t pageH = printer.DpiY > 0 ? std::max<int32_t>(1, int32_t(int64_t(printer.VertRes) * dpi / printer.DpiY)) : 1;
    const int32_t imgW = area.width(), imgH = area.height();
    const int32_t width = std::max(imgW, legend.Width);
    const int32_t q = imgH / pageH;
    // With pageH 1650 and a design 2000 high, 350 rows fall on the second page. A legend of 200
    // fits below them and starts at 2000; one of 1400 would need 1750 rows, so it starts on the
    // next page at 3300.
    const int32_t legendTop = (imgH - q * pageH) + legend.Height <= pageH ? imgH : (q + 1) * pageH;
    RGBQUAD palette[256] {};
    const bool indexed = source.BitsPerPixel == 8;
    if (indexed)
        window.iMainImage->CurrentBitmap->GetPalette(0, 256, palette);
    if (!bitmap.Create(width, legendTop + legend.Height, indexed ? palette : nullptr, source.BitsPerPixel))
        return false;
    // Design and legend may differ in width and a page jump leaves a gap between them, so the
    // uncovered parts must already be white.
    bitmap.FillRect(0xFFFFFF, 0, 0, bitmap.Width, bitmap.Height);
    if (!bitmap.StretchRowsFrom(0, 0, imgW, imgH, source, area.left, area.top, imgW, imgH, gdi::SRCCOPY))
        return false;
    // The copy took the selection's whole bounding box, so a selection of another shape still
    // needs its mask applied over the same rectangle.
    if (selection && !MaskByWorkArea(bitmap, TileRect { 0, 0, imgW, imgH }, area, *selection))
        return false;
    return bitmap.StretchRowsFrom(0, legendTop, legend.Width, legend.Height, legend, 0, 0, legend.Width, legend.Height,
        gdi::SRCCOPY);
}

// Mask columns count from the left of the bounds: image column 14 with bounds starting at 10 is
// mask column 4.
bool maskSelected(const VQWorkArea* selection, int32_t x, const uint8_t* maskRow)
{
    return selection->SelectsAt(maskRow, x - selection->Bounds.left());
}

// Per-cell tallies over one row of cells, pixels visited in each cell's
// scan order (rows top to bottom, left to right).
struct MosaicCell {
    std::vector<uint32_t> counts;  // 8 bits: per index
    // Highest count so far, kept up to date per pixel so that no search over the 256 counts is
    // needed at the end.
    uint32_t best = 0;
    int bestIndex = 0;
    // 64 bits, since a 32-bit sum of bytes could overflow beyond about 16.8 million pixels.
    uint64_t sum[3] = { 0, 0, 0 };  // full colour: b, g, r
    // Pixels that passed the selection; both the divisor of the average and the measure of how far
    // the cell is covered.
    uint32_t counted = 0;
};

// Goes through the source line by line, tallying a whole row of cells at once, and draws those
// cells before the tallies are reset for the next row. Indexed images take each cell's most
// frequent index, others the average colour.
bool mosaicPage(TMainImageForm& window, TUnionBitmap& source, TUnionBitmap& bitmap, int32_t across, int32_t down)
{
    if (across < 1 || down < 1)
        return false;
    const VQWorkArea* selection = selectionOf(window);
    const TileRect area = areaOf(selection, source);
    // Whole pixels only: an area 1003 wide in 10 cells gives cells of 100, and the last 3 columns
    // are not read. An area with fewer pixels than cells is refused below.
    const int32_t cellW = area.width() / across, cellH = area.height() / down;
    if (cellW < 1 || cellH < 1)
        return false;
    const bool indexed = source.BitsPerPixel == 8;
    RGBQUAD palette[256] {};
    if (indexed)
        window.iMainImage->CurrentBitmap->GetPalette(0, 256, palette);
    // One pixel more than the cells cover on each axis, so 10 cells of 100 make a page 1001 wide.
    if (!bitmap.Create(cellW * across + 1, cellH * down + 1, indexed ? palette : nullptr, indexed ? 8 : 24))
        return false;
    bitmap.FillRect(0xFFFFFF, 0, 0, bitmap.Width, bitmap.Height);
    if (!source.BeginLineAccess())
        return false;
    const kit::KitBitmap* mask = selection ? &selection->Mask->KitHandle : nullptr;
    const uint32_t cellPixels = uint32_t(cellW) * uint32_t(cellH);
    std::vector<MosaicCell> cells(static_cast<size_t>(across));
    for (int32_t cellRow = 0; cellRow < down; ++cellRow) {
        for (MosaicCell& cell : cells)
            cell = MosaicCell { indexed ? std::vector<uint32_t>(256, 0) : std::vector<uint32_t>() };
        for (int32_t y = area.top + cellRow * cellH; y < area.top + (cellRow + 1) * cellH; ++y) {
            const uint8_t* row = source.ReadLine(y);
            // A line that cannot be read adds nothing, and its cells are decided by their other
            // lines.
            if (!row)
                continue;
            const int32_t my = y - (selection ? selection->Bounds.top() : 0);
            // Null for image rows outside the mask's height, so no row beyond the mask is fetched.
            const uint8_t* maskRow = mask && my >= 0 && my < mask->height ? mask->row(my) : nullptr;
            for (int32_t c = 0; c < across; ++c) {
                MosaicCell& cell = cells[size_t(c)];
                const int32_t x0 = area.left + c * cellW;
                for (int32_t x = x0; x < x0 + cellW; ++x) {
                    if (selection && !maskSelected(selection, x, maskRow))
                        continue;
                    ++cell.counted;
                    if (indexed) {
                        const uint8_t v = row[x];
                        // The strict comparison lets the index that reaches the top count first
                        // win a tie: 5, 5, 7, 7 gives 5.
                        if (++cell.counts[v] > cell.best) {
                            cell.best = cell.counts[v];
                            cell.bestIndex = v;
                        }
                    } else {
                        const uint8_t* p = row + size_t(x) * 3;
                        cell.sum[0] += p[0];
                        cell.sum[1] += p[1];
                        cell.sum[2] += p[2];
                    }
                }
            }
        }
        for (int32_t c = 0; c < across; ++c) {
            const MosaicCell& cell = cells[size_t(c)];
            if (indexed) {
                // Cells with less than half their pixels selected stay white: of 100 pixels, 49
                // leave the cell out and 50 draw it.
                if (selection && cell.counted < cellPixels / 2)
                    continue;
                DrawTileFrame8(bitmap, c, cellRow, cellW, cellH, uint8_t(cell.bestIndex));
            } else {
                // Here exactly half is still left out, so 50 of 100 stays white and 51 is drawn.
                // Either branch skips a count of 0, which the divisions below depend on.
                if (selection ? cell.counted <= cellPixels / 2 : cell.counted == 0)
                    continue;
                const uint32_t b = uint32_t(cell.sum[0] / cell.counted), g = uint32_t(cell.sum[1] / cell.counted),
                               r = uint32_t(cell.sum[2] / cell.counted);
                // Red goes in the low byte: r 16, g 32, b 48 gives 0x302010.
                DrawTileFrame24(bitmap, c, cellRow, cellW, cellH, r | g << 8 | b << 16);
            }
        }
    }
    source.EndLineAccess();
    return true;
}

// Owns the composed bitmap for the length of the build and frees it afterwards, so `build` must
// not keep a reference to it. Callers check iMainImage first, as it is used here without a test.
template <class Build> bool onComposition(TMainImageForm& window, Build&& build)
{
    std::unique_ptr<TUnionBitmap> composed(window.iMainImage->Composition());
    return composed && build(*composed);
}

} // namespace

bool MakeColorChipPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    return image && chipLegendPage(window, *image, bitmap, chipZoom, printer);
}

bool MakeColorChipPrintImageLayers(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer)
{
    return window.iMainImage && onComposition(window, [&](TUnionBitmap& composed) {
        return chipLegendPage(window, composed, bitmap, chipZoom, printer);
    });
}

bool MakeMosaicImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    return image && mosaicPage(window, *image, bitmap, across, down);
}

bool MakeMosaicImageLayers(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down)
{
    return window.iMainImage && onComposition(window, [&](TUnionBitmap& composed) {
        return mosaicPage(window, composed, bitmap, across, down);
    });
}

bool BuildColorChipPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer)
{
    if (!window.iMainImage)
        return false;
    // With fewer than two layers the current bitmap is read directly and no composition has to be
    // made.
    if (window.iMainImage->LayerCount() < 2)
        return MakeColorChipPrintImage(window, bitmap, chipZoom, printer);
    return MakeColorChipPrintImageLayers(window, bitmap, chipZoom, printer);
}

bool BuildMosaicPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down)
{
    if (!window.iMainImage)
        return false;
    if (window.iMainImage->LayerCount() < 2)
        return MakeMosaicImage(window, bitmap, across, down);
    return MakeMosaicImageLayers(window, bitmap, across, down);
}
