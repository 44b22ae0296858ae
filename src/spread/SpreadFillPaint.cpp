/*
 * Paints a grade, a one-colour wave or a grade per colour block into a canvas region. Each pixel
 * gets a place t along the drag segment, t becomes a step of the colour table by random dithering,
 * and the step becomes a palette index or a blue, green, red triple; the wave skips the steps and
 * blends the old pixel with its colour by t. The three Paint functions share SpreadWriter, whose
 * Begin must succeed before its rectangle and rows are used and whose destructor ends line access.
 * On 256 colours the pixels get Base plus step, so they show the grade's colours once
 * PlaceGradeEntries has put the same table at the same base.
 */
#include "spread/SpreadFillPaint.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/CanvasRowAccess.h"
#include "pens/DrawCanvas.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <cmath>
#include <numbers>

// Gives the place of a pixel on the grade, 0 to 1. Pixels before or beyond the segment are held at
// its ends, and Reverse mirrors the result after that clamp. A segment without length gives 0
// everywhere, or 1 when reversed.
double SpreadGeometry::At(int32_t x, int32_t y) const
{
    const double dx = double(X1) - X0, dy = double(Y1) - Y0;
    const double length2 = dx * dx + dy * dy;
    double t = 0;
    if (length2 > 0) {
        const double px = double(x) - X0, py = double(y) - Y0;
        // Linear projects the pixel onto the segment: from (0,0) to (10,0), pixel (5,7) gives 50 /
        // 100 = 0.5, whatever its y. Circular is the distance from the start over the segment's
        // length.
        t = Shape == SpreadShape::Linear ? (px * dx + py * dy) / length2 : std::sqrt((px * px + py * py) / length2);
    }
    t = std::clamp(t, 0.0, 1.0);
    return Reverse ? 1.0 - t : t;
}

// Picks one of the two steps around t, the upper one with a chance equal to the fraction between
// them. random16 must be in 0 .. 65535. With t = 0.5 and 4 steps the position is 1.5, so
// thresholds below 32768 give step 2 and the others step 1.
int DitheredStep(double t, int steps, uint32_t random16)
{
    if (steps <= 1)
        return 0;
    const int64_t position = int64_t(std::clamp(t, 0.0, 1.0) * 65536.0 * (steps - 1) + 0.5);
    int step = int(position >> 16);
    if (random16 < uint32_t(position & 0xFFFF))
        ++step;
    return std::min(step, steps - 1);
}

// Writes the table into consecutive palette entries from base. The range is checked before the
// first write, so a refusal leaves the palette as it was: 10 colours at base 242 end at 251 and
// fit, at 243 they are refused.
bool PlaceGradeEntries(TPalette& palette, const std::vector<uint32_t>& table, int base)
{
    const int last = base + int(table.size()) - 1;
    if (table.empty() || base < 0 || last > 251)
        return false;
    for (size_t i = 0; i < table.size(); ++i) {
        // Table words hold red in the low byte, then green, then blue.
        const uint32_t c = table[i];
        palette.GetColorData(base + int(i)).SetRGB(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
    // The value is raised to the last index written and not lowered, so entries in use above the
    // grade stay in use.
    if (palette.GetUseColor() < last)
        palette.SetUseColor(uint16_t(last));
    return true;
}

// Prepares one row in fixed point with 32 fraction bits, so that a pixel costs one addition. For a
// segment (0,0) to (10,0) and 3 steps, Delta is 858993459, a fifth of a step, and Start is 32768.
// At x = 5 that gives 4295000063, and shifted right by 16 exactly 65536, which is step 1; without
// the half in Start it would fall just short.
SpreadLinearRow SpreadLinearRow::Of(const SpreadGeometry& g, int32_t y, int steps)
{
    SpreadLinearRow row;
    row.X0 = g.X0;
    row.Top = int64_t(std::max(steps - 1, 0)) << 16;
    row.Reverse = g.Reverse;
    const double dx = double(g.X1) - g.X0, dy = double(g.Y1) - g.Y0;
    const double length2 = dx * dx + dy * dy;
    // Leaves before the division by length2, which may be zero here.
    if (length2 <= 0 || steps <= 1)
        return row;
    // The place at X0 carries the half that rounds it; each pixel adds the
    // rounded step along x.
    const double scale = 65536.0 * (steps - 1) / length2;
    row.Start = __int128(std::floor(((double(y) - g.Y0) * dy * scale + 0.5) * 65536.0 + 0.5));
    row.Delta = int64_t(std::llround(dx * scale * 65536.0));
    return row;
}

// The place at x with 16 fraction bits, held in 0 .. Top. The clamp is done in 128 bits before
// narrowing, and Reverse comes last so that both held ends swap too.
int64_t SpreadLinearRow::PositionAt(int32_t x) const
{
    const __int128 fine = Start + __int128(int64_t(x) - X0) * Delta;
    const int64_t position = fine < 0 ? 0 : fine >= __int128(Top) << 16 ? Top : int64_t(fine >> 16);
    return Reverse ? Top - position : position;
}

namespace {

// A cheap generator seeded from the shared source, so a fixed seed repeats
// the fill.
uint32_t spreadSeed()
{
    // Two draws are joined, one shifted up by 15 bits, to give the generator a wider seed than a
    // single draw.
    return uint32_t(platform::Random15()) << 15 | uint32_t(platform::Random15());
}

// A linear congruential generator modulo 2^32. The result is taken from bits 8 to 23, because the
// lowest bits of such a generator repeat after very short periods.
uint32_t spreadNext16(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFF;
}

struct SpreadRowRandom {
    uint32_t state = spreadSeed();
    uint32_t Next16() { return spreadNext16(state); }
};

} // namespace

// Fills the threshold table once per fill. The Size values are stored twice in a row, so a block
// of Size thresholds can start at any offset below Size and be read without wrapping.
SpreadDither::SpreadDither() : state_(spreadSeed())
{
    for (int i = 0; i < Size; ++i)
        values_[size_t(i)] = values_[size_t(i + Size)] = uint16_t(next16());
    // The complement of each threshold, moved up to line up with the 32-bit fraction used in
    // linearRow. For a fraction of 0x8000, threshold 0x7FFF gives 0x8000 and the sum carries,
    // while threshold 0x8000 gives 0x7FFF and it does not, the same choice as in DitheredStep.
    for (size_t i = 0; i < raised_.size(); ++i)
        raised_[i] = (0xFFFFu - values_[i]) << 16;
}

uint32_t SpreadDither::next16()
{
    return spreadNext16(state_);
}

// Draws a random place in the table for the next row, so that neighbouring rows do not repeat the
// same thresholds column by column.
uint32_t SpreadDither::NextRow()
{
    return next16();
}

namespace {

// Walks the eligible pixels of the region row by row through line access
// and writes back the changed span of each row.
class SpreadWriter {
public:
    // Folds palette protection and the chosen colours into one lookup by index, so Row tests a
    // single byte per pixel. The region is kept by reference and must outlive the writer.
    SpreadWriter(const DrawCanvas& canvas, const SpreadRegion& region) : canvas_(canvas), region_(region)
    {
        eight_ = canvas.Image && canvas.Image->BitsPerPixel == 8;
        if (eight_ && canvas.Protect && canvas.Palette)
            for (int i = 0; i < 256; ++i)
                blocked_[size_t(i)] = canvas.Palette->GetColorData(i).GetProtect() ? 1 : 0;
        // Or-ing keeps a protected entry blocked even when it is among the chosen colours.
        if (eight_ && region.Selected)
            for (int i = 0; i < 256; ++i)
                blocked_[size_t(i)] |= region.Chosen[size_t(i)] ? 0 : 1;
    }
    ~SpreadWriter() { end(); }

    // Opens line access to the canvas rows and then to the work area's mask, and works out the
    // rectangle to paint. Returns 0 when the writer is ready, otherwise an error code.
    TMessageCode Begin()
    {
        if (const TMessageCode code = rows_.Begin(canvas_))
            return code;
        TUnionBitmap* image = canvas_.Image;
        layer_ = rows_.LayerMask();
        view_ = rows_.ViewMask();
        if (region_.WorkArea && region_.WorkArea->Mask) {
            if (!region_.WorkArea->Mask->BeginLineAccess()) {
                end();
                return ErrNoMemory;
            }
            // Set after the mask's line access has been gained, so that end() does not close
            // access that was never opened.
            work_ = region_.WorkArea;
        }
        // Starts from the whole image and shrinks, which keeps later row and mask indexes in
        // bounds. The result may be empty, with right at or below left, so callers test for that.
        rect_ = TileRect {0, 0, image->Width, image->Height};
        auto cut = [&](const TileRect& r) {
            rect_.left = std::max(rect_.left, r.left);
            rect_.top = std::max(rect_.top, r.top);
            rect_.right = std::min(rect_.right, r.right);
            rect_.bottom = std::min(rect_.bottom, r.bottom);
        };
        cut(region_.Limit);
        if (work_) {
            const QRect& b = work_->Bounds;
            // QRect::right() is the last column inside, while TileRect wants the one after it,
            // hence left plus width.
            cut(TileRect {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()});
            selected_.resize(size_t(std::max(rect_.right - rect_.left, 0)));
        }
        // On 256 colours a single blocked index turns this off, whether or not the image uses that
        // index.
        plain_ = !layer_ && !view_ && !work_ && std::none_of(blocked_.begin(), blocked_.end(), [](uint8_t b) { return b != 0; });
        // A plain row over the whole width has every byte written, so it is
        // made in a buffer of the writer's and goes out without being read.
        whole_ = plain_ && rect_.left == 0 && rect_.right == image->Width;
        return 0;
    }

    const TileRect& Rect() const { return rect_; }
    // Whether a pixel (or its layer mask) has taken another value so far.
    bool Changed() const { return changed_; }
    bool EightBit() const { return eight_; }
    // Nothing holds a pixel back and no mask is written: rows can be
    // written whole.
    bool Plain() const { return plain_; }
    // Returns a pointer that stands for column 0 of the canvas, so sinks index it by canvas x in
    // both cases. It can be null when the span cannot be read, and the caller then skips the row.
    // Follow it with PlainWrite for the same y.
    uint8_t* PlainRow(int32_t y)
    {
        if (whole_) {
            line_.resize(size_t(canvas_.Image->GetBytesPerLine()));
            return line_.data();
        }
        return canvas_.Image->ReadLineSpan(y, rect_.left, rect_.right - rect_.left);
    }
    // Counts as a change without comparing old and new bytes.
    void PlainWrite(int32_t y)
    {
        changed_ = true;
        if (whole_)
            canvas_.Image->WriteLineData(y, line_.data());
        else
            canvas_.Image->WriteLineSpan(y, rect_.left, rect_.right - rect_.left);
    }

    // value(x, pixel) writes the pixel; called only for eligible pixels.
    template <class Value>
    void Row(int32_t y, Value&& value)
    {
        const int32_t from = rect_.left, length = rect_.right - rect_.left;
        if (length <= 0)
            return;
        // All of the row pointers are indexed by canvas x except the work area's, whose mask
        // starts at its own Bounds.
        uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
        uint8_t* layer = layer_ ? layer_->ReadLineSpan(y, from, length) : nullptr;
        const uint8_t* view = view_ ? view_->ReadLineSpan(y, from, length) : nullptr;
        const uint8_t* work = work_ ? work_->Mask->GetRow(y - work_->Bounds.top()) : nullptr;
        // If one of the needed rows is unavailable, the whole row stays untouched.
        if (!image || (layer_ && !layer) || (view_ && !view) || (work_ && !work))
            return;
        // The work area's own test over the row: 1 selected.
        const uint8_t* selected = nullptr;
        if (work_) {
            work_->SelectsSpan(work, from - work_->Bounds.left(), length, selected_.data());
            selected = selected_.data();
        }
        int32_t first = -1, last = -1;
        if (eight_) {
            for (int32_t x = from; x < rect_.right; ++x) {
                if (selected && !selected[x - from])
                    continue;
                // The test reads the old index, so it has to come before value() overwrites the
                // pixel. On 256 colours the masks hold a byte per pixel.
                if ((view && view[x] != 0) || blocked_[image[x]])
                    continue;
                // Old and new are compared until the first difference is found; after that the
                // comparison is skipped. Clearing a set layer mask counts as a change even if the
                // colour stays the same.
                if (changed_) {
                    value(x, image + x);
                } else {
                    const uint8_t was = image[x];
                    value(x, image + x);
                    changed_ = image[x] != was || (layer && layer[x] != 0);
                }
                if (layer)
                    layer[x] = 0;
                if (first < 0)
                    first = x;
                last = x;
            }
        } else {
            for (int32_t x = from; x < rect_.right; ++x) {
                if (selected && !selected[x - from])
                    continue;
                // On full colour the masks hold a bit per pixel, the leftmost in the top bit: x =
                // 10 is bit 0x20 of byte 1.
                if (view && (view[x >> 3] & (0x80u >> (x & 7))) != 0)
                    continue;
                uint8_t* p = image + size_t(x) * 3;
                if (changed_) {
                    value(x, p);
                } else {
                    const uint8_t was[3] = {p[0], p[1], p[2]};
                    value(x, p);
                    changed_ = std::memcmp(p, was, 3) != 0 || (layer && (layer[x >> 3] & (0x80u >> (x & 7))) != 0);
                }
                if (layer)
                    layer[x >> 3] = uint8_t(layer[x >> 3] & ~(0x80u >> (x & 7)));
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            return;
        // The span from first to last may hold skipped pixels; they go back with the bytes that
        // were read. A row without eligible pixels has returned above.
        if (layer)
            layer_->WriteLineSpan(y, first, last - first + 1);
        canvas_.Image->WriteLineSpan(y, first, last - first + 1);
    }

private:
    // Runs from the destructor, and also from Begin when the mask cannot be opened. Clearing work_
    // keeps the second run from ending the mask's access again.
    void end()
    {
        if (work_)
            work_->Mask->EndLineAccess();
        work_ = nullptr;
        rows_.End();
    }

    DrawCanvas canvas_;
    const SpreadRegion& region_;
    bool eight_ = true;
    // 1 for a palette index the fill must leave alone; stays all 0 on full-colour images.
    std::array<uint8_t, 256> blocked_ {};
    CanvasRowAccess rows_;
    TUnionBitmap* layer_ = nullptr;
    TUnionBitmap* view_ = nullptr;
    const VQWorkArea* work_ = nullptr;  // while its mask's line access is held
    std::vector<uint8_t> selected_;
    TileRect rect_;
    bool plain_ = false;
    bool whole_ = false;
    bool changed_ = false;
    std::vector<uint8_t> line_;
};

// Division rounding down, where the language's own rounds toward zero: -7 / 2 gives -3 with a
// remainder, so the result is -4. b must not be 0.
__int128 spreadFloorDiv(__int128 a, __int128 b)
{
    const __int128 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The first and the last-plus-one pixel of [left, right) whose place lies
// on the grade itself (fine in 0 .. Top << 16), in the row's order.
struct SpreadSpan {
    int32_t First, End;
};

// Solves for the ends of the grade instead of testing each pixel. With Start 32768, Delta
// 858993459 and 3 steps, fine reaches 0 at k = 0 and top at k = 10, so pixels X0 .. X0 + 9 are
// dithered and those from X0 + 10 on hold the last step.
SpreadSpan gradeSpan(const SpreadLinearRow& row, int32_t left, int32_t right)
{
    const __int128 top = __int128(row.Top) << 16;
    // Clamped while still 128 bits wide, since a nearly flat row can put the crossing far outside
    // 32 bits.
    auto at = [&](__int128 k) { return int32_t(std::clamp<__int128>(__int128(row.X0) + k, left, right)); };
    // One place the whole row: on the grade, or wholly before or after it.
    if (row.Delta == 0)
        return row.Start < 0 ? SpreadSpan {right, right} : row.Start < top ? SpreadSpan {left, right} : SpreadSpan {left, left};
    // k from X0: fine = Start + k Delta; the k where fine reaches 0 and top.
    if (row.Delta > 0) {
        const __int128 from = -spreadFloorDiv(row.Start, row.Delta);  // ceil(-Start / Delta)
        const __int128 to = -spreadFloorDiv(row.Start - top, row.Delta);  // ceil((top - Start) / Delta)
        return {at(from), std::max(at(from), at(to))};
    }
    // Falling: fine < top from k > (top - Start) / Delta; fine >= 0 up to k <= -Start / Delta.
    const __int128 from = spreadFloorDiv(top - row.Start, row.Delta) + 1;
    // The added 1 turns the last k on the grade into an exclusive end.
    const __int128 to = spreadFloorDiv(-row.Start, row.Delta) + 1;
    return {at(from), std::max(at(from), at(to))};
}

// Steps of one linear row, handed to the sink as runs of one step (before
// and after the grade) and blocks of dithered steps between.
template <class Sink>
void linearRow(const SpreadLinearRow& row, int32_t left, int32_t right, int steps, const SpreadDither& dither, uint32_t place, Sink& sink)
{
    const SpreadSpan span = gradeSpan(row, left, right);
    // Before the span the place is held at one end, after it at the other.
    const bool rising = row.Delta >= 0;
    // low is the step held where fine is below 0, high the one where it is past top; Reverse swaps
    // them.
    const int low = row.Reverse ? steps - 1 : 0, high = row.Reverse ? 0 : steps - 1;
    if (span.First > left)
        sink.Run(left, span.First, rising ? low : high);
    if (span.End > span.First) {
        const __int128 top = __int128(row.Top) << 16;
        // Inside the span the place lies between 0 and top, so it fits 64 bits, which is not
        // certain outside it.
        int64_t fine = int64_t(row.Start + __int128(int64_t(span.First) - row.X0) * row.Delta);
        int64_t delta = row.Delta;
        if (row.Reverse) {
            // (top + 0xFFFF - fine) >> 16 is Top - (fine >> 16).
            fine = int64_t(top + 0xFFFF - fine);
            delta = -delta;
        }
        constexpr int32_t Block = SpreadDither::Size;
        for (int32_t x = span.First; x < span.End; x += Block) {
            const int32_t n = std::min(Block, span.End - x);
            const uint32_t* raised = dither.RaisedFrom(place, x);
            // Called once per pixel, in order. The step of SpreadStep: the
            // place's fraction passes the threshold exactly when adding
            // 65535 - threshold carries into the whole steps.
            sink.Steps(x, n, [&](int32_t i) {
                // The step cannot pass steps - 1: fine is at most top + 0xFFFF, reached when
                // reversed, and raised at most 0xFFFF0000, so the sum stays below steps << 32.
                const int step = int((fine + raised[i]) >> 32);
                fine += delta;
                return step;
            });
        }
    }
    if (span.End < right)
        sink.Run(std::max(span.End, left), right, rising ? high : low);
}

// Circular places need a root per pixel.
template <class Sink>
void circularRow(const SpreadGeometry& g, int32_t y, int32_t left, int32_t right, int steps, const SpreadDither& dither, uint32_t place, Sink& sink)
{
    // Blocks are no longer than Size because the table offers that many thresholds from one place.
    constexpr int32_t Block = SpreadDither::Size;
    for (int32_t x = left; x < right; x += Block) {
        const int32_t n = std::min(Block, right - x);
        const uint16_t* threshold = dither.From(place, x);
        sink.Steps(x, n, [&](int32_t i) { return DitheredStep(g.At(x + i, y), steps, threshold[i]); });
    }
}

// Sinks: where a row's steps go. Rows of a plain writer take them straight
// into the line; otherwise they gather in a row of steps the writer then
// puts into the eligible pixels. Steps(from, n, stepAt) asks stepAt(i) for
// i = 0 .. n - 1 in order.
struct SpreadGatherSink {
    uint16_t* steps;  // indexed from left
    int32_t left;
    void Run(int32_t from, int32_t to, int step) { std::fill(steps + (from - left), steps + (to - left), uint16_t(step)); }
    template <class StepAt>
    void Steps(int32_t from, int32_t n, StepAt&& stepAt)
    {
        uint16_t* out = steps + (from - left);
        for (int32_t i = 0; i < n; ++i)
            out[i] = uint16_t(stepAt(i));
    }
};

// Writes palette indexes. base plus the last step must fit a byte, which holds for a range
// PlaceGradeEntries has accepted.
struct SpreadIndexSink {
    uint8_t* line;
    int base;
    void Run(int32_t from, int32_t to, int step) { std::memset(line + from, base + step, size_t(to - from)); }
    template <class StepAt>
    void Steps(int32_t from, int32_t n, StepAt&& stepAt)
    {
        uint8_t* p = line + from;
        for (int32_t i = 0; i < n; ++i)
            p[i] = uint8_t(base + stepAt(i));
    }
};

// Blue, green, red of each step in the low bytes of a word; four pixels
// go out as one store of eight bytes and one of four.
struct SpreadColourSink {
    uint8_t* line;
    const uint32_t* bgr;
    void Run(int32_t from, int32_t to, int step)
    {
        // An empty run must leave here, as the first pixel below is stored without a test.
        if (to <= from)
            return;
        uint8_t* p = line + size_t(from) * 3;
        const size_t bytes = size_t(to - from) * 3;
        std::memcpy(p, &bgr[step], 3);
        // Copies the part already written onto what follows, doubling it each time: 5 pixels go 3,
        // 6, 12, 15 bytes. A copy is never longer than the part done, so source and target do not
        // overlap.
        for (size_t done = 3; done < bytes;) {
            const size_t copy = std::min(done, bytes - done);
            std::memcpy(p + done, p, copy);
            done += copy;
        }
    }
    template <class StepAt>
    void Steps(int32_t from, int32_t n, StepAt&& stepAt)
    {
        uint8_t* p = line + size_t(from) * 3;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4, p += 12) {
            // Each call has its own initialiser, which keeps them in pixel order; the linear
            // stepAt moves its place on at every call.
            const uint64_t c0 = bgr[stepAt(i)], c1 = bgr[stepAt(i + 1)], c2 = bgr[stepAt(i + 2)];
            const uint32_t c3 = bgr[stepAt(i + 3)];
            // The shift by 48 keeps blue and green of the third pixel, and its red opens the
            // second word, followed by the fourth pixel. This relies on a zero top byte in each
            // table word and on little-endian storage.
            const uint64_t low = c0 | c1 << 24 | c2 << 48;
            const uint32_t high = uint32_t(c2 >> 16) | c3 << 8;
            std::memcpy(p, &low, 8);
            std::memcpy(p + 8, &high, 4);
        }
        for (; i < n; ++i, p += 3)
            std::memcpy(p, &bgr[stepAt(i)], 3);
    }
};

// Runs the rows of one grade. A plain writer lets the sink write straight into the line; otherwise
// steps are made for the full width of the rectangle and put() is called for the eligible pixels.
template <class Put, class Plain>
void gradeRows(SpreadWriter& writer, const SpreadGeometry& g, int steps, Plain&& plainSink, Put&& put)
{
    const TileRect& r = writer.Rect();
    if (r.right <= r.left)
        return;
    const bool plain = writer.Plain();
    // A linear grade without length has no row slope to work with, so it goes through circularRow,
    // where At gives every pixel the same end of the grade.
    const bool linear = g.Shape == SpreadShape::Linear && (double(g.X1) - g.X0 != 0 || double(g.Y1) - g.Y0 != 0);
    auto dither = std::make_unique<SpreadDither>();
    std::vector<uint16_t> gathered(plain ? 0 : size_t(r.right - r.left));
    SpreadGatherSink gather {gathered.data(), r.left};
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint32_t place = dither->NextRow();
        auto rowInto = [&](auto& sink) {
            if (linear)
                linearRow(SpreadLinearRow::Of(g, y, steps), r.left, r.right, steps, *dither, place, sink);
            else
                circularRow(g, y, r.left, r.right, steps, *dither, place, sink);
        };
        if (plain) {
            uint8_t* line = writer.PlainRow(y);
            if (!line)
                continue;
            auto sink = plainSink(line);
            rowInto(sink);
            writer.PlainWrite(y);
        } else {
            rowInto(gather);
            const uint16_t* row = gathered.data();
            const int32_t left = r.left;
            writer.Row(y, [&](int32_t x, uint8_t* p) { put(p, row[x - left]); });
        }
    }
}

} // namespace

// Paints the grade over the region. With an empty table or an error, *changed is not written, so
// the caller sets it beforehand.
TMessageCode PaintSpreadGrade(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill, bool* changed)
{
    if (fill.Table.empty())
        return 0;
    SpreadWriter writer(canvas, region);
    if (const TMessageCode code = writer.Begin())
        return code;
    const int steps = int(fill.Table.size());
    if (writer.EightBit()) {
        const int base = fill.Base;
        gradeRows(writer, fill.Geometry, steps, [base](uint8_t* line) { return SpreadIndexSink {line, base}; },
            [base](uint8_t* p, int step) { *p = uint8_t(base + step); });
    } else {
        std::vector<uint32_t> bgr(fill.Table.size());
        // Swaps red and blue to the byte order of the image and clears the top byte: 0x112233
        // becomes 0x332211, stored as 11, 22, 33.
        for (size_t i = 0; i < bgr.size(); ++i)
            bgr[i] = (fill.Table[i] >> 16 & 0xFF) | (fill.Table[i] & 0xFF00) | (fill.Table[i] & 0xFF) << 16;
        const uint32_t* table = bgr.data();
        gradeRows(writer, fill.Geometry, steps, [table](uint8_t* line) { return SpreadColourSink {line, table}; },
            [table](uint8_t* p, int step) { std::memcpy(p, &table[step], 3); });
    }
    if (changed)
        *changed = writer.Changed();
    return 0;
}

// Blends the existing pixels toward one colour by a cosine of the place. A 256-colour canvas
// returns 0 with nothing painted and *changed untouched.
TMessageCode PaintSpreadWave(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadWave& wave, bool* changed)
{
    SpreadWriter writer(canvas, region);
    if (const TMessageCode code = writer.Begin())
        return code;
    if (writer.EightBit())
        return 0;
    const double height = std::clamp(wave.Height, 0, 100) / 100.0;
    const double turns = 2.0 * std::numbers::pi * wave.Frequency;
    // In the order blue, green, red, to match the bytes of a pixel.
    const double colour[3] = {double((wave.Color >> 16) & 0xFF), double((wave.Color >> 8) & 0xFF), double(wave.Color & 0xFF)};
    const TileRect& r = writer.Rect();
    for (int32_t y = r.top; y < r.bottom; ++y)
        writer.Row(y, [&](int32_t x, uint8_t* p) {
            // The weight swings between 0 and height. With Height 100 and Frequency 1 it is 1 at t
            // = 0, 0 at the middle and 1 again at t = 1.
            const double w = height * (1.0 + std::cos(turns * wave.Geometry.At(x, y))) / 2.0;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(std::lround((1.0 - w) * p[c] + w * colour[c]), 0L, 255L));
        });
    if (changed)
        *changed = writer.Changed();
    return 0;
}

// Gives each connected block of one colour its own grade, on 256 colours. All indexes are read and
// all steps worked out before the first write, since painted indexes could otherwise be taken for
// chosen colours.
TMessageCode PaintSpreadBlocks(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill, bool* changed)
{
    if (fill.Table.empty() || !canvas.Image || canvas.Image->BitsPerPixel != 8)
        return 0;
    SpreadWriter writer(canvas, region);
    if (const TMessageCode code = writer.Begin())
        return code;
    const TileRect r = writer.Rect();
    const int32_t w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return 0;
    // The chosen entries of the rectangle, then their 4-connected blocks.
    std::vector<int16_t> value(size_t(w) * size_t(h), -1);
    // Blocks are found by colour alone. Pixels held back by a mask, protection or the work area
    // still join a block and widen its box, though the writer leaves them unpainted.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = canvas.Image->ReadLineSpan(r.top + y, r.left, w);
        if (!row)
            return ErrNoMemory;
        for (int32_t x = 0; x < w; ++x)
            if (!region.Selected || region.Chosen[row[r.left + x]])
                value[size_t(y) * size_t(w) + size_t(x)] = row[r.left + x];
    }
    // -1 marks a pixel not yet reached or not chosen, 0 one that is reached; the final step
    // replaces the 0 once its block is complete.
    std::vector<int32_t> step(value.size(), -1);
    std::vector<int32_t> block, stack;
    double dx = double(fill.Geometry.X1) - fill.Geometry.X0, dy = double(fill.Geometry.Y1) - fill.Geometry.Y0;
    // A drag without direction runs the linear grade from left to right, and avoids a zero length
    // below.
    if (dx == 0 && dy == 0)
        dx = 1;
    const int steps = int(fill.Table.size());
    SpreadRowRandom random;
    for (size_t seed = 0; seed < value.size(); ++seed) {
        if (value[seed] < 0 || step[seed] >= 0)
            continue;
        const int16_t colour = value[seed];
        block.clear();
        stack.assign(1, int32_t(seed));
        step[seed] = 0;
        // The box starts inside out, so the block's first pixel sets all four sides.
        int32_t left = w, top = h, right = -1, bottom = -1;
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            block.push_back(at);
            const int32_t x = at % w, y = at / w;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const size_t i = size_t(n[1]) * size_t(w) + size_t(n[0]);
                // The colour must match the seed's, so touching blocks of two chosen colours get a
                // grade each. Marking on push keeps a pixel from entering the stack twice.
                if (value[i] == colour && step[i] < 0) {
                    step[i] = 0;
                    stack.push_back(int32_t(i));
                }
            }
        }
        // The grade over the block's own box.
        SpreadGeometry g = fill.Geometry;
        if (g.Shape == SpreadShape::Circular) {
            // The centre rounds down to a whole pixel and the grade ends at the bottom right
            // corner. A block of one pixel has no length and gets t = 0, or 1 when reversed.
            g.X0 = (left + right) / 2, g.Y0 = (top + bottom) / 2;
            g.X1 = right, g.Y1 = bottom;
        } else {
            // Projects the box's corners on the drag direction and starts the grade at the lowest,
            // ending at the highest. For columns 4 to 9, a drag to the right gives X0 = 4 and X1 =
            // 9; a drag to the left gives lo = -9 and hi = -4, so X0 = 9 and X1 = 4.
            const double length = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / length, uy = dy / length;
            double lo = 1e300, hi = -1e300;
            for (int32_t cx : {left, right})
                for (int32_t cy : {top, bottom}) {
                    lo = std::min(lo, cx * ux + cy * uy);
                    hi = std::max(hi, cx * ux + cy * uy);
                }
            g.X0 = int32_t(std::lround(lo * ux)), g.Y0 = int32_t(std::lround(lo * uy));
            g.X1 = int32_t(std::lround(hi * ux)), g.Y1 = int32_t(std::lround(hi * uy));
        }
        // The geometry is in coordinates of the rectangle, not the canvas, just as the block's
        // pixels are.
        for (int32_t at : block)
            step[size_t(at)] = DitheredStep(g.At(at % w, at / w), steps, random.Next16());
    }
    const int base = fill.Base;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t* row = step.data() + size_t(y) * size_t(w);
        // Unchosen pixels are blocked by the writer already.
        writer.Row(r.top + y, [&](int32_t x, uint8_t* p) {
            const int32_t s = row[x - r.left];
            if (s >= 0)
                *p = uint8_t(base + s);
        });
    }
    if (changed)
        *changed = writer.Changed();
    return 0;
}
