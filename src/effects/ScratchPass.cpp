#include "effects/ScratchPass.h"

#include "foundation/Transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The writers of one depth: Bytes per pixel, and whether a mask limits them.
// Runs are cut to the region once; only the mask is tested pixel by pixel.
template <int Bytes, bool Masked, bool MaskBits>
class ScratchWriter {
public:
    explicit ScratchWriter(const TScratchPlanes& p) : p_(p) {}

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

    // A segment that is neither a row nor a column: one pixel per column
    // (shallow) or per row (steep), at the rounded point of the line. The
    // offsets along the line come from a table kept for the segment's
    // extent, so a pixel costs two additions and a cut.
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
        prepare(x2 - x1, y2 - y1);
        // The rounded coordinates first, the writes after: a write waits
        // for nothing but its own address. Locals throughout, as a byte
        // store may alias any member or the colour.
        const int32_t left = p_.Left, right = p_.Right, top = p_.Top, bottom = p_.Bottom;
        const double* const table = table_.data();
        int32_t* const across = across_.data();
        const int32_t along = steep_ ? std::max(std::min(y1, y2), top) : std::max(std::min(x1, x2), left);
        const int32_t last = steep_ ? std::min(std::max(y1, y2), bottom - 1) : std::min(std::max(x1, x2), right - 1);
        if (along > last)
            return;
        const int32_t shift = -first_ - (steep_ ? y1 : x1);
        const double from = steep_ ? x1 : y1;
        const int32_t count = last - along + 1;
        if (steep_) {
            for (int32_t i = 0; i < count; ++i)
                across[i] = int32_t(from + table[along + i + shift] + 0.5);
        } else {
            // A product costs less than a table read here.
            const int32_t k = along - x1;
            const double s = slope_;
            for (int32_t i = 0; i < count; ++i)
                across[i] = int32_t(from + s * (k + i) + 0.5);
        }
        uint8_t* const work = p_.Work;
        const size_t stride = size_t(p_.Stride);
        const uint8_t* const mask = p_.Mask;
        const size_t maskStride = size_t(p_.MaskStride);
        uint8_t c[Bytes];
        std::memcpy(c, colour, Bytes);
        if (steep_) {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t x = across[i], y = along + i;
                if (x >= left && x < right && selected(mask + size_t(y - top) * maskStride, x - left))
                    put(work + size_t(y - top) * stride + size_t(x - left) * Bytes, c);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t x = along + i, y = across[i];
                if (y >= top && y < bottom && selected(mask + size_t(y - top) * maskStride, x - left))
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

    // The slope of a segment of extent (dx, dy), and for a steep one the
    // offsets (y - y1) / s along it: the quotients the rounding of the line
    // is defined on, made once rather than divided at every pixel.
    void prepare(int32_t dx, int32_t dy)
    {
        if (dx == dx_ && dy == dy_)
            return;
        dx_ = dx;
        dy_ = dy;
        const double s = double(dy) / double(dx);
        steep_ = s > 1 || s < -1;
        const int32_t extent = steep_ ? dy : dx;
        first_ = std::min(0, extent);
        const int32_t last = std::max(0, extent);
        slope_ = s;
        across_.resize(std::max(across_.size(), size_t(last - first_ + 1)));
        if (!steep_)
            return;
        table_.resize(size_t(last - first_ + 1));
        for (int32_t k = first_; k <= last; ++k)
            table_[size_t(k - first_)] = k / s;
    }

    const TScratchPlanes& p_;
    int32_t dx_ = 0, dy_ = 0, first_ = 0;
    double slope_ = 0;
    bool steep_ = false;
    std::vector<double> table_;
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

// One band of a line: the source pixels first .. end - 1 along the line,
// all with the same reaches.
template <class Writer>
void paintBand(Writer& w, TScratchSweep sweep, int32_t outer, int32_t first, int32_t end, const ScratchState& st,
    const ScratchReachTable& reaches)
{
    switch (sweep) {
    case TScratchSweep::Horizontal:
        for (int32_t y = first; y < end; ++y)
            w.HRun(y, outer - st.Back, outer + st.Ahead, w.Colour(outer, y));
        break;
    case TScratchSweep::Vertical:
        // Each source pixel has a column of its own: the band is the
        // source row's stretch repeated on every row it reaches.
        for (int32_t y = outer - st.Back; y <= outer + st.Ahead; ++y)
            w.CopyRun(y, outer, first, end - 1);
        break;
    case TScratchSweep::SlantedColumns: {
        const ScratchOffset b = reaches.Back(st.Back), a = reaches.Ahead(st.Ahead);
        const int32_t x1 = scratchTruncSum(outer, b.x, b.floorX, b.nearX), x2 = scratchTruncSum(outer, a.x, a.floorX, a.nearX);
        for (int32_t y = first; y < end; ++y)
            w.Line(x1, scratchTruncSum(y, b.y, b.floorY, b.nearY), x2, scratchTruncSum(y, a.y, a.floorY, a.nearY), w.Colour(outer, y));
        break;
    }
    case TScratchSweep::SlantedRows: {
        const ScratchOffset b = reaches.Back(st.Back), a = reaches.Ahead(st.Ahead);
        const int32_t y1 = scratchTruncSum(outer, b.y, b.floorY, b.nearY), y2 = scratchTruncSum(outer, a.y, a.floorY, a.nearY);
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
                paintBand(w, sweep, outer, first, std::min(first + band, innerEnd), st, reaches);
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
