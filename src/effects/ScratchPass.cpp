#include "effects/ScratchPass.h"

#include "foundation/Transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

TScratchSweep ScratchSweepOf(double angle)
{
    const int32_t whole = int32_t(angle);
    if (whole == 0)
        return TScratchSweep::Horizontal;
    if (whole == 90)
        return TScratchSweep::Vertical;
    if (angle >= 45 && angle <= 135)
        return TScratchSweep::SlantedRows;
    return TScratchSweep::SlantedColumns;
}

namespace {

// A rotated reach: the offset of a segment end from its source pixel, and
// the floor of each part, so that cutting v + offset for a whole v mostly
// needs no extended arithmetic at all.
struct ScratchOffset {
    long double x = 0, y = 0;
    int32_t floorX = 0, floorY = 0;
    // A part just below a whole number: its sum with v may round up to it.
    bool nearX = false, nearY = false;
};

// trunc(v + f) as the extended sum gives it. The sum lies in
// [v + floor(f), v + floor(f) + 1]; it reaches the upper end only when f is
// within the rounding of the sum below a whole number, and it is cut
// towards zero differently only below zero. Elsewhere v + floor(f) is the
// answer; there comparisons settle it.
inline int32_t scratchTruncSum(int32_t v, long double f, int32_t floorF, bool near)
{
    int32_t n = v + floorF;
    if (!near && n >= 0 && v < 0x40000000)
        return n;
    const long double r = (long double)v + f;
    if (r >= (long double)(n + 1))
        ++n;
    else if (r < (long double)n)
        --n;
    if (r < 0 && r != (long double)n)
        ++n;
    return n;
}

// Whether v + f may round up to the next whole number for |v| below 2^30:
// f is no more than 2^-32 below it (the sum's rounding is at most 2^-33).
inline bool scratchNearBelow(long double f)
{
    const long double gap = std::ceil(f) - f;
    return gap > 0 && gap <= 0x1p-32L;
}

// The offsets of the reaches 0 .. Length - 1, behind and ahead, made once
// per pass; a reach past the table (a length no control offers) is made
// when drawn.
class ScratchReachTable {
public:
    ScratchReachTable(const TScratchSettings& s, bool slanted) : slanted_(slanted)
    {
        if (!slanted)
            return;
        rotation_.rotation((long double)s.Angle * 3.141592653589793L / 180);
        const int32_t n = std::clamp<int32_t>(s.Length, 1, TableMost);
        back_.resize(size_t(n));
        ahead_.resize(size_t(n));
        for (int32_t r = 0; r < n; ++r) {
            back_[size_t(r)] = make(-r);
            ahead_[size_t(r)] = make(r);
        }
    }

    ScratchOffset Back(int32_t r) const { return r >= 0 && r < int32_t(back_.size()) ? back_[size_t(r)] : make(-r); }
    ScratchOffset Ahead(int32_t r) const { return r >= 0 && r < int32_t(ahead_.size()) ? ahead_[size_t(r)] : make(r); }

private:
    static constexpr int32_t TableMost = 4096;

    ScratchOffset make(int32_t reach) const
    {
        ScratchOffset o;
        if (!slanted_)
            return o;
        rotation_.convert2(reach, 0, o.x, o.y);
        o.floorX = int32_t(std::floor(o.x));
        o.floorY = int32_t(std::floor(o.y));
        o.nearX = scratchNearBelow(o.x);
        o.nearY = scratchNearBelow(o.y);
        return o;
    }

    bool slanted_;
    TTransfer rotation_;
    std::vector<ScratchOffset> back_, ahead_;
};

// The rounded offsets across a segment of one extent (dx, dy), at each step
// k along it: the part t (k / s steep, s * k shallow) and the whole number
// the rounding of start + t + 0.5 adds to the start. The offsets hold for
// every start of magnitude below 2^24 unless some t + 0.5 lies within the
// rounding of a sum of a whole number; such a shape rounds pixel by pixel.
struct ScratchShape {
    int32_t dx = 0, dy = 0;
    bool steep = false;
    bool exact = true;
    int32_t first = 0;  // the smallest k: min(0, extent)
    int32_t least = 0;  // the smallest offset
    std::vector<double> part;  // t, from k = first
    std::vector<int32_t> offset;  // floor(t + 0.5)
    std::vector<uint8_t> whole;  // t + 0.5 is a whole number: no cut towards zero
    int32_t most = 0;  // the largest offset
    // Byte offsets of each pixel in the work plane and in a byte mask, from
    // the pixel at k = first with offset 0.
    std::vector<ptrdiff_t> at, maskAt;
    // For a bit mask: the row's byte offset and the column of each pixel.
    std::vector<ptrdiff_t> maskRowAt;
    std::vector<int32_t> columnAt;

    void Make(int32_t x, int32_t y, ptrdiff_t stride, ptrdiff_t bytes, ptrdiff_t maskStride)
    {
        dx = x;
        dy = y;
        const double s = double(dy) / double(dx);
        steep = s > 1 || s < -1;
        const int32_t extent = steep ? dy : dx;
        first = std::min(0, extent);
        const size_t n = size_t(std::max(0, extent) - first + 1);
        part.resize(n);
        offset.resize(n);
        whole.resize(n);
        exact = true;
        least = INT32_MAX;
        most = INT32_MIN;
        at.resize(n);
        maskAt.resize(n);
        maskRowAt.resize(n);
        columnAt.resize(n);
        for (int32_t k = first; k < first + int32_t(n); ++k) {
            const size_t i = size_t(k - first);
            const double t = steep ? k / s : s * k;
            const double h = t + 0.5;
            part[i] = t;
            offset[i] = int32_t(std::floor(h));
            least = std::min(least, offset[i]);
            most = std::max(most, offset[i]);
            const ptrdiff_t along = ptrdiff_t(i), across = offset[i];
            at[i] = steep ? along * stride + across * bytes : across * stride + along * bytes;
            maskAt[i] = steep ? along * maskStride + across : across * maskStride + along;
            maskRowAt[i] = (steep ? along : across) * maskStride;
            columnAt[i] = int32_t(steep ? across : along);
            if (2 * t == std::nearbyint(2 * t)) {
                // A half or whole t adds to a whole start without rounding.
                whole[i] = h == std::floor(h);
            } else {
                whole[i] = 0;
                const double f = h - std::floor(h);
                if (f < 1e-4 || f > 1 - 1e-4)
                    exact = false;
            }
        }
    }
};

// The shapes of one pass by extent; most passes use a few hundred.
class ScratchShapes {
public:
    ScratchShapes(ptrdiff_t stride, ptrdiff_t bytes, ptrdiff_t maskStride)
        : stride_(stride), bytes_(bytes), maskStride_(maskStride)
    {
    }

    const ScratchShape& Of(int32_t dx, int32_t dy)
    {
        if (last_ && last_->dx == dx && last_->dy == dy)
            return *last_;
        if (dx < -Reach || dx > Reach || dy < -Reach || dy > Reach) {
            far_.Make(dx, dy, stride_, bytes_, maskStride_);
            return *(last_ = &far_);
        }
        if (index_.empty())
            index_.assign(size_t(2 * Reach + 1) * size_t(2 * Reach + 1), -1);
        int32_t& at = index_[size_t(dy + Reach) * size_t(2 * Reach + 1) + size_t(dx + Reach)];
        if (at < 0) {
            at = int32_t(shapes_.size());
            shapes_.emplace_back();
            shapes_.back().Make(dx, dy, stride_, bytes_, maskStride_);
        }
        return *(last_ = &shapes_[size_t(at)]);
    }

private:
    static constexpr int32_t Reach = 64;
    const ptrdiff_t stride_, bytes_, maskStride_;
    std::vector<int32_t> index_;
    std::deque<ScratchShape> shapes_;
    ScratchShape far_;
    const ScratchShape* last_ = nullptr;
};

// One colour of Bytes bytes held in values.
template <int Bytes>
struct ScratchColour {
    explicit ScratchColour(const uint8_t* c) : b0(c[0]), b1(Bytes == 3 ? c[1] : 0), b2(Bytes == 3 ? c[2] : 0) {}

    void Put(uint8_t* at) const
    {
        at[0] = b0;
        if constexpr (Bytes == 3) {
            at[1] = b1;
            at[2] = b2;
        }
    }

    uint8_t b0, b1, b2;
};

// The writers of one depth: Bytes per pixel, and whether a mask limits them.
// Runs are cut to the region once; only the mask is tested pixel by pixel.
template <int Bytes, bool Masked, bool MaskBits>
class ScratchWriter {
public:
    explicit ScratchWriter(const TScratchPlanes& p)
        : p_(p), shapes_(p.Stride, Bytes, p.MaskStride)
    {
    }

    const uint8_t* Colour(int32_t x, int32_t y) const
    {
        return p_.Source + size_t(y - p_.Top) * size_t(p_.Stride) + size_t(x - p_.Left) * Bytes;
    }

    void HRun(int32_t y, int32_t x1, int32_t x2, const uint8_t* colour) const
    {
        if (y < p_.Top || y >= p_.Bottom)
            return;
        x1 = std::max(x1, p_.Left);
        x2 = std::min(x2, p_.Right - 1);
        if (x1 > x2)
            return;
        uint8_t* out = row(y) + size_t(x1 - p_.Left) * Bytes;
        if constexpr (!Masked && Bytes == 1) {
            std::memset(out, colour[0], size_t(x2 - x1 + 1));
        } else {
            const uint8_t* m = maskRow(y);
            for (int32_t j = x1 - p_.Left, end = x2 - p_.Left; j <= end; ++j, out += Bytes)
                if (selected(m, j))
                    put(out, colour);
        }
    }

    void VRun(int32_t x, int32_t y1, int32_t y2, const uint8_t* colour) const
    {
        if (x < p_.Left || x >= p_.Right)
            return;
        y1 = std::max(y1, p_.Top);
        y2 = std::min(y2, p_.Bottom - 1);
        const int32_t j = x - p_.Left;
        for (int32_t y = y1; y <= y2; ++y)
            if (selected(maskRow(y), j))
                put(row(y) + size_t(j) * Bytes, colour);
    }

    // Columns x1 .. x2 of source row `from` into row `to`, where selected.
    void CopyRun(int32_t to, int32_t from, int32_t x1, int32_t x2) const
    {
        if (to < p_.Top || to >= p_.Bottom)
            return;
        x1 = std::max(x1, p_.Left);
        x2 = std::min(x2, p_.Right - 1);
        if (x1 > x2)
            return;
        const uint8_t* in = Colour(x1, from);
        uint8_t* out = row(to) + size_t(x1 - p_.Left) * Bytes;
        if constexpr (!Masked) {
            std::memcpy(out, in, size_t(x2 - x1 + 1) * Bytes);
        } else {
            const uint8_t* m = maskRow(to);
            for (int32_t j = x1 - p_.Left, end = x2 - p_.Left; j <= end; ++j, out += Bytes, in += Bytes)
                if (selected(m, j))
                    put(out, in);
        }
    }

    // The n segments of a band at once: segment j runs from (x1, y1) to
    // (x2, y2) moved j rows down (rows) or j columns right, in the colour of
    // the j-th source pixel from `colours` (a column of the source plane
    // for rows, else a stretch of a row). Only for shapes with one pixel
    // per row or column across the move, so that no two segments share a
    // pixel and the order of the writes does not show. False when the band
    // must be drawn segment by segment.
    bool Translates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n, bool rows, const uint8_t* colours)
    {
        if (x1 == x2 || y1 == y2 || n > MostTranslated)
            return false;
        const ScratchShape& shape = shapes_.Of(x2 - x1, y2 - y1);
        if (!shape.exact || shape.steep == rows)
            return false;
        const int32_t left = p_.Left, right = p_.Right, top = p_.Top, bottom = p_.Bottom;
        const int32_t from = rows ? y1 : x1;
        // Across the move every point must lie in the plane; along it the
        // run is cut to the plane as a single segment is.
        const int32_t low = rows ? std::max(top, 0) : std::max(left, 0), high = rows ? bottom : right;
        if (from + shape.least < low || from + n - 1 + shape.most >= high || from >= (1 << 24))
            return false;
        const int32_t along = rows ? std::max(std::min(x1, x2), left) : std::max(std::min(y1, y2), top);
        const int32_t last = rows ? std::min(std::max(x1, x2), right - 1) : std::min(std::max(y1, y2), bottom - 1);
        if (along > last)
            return true;
        const size_t base = size_t(along - (rows ? x1 : y1) - shape.first);
        const int32_t count = last - along + 1;
        const int32_t row = rows ? from : std::min(y1, y2);
        const int32_t column = rows ? std::min(x1, x2) : from;
        const ptrdiff_t stride = p_.Stride, maskStride = p_.MaskStride;
        const ptrdiff_t origin = ptrdiff_t(row - top) * stride + ptrdiff_t(column - left) * Bytes;
        const ptrdiff_t move = rows ? stride : Bytes;
        uint8_t c[MostTranslated * Bytes];
        for (int32_t j = 0; j < n; ++j)
            std::memcpy(c + j * Bytes, colours + (rows ? ptrdiff_t(j) * stride : ptrdiff_t(j) * Bytes), Bytes);
        const ptrdiff_t* const at = shape.at.data() + base;
        uint8_t* const work = p_.Work;
        const uint8_t* const mask = p_.Mask;
        // Segment by segment: the points of one are a table read apart.
        for (int32_t j = 0; j < n; ++j) {
            // Offsets, not pointers: the origin may lie outside the planes.
            const ptrdiff_t out = origin + j * move;
            // Held in a value: a byte store may alias any colour array.
            const ScratchColour<Bytes> colour(c + j * Bytes);
            if constexpr (MaskBits) {
                const ptrdiff_t* const maskRowAt = shape.maskRowAt.data() + base;
                const int32_t* const columnAt = shape.columnAt.data() + base;
                const ptrdiff_t maskRow = ptrdiff_t(row - top + (rows ? j : 0)) * maskStride;
                const int32_t j0 = column - left + (rows ? 0 : j);
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t k = j0 + columnAt[i];
                    if (mask[maskRow + maskRowAt[i] + (k >> 3)] & (0x80 >> (k & 7)))
                        colour.Put(work + (out + at[i]));
                }
            } else if constexpr (Masked) {
                const ptrdiff_t* const maskAt = shape.maskAt.data() + base;
                const ptrdiff_t m = ptrdiff_t(row - top + (rows ? j : 0)) * maskStride + ptrdiff_t(column - left + (rows ? 0 : j));
                for (int32_t i = 0; i < count; ++i)
                    if (mask[m + maskAt[i]])
                        colour.Put(work + (out + at[i]));
            } else {
                for (int32_t i = 0; i < count; ++i)
                    colour.Put(work + (out + at[i]));
            }
        }
        return true;
    }

    // A segment that is neither a row nor a column: one pixel per column
    // (shallow) or per row (steep), at the rounded point of the line. The
    // rounded offsets along the line come from the shape of its extent, so a
    // pixel costs an addition and its bounds and mask tests.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* colour)
    {
        if (x1 == x2) {
            VRun(x1, std::min(y1, y2), std::max(y1, y2), colour);
            return;
        }
        if (y1 == y2) {
            HRun(y1, std::min(x1, x2), std::max(x1, x2), colour);
            return;
        }
        const ScratchShape& shape = shapes_.Of(x2 - x1, y2 - y1);
        const bool steep = shape.steep;
        // The rounded coordinates first, the writes after: a write waits
        // for nothing but its own address. Locals throughout, as a byte
        // store may alias any member or the colour.
        const int32_t left = p_.Left, right = p_.Right, top = p_.Top;
        const int32_t clipTop = p_.Top, clipBottom = p_.Bottom;
        const int32_t along = steep ? std::max(std::min(y1, y2), clipTop) : std::max(std::min(x1, x2), left);
        const int32_t last = steep ? std::min(std::max(y1, y2), clipBottom - 1) : std::min(std::max(x1, x2), right - 1);
        if (along > last)
            return;
        const int32_t from = steep ? x1 : y1;
        const size_t base = size_t(along - (steep ? y1 : x1) - shape.first);
        const int32_t count = last - along + 1;
        const bool inside = steep ? from + shape.least >= std::max(left, 0) && from + shape.most < right
                                  : from + shape.least >= std::max(clipTop, 0) && from + shape.most < clipBottom;
        if (shape.exact && inside && from < (1 << 24)) {
            // Every rounded point lies in the plane: a pixel is a table read
            // and a store. The origin (the pixel at k = first) may lie
            // outside the plane, so only its sums with the table are made
            // into addresses.
            const int32_t row = steep ? std::min(y1, y2) : from;
            const int32_t column = steep ? from : std::min(x1, x2);
            const ptrdiff_t origin = ptrdiff_t(row - top) * ptrdiff_t(p_.Stride) + ptrdiff_t(column - left) * Bytes;
            const ptrdiff_t* const at = shape.at.data() + base;
            uint8_t* const work = p_.Work;
            uint8_t c[Bytes];
            std::memcpy(c, colour, Bytes);
            if constexpr (MaskBits) {
                const uint8_t* const mask = p_.Mask;
                const ptrdiff_t maskOrigin = ptrdiff_t(row - top) * ptrdiff_t(p_.MaskStride);
                const int32_t j0 = column - left;
                const ptrdiff_t* const maskRowAt = shape.maskRowAt.data() + base;
                const int32_t* const columnAt = shape.columnAt.data() + base;
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t j = j0 + columnAt[i];
                    if (mask[maskOrigin + maskRowAt[i] + (j >> 3)] & (0x80 >> (j & 7)))
                        put(work + (origin + at[i]), c);
                }
            } else if constexpr (Masked) {
                const ptrdiff_t maskOrigin = ptrdiff_t(row - top) * ptrdiff_t(p_.MaskStride) + ptrdiff_t(column - left);
                const uint8_t* const mask = p_.Mask;
                const ptrdiff_t* const maskAt = shape.maskAt.data() + base;
                for (int32_t i = 0; i < count; ++i)
                    if (mask[maskOrigin + maskAt[i]])
                        put(work + (origin + at[i]), c);
            } else {
                for (int32_t i = 0; i < count; ++i)
                    put(work + (origin + at[i]), c);
            }
            return;
        }
        across_.resize(std::max(across_.size(), size_t(count)));
        int32_t* const across = across_.data();
        if (shape.exact && from > -(1 << 24) && from < (1 << 24)) {
            const int32_t* const offset = shape.offset.data() + base;
            for (int32_t i = 0; i < count; ++i)
                across[i] = from + offset[i];
            if (from + shape.least < 0) {
                // A sum below zero is cut towards it.
                const uint8_t* const whole = shape.whole.data() + base;
                for (int32_t i = 0; i < count; ++i)
                    across[i] += across[i] < 0 && !whole[i];
            }
        } else {
            const double* const part = shape.part.data() + base;
            const double start = from;
            for (int32_t i = 0; i < count; ++i)
                across[i] = int32_t(start + part[i] + 0.5);
        }
        uint8_t* const work = p_.Work;
        const size_t stride = size_t(p_.Stride);
        const uint8_t* const mask = p_.Mask;
        const size_t maskStride = size_t(p_.MaskStride);
        uint8_t c[Bytes];
        std::memcpy(c, colour, Bytes);
        if (steep) {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t x = across[i], y = along + i;
                if (x >= left && x < right && selected(mask + size_t(y - top) * maskStride, x - left))
                    put(work + size_t(y - top) * stride + size_t(x - left) * Bytes, c);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t x = along + i, y = across[i];
                if (y >= clipTop && y < clipBottom && selected(mask + size_t(y - top) * maskStride, x - left))
                    put(work + size_t(y - top) * stride + size_t(x - left) * Bytes, c);
            }
        }
    }

private:
    uint8_t* row(int32_t y) const { return p_.Work + size_t(y - p_.Top) * size_t(p_.Stride); }

    const uint8_t* maskRow(int32_t y) const
    {
        if constexpr (!Masked)
            return nullptr;
        else
            return p_.Mask + size_t(y - p_.Top) * size_t(p_.MaskStride);
    }

    static bool selected(const uint8_t* m, int32_t j)
    {
        if constexpr (!Masked)
            return true;
        else if constexpr (MaskBits)
            return (m[j >> 3] & (0x80 >> (j & 7))) != 0;
        else
            return m[j] != 0;
    }

    static void put(uint8_t* at, const uint8_t* colour)
    {
        at[0] = colour[0];
        if constexpr (Bytes == 3) {
            at[1] = colour[1];
            at[2] = colour[2];
        }
    }

    static constexpr int32_t MostTranslated = 64;

    const TScratchPlanes& p_;
    ScratchShapes shapes_;
    std::vector<int32_t> across_;
};

// The pass state: reaches and the band decision.
class ScratchState {
public:
    ScratchState(const TScratchSettings& s, const TScratchRandom& random) : s_(s), random_(random)
    {
        if (s.Length > 0)
            lengthMagic_ = UINT64_MAX / uint64_t(s.Length) + 1;
        drawReaches();
        Active = true;
    }

    // At every N-th pixel of a line: a new decision, and new reaches when on.
    void Decide()
    {
        const int32_t r = random_();
        Active = r % 10 < s_.Density;
        if (Active)
            drawReaches();
    }

    int32_t Back = 0;
    int32_t Ahead = 0;
    bool Active = true;

private:
    void drawReaches()
    {
        if (s_.Length == 0) {
            Back = Ahead = 0;
            return;
        }
        Back = reach(random_());
        Ahead = reach(random_());
    }

    // r mod Length; for the usual non-negative draw and positive length by
    // a multiplication (exact for every 32-bit r) instead of a division.
    int32_t reach(int32_t r) const
    {
        if (r < 0 || s_.Length < 0)
            return r % s_.Length;
        const uint64_t low = lengthMagic_ * uint32_t(r);
        return int32_t((static_cast<unsigned __int128>(low) * uint32_t(s_.Length)) >> 64);
    }

    const TScratchSettings& s_;
    const TScratchRandom& random_;
    uint64_t lengthMagic_ = 0;
};

// Whether the segments of a band, one per source pixel v = first .. end - 1,
// are the first one moved by v - first: both cut ends step by one with v.
inline bool scratchTranslated(int32_t first, int32_t end, int32_t e1, int32_t e2, long double f1, int32_t floor1,
    bool near1, long double f2, int32_t floor2, bool near2)
{
    if (end - first < 2)
        return false;
    // Away from the rounding and from zero each cut end is v plus its floor.
    if (!near1 && !near2 && first + floor1 >= 0 && first + floor2 >= 0 && end < 0x40000000)
        return true;
    for (int32_t v = first + 1; v < end; ++v)
        if (scratchTruncSum(v, f1, floor1, near1) != e1 + (v - first) || scratchTruncSum(v, f2, floor2, near2) != e2 + (v - first))
            return false;
    return true;
}

// One band of a line: the source pixels first .. end - 1 along the line,
// all with the reaches back and ahead.
struct ScratchBand {
    int32_t outer, first, end, back, ahead;
};

template <class Writer>
void paintBand(Writer& w, TScratchSweep sweep, const ScratchBand& band, const ScratchReachTable& reaches)
{
    const int32_t outer = band.outer, first = band.first, end = band.end;
    switch (sweep) {
    case TScratchSweep::Horizontal:
        for (int32_t y = first; y < end; ++y)
            w.HRun(y, outer - band.back, outer + band.ahead, w.Colour(outer, y));
        break;
    case TScratchSweep::Vertical:
        // Each source pixel has a column of its own: the band is the
        // source row's stretch repeated on every row it reaches.
        for (int32_t y = outer - band.back; y <= outer + band.ahead; ++y)
            w.CopyRun(y, outer, first, end - 1);
        break;
    case TScratchSweep::SlantedColumns: {
        const ScratchOffset b = reaches.Back(band.back), a = reaches.Ahead(band.ahead);
        const int32_t x1 = scratchTruncSum(outer, b.x, b.floorX, b.nearX), x2 = scratchTruncSum(outer, a.x, a.floorX, a.nearX);
        const int32_t y1 = scratchTruncSum(first, b.y, b.floorY, b.nearY), y2 = scratchTruncSum(first, a.y, a.floorY, a.nearY);
        if (scratchTranslated(first, end, y1, y2, b.y, b.floorY, b.nearY, a.y, a.floorY, a.nearY)
            && w.Translates(x1, y1, x2, y2, end - first, true, w.Colour(outer, first)))
            break;
        for (int32_t y = first; y < end; ++y)
            w.Line(x1, scratchTruncSum(y, b.y, b.floorY, b.nearY), x2, scratchTruncSum(y, a.y, a.floorY, a.nearY), w.Colour(outer, y));
        break;
    }
    case TScratchSweep::SlantedRows: {
        const ScratchOffset b = reaches.Back(band.back), a = reaches.Ahead(band.ahead);
        const int32_t y1 = scratchTruncSum(outer, b.y, b.floorY, b.nearY), y2 = scratchTruncSum(outer, a.y, a.floorY, a.nearY);
        const int32_t x1 = scratchTruncSum(first, b.x, b.floorX, b.nearX), x2 = scratchTruncSum(first, a.x, a.floorX, a.nearX);
        if (scratchTranslated(first, end, x1, x2, b.x, b.floorX, b.nearX, a.x, a.floorX, a.nearX)
            && w.Translates(x1, y1, x2, y2, end - first, false, w.Colour(first, outer)))
            break;
        for (int32_t x = first; x < end; ++x)
            w.Line(scratchTruncSum(x, b.x, b.floorX, b.nearX), y1, scratchTruncSum(x, a.x, a.floorX, a.nearX), y2, w.Colour(x, outer));
        break;
    }
    }
}

template <class Writer>
void runPass(const TScratchPlanes& p, const TScratchSettings& s, const TScratchRandom& random,
    const TScratchProgress& progress)
{
    Writer w(p);
    const TScratchSweep sweep = ScratchSweepOf(s.Angle);
    const ScratchReachTable reaches(s, sweep == TScratchSweep::SlantedRows || sweep == TScratchSweep::SlantedColumns);
    ScratchState st(s, random);
    const bool rows = sweep == TScratchSweep::Vertical || sweep == TScratchSweep::SlantedRows;
    const int32_t outerFirst = rows ? p.Top : p.Left, outerEnd = rows ? p.Bottom : p.Right;
    const int32_t innerFirst = rows ? p.Left : p.Top, innerEnd = rows ? p.Right : p.Bottom;
    const int32_t band = std::max<int32_t>(s.Width, 1);
    for (int32_t outer = outerFirst; outer < outerEnd; outer += 1 + st.Ahead) {
        if (progress)
            progress(outer - outerFirst, outerEnd - outerFirst);
        // The first band goes on with the previous line's decision; a new
        // one falls at every band-th pixel of the line.
        for (int32_t first = innerFirst; first < innerEnd; first += band) {
            if (first != innerFirst)
                st.Decide();
            if (st.Active)
                paintBand(w, sweep, ScratchBand { outer, first, std::min(first + band, innerEnd), st.Back, st.Ahead }, reaches);
        }
    }
}

template <int Bytes>
void runDepth(const TScratchPlanes& p, const TScratchSettings& s, const TScratchRandom& random,
    const TScratchProgress& progress)
{
    if (!p.Mask)
        runPass<ScratchWriter<Bytes, false, false>>(p, s, random, progress);
    else if (p.MaskBits)
        runPass<ScratchWriter<Bytes, true, true>>(p, s, random, progress);
    else
        runPass<ScratchWriter<Bytes, true, false>>(p, s, random, progress);
}

} // namespace

void ScratchPass(const TScratchPlanes& planes, const TScratchSettings& settings, const TScratchRandom& random,
    const TScratchProgress& progress)
{
    if (!planes.Source || !planes.Work || !random || planes.Left >= planes.Right || planes.Top >= planes.Bottom)
        return;
    if (planes.BitsPerPixel == 8)
        runDepth<1>(planes, settings, random, progress);
    else
        runDepth<3>(planes, settings, random, progress);
}
