// BitBlt and StretchBlt: clipping and nearest sampling are worked out once
// per call into a table of source columns and one of source rows; the rows
// are then combined by the kernel of the raster operation and the depths.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PaletteMatcher.h"
#include "platform/gdi/RowKernels.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace gdi {
namespace {

using namespace kernels;

// Target pixels first, first + 1, ... take the source positions in `source`.
struct AxisMap {
    // source[i] belongs to target pixel first + i. An empty source means that nothing on this axis
    // is visible.
    int first = 0;
    std::vector<int> source;
};

// One axis of a stretch: target run from d over extent n, source run from s
// over extent m (negative extents run towards lower coordinates). Target
// pixel k of the run takes source pixel floor(k * |m| / |n|) of its run.
// Only target pixels inside [clipLow, clipHigh) whose source lies inside
// [0, sourceSize) are kept; both bounds keep the loop within the target.
AxisMap mapAxis(int64_t d, int64_t n, int64_t s, int64_t m, int clipLow, int clipHigh, int sourceSize)
{
    AxisMap map;
    const int64_t an = std::llabs(n);
    const int64_t am = std::llabs(m);
    const int64_t targetStep = n > 0 ? 1 : -1;
    const int64_t sourceStep = m > 0 ? 1 : -1;
    // The run starts at d and includes it in both directions: d = 10 with n = 4 covers 10 to 13,
    // with n = -4 it covers 7 to 10. The clip then narrows that range.
    const int64_t low = std::max<int64_t>(n > 0 ? d : d - an + 1, clipLow);
    const int64_t high = std::min<int64_t>(n > 0 ? d + an - 1 : d, int64_t(clipHigh) - 1);
    if (low > high)
        return map;
    std::vector<int> positions;
    positions.reserve(size_t(high - low + 1));
    for (int64_t t = low; t <= high; ++t) {
        // k counts from d in the direction of the run. With s = 10, m = 2 and n = 5, k = 0 to 4
        // gives k * 2 / 5 = 0, 0, 0, 1, 1 and so positions 10, 10, 10, 11, 11; with m = -2 they
        // are 10, 10, 10, 9, 9. n must not be 0, which blit rules out beforehand.
        const int64_t k = (t - d) * targetStep;
        const int64_t p = s + sourceStep * (k * am / an);
        // Positions outside the source become -1 or sourceSize, which fit an int and still fail
        // the test below.
        positions.push_back(p < 0 ? -1 : (p >= sourceSize ? sourceSize : int(p)));
    }
    // The source positions run monotonically, so the usable ones are one block.
    const auto inside = [sourceSize](int p) { return p >= 0 && p < sourceSize; };
    const auto begin = std::find_if(positions.begin(), positions.end(), inside);
    if (begin == positions.end())
        return map;
    const auto end = std::find_if_not(begin, positions.end(), inside);
    // Skipped leading pixels move the start: an unscaled run from s = -3 to d = 20 loses three
    // pixels and starts at 23.
    map.first = int(low + (begin - positions.begin()));
    map.source.assign(begin, end);
    return map;
}

// One blit after clipping. x and y are the first target pixel to write, and columns and rows hold
// one source coordinate for each target column and row, all inside the source.
struct Job {
    Surface target;
    Surface source;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<int> columns;
    std::vector<int> rows;
    // True when the columns rise by exactly one, so the first column alone describes them all.
    bool straight = false;
    uint32_t text = 0;  // the target's colours, for 1-bit sources
    uint32_t background = 0;
    uint32_t sourceBackground = 0;  // the source's, for colour onto 1 bit
};

// Hands body the start of each target row and of its source row. The horizontal offset is not
// applied, so each body adds the target x itself. Enlarging repeats source rows, as the row table
// then holds the same number several times.
template <class Body>
void eachRow(const Job& job, Body body)
{
    for (int j = 0; j < job.height; ++j)
        body(job.target.row(job.y + j), static_cast<const uint8_t*>(job.source.row(job.rows[size_t(j)])));
}

// Index of a text or background colour on an indexed target.
uint8_t indexOf(uint32_t colour, const Surface& target)
{
    // Such a colour carries a palette index in its low byte, cut to what the target depth can
    // hold: at 8 bits the mask is 255.
    if (kit::isPaletteIndexColor(colour))
        return uint8_t((colour & 0xFF) & ((1u << target.bpp) - 1));
    return PaletteMatcher::nearestIn(target.palette.data(), target.paletteCount, uint8_t(colour >> 16),
        uint8_t(colour >> 8), uint8_t(colour));
}

// Colours keep red in the low byte but pixels store blue first, so pure red, 0x0000FF, becomes the
// bytes 0, 0, 255, 0.
void putColour(uint8_t* p, uint32_t colour)
{
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
    p[3] = 0;
}

template <class Op, class Sampler>
void toIndex(const Job& job, Sampler sample)
{
    const int n = job.width;
    const int x = job.x;
    switch (job.source.bpp) {
    case 8:
        eachRow(job, [&](uint8_t* d, const uint8_t* s) { indexRow<Op>(d + x, n, IndexFromIndex { s }, sample); });
        break;
    case 1: {
        // A clear source bit takes the text colour and a set one the background. Both are matched
        // to the palette once here rather than for each pixel.
        const uint8_t clear = indexOf(job.text, job.target);
        const uint8_t set = indexOf(job.background, job.target);
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            indexRow<Op>(d + x, n, IndexFromBit { s, { clear, set } }, sample);
        });
        break;
    }
    case 24:
    case 32: {
        // One matcher serves all rows; the row readers hold only a pointer to it, so it must
        // outlive the loop.
        PaletteMatcher matcher(job.target.palette.data(), job.target.paletteCount);
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            if (job.source.bpp == 24)
                indexRow<Op>(d + x, n, IndexFromColour<3> { s, &matcher }, sample);
            else
                indexRow<Op>(d + x, n, IndexFromColour<4> { s, &matcher }, sample);
        });
        break;
    }
    }
}

template <int TargetBytes, class Op, class Sampler>
void toColour(const Job& job, Sampler sample)
{
    const int n = job.width;
    // In bytes, not pixels: x = 5 on a 24-bit target gives 15.
    const ptrdiff_t offset = ptrdiff_t(job.x) * TargetBytes;
    switch (job.source.bpp) {
    case 24:
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            colourRow<TargetBytes, Op>(d + offset, n, ColourFromColour<3> { s }, sample);
        });
        break;
    case 32:
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            colourRow<TargetBytes, Op>(d + offset, n, ColourFromColour<4> { s }, sample);
        });
        break;
    case 8: {
        // The palette is laid out as four bytes an entry in pixel order, so index i is found at 4
        // * i.
        std::array<uint8_t, 256 * 4> table;
        for (size_t i = 0; i < 256; ++i) {
            const kit::RgbQuad& e = job.source.palette[i];
            table[4 * i] = e.blue;
            table[4 * i + 1] = e.green;
            table[4 * i + 2] = e.red;
            table[4 * i + 3] = 0;
        }
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            colourRow<TargetBytes, Op>(d + offset, n, ColourFromIndex { s, table.data() }, sample);
        });
        break;
    }
    case 1: {
        // A set source bit never paints onto colour.
        if constexpr (std::is_same_v<Op, OpPaint>)
            return;
        // Two entries of four bytes: a clear bit reads the text colour at 0, a set bit the
        // background at 4.
        std::array<uint8_t, 8> table;
        putColour(table.data(), job.text);
        putColour(table.data() + 4, job.background);
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            colourRow<TargetBytes, Op>(d + offset, n, ColourFromBit { s, table.data() }, sample);
        });
        break;
    }
    }
}

template <class Op, class Sampler>
void toBits(const Job& job, Sampler sample)
{
    const int n = job.width;
    const int x = job.x;
    switch (job.source.bpp) {
    case 1:
        eachRow(job, [&](uint8_t* d, const uint8_t* s) { bitRow<Op>(d, x, n, BitFromBit { s }, sample); });
        break;
    case 8: {
        // Only SRCAND acts: dark entries clear the target bit.
        if constexpr (!std::is_same_v<Op, OpAnd>)
            return;
        std::array<uint8_t, 256> bitOfIndex;
        for (size_t i = 0; i < 256; ++i) {
            const kit::RgbQuad& e = job.source.palette[i];
            // The plain mean of the three channels decides, rounded down: 255, 128, 0 gives 127
            // and counts as dark, 255, 129, 0 gives 128 and counts as light.
            bitOfIndex[i] = (int(e.red) + e.green + e.blue) / 3 >= 128 ? 1 : 0;
        }
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            bitRow<Op>(d, x, n, BitFromIndex { s, bitOfIndex.data() }, sample);
        });
        break;
    }
    case 24:
    case 32: {
        const uint32_t bk = job.sourceBackground & 0xFFFFFF;
        // Swaps red and blue to match the order in which pixels are stored: 0x112233 becomes
        // 0x332211. The mask above drops the top byte, which is not part of the colour.
        const uint32_t background = (bk >> 16) | (bk & 0xFF00) | ((bk & 0xFF) << 16);
        eachRow(job, [&](uint8_t* d, const uint8_t* s) {
            if (job.source.bpp == 24)
                bitRow<Op>(d, x, n, BitFromColour<3> { s, background }, sample);
            else
                bitRow<Op>(d, x, n, BitFromColour<4> { s, background }, sample);
        });
        break;
    }
    }
}

// Operation and sampler are already fixed as types here; the target depth is chosen next and the
// source depth in the function called. The row kernels are thus compiled for one combination each.
template <class Op, class Sampler>
void runDepths(const Job& job, Sampler sample)
{
    switch (job.target.bpp) {
    case 1:
        toBits<Op>(job, sample);
        break;
    case 8:
        toIndex<Op>(job, sample);
        break;
    case 24:
        toColour<3, Op>(job, sample);
        break;
    case 32:
        toColour<4, Op>(job, sample);
        break;
    }
}

template <class Op>
void run(const Job& job)
{
    const int depth = job.target.bpp;
    if constexpr (std::is_same_v<Op, OpCopy>) {
        // Equal depths with unscaled columns need no conversion, so whole rows are copied: 10
        // pixels at 24 bits are 30 bytes. The rows may still be stretched or mirrored, since
        // eachRow picks them from the table. memcpy needs separate memory, which isolateSource
        // provides when both sides share a buffer.
        if (job.straight && depth == job.source.bpp && (depth == 8 || depth == 24)) {
            const size_t bytes = size_t(job.width) * size_t(depth / 8);
            const ptrdiff_t from = ptrdiff_t(job.columns.front()) * (depth / 8);
            const ptrdiff_t to = ptrdiff_t(job.x) * (depth / 8);
            eachRow(job, [&](uint8_t* d, const uint8_t* s) { std::memcpy(d + to, s + from, bytes); });
            return;
        }
    }
    if (job.straight)
        runDepths<Op>(job, Straight { job.columns.front() });
    else
        runDepths<Op>(job, Mapped { job.columns.data() });
}

// Must list the same operations as dispatch: one accepted here but absent there would draw nothing
// and still report success.
bool knownOp(uint32_t rop)
{
    return rop == SRCCOPY || rop == NOTSRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT;
}

void dispatch(const Job& job, uint32_t rop)
{
    switch (rop) {
    case SRCCOPY:
        run<OpCopy>(job);
        break;
    case NOTSRCCOPY:
        run<OpNotCopy>(job);
        break;
    case SRCPAINT:
        run<OpPaint>(job);
        break;
    case SRCAND:
        run<OpAnd>(job);
        break;
    case SRCINVERT:
        run<OpInvert>(job);
        break;
    }
}

// Source and target in one buffer: the source rows are read from a copy, so
// that no pixel is read after the blit has written it.
void isolateSource(Job& job, std::vector<uint8_t>& copy)
{
    // A mirrored blit lists its rows downwards, so the lowest may be at either end. The list must
    // not be empty.
    const auto [low, high] = std::minmax_element(job.rows.begin(), job.rows.end());
    const int first = *low;
    const int count = *high - first + 1;
    // Copies only the band of rows in use. For rows 40 to 59 that is 20 rows from row 40, and
    // source row 45 becomes row 5 of the copy.
    copy.assign(job.source.row(first), job.source.row(first) + job.source.stride * count);
    // The job now points into the caller's vector, which has to live until the drawing is done.
    job.source.bits = copy.data();
    job.source.height = count;
    for (int& r : job.rows)
        r -= first;
}

QRect targetClip(const DeviceContext& dc, const Surface& target)
{
    const QRect bounds(0, 0, target.width, target.height);
    // An empty clip rectangle means that no clip is set, not that nothing may be drawn.
    return dc.clipRect().isEmpty() ? bounds : bounds.intersected(dc.clipRect());
}

bool blit(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw, int sh,
    uint32_t rop)
{
    // Tested before the target is opened for writing, so an unknown operation leaves it alone.
    if (!knownOp(rop))
        return false;
    Job job;
    job.target = surfaceOf(dst, true);  // first: a detached QImage must be what both sides see
    job.source = surfaceOf(src, false);
    if (!job.target.valid() || !job.source.valid())
        return false;
    // Nothing to draw counts as success. This also keeps a zero extent away from the division in
    // mapAxis.
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return true;
    const QRect clip = targetClip(dst, job.target);
    if (clip.isEmpty())
        return true;
    // The upper bound is exclusive, hence left plus width; QRect::right() would be one less.
    AxisMap columns = mapAxis(x, w, sx, sw, clip.left(), clip.left() + clip.width(), job.source.width);
    AxisMap rows = mapAxis(y, h, sy, sh, clip.top(), clip.top() + clip.height(), job.source.height);
    if (columns.source.empty() || rows.source.empty())
        return true;
    job.x = columns.first;
    job.y = rows.first;
    job.width = int(columns.source.size());
    job.height = int(rows.source.size());
    // Columns 5, 6, 7, 8 differ by 3 = 4 - 1 and are straight; the mirrored 8, 7, 6, 5 give -3 and
    // are not. Comparing the ends is enough because the steps of one stretch never differ by more
    // than one, so a repeat cannot be balanced by a skip.
    job.straight = columns.source.back() - columns.source.front() == job.width - 1;
    job.columns = std::move(columns.source);
    job.rows = std::move(rows.source);
    job.text = dst.textColor();
    job.background = dst.bkColor();
    job.sourceBackground = src.bkColor();
    std::vector<uint8_t> copy;
    // Must come after the row table is filled and before dispatch, because it renumbers the rows
    // to suit the copy.
    if (job.target.bits == job.source.bits)
        isolateSource(job, copy);
    dispatch(job, rop);
    return true;
}

} // namespace

bool BitBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, RasterOp rop)
{
    // Negative extents would mean a run towards lower coordinates in blit, so here they are turned
    // into an empty one. blit is still called, and reports an unknown operation or an invalid
    // surface as usual.
    if (w < 0 || h < 0)
        w = h = 0;
    return blit(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

// Signs pass through, and the image is mirrored when the two extents of an axis differ in sign: x
// = 10, w = -4, sx = 0, sw = 4 puts source columns 0 to 3 at 10, 9, 8, 7.
bool StretchBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw,
    int sh, RasterOp rop)
{
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

} // namespace gdi
