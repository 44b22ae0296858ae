// Nearest-neighbour stretches and 1:1 raster copies between a union bitmap
// and another bitmap, row by row.
//
// Invariant: the source column of every destination column and the source row
// of every destination row are worked out once per call, as
// trunc(start + k x source length / destination length), and only positions
// inside both bitmaps ever reach a line buffer; flips and mirrors only reverse
// those tables.
#include "imaging/UnionBitmap.h"

#include "imaging/RowCopy.h"
#include "imaging/ScaleRounding.h"
#include "platform/gdi/RowKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using namespace gdi::kernels;

constexpr int ModePlain = 0;
constexpr int ModeFlipped = 1;
constexpr int ModeMirrored = 2;

// What a source pixel stands for when the depths differ.
struct SourceTables {
    std::array<uint8_t, 256 * 4> colours {};  // 8-bit source: B,G,R,0 of each entry
    std::array<uint8_t, 256> bitOfIndex {};  // 8-bit source onto 1 bit: mean >= 128
    std::array<uint8_t, 8> blackWhite {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};  // 1-bit source onto colour
};

SourceTables tablesFor(const RGBQUAD* palette)
{
    SourceTables t;
    for (size_t i = 0; i < 256; ++i) {
        const RGBQUAD& e = palette[i];
        t.colours[4 * i] = e.blue;
        t.colours[4 * i + 1] = e.green;
        t.colours[4 * i + 2] = e.red;
        t.bitOfIndex[i] = (int(e.red) + e.green + e.blue) / 3 >= 128 ? 1 : 0;
    }
    return t;
}

struct RowArgs {
    uint8_t* dest;  // whole destination row
    int32_t x;  // first destination column
    int32_t count;
    const uint8_t* source;  // whole source row
    const int* columns;  // source column of each of the count destination columns
    const SourceTables* tables;
};

using RowFn = void (*)(const RowArgs&);

template <class Op>
struct Index8From8 {
    static void run(const RowArgs& a) { indexRow<Op>(a.dest + a.x, a.count, IndexFromIndex {a.source}, Mapped {a.columns}); }
};
template <class Op>
struct Colour24From24 {
    static void run(const RowArgs& a)
    {
        colourRow<3, Op>(a.dest + 3 * ptrdiff_t(a.x), a.count, ColourFromColour<3> {a.source}, Mapped {a.columns});
    }
};
template <class Op>
struct Colour24From8 {
    static void run(const RowArgs& a)
    {
        colourRow<3, Op>(a.dest + 3 * ptrdiff_t(a.x), a.count, ColourFromIndex {a.source, a.tables->colours.data()},
            Mapped {a.columns});
    }
};
template <class Op>
struct Colour24From1 {
    static void run(const RowArgs& a)
    {
        colourRow<3, Op>(a.dest + 3 * ptrdiff_t(a.x), a.count, ColourFromBit {a.source, a.tables->blackWhite.data()},
            Mapped {a.columns});
    }
};
template <class Op>
struct Bit1From1 {
    static void run(const RowArgs& a) { bitRow<Op>(a.dest, a.x, a.count, BitFromBit {a.source}, Mapped {a.columns}); }
};
template <class Op>
struct Bit1From8 {
    static void run(const RowArgs& a)
    {
        bitRow<Op>(a.dest, a.x, a.count, BitFromIndex {a.source, a.tables->bitOfIndex.data()}, Mapped {a.columns});
    }
};

// The kernel of rasterOp among the ones a pair of depths takes; none for the rest.
template <template <class> class Kernel>
RowFn kernelFor(gdi::RasterOp rasterOp, bool copy, bool notCopy, bool paint, bool andOp, bool invert)
{
    switch (rasterOp) {
    case gdi::SRCCOPY:
        return copy ? &Kernel<OpCopy>::run : nullptr;
    case gdi::NOTSRCCOPY:
        return notCopy ? &Kernel<OpNotCopy>::run : nullptr;
    case gdi::SRCPAINT:
        return paint ? &Kernel<OpPaint>::run : nullptr;
    case gdi::SRCAND:
        return andOp ? &Kernel<OpAnd>::run : nullptr;
    case gdi::SRCINVERT:
        return invert ? &Kernel<OpInvert>::run : nullptr;
    default:
        return nullptr;
    }
}

// The raster operation table of the copies and the stretch cores.
RowFn tableKernel(int destBpp, int sourceBpp, gdi::RasterOp rasterOp)
{
    switch (destBpp * 100 + sourceBpp) {
    case 101:
        return kernelFor<Bit1From1>(rasterOp, true, true, true, true, true);
    case 108:
        return kernelFor<Bit1From8>(rasterOp, false, false, false, true, false);
    case 808:
        return kernelFor<Index8From8>(rasterOp, true, true, true, true, true);
    case 2401:
        // A set bit is white, a clear one black; a set bit never paints.
        return kernelFor<Colour24From1>(rasterOp, true, true, false, true, true);
    case 2408:
        return kernelFor<Colour24From8>(rasterOp, true, true, true, true, true);
    case 2424:
        return kernelFor<Colour24From24>(rasterOp, true, true, true, true, true);
    default:
        return nullptr;
    }
}

// The narrower rules of the row stretches between two union bitmaps.
RowFn rowsFromKernel(int destBpp, int sourceBpp, gdi::RasterOp rasterOp)
{
    if (destBpp == 24 && sourceBpp == 1)
        return kernelFor<Colour24From1>(rasterOp, false, false, false, true, false);
    if (destBpp != sourceBpp)
        return nullptr;
    switch (destBpp) {
    case 1:
        return kernelFor<Bit1From1>(rasterOp, true, true, true, true, false);
    case 8:
        return kernelFor<Index8From8>(rasterOp, true, true, true, true, false);
    case 24:
        return kernelFor<Colour24From24>(rasterOp, true, true, true, true, false);
    default:
        return nullptr;
    }
}

// One axis of a stretch: destination position first + i takes source
// position source[i]. Only positions inside [0, destLimit) whose source lies
// inside [0, sourceLimit) are listed; the table never outgrows destLimit.
struct Axis {
    int32_t first = 0;
    std::vector<int> source;
};

Axis mapAxis(int32_t destStart, int32_t destLength, int32_t sourceStart, int32_t sourceLength, bool reversed,
    int32_t destLimit, int32_t sourceLimit)
{
    Axis axis;
    const int64_t low = std::max<int64_t>(0, -int64_t(destStart));
    const int64_t high = std::min<int64_t>(destLength, int64_t(destLimit) - destStart);
    if (low >= high)
        return axis;
    std::vector<int> positions;
    positions.reserve(size_t(high - low));
    for (int64_t i = low; i < high; ++i) {
        const int64_t k = reversed ? destLength - 1 - i : i;
        positions.push_back(truncated(sourceStart + double(k) * sourceLength / destLength));
    }
    // The positions run monotonically, so the usable ones form one block.
    const auto inside = [sourceLimit](int p) { return p >= 0 && p < sourceLimit; };
    const auto begin = std::find_if(positions.begin(), positions.end(), inside);
    const auto end = std::find_if_not(begin, positions.end(), inside);
    axis.first = int32_t(destStart + low + (begin - positions.begin()));
    axis.source.assign(begin, end);
    return axis;
}

struct Job {
    Axis columns;
    Axis rows;
    RowFn kernel = nullptr;
    SourceTables tables;
    int32_t sourceLeft = 0;  // the source columns the rows read
    int32_t sourceWidth = 0;
    // Bytes per pixel of a plain copy between equal depths of whole bytes
    // whose columns run one by one (forwards or backwards); 0 otherwise.
    int32_t runBytes = 0;
    bool runBackwards = false;
};

// A copy whose source columns are consecutive moves bytes instead of
// looking each column up: the 1:1 copies and mirrors of the paints.
void findColumnRun(Job& job, int destBpp, int sourceBpp, gdi::RasterOp rasterOp)
{
    const std::vector<int>& c = job.columns.source;
    if (rasterOp != gdi::SRCCOPY || destBpp != sourceBpp || (destBpp != 8 && destBpp != 24))
        return;
    const int64_t span = int64_t(c.back()) - c.front();
    if (span != int64_t(c.size()) - 1 && span != 1 - int64_t(c.size()))
        return;
    const bool backwards = span < 0;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i] != c[i - 1] + (backwards ? -1 : 1))
            return;
    job.runBytes = destBpp / 8;
    job.runBackwards = backwards;
}

// Pixels of 3 bytes in reverse order: d[k] = s[-k] for count pixels, s the
// last pixel of the run.
void reverse24(uint8_t* d, const uint8_t* s, size_t count, size_t from)
{
    for (size_t i = from; i < count; ++i) {
        const uint8_t* p = s - 3 * i;
        d[3 * i] = p[0];
        d[3 * i + 1] = p[1];
        d[3 * i + 2] = p[2];
    }
}

#if defined(__x86_64__)
// Five pixels a step by one byte shuffle. Each step loads the 16 bytes that
// end with the step's first pixel and stores 16 bytes, the last of which
// the next step (or the tail) writes again; both stay inside the run while
// six pixels are left.
__attribute__((target("ssse3"))) void reverse24Wide(uint8_t* d, const uint8_t* s, size_t count)
{
    const __m128i order = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -1);
    size_t i = 0;
    for (; i + 6 <= count; i += 5) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 3 * i - 13));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i), _mm_shuffle_epi8(block, order));
    }
    reverse24(d, s, count, i);
}

const bool hasWideReverse = __builtin_cpu_supports("ssse3");
#endif

void copyColumnRun(const Job& job, uint8_t* destLine, const uint8_t* sourceLine)
{
    const size_t bytes = size_t(job.runBytes);
    const size_t count = job.columns.source.size();
    uint8_t* d = destLine + size_t(job.columns.first) * bytes;
    if (!job.runBackwards) {
        std::memcpy(d, sourceLine + size_t(job.columns.source.front()) * bytes, count * bytes);
        return;
    }
    const uint8_t* s = sourceLine + size_t(job.columns.source.front()) * bytes;
    if (bytes == 1) {
        // Eight indices a step, their order reversed by a byte swap.
        size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t v;
            std::memcpy(&v, s - i - 7, 8);
            v = __builtin_bswap64(v);
            std::memcpy(d + i, &v, 8);
        }
        for (; i < count; ++i)
            d[i] = *(s - i);
        return;
    }
#if defined(__x86_64__)
    if (hasWideReverse) {
        reverse24Wide(d, s, count);
        return;
    }
#endif
    reverse24(d, s, count, 0);
}

bool makeJob(Job& job, RowFn kernel, const Axis& columns, const Axis& rows)
{
    if (columns.source.empty() || rows.source.empty())
        return false;
    job.kernel = kernel;
    job.columns = columns;
    job.rows = rows;
    const auto [low, high] = std::minmax_element(columns.source.begin(), columns.source.end());
    job.sourceLeft = *low;
    job.sourceWidth = *high - *low + 1;
    return true;
}

rowcopy::UnionSpanRows destinationRows(TUnionBitmap& image, const Job& job)
{
    return {image, job.columns.first, int32_t(job.columns.source.size())};
}

rowcopy::SarvikRows destinationRows(TSarvikBitmap& bitmap, const Job&)
{
    return {bitmap};
}

template <class Dest, class Source>
bool run(const Job& job, Dest dest, Source source)
{
    const int32_t count = int32_t(job.columns.source.size());
    return rowcopy::CombineRows(dest, source, job.rows.first, int32_t(job.rows.source.size()),
        [&job](int32_t j) { return job.rows.source[size_t(j)]; },
        [&job, count](uint8_t* destLine, const uint8_t* sourceLine) {
            if (job.runBytes > 0)
                copyColumnRun(job, destLine, sourceLine);
            else
                job.kernel(
                    RowArgs {destLine, job.columns.first, count, sourceLine, job.columns.source.data(), &job.tables});
        });
}

template <class Destination>
bool runFromUnion(const Job& job, Destination& destination, TUnionBitmap& source)
{
    return run(job, destinationRows(destination, job),
        rowcopy::UnionSpanRows {source, job.sourceLeft, job.sourceWidth});
}

SourceTables unionTables(TUnionBitmap& source)
{
    std::array<RGBQUAD, 256> palette {};
    if (source.BitsPerPixel == 8)
        source.GetPalette(0, 256, palette.data());
    return tablesFor(palette.data());
}

// The row stretches into this image; mode reverses rows or columns.
bool stretchRowsFrom(TUnionBitmap& dest, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp,
    int mode)
{
    // Both sides read through their own line buffer 0: one bitmap cannot be both.
    if (&dest == &source || destWidth < 1 || destHeight < 1 || srcWidth < 1 || srcHeight < 1)
        return false;
    const Axis columns =
        mapAxis(destX, destWidth, srcX, srcWidth, mode == ModeMirrored, dest.Width, source.Width);
    const Axis rows = mapAxis(destY, destHeight, srcY, srcHeight, mode == ModeFlipped, dest.Height, source.Height);
    const RowFn kernel = rowsFromKernel(dest.BitsPerPixel, source.BitsPerPixel, rasterOp);
    Job job;
    if (!makeJob(job, kernel, columns, rows))
        return false;
    if (!kernel)
        return true;  // leaves the destination as it is
    findColumnRun(job, dest.BitsPerPixel, source.BitsPerPixel, rasterOp);
    return runFromUnion(job, dest, source);
}

// Cuts one axis of a stretch to the destination bitmap, keeping the scale;
// on a reversed axis the source is cut at the other end.
void clipAxis(int32_t& d, int32_t& n, int32_t& s, int32_t& m, int32_t size, bool reversed)
{
    n = std::max(n, 1);
    if (d < 0) {
        const int32_t c = -d;
        const double q = double(c) * m / n;
        if (!reversed)
            s = rounded(s + q);
        m = truncated(m - q);
        n -= c;
        d = 0;
    }
    if (int64_t(d) + n > size) {
        const double r = double(size - d) / n;
        const int32_t before = m;
        m = rounded(m * r);
        n = size - d;
        if (reversed)
            s = truncated(s + before - before * r);
    }
}

// The cores' clipping: negative starts shorten the rectangles, which are then
// cut to end inside their bitmaps (the two sides independently).
bool clipCore(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t width, int32_t height)
{
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w < 1 || h < 1)
        return false;
    w = int32_t(std::min<int64_t>(w, int64_t(width) - x));
    h = int32_t(std::min<int64_t>(h, int64_t(height) - y));
    return w >= 1 && h >= 1;
}

struct Stretch {
    int32_t destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight;
};

// Both cores: every table position is inside both bitmaps after clipCore.
template <class Destination>
bool stretchCore(Destination& destination, Stretch s, TUnionBitmap& source, gdi::RasterOp rasterOp, int mode)
{
    if (!clipCore(s.srcX, s.srcY, s.srcWidth, s.srcHeight, source.Width, source.Height)
        || !clipCore(s.destX, s.destY, s.destWidth, s.destHeight, destination.Width, destination.Height))
        return false;
    const RowFn kernel = tableKernel(destination.BitsPerPixel, source.BitsPerPixel, rasterOp);
    if (!kernel)
        return true;  // leaves the destination as it is
    const Axis columns = mapAxis(
        s.destX, s.destWidth, s.srcX, s.srcWidth, mode == ModeMirrored, destination.Width, source.Width);
    const Axis rows = mapAxis(
        s.destY, s.destHeight, s.srcY, s.srcHeight, mode == ModeFlipped, destination.Height, source.Height);
    Job job;
    if (!makeJob(job, kernel, columns, rows))
        return false;
    job.tables = unionTables(source);
    findColumnRun(job, destination.BitsPerPixel, source.BitsPerPixel, rasterOp);
    return runFromUnion(job, destination, source);
}

bool callCore(TUnionBitmap& destination, const Stretch& s, TUnionBitmap& source, gdi::RasterOp rasterOp, int mode)
{
    return TUnionBitmap::StretchCopyCore(destination, s.destX, s.destY, s.destWidth, s.destHeight, source, s.srcX,
        s.srcY, s.srcWidth, s.srcHeight, rasterOp, mode);
}

bool callCore(TSarvikBitmap& destination, const Stretch& s, TUnionBitmap& source, gdi::RasterOp rasterOp, int mode)
{
    return TUnionBitmap::StretchCopyToSarvikCore(destination, s.destX, s.destY, s.destWidth, s.destHeight, source,
        s.srcX, s.srcY, s.srcWidth, s.srcHeight, rasterOp, mode);
}

// The front ends: cut the destination rectangle to the destination bitmap,
// keeping the scale, then hand over to the core.
template <class Destination>
bool clippedStretch(Destination& destination, Stretch s, TUnionBitmap& source, gdi::RasterOp rasterOp, int mode)
{
    clipAxis(s.destX, s.destWidth, s.srcX, s.srcWidth, destination.Width, mode == ModeMirrored);
    clipAxis(s.destY, s.destHeight, s.srcY, s.srcHeight, destination.Height, mode == ModeFlipped);
    return callCore(destination, s, source, rasterOp, mode);
}

} // namespace

// ---- 1:1 copy from a memory bitmap ----------------------------------------

bool TUnionBitmap::CopyRowsFromSarvik(int32_t destX, int32_t destY, int32_t width, int32_t height,
    TSarvikBitmap& source, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp)
{
    if (srcX < 0 || srcY < 0 || Tiles[0].empty())
        return false;
    rowcopy::CutNegativeStart(destX, srcX, width);
    rowcopy::CutNegativeStart(destY, srcY, height);
    if (width < 1 || height < 1)
        return false;
    width = int32_t(std::min<int64_t>({width, int64_t(Width) - destX, int64_t(source.Width) - srcX}));
    height = int32_t(std::min<int64_t>({height, int64_t(Height) - destY, int64_t(source.Height) - srcY}));
    if (width < 1 || height < 1)
        return false;
    Job job;
    job.kernel = tableKernel(BitsPerPixel, source.BitsPerPixel, rasterOp);
    if (!job.kernel)
        return true;
    job.columns.first = destX;
    job.rows.first = destY;
    job.columns.source.resize(size_t(width));
    std::iota(job.columns.source.begin(), job.columns.source.end(), srcX);
    job.rows.source.resize(size_t(height));
    std::iota(job.rows.source.begin(), job.rows.source.end(), srcY);
    std::array<RGBQUAD, 256> palette {};
    if (source.BitsPerPixel == 8)
        source.GetPalette(0, 256, palette.data());
    job.tables = tablesFor(palette.data());
    return run(job, destinationRows(*this, job), rowcopy::SarvikRows {source});
}

// ---- stretches into this image --------------------------------------------

bool TUnionBitmap::StretchRowsFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return stretchRowsFrom(*this, destX, destY, destWidth, destHeight, source, srcX, srcY, srcWidth, srcHeight,
        rasterOp, ModePlain);
}

bool TUnionBitmap::StretchRowsFlippedFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return stretchRowsFrom(*this, destX, destY, destWidth, destHeight, source, srcX, srcY, srcWidth, srcHeight,
        rasterOp, ModeFlipped);
}

bool TUnionBitmap::StretchRowsMirroredFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return stretchRowsFrom(*this, destX, destY, destWidth, destHeight, source, srcX, srcY, srcWidth, srcHeight,
        rasterOp, ModeMirrored);
}

// ---- stretches out of this image ------------------------------------------

bool TUnionBitmap::StretchCopyCore(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
    int32_t destHeight, TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
    gdi::RasterOp rasterOp, int mode)
{
    if (&destination == &source || destination.Tiles[0].empty() || source.Tiles[0].empty())
        return false;
    return stretchCore(
        destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight}, source, rasterOp,
        mode);
}

bool TUnionBitmap::StretchCopyToSarvikCore(TSarvikBitmap& destination, int32_t destX, int32_t destY,
    int32_t destWidth, int32_t destHeight, TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth,
    int32_t srcHeight, gdi::RasterOp rasterOp, int mode)
{
    if (!destination.KitHandle.allocated || source.Tiles[0].empty())
        return false;
    return stretchCore(
        destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight}, source, rasterOp,
        mode);
}

bool TUnionBitmap::StretchCopy(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
    int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModePlain);
}

bool TUnionBitmap::StretchCopyFlipped(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
    int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModeFlipped);
}

bool TUnionBitmap::StretchCopyMirrored(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
    int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModeMirrored);
}

bool TUnionBitmap::StretchCopyToSarvik(TSarvikBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
    int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModePlain);
}

bool TUnionBitmap::StretchCopyToSarvikFlipped(TSarvikBitmap& destination, int32_t destX, int32_t destY,
    int32_t destWidth, int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
    gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModeFlipped);
}

bool TUnionBitmap::StretchCopyToSarvikMirrored(TSarvikBitmap& destination, int32_t destX, int32_t destY,
    int32_t destWidth, int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
    gdi::RasterOp rasterOp)
{
    return clippedStretch(destination, Stretch {destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight},
        *this, rasterOp, ModeMirrored);
}
