/*
 * Flips, mirrors, rotates and resizes a KitBitmap at its own depth and reports through return
 * codes. Flip and Reverse swap pixels in place; Rotate and Resize fill a second bitmap, which
 * adopt moves over the old one once it is complete. Rotation and nearest resizing only copy
 * pixels, so 1- and 4-bit bitmaps pass through onWholeBytes and are worked on as index bytes. The
 * resampling resize averages colours instead: tentTaps works out the weights for each axis,
 * AcrossRows supplies source rows already resized across, and resizeResample adds these up
 * downwards.
 */
#include "platform/kit/KitTransform.h"

#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace kit {

using detail::pixelBytes;

namespace {

// Runs `op` on the bitmap as one index byte a pixel when it is a 1- or 4-bit
// bitmap, then packs the result back at the old depth.
template <typename Op>
int onWholeBytes(KitBitmap& bmp, Op op)
{
    if (bmp.bitsPerPixel >= 8)
        return op(bmp);
    // The old depth is kept for the pack step, because indices holds one byte a pixel.
    const int bpp = bmp.bitsPerPixel;
    KitBitmap indices;
    int rc = detail::expandToIndices(bmp, indices);
    if (rc == Success)
        rc = op(indices);
    KitBitmap packed;
    if (rc == Success)
        rc = detail::packFromIndices(indices, packed, bpp);
    if (rc != Success)
        return rc;
    // Reached only after the pack has succeeded. op worked on indices and its region, so the
    // bitmap's own region is moved across here, before the assignment overwrites bmp.
    packed.region = std::move(bmp.region);
    packed.viewPerspective = bmp.viewPerspective;
    bmp = std::move(packed);
    return Success;
}

// Replaces the pixels of `bmp` by those of `result` (same depth), keeping the
// palette, resolutions and region.
void adopt(KitBitmap& bmp, KitBitmap& result)
{
    // The region must move first: the assignment below replaces bmp.region with the one result
    // holds.
    result.region = std::move(bmp.region);
    bmp = std::move(result);
}

template <int N>
void copyPixel(uint8_t* d, const uint8_t* s)
{
    // N is a compile-time constant, so the compiler can turn the copy into a few moves instead of
    // a library call for each pixel.
    std::memcpy(d, s, N);
}

} // namespace

int Flip(KitBitmap& bmp)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    const size_t n = size_t(bmp.bytesPerLine);
    // Rows are swapped in pairs from the outside in, as whole lines of bytesPerLine, so the depth
    // does not matter. With an odd height the middle row is left alone.
    for (int32_t top = 0, bottom = bmp.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bmp.row(top), bmp.row(top) + n, bmp.row(bottom));
    return Success;
}

int Reverse(KitBitmap& bmp)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    const int32_t w = bmp.width;
    const int bpp = bmp.bitsPerPixel;
    try {
        if (bpp < 8) {
            // Pixels narrower than a byte cannot be swapped by address, so each row is spread to
            // one index a byte, reversed and packed again. Reversing the packed bytes alone would
            // leave the order inside each byte unchanged.
            std::vector<uint8_t> idx(static_cast<size_t>(w));
            for (int32_t y = 0; y < bmp.height; ++y) {
                detail::unpackRow(bmp.row(y), bpp, w, idx.data());
                std::reverse(idx.begin(), idx.end());
                detail::packRow(idx.data(), bpp, w, bmp.row(y));
            }
            return Success;
        }
        const int n = bpp / 8;
        for (int32_t y = 0; y < bmp.height; ++y) {
            uint8_t* row = bmp.row(y);
            if (n == 1) {
                std::reverse(row, row + w);
                continue;
            }
            // Swaps whole pixels of n bytes, which keeps the byte order inside each one.
            for (int32_t l = 0, r = w - 1; l < r; ++l, --r)
                std::swap_ranges(row + size_t(l) * n, row + size_t(l) * n + n, row + size_t(r) * n);
        }
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    return Success;
}

namespace {

struct Turn {
    double c = 1, s = 0;  // cos and sin of the angle, exact for quarter turns
};

// Takes hundredths of a degree, which Rotate has already brought into 1 to 35999. Quarter turns
// are listed because std::cos of a rounded pi/2 is not exactly 0, and that small error could tip a
// source point over a pixel edge.
Turn turnFor(int32_t angle)
{
    switch (angle) {
    case 9000: return { 0, 1 };
    case 18000: return { -1, 0 };
    case 27000: return { 0, -1 };
    default: {
        const double a = angle / 100.0 * M_PI / 180.0;
        return { std::cos(a), std::sin(a) };
    }
    }
}

// Walks the output and looks up where each pixel came from, so none is left unset. A quarter turn
// of a 2 x 1 bitmap into 1 x 2 shows the direction: output row 0 has dy = -0.5 and sx = 1 - 0.5 =
// 0.5, source pixel 0, and row 1 has sx = 1.5, source pixel 1, so the left pixel ends on top.
// `fill` must hold at least one pixel's bytes.
int rotateBytes(KitBitmap& bmp, const Turn& t, int32_t outW, int32_t outH, const uint8_t* fill)
{
    KitBitmap out;
    int rc = detail::makeLike(out, bmp, outW, outH, bmp.bitsPerPixel);
    if (rc != Success)
        return rc;
    out.colors = bmp.colors;
    const int n = pixelBytes(bmp.bitsPerPixel);
    const int32_t w = bmp.width, h = bmp.height;
    const double scx = w / 2.0, scy = h / 2.0, ocx = outW / 2.0, ocy = outH / 2.0;
    for (int32_t y = 0; y < outH; ++y) {
        uint8_t* d = out.row(y);
        const double dy = y + 0.5 - ocy;
        // Source point of the output pixel centre, rotated back.
        double sx = scx + t.c * (0.5 - ocx) + t.s * dy;
        double sy = scy - t.s * (0.5 - ocx) + t.c * dy;
        // One step right in the output moves the source point by (cos, -sin), so the loop adds
        // instead of multiplying again.
        for (int32_t x = 0; x < outW; ++x, d += n, sx += t.c, sy -= t.s) {
            // floor and not a cast: a cast would turn -0.3 into 0 and repeat the edge pixel
            // outside the image. The range test runs on the doubles, before they become indices.
            const double fx = std::floor(sx), fy = std::floor(sy);
            if (fx >= 0 && fy >= 0 && fx < w && fy < h)
                std::memcpy(d, bmp.row(int32_t(fy)) + size_t(fx) * n, size_t(n));
            else
                std::memcpy(d, fill, size_t(n));
        }
    }
    adopt(bmp, out);
    return Success;
}

} // namespace

int Rotate(KitBitmap& bmp, int32_t angle, int flags, uint32_t fillColor)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    // The remainder keeps the sign, so -9000 stays -9000 here and becomes 27000 below.
    angle %= 36000;
    if (angle < 0)
        angle += 36000;
    if (angle == 0)
        return Success;
    const Turn t = turnFor(angle);
    int64_t outW = bmp.width, outH = bmp.height;
    if (flags & RotateResize) {
        // Sides of the box around the turned image: 100 x 100 at 45 degrees gives 141.42 each,
        // rounded up to 142. Taking off 1e-6 first keeps rounding noise just above a whole number
        // from adding an extra row or column.
        const double w = std::fabs(bmp.width * t.c) + std::fabs(bmp.height * t.s);
        const double h = std::fabs(bmp.width * t.s) + std::fabs(bmp.height * t.c);
        outW = std::max<int64_t>(1, int64_t(std::ceil(w - 1e-6)));
        outH = std::max<int64_t>(1, int64_t(std::ceil(h - 1e-6)));
        // Checked while the sides are still 64-bit, before the call below narrows them to int32_t.
        if (!detail::validSize(outW, outH))
            return ErrorBadArgument;
    }
    const auto fill = detail::colorBytes(bmp, fillColor);
    try {
        return onWholeBytes(bmp, [&](KitBitmap& b) { return rotateBytes(b, t, int32_t(outW), int32_t(outH), fill.data()); });
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

namespace {

int resizeNearest(KitBitmap& bmp, int32_t width, int32_t height)
{
    KitBitmap out;
    int rc = detail::makeLike(out, bmp, width, height, bmp.bitsPerPixel);
    if (rc != Success)
        return rc;
    out.colors = bmp.colors;
    const int n = pixelBytes(bmp.bitsPerPixel);
    // Byte offset of the source pixel for each output column, worked out once and used for every
    // row. Going from 10 to 4 columns picks 0, 2, 5 and 7, which at 3 bytes a pixel are offsets 0,
    // 6, 15 and 21. The product is 64-bit so that large sides do not overflow.
    std::vector<size_t> column(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        column[size_t(x)] = size_t(int64_t(x) * bmp.width / width) * size_t(n);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = bmp.row(int32_t(int64_t(y) * bmp.height / height));
        uint8_t* d = out.row(y);
        // The pixel size is chosen once a row, outside the pixel loops.
        switch (n) {
        case 1:
            for (int32_t x = 0; x < width; ++x)
                d[x] = s[column[size_t(x)]];
            break;
        case 2:
            for (int32_t x = 0; x < width; ++x)
                copyPixel<2>(d + size_t(x) * 2, s + column[size_t(x)]);
            break;
        case 3:
            for (int32_t x = 0; x < width; ++x)
                copyPixel<3>(d + size_t(x) * 3, s + column[size_t(x)]);
            break;
        default:
            for (int32_t x = 0; x < width; ++x)
                copyPixel<4>(d + size_t(x) * 4, s + column[size_t(x)]);
        }
    }
    adopt(bmp, out);
    return Success;
}

// Source samples and 16.16 weights of one output position along an axis.
struct Taps {
    std::vector<int32_t> start;   // first tap of output i in `index`/`weight`
    // Source position, clamped to the edge, so one output may name it twice.
    std::vector<int32_t> index;
    // The weights of one output sum to 65536.
    std::vector<int32_t> weight;
};

// Enlarging keeps radius 1, which is linear interpolation; shrinking widens the tent to the ratio,
// so that no source sample is passed over. From 4 to 2 the ratio and radius are 2: output 0 has
// centre 0.5 and samples -1 to 2 at 0.25, 0.75, 0.75, 0.25, giving weights 8192, 24576, 24576,
// 8192 on indices 0, 0, 1, 2. With equal sizes a single tap of 65536 is left and the samples stay
// as they are.
Taps tentTaps(int32_t from, int32_t to)
{
    Taps taps;
    const double ratio = double(from) / to;
    const double radius = std::max(1.0, ratio);
    taps.start.reserve(size_t(to) + 1);
    for (int32_t i = 0; i < to; ++i) {
        taps.start.push_back(int32_t(taps.index.size()));
        const double centre = (i + 0.5) * ratio - 0.5;
        const int32_t first = int32_t(std::ceil(centre - radius));
        const int32_t last = int32_t(std::floor(centre + radius));
        std::vector<double> w;
        double sum = 0;
        for (int32_t j = first; j <= last; ++j) {
            const double v = std::max(0.0, 1.0 - std::fabs(j - centre) / radius);
            w.push_back(v);
            sum += v;
        }
        int32_t given = 0;
        size_t heaviest = 0;
        const size_t base = taps.index.size();
        for (int32_t j = first; j <= last; ++j) {
            const double v = w[size_t(j - first)];
            if (v <= 0)
                continue;
            const int32_t fixed = int32_t(std::lround(v / sum * 65536.0));
            // Samples beyond the edge repeat the edge pixel, so no weight is lost there.
            taps.index.push_back(std::clamp(j, 0, from - 1));
            taps.weight.push_back(fixed);
            given += fixed;
            if (fixed > taps.weight[base + heaviest])
                heaviest = taps.weight.size() - 1 - base;
        }
        // From 3 to 1 the rounded weights are 7282, 14564, 21845, 14564 and 7282, together 65537,
        // so the middle one gives up 1. The heaviest tap takes the correction because it changes
        // least by it.
        taps.weight[base + heaviest] += 65536 - given;  // weights sum to exactly 1
    }
    taps.start.push_back(int32_t(taps.index.size()));
    return taps;
}

// One source row resampled across: `ch` bytes a pixel, outW pixels out.
// The weights of an output sum to 65536, so a sum of weighted bytes stays
// below 2^24 and fits 32 bits.
template <int ch> void resampleAcross(const uint8_t* s, const Taps& tx, int32_t outW, uint8_t* d)
{
    for (int32_t x = 0; x < outW; ++x, d += ch) {
        int32_t acc[ch] {};
        for (int32_t k = tx.start[size_t(x)]; k < tx.start[size_t(x) + 1]; ++k) {
            const int32_t w = tx.weight[size_t(k)];
            const uint8_t* p = s + size_t(tx.index[size_t(k)]) * ch;
            for (int c = 0; c < ch; ++c)
                acc[c] += w * p[c];
        }
        // Adding 32768, half of 65536, rounds to the nearest value: 127.5 becomes 128.
        for (int c = 0; c < ch; ++c)
            d[c] = uint8_t(std::clamp((acc[c] + 32768) >> 16, 0, 255));
    }
}

// The source rows resampled across, kept while output rows still need them.
// Output rows take source rows in rising order, so the slot of the lowest
// row is the one to reuse.
class AcrossRows {
public:
    // Holds references to bmp and tx, so both must outlive the object. which_ starts at -1, below
    // any row number, so empty slots are filled before a used one is overwritten.
    AcrossRows(const KitBitmap& bmp, int ch, const Taps& tx, int32_t outW, size_t keep)
        : bmp_(bmp), ch_(ch), tx_(tx), outW_(outW), source_(size_t(bmp.width) * size_t(ch)),
          rows_(keep, std::vector<uint8_t>(size_t(outW) * size_t(ch))), which_(keep, -1)
    {
    }
    // Returns source row y resized across, computing it only if no slot holds it. A miss
    // overwrites a slot, so use the pointer before the next call.
    const uint8_t* Row(int32_t y)
    {
        size_t slot = 0;
        for (size_t i = 0; i < which_.size(); ++i) {
            if (which_[i] == y)
                return rows_[i].data();
            if (which_[i] < which_[slot])
                slot = i;
        }
        const uint8_t* s = bmp_.row(y);
        // Three-channel work goes through BGR bytes, which covers palette and 16-bit rows too;
        // 32-bit rows are read straight from the bitmap.
        if (ch_ == 3) {
            detail::rowToBgr(bmp_, s, source_.data());
            s = source_.data();
            resampleAcross<3>(s, tx_, outW_, rows_[slot].data());
        } else {
            resampleAcross<4>(s, tx_, outW_, rows_[slot].data());
        }
        which_[slot] = y;
        return rows_[slot].data();
    }

private:
    const KitBitmap& bmp_;
    int ch_;
    const Taps& tx_;
    int32_t outW_;
    std::vector<uint8_t> source_;
    std::vector<std::vector<uint8_t>> rows_;
    std::vector<int32_t> which_;
};

// A tent-filtered resize, across then down, one output row at a time: no
// whole intermediate image is held beside the source and the result.
int resizeResample(KitBitmap& bmp, int32_t width, int32_t height)
{
    const int bpp = bmp.bitsPerPixel;
    const int ch = bpp == 32 ? 4 : 3;
    const Taps tx = tentTaps(bmp.width, width), ty = tentTaps(bmp.height, height);
    // The most source rows any output row draws on. AcrossRows gets one slot more, so rows shared
    // with the next output row are still held and not computed twice.
    size_t mostTaps = 1;
    for (int32_t y = 0; y < height; ++y)
        mostTaps = std::max(mostTaps, size_t(ty.start[size_t(y) + 1] - ty.start[size_t(y)]));
    KitBitmap out;
    int rc = detail::makeLike(out, bmp, width, height, bpp);
    if (rc != Success)
        return rc;
    out.colors = bmp.colors;
    AcrossRows across(bmp, ch, tx, width, mostTaps + 1);
    const size_t rowBytes = size_t(width) * size_t(ch);
    std::vector<int32_t> acc(rowBytes);
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint8_t> idx(bpp <= 8 ? size_t(width) : 0);
    const int n = 1 << std::min(bpp, 8);
    // Searches only the palette entries in use. A colour count of 0, or one not below the depth's
    // limit, means the full palette, such as 16 entries at 4 bits.
    std::optional<detail::PaletteMatcher> matcher;
    if (bpp <= 8)
        matcher.emplace(bmp.palette, bmp.colors > 0 && bmp.colors < n ? bmp.colors : n);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int32_t k = ty.start[size_t(y)]; k < ty.start[size_t(y) + 1]; ++k) {
            const int32_t w = ty.weight[size_t(k)];
            const uint8_t* s = across.Row(ty.index[size_t(k)]);
            for (size_t i = 0; i < rowBytes; ++i)
                acc[i] += w * s[i];
        }
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = uint8_t(std::clamp((acc[i] + 32768) >> 16, 0, 255));
        if (bpp <= 8) {
            const uint8_t* s = row.data();
            for (int32_t x = 0; x < width; ++x, s += 3)
                idx[size_t(x)] = matcher->match(s[0], s[1], s[2]);
            detail::packRow(idx.data(), bpp, width, out.row(y));
        } else if (ch == 4) {
            std::memcpy(out.row(y), row.data(), rowBytes);
        } else {
            detail::bgrToRow(row.data(), bpp, width, out.row(y));
        }
    }
    // AcrossRows reads the old pixels through its reference to bmp, so the replacement has to wait
    // until the last output row is done.
    adopt(bmp, out);
    return Success;
}

} // namespace

int Resize(KitBitmap& bmp, int32_t width, int32_t height, int flags)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    if (!detail::validSize(width, height))
        return ErrorBadArgument;
    try {
        // Resampling does not go through onWholeBytes: averaging palette indices would give
        // unrelated colours, so it converts each row to colours itself.
        if (flags & ResizeResample)
            return resizeResample(bmp, width, height);
        return onWholeBytes(bmp, [&](KitBitmap& b) { return resizeNearest(b, width, height); });
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (const std::length_error&) {
        // A vector asked for more elements than it can ever hold throws length_error and not
        // bad_alloc; callers get the same code for both.
        return ErrorNoMemory;
    }
}

} // namespace kit
