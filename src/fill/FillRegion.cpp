/*
 * Fills in two steps. MarkFillRegion finds the pixels a click reaches and sets their bits in a
 * 1-bit marking as large as the image; one of the three Write functions then changes the marked
 * pixels by a pen, an index map or a pattern. The rectangle from the first step limits the rows
 * and columns the second one walks. Each Write function turns a marking row into spans and lets
 * the airbrush, if there is one, thin them out before they are written. Given the earlier
 * rectangle, the marking can be used again for the next click with only that part cleared.
 */
#include "fill/FillRegion.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/SarvikRandom.h"
#include "imaging/UnionBitmap.h"
#include "imaging/MaskRowBits.h"
#include "imaging/VQBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/CanvasRowAccess.h"
#include "pens/DrawSpanWriter.h"
#include "fill/FillPattern.h"
#include "colour/Palette.h"
#include "views/FloodScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Zero means covered at both mask depths, and no mask line means covered everywhere. In a 1-bit
// line x = 10 is bit 0x20 of byte 1.
bool fillCovers(const uint8_t* maskLine, int32_t x, bool oneBitMask)
{
    if (!maskLine)
        return true;
    return oneBitMask ? (maskLine[x >> 3] & (0x80u >> (x & 7))) == 0 : maskLine[x] == 0;
}

// The selection's rows, the last one kept, and the work area's own test of
// a pixel.
class FillSelectionRows {
public:
    // Only a reference is kept, so the selection must outlive this object. Selected belongs
    // between Begin and End, and without a mask all three do nothing but agree.
    explicit FillSelectionRows(const FillSelection& selection) : selection_(selection) { }
    bool Begin() { return !selection_.Mask || selection_.Mask->BeginLineAccess(); }
    void End()
    {
        if (selection_.Mask)
            selection_.Mask->EndLineAccess();
    }
    bool Selected(int32_t x, int32_t y)
    {
        if (!selection_.Mask)
            return true;
        // x and y are image coordinates while the mask's own rows start at the selection's corner.
        // Neighbouring pixels of one row share a single GetRow call; -1 can stand for no row yet
        // because the rows asked for are never negative.
        if (y != rowY_) {
            row_ = selection_.Mask->GetRow(y - selection_.Bounds.top());
            rowY_ = y;
        }
        return VQWorkArea::MaskSelects(*selection_.Mask, row_, x - selection_.Bounds.left());
    }

private:
    const FillSelection& selection_;
    int32_t rowY_ = -1;
    const uint8_t* row_ = nullptr;
};

// The clicked pixel: its value, whether the layer covers there.
struct FillSeed {
    uint8_t Value[3] {};
    bool Covered = true;
};

// Copies the clicked pixel's bytes out while line access is open, then looks at the layer mask in
// a second access of its own. An 8-bit image fills only Value[0]. Without a layer mask Covered
// keeps its default of true.
bool readSeed(TUnionBitmap& image, TUnionBitmap* layerMask, int32_t x, int32_t y, FillSeed& seed)
{
    const size_t step = image.BitsPerPixel == 8 ? 1 : 3;
    if (!image.BeginLineAccess())
        return false;
    const uint8_t* line = image.ReadLine(y);
    if (line)
        std::copy_n(line + size_t(x) * step, step, seed.Value);
    // Access is ended before the null test, so the failing path closes it too.
    image.EndLineAccess();
    if (!line)
        return false;
    if (!layerMask)
        return true;
    if (!layerMask->BeginLineAccess())
        return false;
    const uint8_t* maskLine = layerMask->ReadLine(y);
    seed.Covered = fillCovers(maskLine, x, layerMask->BitsPerPixel == 1);
    layerMask->EndLineAccess();
    // A null mask line would have counted as covered, so the failure is reported here instead.
    return maskLine != nullptr;
}

// marking ready for a click on an image of width x height: where it fits,
// only the part an earlier click marked is cleared.
bool prepareFillMarking(VQBitmap& marking, int32_t width, int32_t height, const TileRect* marked)
{
    // Without the earlier rectangle, or when size or depth differ, the marking is created anew.
    // Otherwise the rectangle must enclose every bit still set, as nothing outside it is cleared
    // apart from the rest of its edge bytes.
    if (!marked || !marking.Bits || marking.Width != width || marking.Height != height || marking.BitsPerPixel != 1)
        return marking.Create(width, height, 1) && marking.Lock();
    const int32_t left = std::max(marked->left, 0), right = std::min(marked->right, width);
    if (right <= left)
        return true;
    // Whole bytes are cleared: for columns 10 to 29 these are bytes 1 to 3, three in all. The bits
    // beside the rectangle in the edge bytes go too, which does no harm when the rectangle
    // encloses all marks.
    const size_t firstByte = size_t(left >> 3), bytes = size_t(((right - 1) >> 3) - (left >> 3) + 1);
    for (int32_t y = std::max(marked->top, 0); y < marked->bottom && y < height; ++y)
        std::memset(marking.Bits + size_t(y) * size_t(marking.BytesPerLine) + firstByte, 0, bytes);
    return true;
}

// The selection's pixels straight from its bitmap, when it holds a byte or a
// bit a pixel over all of its bounds; null otherwise.
const kit::KitBitmap* flatSelectionOf(const FillSelection& selection)
{
    if (!selection.Mask)
        return nullptr;
    // The result points into the selection's mask and is not owned by the caller. A bitmap smaller
    // than the bounds is turned down because the run tests would read past its end; MarkFillRegion
    // then needs the selection's region or asks pixel by pixel.
    const kit::KitBitmap& k = selection.Mask->KitHandle;
    const bool depth = k.bitsPerPixel == 8 || k.bitsPerPixel == 1;
    const bool fits = k.allocated && depth && k.width >= selection.Bounds.width()
        && k.height >= selection.Bounds.height();
    return fits ? &k : nullptr;
}

// Marks by a test called for single pixels. With allArea every matching pixel within bounds is
// taken, joined to the click or not; otherwise the scan spreads from (x, y). result receives the
// rectangle of the marks.
template <class Test>
bool markWith(TUnionBitmap& image, TUnionBitmap* layerMask, const TileRect& bounds, int32_t x, int32_t y,
    bool allArea, Test&& test, VQBitmap& marking, TileRect& result)
{
    const floodscan::Marks marks {marking.Bits, marking.BytesPerLine};
    if (allArea)
        return floodscan::Select(image, layerMask, bounds, bounds, test, marks, result);
    return floodscan::Scan<true>(
        image, layerMask, bounds, floodscan::Point {x, y}, test, floodscan::NoFill {}, false, marks, result);
}

// Asks the memory for the marks of a row ahead of the one read now: rows of
// the marking lie too far apart for the hardware to guess the next, and a
// row is read in less time than the memory takes to answer.
constexpr int32_t fillMarksAhead = 8;

void prefetchMarks(const VQBitmap& marking, int32_t y, int32_t from, int32_t to)
{
    // Callers ask for rows ahead of their own, which can lie beyond the marking's last row.
    if (y >= marking.Height || from >= to)
        return;
    const uint8_t* row = marking.Bits + size_t(y) * size_t(marking.BytesPerLine);
    // Steps through the row 64 bytes at a time, a common cache line size, starting from a multiple
    // of 64: column 600 is in byte 75, so the first request is for byte 64.
    for (int32_t i = (from >> 3) & ~63; i <= ((to - 1) >> 3); i += 64)
        __builtin_prefetch(row + i);
}

// Bits from..to - 1 of a 1-bit row as runs of set bits.
void spansOfRow(const uint8_t* bits, int32_t from, int32_t to, std::vector<DrawSpan>& spans)
{
    // FirstMark takes an inclusive last column, hence to - 1, and a result of to or more means
    // nothing was found. The spans come out from left to right, both ends included and with a gap
    // between them: set bits 3, 4 and 5 give the span 3 to 5.
    spans.clear();
    for (int32_t x = from; x < to;) {
        x = floodscan::FirstMark(bits, x, to - 1, true);
        if (x >= to)
            break;
        const int32_t end = floodscan::FirstMark(bits, x, to - 1, false);
        spans.push_back(DrawSpan {x, end - 1});
        x = end;
    }
}

// The cells of one cell row that the airbrush fills, drawn once a cell row.
class FillAirCells {
public:
    // Nozzle is the cell's side in pixels. The cells are counted from the one holding rect.left to
    // the one holding the last column: columns 7 to 19 with nozzle 3 are cells 2 to 6, five in
    // all. rect must not be empty, and the spans given to Cut must stay within it. nozzle_ and
    // firstCell_ have to be declared before cells_, whose size is worked out from them.
    FillAirCells(const FillAirbrush& air, const TileRect& rect)
        : nozzle_(std::clamp(air.Nozzle, 1, 5)), density_(std::clamp(air.Density, 1, 5)),
          firstCell_(rect.left / nozzle_), cells_(size_t((rect.right - 1) / nozzle_ - firstCell_ + 1))
    {
    }

    // Cuts spans of row y to the cells drawn for its cell row.
    void Cut(int32_t y, std::vector<DrawSpan>& spans)
    {
        // New cells are drawn only when the cell row changes, so the pixel rows of one cell row
        // share a pattern and cells come out square. Rows must therefore come in order; going back
        // to an earlier cell row would draw it afresh.
        if (y / nozzle_ != cellRow_) {
            cellRow_ = y / nozzle_;
            // The chance is about density fifths: density 1 passes results of Rand up to 6553,
            // density 5 every result below 32768.
            for (size_t i = 0; i < cells_.size(); ++i)
                cells_[i] = TSarvikRandom::Rand() * 5 < density_ * 32768;
        }
        cut_.clear();
        for (const DrawSpan& s : spans) {
            int32_t x = s.Left;
            while (x <= s.Right) {
                const int32_t cell = x / nozzle_;
                // The piece ends at the cell's edge or the span's, whichever comes first. With
                // nozzle 3 the span 4 to 10 is cut into 4 to 5, 6 to 8 and 9 to 10.
                const int32_t end = std::min(s.Right, (cell + 1) * nozzle_ - 1);
                if (cells_[size_t(cell - firstCell_)]) {
                    // Pieces from neighbouring filled cells are joined again, so the writer gets
                    // few long spans instead of one for each cell.
                    if (!cut_.empty() && cut_.back().Right + 1 == x)
                        cut_.back().Right = end;
                    else
                        cut_.push_back(DrawSpan {x, end});
                }
                x = end + 1;
            }
        }
        // Swapping hands the result to the caller and keeps the old storage for the next row.
        spans.swap(cut_);
    }

private:
    int32_t nozzle_;
    int32_t density_;
    int32_t firstCell_;
    int32_t cellRow_ = -1;
    std::vector<bool> cells_;
    std::vector<DrawSpan> cut_;
};

// Whether the pen changes a pixel of a row's spans: one the span writer's
// rules let it write (the mask area and protected present entries hold
// pixels back) that is not yet the pen's colour or not yet the layer's own.
// Read through the line, with line access of its own; where it cannot tell
// (a bitmap it cannot read, a mask that does not fit, the mask pen) it says
// yes and leaves the answer to the writer.
class FillPenChanges {
public:
    FillPenChanges(const DrawCanvas& canvas, const DrawPen& pen) : canvas_(canvas), pen_(pen)
    {
        // The table stays all zero on 24 bits, without the Protect setting or without a palette,
        // so Row can look pixels up in it without asking again.
        eight_ = canvas_.EightBit();
        if (eight_ && canvas_.Protect && canvas_.Palette)
            for (int i = 0; i < 256; ++i)
                protected_[size_t(i)] = canvas_.Palette->GetColorData(i).GetProtect() ? 1 : 0;
    }

    void Begin()
    {
        const bool read = !pen_.MaskPen && rows_.Begin(canvas_) == NoError;
        // A mask the canvas asks for but the row access does not offer makes the check unsure.
        // Ignoring it could report no change where the pen would in fact make one.
        const bool masksRead = (!canvas_.LayerMask || rows_.LayerMask())
            && (!canvas_.MaskArea || !canvas_.ViewMask || rows_.ViewMask());
        sure_ = read && masksRead;
        layerMask_ = rows_.LayerMask();
        viewMask_ = rows_.ViewMask();
    }
    void End() { rows_.End(); }

    bool Row(int32_t y, const std::vector<DrawSpan>& spans)
    {
        if (!sure_)
            return true;
        // One read covers the whole stretch from the first span to the last, gaps included, so
        // spans must not be empty. The pointers are indexed by image column, not from the start of
        // the stretch.
        const int32_t from = spans.front().Left;
        const int32_t length = spans.back().Right - from + 1;
        const uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
        const uint8_t* layer = layerMask_ ? layerMask_->ReadLineSpan(y, from, length) : nullptr;
        const uint8_t* view = viewMask_ ? viewMask_->ReadLineSpan(y, from, length) : nullptr;
        if (!image || (layerMask_ && !layer) || (viewMask_ && !view))
            return true;
        const uint8_t index = uint8_t(pen_.Color);
        const uint8_t b = uint8_t(pen_.Color >> 16), g = uint8_t(pen_.Color >> 8), r = uint8_t(pen_.Color);
        for (const DrawSpan& s : spans) {
            for (int32_t x = s.Left; x <= s.Right; ++x) {
                if (eight_) {
                    // Protection goes by the index the pixel holds now, not by the pen's.
                    if ((view && view[x] != 0) || protected_[image[x]])
                        continue;
                    // A pixel already in the pen's colour still counts as a change while the layer
                    // mask is set there, because writing would clear it.
                    if (image[x] != index || (layer && layer[x] != 0))
                        return true;
                } else {
                    if (view && MaskBitSet(view, x))
                        continue;
                    const uint8_t* p = image + size_t(x) * 3;
                    if (p[0] != b || p[1] != g || p[2] != r || (layer && MaskBitSet(layer, x)))
                        return true;
                }
            }
        }
        return false;
    }

private:
    DrawCanvas canvas_;
    DrawPen pen_;
    bool eight_ = true;
    bool sure_ = false;
    std::array<uint8_t, 256> protected_ {};
    CanvasRowAccess rows_;
    TUnionBitmap* layerMask_ = nullptr;
    TUnionBitmap* viewMask_ = nullptr;
};

// Writes chosen pixels of marked spans row by row through the line, by the
// pen writers' rules: the mask area and protected present entries hold a
// pixel back; a written pixel becomes the layer's own. value(x, y, present,
// out) gives the pixel's new value, false to leave it.
class FillValueWriter {
public:
    explicit FillValueWriter(const DrawCanvas& canvas) : canvas_(canvas)
    {
        eight_ = canvas_.EightBit();
        if (eight_ && canvas_.Protect && canvas_.Palette)
            for (int i = 0; i < 256; ++i)
                protected_[size_t(i)] = canvas_.Palette->GetColorData(i).GetProtect() ? 1 : 0;
    }

    // On a failure the code is passed on and no row is written; the two mask pointers are set here
    // and used by WriteRow.
    TMessageCode Begin()
    {
        const TMessageCode code = rows_.Begin(canvas_);
        layerMask_ = rows_.LayerMask();
        viewMask_ = rows_.ViewMask();
        return code;
    }
    void End() { rows_.End(); }
    // Whether a pixel (or its layer mask) has taken another value so far.
    bool Changed() const { return changed_; }

    // value writes straight into the row's memory. When it returns false it must leave out as it
    // was, since everything between the first and last written pixel is written back in one piece.
    template <class Value>
    void WriteRow(int32_t y, const std::vector<DrawSpan>& spans, Value&& value)
    {
        if (spans.empty() || !rows_.Open())
            return;
        const int32_t from = spans.front().Left;
        const int32_t length = spans.back().Right - from + 1;
        uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
        uint8_t* layer = layerMask_ ? layerMask_->ReadLineSpan(y, from, length) : nullptr;
        const uint8_t* view = viewMask_ ? viewMask_->ReadLineSpan(y, from, length) : nullptr;
        // A mask that should be there but cannot be read skips the row, so that no protected pixel
        // is overwritten unseen.
        if (!image || (layerMask_ && !layer) || (viewMask_ && !view))
            return;
        const size_t bytes = eight_ ? 1 : 3;
        int32_t first = -1, last = -1;
        for (const DrawSpan& s : spans) {
            for (int32_t x = s.Left; x <= s.Right; ++x) {
                uint8_t* p = image + size_t(x) * bytes;
                if (view && (eight_ ? view[x] != 0 : (view[x >> 3] & (0x80u >> (x & 7))) != 0))
                    continue;
                if (eight_ && protected_[p[0]])
                    continue;
                // Once one change is known there is nothing more to learn, so later pixels skip
                // the copy and the comparison.
                if (changed_) {
                    if (!value(x, y, p))
                        continue;
                } else {
                    uint8_t was[3] {};
                    std::copy_n(p, bytes, was);
                    if (!value(x, y, p))
                        continue;
                    // Clearing the layer mask counts as a change even when the colour stays the
                    // same. This has to be tested before the mask is cleared below.
                    changed_ = std::memcmp(p, was, bytes) != 0
                        || (layer && (eight_ ? layer[x] != 0 : MaskBitSet(layer, x)));
                }
                if (layer) {
                    if (eight_)
                        layer[x] = 0;
                    else
                        layer[x >> 3] = uint8_t(layer[x >> 3] & ~(0x80u >> (x & 7)));
                }
                // Keeps the write-back to the part touched: if only columns 12 and 20 take a
                // value, nine columns are written, and a row with none is not written at all.
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            return;
        if (layer)
            layerMask_->WriteLineSpan(y, first, last - first + 1);
        canvas_.Image->WriteLineSpan(y, first, last - first + 1);
    }

private:
    DrawCanvas canvas_;
    bool eight_ = true;
    std::array<uint8_t, 256> protected_ {};
    CanvasRowAccess rows_;
    TUnionBitmap* layerMask_ = nullptr;
    TUnionBitmap* viewMask_ = nullptr;
    bool changed_ = false;
};

// Runs the writer over the marked rows of rect; value as for WriteRow.
template <class Value>
TMessageCode writeMarkedValues(const DrawCanvas& canvas, VQBitmap& marking, const TileRect& rect,
    const FillAirbrush* airbrush, bool* changed, Value&& value)
{
    // Set first, so the early returns below also leave the caller a defined answer.
    if (changed)
        *changed = false;
    // Also guards FillAirCells, which cannot count its cells over an empty rectangle.
    if (!marking.Bits || rect.right <= rect.left || rect.bottom <= rect.top)
        return 0;
    std::optional<FillAirCells> air;
    if (airbrush)
        air.emplace(*airbrush, rect);
    FillValueWriter writer(canvas);
    if (const TMessageCode code = writer.Begin())
        return code;
    std::vector<DrawSpan> spans;
    // Rows and columns are limited to the marking, so a rectangle reaching past the image's edge
    // cannot read outside its bits.
    for (int32_t y = std::max(rect.top, 0); y < rect.bottom && y < marking.Height; ++y) {
        if (y + fillMarksAhead < rect.bottom)
            prefetchMarks(marking, y + fillMarksAhead, std::max(rect.left, 0), std::min(rect.right, marking.Width));
        spansOfRow(marking.Bits + size_t(y) * size_t(marking.BytesPerLine), std::max(rect.left, 0),
            std::min(rect.right, marking.Width), spans);
        if (air)
            air->Cut(y, spans);
        writer.WriteRow(y, spans, value);
    }
    writer.End();
    if (changed)
        *changed = writer.Changed();
    return 0;
}

} // namespace

// Matches pixels on two counts: whether the layer covers them as it covers the clicked one and, if
// it does, whether they have its colour or a chosen index. A click where the layer does not cover
// marks other uncovered pixels whatever colour lies beneath. Returns false, with result empty at
// the click, for a click outside the image or the selection.
bool MarkFillRegion(TUnionBitmap& image, TUnionBitmap* layerMask, const FillSelection& selection, int32_t x,
    int32_t y, const FillSource& source, VQBitmap& marking, TileRect& result, const TileRect* marked)
{
    result = TileRect {x, y, x, y};
    if (image.Tiles[0].empty() || x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return false;
    // A layer mask of another size cannot be matched pixel for pixel, so it is left out and the
    // whole image counts as covered.
    if (layerMask && (layerMask->Width != image.Width || layerMask->Height != image.Height))
        layerMask = nullptr;
    TileRect bounds {0, 0, image.Width, image.Height};
    if (selection.Mask) {
        bounds.left = std::max(bounds.left, int32_t(selection.Bounds.left()));
        bounds.top = std::max(bounds.top, int32_t(selection.Bounds.top()));
        bounds.right = std::min(bounds.right, int32_t(selection.Bounds.left() + selection.Bounds.width()));
        bounds.bottom = std::min(bounds.bottom, int32_t(selection.Bounds.top() + selection.Bounds.height()));
    }
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
        return false;
    const bool eightBit = image.BitsPerPixel == 8;
    if (!eightBit && image.BitsPerPixel != 24)
        return false;
    FillSeed seed;
    if (!readSeed(image, layerMask, x, y, seed))
        return false;
    // Chosen colours are palette indices, so they work on 8 bits only. A covered click has to land
    // on one of them; an uncovered click passes, as its index does not matter.
    if (source.Chosen && (!eightBit || (seed.Covered && !source.ChosenIndex[seed.Value[0]])))
        return false;
    FillSelectionRows rows(selection);
    if (!rows.Begin())
        return false;
    // The marking is prepared only once the clicked pixel is known to be selected, so a click
    // outside the selection does not wipe the earlier marks. Every way out from here on must call
    // rows.End.
    if (!rows.Selected(x, y) || !prepareFillMarking(marking, image.Width, image.Height, marked)) {
        rows.End();
        return false;
    }
    const bool oneBitMask = layerMask && layerMask->BitsPerPixel == 1;
    const bool covered = seed.Covered;
    const kit::KitBitmap* flatSelection = flatSelectionOf(selection);
    bool ok;
    const bool selectionRuns = selection.Mask && !selection.Region.isEmpty();
    // The fast way needs a selection it can read as runs or as plain bits. A mask with neither
    // goes to the pixel tests further down.
    if (!selection.Mask || flatSelection || selectionRuns) {
        // Whole runs of the image, the mask and the selection at a time.
        const floodscan::Marks marks {marking.Bits, marking.BytesPerLine};
        // Only the tests that apply are set, and a pixel must pass all that are. An uncovered
        // click sets no colour test, which is what lets it match any colour.
        floodscan::RunTests tests;
        if (covered && !eightBit)
            tests.Colour.emplace(image, floodscan::ColourIs {seed.Value[0], seed.Value[1], seed.Value[2]});
        else if (covered && source.Chosen)
            tests.Chosen.emplace(image, floodscan::EntryChosen {source.ChosenIndex.data()});
        else if (covered)
            tests.Value.emplace(image, seed.Value[0], true);
        if (layerMask && oneBitMask)
            tests.CoverageBits.emplace(*layerMask, floodscan::MaskBitIs {covered});
        else if (layerMask)
            tests.Coverage.emplace(*layerMask, uint8_t(0), covered);
        // The region's runs are preferred to the bitmap when both are at hand. The bitmap tests
        // get the bounds' corner, as its first pixel lies there and not at the image's origin.
        if (selectionRuns)
            tests.SelectionRuns.emplace(selection.Region);
        else if (flatSelection && flatSelection->bitsPerPixel == 1)
            tests.SelectionBits.emplace(*flatSelection, selection.Bounds.left(), selection.Bounds.top());
        else if (flatSelection)
            tests.Selection.emplace(*flatSelection, selection.Bounds.left(), selection.Bounds.top());
        if (source.AllArea) {
            ok = floodscan::SelectRuns(tests, bounds, bounds, marks, result);
        } else {
            // The scan asks for match bits tile by tile as it spreads, so parts of the image it
            // does not reach need not be tested. The lambda holds tests by reference, and both
            // live until the scan is done.
            floodscan::TileBits tiles(image, bounds,
                [&tests](const TileRect& area, int32_t origin, uint64_t* bits, size_t stride) {
                    return tests.AndBits(area, origin, bits, stride);
                });
            ok = floodscan::ScanBits(tiles, bounds, floodscan::Point {x, y}, marks, result);
        }
    } else if (eightBit) {
        const uint8_t v = seed.Value[0];
        const bool chosen = source.Chosen;
        const std::array<bool, 256>& index = source.ChosenIndex;
        ok = markWith(image, layerMask, bounds, x, y, source.AllArea,
            [&](const uint8_t* line, const uint8_t* maskLine, int32_t px, int32_t py) {
                // Coverage and value are compared first, and the selection is asked last, as it
                // may have to fetch another mask row.
                if (fillCovers(maskLine, px, oneBitMask) != covered)
                    return false;
                if (covered && (chosen ? !index[line[px]] : line[px] != v))
                    return false;
                return rows.Selected(px, py);
            },
            marking, result);
    } else {
        const uint8_t b = seed.Value[0], g = seed.Value[1], r = seed.Value[2];
        ok = markWith(image, layerMask, bounds, x, y, source.AllArea,
            [&](const uint8_t* line, const uint8_t* maskLine, int32_t px, int32_t py) {
                if (fillCovers(maskLine, px, oneBitMask) != covered)
                    return false;
                const uint8_t* p = line + size_t(px) * 3;
                if (covered && (p[0] != b || p[1] != g || p[2] != r))
                    return false;
                return rows.Selected(px, py);
            },
            marking, result);
    }
    rows.End();
    // A scan that worked but marked nothing also counts as a failure, so true means there is
    // something to write.
    return ok && result.right > result.left;
}

// Writes the pen over the marked spans. The writer is opened only at the first row where
// FillPenChanges sees a change or cannot tell; the rows passed over before it would have come out
// the same.
TMessageCode WriteFillRegion(const DrawCanvas& canvas, const DrawPen& pen, VQBitmap& marking, const TileRect& rect,
    const FillAirbrush* airbrush, bool* changed)
{
    if (changed)
        *changed = false;
    if (!marking.Bits || rect.right <= rect.left || rect.bottom <= rect.top)
        return 0;
    std::optional<FillAirCells> air;
    if (airbrush)
        air.emplace(*airbrush, rect);
    // The rows are looked at until one would change; from there on they are
    // written, so a region already in the pen's colour is never taken into
    // the history. Mostly the first row answers.
    FillPenChanges check(canvas, pen);
    check.Begin();
    bool writing = false;
    DrawSpanWriter writer(canvas, pen);
    const int32_t from = std::max(rect.left, 0), to = std::min(rect.right, marking.Width);
    std::vector<DrawSpan> spans;
    for (int32_t y = std::max(rect.top, 0); y < rect.bottom && y < marking.Height; ++y) {
        if (y + fillMarksAhead < rect.bottom)
            prefetchMarks(marking, y + fillMarksAhead, from, to);
        spansOfRow(marking.Bits + size_t(y) * size_t(marking.BytesPerLine), from, to, spans);
        // Cut runs on each row, even one without spans, before the change test, so the test sees
        // just the pixels the airbrush leaves.
        if (air)
            air->Cut(y, spans);
        if (spans.empty())
            continue;
        if (!writing) {
            if (!check.Row(y, spans))
                continue;
            // The check gives up its line access before the writer begins its own. From here on
            // rows are written without being checked.
            check.End();
            writing = true;
            if (const TMessageCode code = writer.Begin())
                return code;
        }
        writer.WriteRow(y, spans.data(), spans.size());
    }
    check.End();
    writer.End();
    // Says that a row went to the writer. Where the check could not tell, this can be true
    // although no pixel took a new value.
    if (changed)
        *changed = writing;
    return 0;
}

// Replaces each marked pixel's index by its entry in map. A canvas that is not 8-bit has no
// indices to map, so it is left alone and 0 is returned.
TMessageCode WriteFillMapped(const DrawCanvas& canvas, VQBitmap& marking, const TileRect& rect,
    const std::array<uint8_t, 256>& map, const FillAirbrush* airbrush, bool* changed)
{
    if (changed)
        *changed = false;
    if (!canvas.EightBit())
        return 0;
    return writeMarkedValues(canvas, marking, rect, airbrush, changed, [&map](int32_t, int32_t, uint8_t* p) {
        // Each pixel is looked up once, so entries do not chain: with 3 to 5 and 5 to 7 in the
        // map, a pixel of 3 ends as 5. An index mapped to itself returns false, which also leaves
        // the layer mask as it was there.
        const uint8_t to = map[p[0]];
        if (to == p[0])
            return false;
        p[0] = to;
        return true;
    });
}

TMessageCode WriteFillPattern(const DrawCanvas& canvas, VQBitmap& marking, const TileRect& rect,
    const FillPattern& pattern, const FillPlacement& placement, const FillAirbrush* airbrush, bool* changed)
{
    if (changed)
        *changed = false;
    // An empty pattern has to stop here because PatternPointAt divides by its size. The depths
    // must agree, as the pattern's bytes are copied to the canvas unconverted.
    if (pattern.Empty() || !canvas.Image || pattern.BytesPerPixel != (canvas.EightBit() ? 1 : 3))
        return 0;
    const size_t bytes = size_t(pattern.BytesPerPixel);
    return writeMarkedValues(canvas, marking, rect, airbrush, changed, [&](int32_t x, int32_t y, uint8_t* p) {
        const QPoint at = PatternPointAt(pattern, placement, x, y);
        // A clear pattern pixel leaves both the canvas and the layer mask as they were, so what
        // lies below shows through the gaps of the pattern.
        if (!pattern.IsOpaque(at.x(), at.y()))
            return false;
        std::copy_n(pattern.Pixel(at.x(), at.y()), bytes, p);
        return true;
    });
}
