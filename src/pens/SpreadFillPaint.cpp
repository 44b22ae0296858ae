/*
 * Paints graded fills into a region of a canvas: a colour grade, a cosine blend towards one
 * colour, and a grade laid separately in each connected block of one palette entry. Each painter
 * builds a SpreadWriter and calls its Begin, which opens line access and cuts the rectangle; rows
 * then go through the writer, and its destructor closes the access. SpreadGeometry::At turns a
 * pixel into t from 0 to 1, and a random threshold turns t into a step of the colour table. In 8
 * bit images a step is written as an entry counted from Base, in 24 bit images as the step's
 * colour.
 */
#include "pens/SpreadFillPaint.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawCanvas.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <cmath>
#include <numbers>

// Linear t is the pixel's projection on the line from point 0 to point 1; circular t is its
// distance from point 0 in units of that line's length. From (0,0) to (10,0), pixel (5,3) gives
// 50/100 = 0.5 linear and sqrt(34/100), about 0.58, circular.
double SpreadGeometry::At(int32_t x, int32_t y) const
{
    const double dx = double(X1) - X0, dy = double(Y1) - Y0;
    const double length2 = dx * dx + dy * dy;
    double t = 0;
    // Coinciding points would divide by zero; they leave t at 0, which Reverse makes 1.
    if (length2 > 0) {
        const double px = double(x) - X0, py = double(y) - Y0;
        t = Shape == SpreadShape::Linear ? (px * dx + py * dy) / length2 : std::sqrt((px * px + py * py) / length2);
    }
    t = std::clamp(t, 0.0, 1.0);
    return Reverse ? 1.0 - t : t;
}

// The step is held in 1/65536 parts, and the fraction is the chance of going one step up. With t
// 0.5 and 4 steps the position is 98304, which is step 1 and fraction 32768: a random16 below
// 32768 gives 2, otherwise 1.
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

// The range is checked before the first write, so a refusal leaves the palette as it was. The last
// entry may be 251: base 250 takes two colours, three are refused.
bool PlaceGradeEntries(TPalette& palette, const std::vector<uint32_t>& table, int base)
{
    const int last = base + int(table.size()) - 1;
    if (table.empty() || base < 0 || last > 251)
        return false;
    for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t c = table[i];
        palette.GetColorData(base + int(i)).SetRGB(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
    // The used count is only raised, so entries in use above the grade stay in use.
    if (palette.GetUseColor() < last)
        palette.SetUseColor(uint16_t(last));
    return true;
}

namespace {

// A cheap per-row generator, seeded from the shared source so a fixed seed
// repeats the fill.
struct SpreadRowRandom {
    uint32_t state;
    SpreadRowRandom() : state(uint32_t(platform::Random15()) << 15 | uint32_t(platform::Random15())) { }
    uint32_t Next16()
    {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so bits 8 to 23 are taken.
        return (state >> 8) & 0xFFFF;
    }
};

// Walks the eligible pixels of the region row by row through line access
// and writes back the changed span of each row.
class SpreadWriter {
public:
    // Builds the table of entries that may not be painted over: protected ones and, with a
    // selection, those not chosen. It stays all zero for 24 bit images, where neither rule
    // applies.
    SpreadWriter(const DrawCanvas& canvas, const SpreadRegion& region) : canvas_(canvas), region_(region)
    {
        eight_ = canvas.Image && canvas.Image->BitsPerPixel == 8;
        if (eight_ && canvas.Protect && canvas.Palette)
            for (int i = 0; i < 256; ++i)
                blocked_[size_t(i)] = canvas.Palette->GetColorData(i).GetProtect() ? 1 : 0;
        if (eight_ && region.Selected)
            for (int i = 0; i < 256; ++i)
                blocked_[size_t(i)] |= region.Chosen[size_t(i)] ? 0 : 1;
    }
    // Closes the access on each way out of a painter, early returns included.
    ~SpreadWriter() { end(); }

    // Returns 0 when the image and the masks in use are open. If one fails to open, end() closes
    // those opened before it.
    TMessageCode Begin()
    {
        TUnionBitmap* image = canvas_.Image;
        if (!image || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
            return ErrNoMemory;
        // The masks follow the image's depth: a byte per pixel beside 8 bit images, a bit per
        // pixel beside 24 bit ones. A mask of another size or depth is treated as absent, and the
        // view mask also needs MaskArea.
        const uint16_t maskBpp = eight_ ? 8 : 1;
        auto fits = [&](const TUnionBitmap* m) {
            return m->Width == image->Width && m->Height == image->Height && m->BitsPerPixel == maskBpp;
        };
        layer_ = canvas_.LayerMask && fits(canvas_.LayerMask) ? canvas_.LayerMask : nullptr;
        view_ = canvas_.MaskArea && canvas_.ViewMask && fits(canvas_.ViewMask) ? canvas_.ViewMask : nullptr;
        for (TUnionBitmap* b : {image, layer_, view_}) {
            if (!b)
                continue;
            if (!b->BeginLineAccess()) {
                end();
                return ErrNoMemory;
            }
            // Recorded only after it has opened, so end() never closes a bitmap that failed.
            held_[count_++] = b;
        }
        if (region_.WorkMask) {
            if (!region_.WorkMask->BeginLineAccess()) {
                end();
                return ErrNoMemory;
            }
            workHeld_ = true;
        }
        // The rectangle is the image cut by Limit and by the work mask's bounds, which keeps work
        // mask indexes inside that mask. It can end up empty or inverted: a Limit starting at 120
        // on a 100 wide image gives width -20, which the row loops treat as nothing to do.
        rect_ = TileRect {0, 0, image->Width, image->Height};
        auto cut = [&](const TileRect& r) {
            rect_.left = std::max(rect_.left, r.left);
            rect_.top = std::max(rect_.top, r.top);
            rect_.right = std::min(rect_.right, r.right);
            rect_.bottom = std::min(rect_.bottom, r.bottom);
        };
        cut(region_.Limit);
        if (region_.WorkMask)
            cut(region_.WorkBounds);
        return 0;
    }

    const TileRect& Rect() const { return rect_; }
    bool EightBit() const { return eight_; }
    // Nothing holds a pixel back and no mask is written: rows can be
    // written whole.
    bool Plain() const
    {
        // A layer mask rules out whole rows because it has to be cleared along with the painted
        // pixels.
        if (layer_ || view_ || region_.WorkMask)
            return false;
        for (uint8_t b : blocked_)
            if (b)
                return false;
        return true;
    }
    // The result is indexed by the image's x, not from the start of the span, and may be null.
    uint8_t* PlainRow(int32_t y) { return canvas_.Image->ReadLineSpan(y, rect_.left, rect_.right - rect_.left); }
    void PlainWrite(int32_t y) { canvas_.Image->WriteLineSpan(y, rect_.left, rect_.right - rect_.left); }

    // value(x, pixel) writes the pixel; called only for eligible pixels.
    template <class Value>
    void Row(int32_t y, Value&& value)
    {
        // A pixel is eligible when the work mask has it set, the view mask has it clear and its
        // present entry is not blocked. Each painted pixel is also cleared in the layer mask.
        const int32_t from = rect_.left, length = rect_.right - rect_.left;
        if (length <= 0)
            return;
        uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
        uint8_t* layer = layer_ ? layer_->ReadLineSpan(y, from, length) : nullptr;
        const uint8_t* view = view_ ? view_->ReadLineSpan(y, from, length) : nullptr;
        // Work rows and columns count from WorkBounds. In a 1 bit mask the leftmost pixel is the
        // high bit: column 10 is byte 1, bit 0x20.
        const uint8_t* work = region_.WorkMask ? region_.WorkMask->GetRow(y - region_.WorkBounds.top) : nullptr;
        // If one of the needed lines can't be had, the row is left unpainted.
        if (!image || (layer_ && !layer) || (view_ && !view) || (region_.WorkMask && !work))
            return;
        const int32_t workLeft = region_.WorkBounds.left;
        const bool workBytes = region_.WorkMaskDepth == 8;
        int32_t first = -1, last = -1;
        if (eight_) {
            for (int32_t x = from; x < rect_.right; ++x) {
                if (work && !(workBytes ? work[x - workLeft] != 0 : (work[(x - workLeft) >> 3] & (0x80u >> ((x - workLeft) & 7))) != 0))
                    continue;
                // Tests the entry before value() replaces it. A second pass over the same row
                // would test the new entries instead.
                if ((view && view[x] != 0) || blocked_[image[x]])
                    continue;
                value(x, image + x);
                if (layer)
                    layer[x] = 0;
                if (first < 0)
                    first = x;
                last = x;
            }
        } else {
            for (int32_t x = from; x < rect_.right; ++x) {
                if (work && !(workBytes ? work[x - workLeft] != 0 : (work[(x - workLeft) >> 3] & (0x80u >> ((x - workLeft) & 7))) != 0))
                    continue;
                if (view && (view[x >> 3] & (0x80u >> (x & 7))) != 0)
                    continue;
                value(x, image + size_t(x) * 3);
                if (layer)
                    layer[x >> 3] = uint8_t(layer[x >> 3] & ~(0x80u >> (x & 7)));
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        // Without a painted pixel there is nothing to write back, and first would be no valid
        // start.
        if (first < 0)
            return;
        if (layer)
            layer_->WriteLineSpan(y, first, last - first + 1);
        // The span may include skipped pixels; they go back with the values that were read.
        canvas_.Image->WriteLineSpan(y, first, last - first + 1);
    }

private:
    void end()
    {
        // The flag and count are reset, so the destructor does nothing more after a failed Begin
        // has already come here.
        if (workHeld_)
            region_.WorkMask->EndLineAccess();
        workHeld_ = false;
        while (count_ > 0)
            held_[--count_]->EndLineAccess();
    }

    DrawCanvas canvas_;
    // Held by reference: the region must outlive the writer.
    const SpreadRegion& region_;
    bool eight_ = true;
    std::array<uint8_t, 256> blocked_ {};
    TUnionBitmap* layer_ = nullptr;
    TUnionBitmap* view_ = nullptr;
    // Room for the three bitmaps listed in Begin; one more there needs a larger array.
    TUnionBitmap* held_[3] {};
    int count_ = 0;
    bool workHeld_ = false;
    TileRect rect_;
};

// t along a row: linear t is affine in x, so it is stepped; circular t is
// computed per pixel.
// Dither thresholds: a table drawn from the shared source once a fill, read
// from a random place each row.
struct SpreadThresholds {
    // Must stay a power of two, since Size - 1 serves as the index mask: offset 4000 plus x 200
    // wraps to 104.
    static constexpr int Size = 4096;
    std::array<uint16_t, Size> Values;
    SpreadRowRandom Random;
    SpreadThresholds()
    {
        for (uint16_t& v : Values)
            v = uint16_t(Random.Next16());
    }
};

// put(pixel, step) stores one pixel. Circular grades and coinciding points take the slower branch
// through At, so the linear branch never divides by a length of 0.
template <class Step>
void gradeRows(SpreadWriter& writer, const SpreadGeometry& g, int steps, size_t bytes, Step&& put)
{
    const TileRect& r = writer.Rect();
    const double dx = double(g.X1) - g.X0, dy = double(g.Y1) - g.Y0;
    const double length2 = dx * dx + dy * dy;
    const bool plain = writer.Plain();
    auto thresholds = std::make_unique<SpreadThresholds>();
    const uint16_t* threshold = thresholds->Values.data();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // A new offset for each row keeps a column from meeting the same threshold in row after
        // row, which would show as vertical streaks.
        const uint32_t offset = thresholds->Random.Next16();
        if (g.Shape == SpreadShape::Linear && length2 > 0) {
            // position(x) = a + x b in 1/65536 of a step, held with 16 more
            // bits so the row steps by whole-number adds.
            const double scale = 65536.0 * (steps - 1) / length2;
            // From (0,0) to (100,0) with 5 steps, b is 2621.44, so x = 50 gives 131072 after the
            // shift: exactly step 2, halfway through steps 0 to 4. With one step the scale is 0
            // and the row is all step 0.
            const double a = ((double(y) - g.Y0) * dy - double(g.X0) * dx) * scale + 0.5, b = dx * scale;
            const int64_t top = int64_t(steps - 1) << 16;
            // Rounding costs at most half a fine unit per pixel, so a row of 65536 pixels drifts
            // by no more than half a position unit.
            const int64_t delta = int64_t(std::llround(b * 65536.0));
            auto stepAt = [&](int64_t fine, int32_t x) {
                // Pixels before the start or past the end take the end steps. Clamping first also
                // keeps the reversed position within 0 to top.
                int64_t position = std::clamp<int64_t>(fine >> 16, 0, top);
                if (g.Reverse)
                    position = top - position;
                const int step = int(position >> 16) + (threshold[(offset + uint32_t(x)) & (SpreadThresholds::Size - 1)] < uint32_t(position & 0xFFFF) ? 1 : 0);
                return std::min(step, steps - 1);
            };
            if (plain) {
                uint8_t* row = writer.PlainRow(y);
                if (!row)
                    continue;
                // Computed afresh for each row, so stepping errors don't build up down the image.
                int64_t fine = int64_t(std::llround((a + b * r.left) * 65536.0));
                for (int32_t x = r.left; x < r.right; ++x, fine += delta)
                    put(row + size_t(x) * bytes, stepAt(fine, x));
                writer.PlainWrite(y);
            } else {
                // Row leaves out pixels, so the position is computed from x instead of being
                // stepped.
                writer.Row(y, [&](int32_t x, uint8_t* p) { put(p, stepAt(int64_t(std::llround((a + b * x) * 65536.0)), x)); });
            }
        } else {
            writer.Row(y, [&](int32_t x, uint8_t* p) {
                put(p, DitheredStep(g.At(x, y), steps, threshold[(offset + uint32_t(x)) & (SpreadThresholds::Size - 1)]));
            });
        }
    }
}

} // namespace

// An empty table counts as success with nothing painted. For 8 bit images the table gives only the
// number of steps; its colours must already be in the palette from Base on, as PlaceGradeEntries
// puts them.
TMessageCode PaintSpreadGrade(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill)
{
    if (fill.Table.empty())
        return 0;
    SpreadWriter writer(canvas, region);
    if (const TMessageCode code = writer.Begin())
        return code;
    const int steps = int(fill.Table.size());
    if (writer.EightBit()) {
        const int base = fill.Base;
        gradeRows(writer, fill.Geometry, steps, 1, [base](uint8_t* p, int step) { *p = uint8_t(base + step); });
    } else {
        // Blue, green, red of each step, ready to copy.
        std::vector<std::array<uint8_t, 3>> bgr(fill.Table.size());
        for (size_t i = 0; i < bgr.size(); ++i)
            bgr[i] = {uint8_t(fill.Table[i] >> 16), uint8_t(fill.Table[i] >> 8), uint8_t(fill.Table[i])};
        const std::array<uint8_t, 3>* table = bgr.data();
        gradeRows(writer, fill.Geometry, steps, 3, [table](uint8_t* p, int step) { std::memcpy(p, table[step].data(), 3); });
    }
    return 0;
}

// Mixes each pixel with the wave colour by the weight w, so painting twice mixes twice. At height
// 100 and frequency 1, w is 1 at t 0, 0 at t 0.5 and 1 again at t 1.
TMessageCode PaintSpreadWave(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadWave& wave)
{
    SpreadWriter writer(canvas, region);
    if (const TMessageCode code = writer.Begin())
        return code;
    // An 8 bit pixel is an entry number and can't be mixed by arithmetic.
    if (writer.EightBit())
        return 0;
    const double height = std::clamp(wave.Height, 0, 100) / 100.0;
    const double turns = 2.0 * std::numbers::pi * wave.Frequency;
    // Blue, green, red, to match the byte order of the pixel.
    const double colour[3] = {double((wave.Color >> 16) & 0xFF), double((wave.Color >> 8) & 0xFF), double(wave.Color & 0xFF)};
    const TileRect& r = writer.Rect();
    for (int32_t y = r.top; y < r.bottom; ++y)
        writer.Row(y, [&](int32_t x, uint8_t* p) {
            const double w = height * (1.0 + std::cos(turns * wave.Geometry.At(x, y))) / 2.0;
            // With w 0.5, an old value of 100 and a colour value of 200 give 150.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(std::lround((1.0 - w) * p[c] + w * colour[c]), 0L, 255L));
        });
    return 0;
}

// Works in three passes: copy the entries, find each block and give its pixels steps, then write.
// Finding blocks in the copy keeps painted entries from being taken for old ones.
TMessageCode PaintSpreadBlocks(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill)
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
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = canvas.Image->ReadLineSpan(r.top + y, r.left, w);
        if (!row)
            return ErrNoMemory;
        // Pixels that are not chosen stay -1, outside the entries 0 to 255, and so join no block.
        // Masks are not looked at here: a masked pixel still counts for its block's box and is
        // held back only when written.
        for (int32_t x = 0; x < w; ++x)
            if (!region.Selected || region.Chosen[row[r.left + x]])
                value[size_t(y) * size_t(w) + size_t(x)] = row[r.left + x];
    }
    std::vector<int32_t> step(value.size(), -1);
    std::vector<int32_t> block, stack;
    double dx = double(fill.Geometry.X1) - fill.Geometry.X0, dy = double(fill.Geometry.Y1) - fill.Geometry.Y0;
    // Coinciding points give no direction, so the grade runs left to right.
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
        // step also marks a pixel as visited. Marking when a pixel is pushed, not when it is
        // popped, puts it on the stack once.
        step[seed] = 0;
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
                if (value[i] == colour && step[i] < 0) {
                    step[i] = 0;
                    stack.push_back(int32_t(i));
                }
            }
        }
        // The grade over the block's own box.
        SpreadGeometry g = fill.Geometry;
        if (g.Shape == SpreadShape::Circular) {
            // From the centre of the box to its bottom right corner, so t reaches 1 there. A block
            // of one pixel has both points equal and gets t 0.
            g.X0 = (left + right) / 2, g.Y0 = (top + bottom) / 2;
            g.X1 = right, g.Y1 = bottom;
        } else {
            const double length = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / length, uy = dy / length;
            // Projects the four corners on the direction; the lowest and highest values are where
            // t is 0 and 1. The points made from them may lie outside the box, since At uses only
            // the projection: direction (1,0) and a box from x 10 to 20 give (10,0) and (20,0).
            double lo = 1e300, hi = -1e300;
            for (int32_t cx : {left, right})
                for (int32_t cy : {top, bottom}) {
                    lo = std::min(lo, cx * ux + cy * uy);
                    hi = std::max(hi, cx * ux + cy * uy);
                }
            g.X0 = int32_t(std::lround(lo * ux)), g.Y0 = int32_t(std::lround(lo * uy));
            g.X1 = int32_t(std::lround(hi * ux)), g.Y1 = int32_t(std::lround(hi * uy));
        }
        // Coordinates count from the rectangle's corner, as the box does.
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
    return 0;
}
