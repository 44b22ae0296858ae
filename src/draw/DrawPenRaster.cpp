#include "draw/DrawPenRaster.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawSpanWriter.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t MaxPenSize = 4096;
constexpr int32_t Lanes = 8;  // rows a hull step takes at once
// Stamp centres are held within +-Far: a column that far out lies off any
// image either way. A row no stamp reaches holds at least NoLeft - Far and at
// most NoRight + Far (the padding rows of a footprint add a centre to NoLeft
// and NoRight), beyond every real column.
constexpr int32_t Far = 1 << 28;
constexpr int32_t NoLeft = 1 << 30;
constexpr int32_t NoRight = -(1 << 30);
static_assert(kit::MaxSide + MaxPenSize < Far && NoLeft - Far > Far + MaxPenSize);

int32_t sizeAt(double startSize, double endSize, double f)
{
    const double size = std::trunc(startSize + (endSize - startSize) * f);
    return int32_t(std::clamp(size, 1.0, double(MaxPenSize)));
}

// floor((n0 + i step) / den) for i = 0, 1, ... without dividing again.
struct Stepper {
    int64_t q = 0;
    int64_t r = 0;  // 0 <= r < den
    int64_t stepQ = 0;
    int64_t stepR = 0;
    int64_t den = 1;

    static int64_t floorDiv(int64_t a, int64_t b)  // b > 0
    {
        const int64_t q = a / b;
        return a % b < 0 ? q - 1 : q;
    }
    Stepper(int64_t n0, int64_t step, int64_t denominator) : den(denominator)
    {
        // A short segment starts within one step of 0 and steps by at most
        // one whole: no division then.
        if (n0 >= 0 && n0 < den) {
            q = 0;
            r = n0;
        } else {
            q = floorDiv(n0, den);
            r = n0 - q * den;
        }
        if (step >= 0 && step < den) {
            stepQ = 0;
            stepR = step;
        } else if (step < 0 && step >= -den) {
            stepQ = -1;
            stepR = step + den;
        } else {
            stepQ = floorDiv(step, den);
            stepR = step - stepQ * den;
        }
    }
    void advance()
    {
        r += stepR;
        const int64_t carry = r >= den ? 1 : 0;
        r -= den & -carry;
        q += stepQ + carry;
    }
};

// One segment's stamps, steps first .. last: in each row from top, the
// leftmost and rightmost column of the stamps there (left and right hold no
// column on entry, a vector's length past the rows). footprints[size] holds
// every size from startSize to endSize.
struct SegmentStamps {
    int64_t x0, y0, dx, dy, steps, first, last;
    int32_t startSize, endSize;
    int64_t top, bottom;
    int32_t* left;
    int32_t* right;
    bool clipped;  // the image's first or last row cuts the segment's rows
    // Out: the rows from top that a stamp reached, none while first > last.
    int64_t firstRow = 1;
    int64_t lastRow = 0;
};

template <typename Columns>
__attribute__((target_clones("avx2", "default"))) void stampSegment(SegmentStamps& out, const Columns* footprints)
{
    // A copy the compiler keeps in registers: the stores below may alias the
    // caller's.
    SegmentStamps s = out;
    typedef int32_t Row __attribute__((vector_size(Lanes * sizeof(int32_t)), aligned(sizeof(int32_t))));
    // The line's pixel at step i, halves rounded up: x0 + floor(i dx / steps
    // + 1/2). Up to 2^24 steps the double quotient never lands on the other
    // side of a half, so whole numbers step it; beyond, it is worked out as
    // it is written.
    const bool exact = s.steps <= (int64_t(1) << 24);
    const int64_t den = std::max<int64_t>(2 * s.steps, 1);
    Stepper stepX(exact ? 2 * s.first * s.dx + s.steps : 0, exact ? 2 * s.dx : 0, den);
    Stepper stepY(exact ? 2 * s.first * s.dy + s.steps : 0, exact ? 2 * s.dy : 0, den);
    int64_t firstRow = s.bottom - s.top + 1;
    int64_t lastRow = -1;
    for (int64_t i = s.first; i <= s.last; ++i) {
        int64_t cx = s.x0;
        int64_t cy = s.y0;
        if (s.steps > 0 && exact) {
            cx += stepX.q;
            cy += stepY.q;
            stepX.advance();
            stepY.advance();
        } else if (s.steps > 0) {
            cx += int64_t(std::floor(double(i) * double(s.dx) / double(s.steps) + 0.5));
            cy += int64_t(std::floor(double(i) * double(s.dy) / double(s.steps) + 0.5));
        }
        const int32_t size = s.startSize == s.endSize
            ? s.startSize
            : sizeAt(s.startSize, s.endSize, double(i) / double(std::max<int64_t>(s.steps, 1)));
        const Columns& rows = footprints[size];
        // The footprint's rows inside top .. bottom (all of them unless the
        // segment nears the image's top or bottom).
        const int64_t first = cy + rows.Top;
        int64_t skip = 0;
        int64_t count = rows.Rows;
        if (s.clipped) {
            skip = std::max<int64_t>(s.top - first, 0);
            count = std::min<int64_t>(rows.Rows, s.bottom - first + 1) - skip;
            if (count <= 0)
                continue;
        }
        const int32_t x = int32_t(std::clamp<int64_t>(cx, -Far, Far));
        const int64_t row = first + skip - s.top;
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row + count - 1);
        int32_t* left = s.left + row;
        int32_t* right = s.right + row;
        const int32_t* from = rows.Left.data() + skip;
        const int32_t* to = rows.Right.data() + skip;
        for (int64_t k = 0; k < count; k += Lanes) {
            Row l, r, a, b;
            std::memcpy(&l, left + k, sizeof l);
            std::memcpy(&r, right + k, sizeof r);
            std::memcpy(&a, from + k, sizeof a);
            std::memcpy(&b, to + k, sizeof b);
            a += x;
            b += x;
            l = a < l ? a : l;
            r = b > r ? b : r;
            std::memcpy(left + k, &l, sizeof l);
            std::memcpy(right + k, &r, sizeof r);
        }
    }
    out.firstRow = firstRow;
    out.lastRow = lastRow;
}

using SetAside = DrawPenRaster::SetAside;

// The segment's run in each of its rows (cut to the image's columns) into the
// rows' open runs, which start at top: a run joins the open run it overlaps
// or touches, else the open run is set aside into out and the run opens in
// its place. The segment's columns go back to no column. Returns how many runs
// were set aside; rows gives the first and last row with a run, or stays.
__attribute__((target_clones("avx2", "default"))) size_t gatherSegment(int32_t* lefts, int32_t* rights,
    int32_t rowCount, int32_t lastColumn, int32_t* openLeft, int32_t* openRight, int32_t top, SetAside* out,
    int32_t rows[2])
{
    typedef int32_t Row __attribute__((vector_size(Lanes * sizeof(int32_t)), aligned(sizeof(int32_t))));
    const Row none = Row {} + NoLeft;
    const Row noneRight = Row {} + NoRight;
    size_t setAside = 0;
    for (int32_t k = 0; k < rowCount; k += Lanes) {
        Row l, r, ol, orr;
        std::memcpy(&l, lefts + k, sizeof l);
        std::memcpy(&r, rights + k, sizeof r);
        std::memcpy(&ol, openLeft + k, sizeof ol);
        std::memcpy(&orr, openRight + k, sizeof orr);
        std::memcpy(lefts + k, &none, sizeof none);
        std::memcpy(rights + k, &noneRight, sizeof noneRight);
        l = l < 0 ? Row {} : l;
        r = r > lastColumn ? Row {} + lastColumn : r;
        // Comparisons give -1 where they hold. Rows past rowCount have no run.
        const Row has = (l <= r) & (Row { 0, 1, 2, 3, 4, 5, 6, 7 } + k < rowCount);
        const Row closed = ol > orr;
        const Row touches = (l <= orr + 1) & (r + 1 >= ol);
        const Row parted = has & ~closed & ~touches;
        uint64_t words[Lanes / 2];
        std::memcpy(words, &has, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        const int32_t last = std::min(k + Lanes, rowCount) - 1;
        rows[0] = rows[0] < 0 ? top + k : rows[0];
        rows[1] = top + last;
        std::memcpy(words, &parted, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0) {
            for (int32_t j = 0; j < Lanes; ++j)
                if (parted[j])
                    out[setAside++] = SetAside { top + k + j, DrawSpan { ol[j], orr[j] } };
        }
        const Row take = closed | parted;  // the run opens alone
        ol = has ? (take ? l : (l < ol ? l : ol)) : ol;
        orr = has ? (take ? r : (r > orr ? r : orr)) : orr;
        std::memcpy(openLeft + k, &ol, sizeof ol);
        std::memcpy(openRight + k, &orr, sizeof orr);
    }
    return setAside;
}

} // namespace

DrawPenRaster::DrawPenRaster(const DrawCanvas& canvas, const DrawPen& pen, int32_t penSize)
    : canvas_(canvas), pen_(pen), penSize_(penSize), penSizeBox_(penSize)
{
    if (canvas_.Image) {
        const size_t height = size_t(std::max(canvas_.Image->Height, 0));
        rows_.resize(height);
        // A vector's length more, for the last rows' vectors.
        openLeft_.assign(height + Lanes, 1);
        openRight_.assign(height + Lanes, 0);
    }
}

DrawPenRaster::~DrawPenRaster()
{
    EndStroke();
}

std::vector<DrawPenRaster::FootprintRow> DrawPenRaster::Footprint(int32_t size)
{
    std::vector<FootprintRow> rows;
    size = std::clamp(size, 1, MaxPenSize);
    const int32_t a = (size - 1) / 2;
    const double m = (size - 1) / 2.0 - a;  // 0 for odd sizes, 0.5 for even ones
    const double r2 = size * size / 4.0;
    for (int32_t j = -a; j <= size - 1 - a; ++j) {
        const double rest = r2 - (j - m) * (j - m);
        if (rest < 0)
            continue;
        const double w = std::sqrt(rest);
        const int32_t left = std::max(int32_t(std::ceil(m - w)), -a);
        const int32_t right = std::min(int32_t(std::floor(m + w)), size - 1 - a);
        if (left <= right)
            rows.push_back(FootprintRow { j, left, right });
    }
    return rows;
}

const DrawPenRaster::FootprintColumns& DrawPenRaster::footprint(int32_t size)
{
    if (footprints_.size() <= size_t(size))
        footprints_.resize(size_t(size) + 1);
    FootprintColumns& columns = footprints_[size_t(size)];
    if (columns.Rows == 0) {
        const std::vector<FootprintRow> rows = Footprint(size);
        // The rows run on without a gap (a footprint row always holds its
        // centre column); a missing one would stay empty.
        columns.Top = rows.front().Dy;
        columns.Rows = rows.back().Dy - columns.Top + 1;
        columns.Left.assign(size_t(columns.Rows + Lanes), NoLeft);
        columns.Right.assign(size_t(columns.Rows + Lanes), NoRight);
        for (const FootprintRow& row : rows) {
            columns.Left[size_t(row.Dy - columns.Top)] = row.Left;
            columns.Right[size_t(row.Dy - columns.Top)] = row.Right;
        }
    }
    return columns;
}

void DrawPenRaster::MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1)
{
    stamp(x0, y0, x1, y1, penSize_, penSize_, color);
}

void DrawPenRaster::DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction,
    double startFraction, int32_t endSize, int32_t startSize, int32_t y1, int32_t x1)
{
    const uint32_t color = canvas_.EightBit() || !canvas_.Palette ? uint32_t(0x01000000u | colorIndex)
                                                                  : canvas_.Palette->GetColorRef(colorIndex);
    stamp(x0, y0, x1, y1, sizeAt(startSize, endSize, startFraction), sizeAt(startSize, endSize, endFraction), color);
}

void DrawPenRaster::stamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t startSize, int32_t endSize,
    uint32_t color)
{
    if (!canvas_.Image || rows_.empty())
        return;
    if (gatheredColor_ && *gatheredColor_ != color)
        EndStroke();
    gatheredColor_ = color;
    // Size 0 and less draw as size 1 (the footprint's own rule).
    startSize = std::clamp(startSize, 1, MaxPenSize);
    endSize = std::clamp(endSize, 1, MaxPenSize);
    const int64_t width = canvas_.Image->Width;
    const int64_t height = canvas_.Image->Height;
    const int64_t reach = std::max(startSize, endSize);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    // Only the stamps whose footprint can touch the image: all of them while
    // the segment keeps its reach inside it.
    int64_t firstStep = 0;
    int64_t lastStep = steps;
    if (std::min(x0, x1) - reach < 0 || std::max(x0, x1) + reach > width - 1 || std::min(y0, y1) - reach < 0
        || std::max(y0, y1) + reach > height - 1) {
        double t0 = 0.0;
        double t1 = 1.0;
        const auto clip = [&](double p, double q) {  // Liang-Barsky: p t <= q
            if (p == 0)
                return q >= 0;
            const double t = q / p;
            if (p < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            return t0 <= t1;
        };
        if (!clip(double(-dx), double(x0 + reach)) || !clip(double(dx), double(width - 1 + reach - x0))
            || !clip(double(-dy), double(y0 + reach)) || !clip(double(dy), double(height - 1 + reach - y0)))
            return;
        firstStep = steps == 0 ? 0 : std::max<int64_t>(int64_t(std::floor(t0 * steps)) - 1, 0);
        lastStep = steps == 0 ? 0 : std::min<int64_t>(int64_t(std::ceil(t1 * steps)) + 1, steps);
    }

    // A footprint reaches size / 2 rows up and down.
    const int64_t rowReach = reach / 2 + 1;
    const int64_t top = std::max<int64_t>(std::min(y0, y1) - rowReach, 0);
    const int64_t bottom = std::min<int64_t>(std::max(y0, y1) + rowReach, height - 1);
    if (top > bottom)
        return;
    const int32_t rowCount = int32_t(bottom - top + 1);
    if (segmentLeft_.size() < size_t(rowCount + Lanes)) {
        segmentLeft_.resize(size_t(rowCount + Lanes), NoLeft);
        segmentRight_.resize(size_t(rowCount + Lanes), NoRight);
    }
    for (int32_t size = std::min(startSize, endSize); size <= std::max(startSize, endSize); ++size)
        if (size_t(size) >= footprints_.size() || footprints_[size_t(size)].Rows == 0)
            footprint(size);
    const bool clipped = std::min(y0, y1) - rowReach < 0 || std::max(y0, y1) + rowReach > height - 1;
    SegmentStamps stamps { x0, y0, dx, dy, steps, firstStep, lastStep, startSize, endSize, top, bottom,
        segmentLeft_.data(), segmentRight_.data(), clipped };
    stampSegment(stamps, footprints_.data());
    if (stamps.firstRow > stamps.lastRow)
        return;
    // Only the rows the stamps reached hold columns; the vectors that reached
    // them wrote on up to a vector's length past them.
    const int32_t reached = int32_t(stamps.lastRow - stamps.firstRow + 1);
    int32_t* lefts = segmentLeft_.data() + stamps.firstRow;
    int32_t* rights = segmentRight_.data() + stamps.firstRow;
    const int64_t firstY = top + stamps.firstRow;

    const int32_t lastColumn = int32_t(width - 1);
    if (segmentObserver_)
        for (int32_t k = 0; k < reached; ++k) {
            const DrawSpan piece { std::max(lefts[k], 0), std::min(rights[k], lastColumn) };
            if (piece.Left <= piece.Right)
                segmentObserver_(int32_t(firstY) + k, &piece, 1);
        }
    if (setAside_.size() < size_t(reached + Lanes))
        setAside_.resize(size_t(reached + Lanes));
    int32_t rows[2] = { -1, -1 };
    const size_t setAside = gatherSegment(lefts, rights, reached, lastColumn, openLeft_.data() + firstY,
        openRight_.data() + firstY, int32_t(firstY), setAside_.data(), rows);
    for (size_t i = 0; i < setAside; ++i)
        rows_[size_t(setAside_[i].Row)].push_back(setAside_[i].Run);
    std::fill_n(lefts + reached, Lanes, NoLeft);
    std::fill_n(rights + reached, Lanes, NoRight);
    if (rows[0] >= 0) {
        firstRow_ = lastRow_ < firstRow_ ? rows[0] : std::min(firstRow_, rows[0]);
        lastRow_ = std::max(lastRow_, rows[1]);
    }
}

void DrawPenRaster::EndStroke()
{
    if (lastRow_ < firstRow_) {
        gatheredColor_.reset();
        return;
    }
    DrawPen pen = pen_;
    pen.Color = gatheredColor_.value_or(pen_.Color);
    DrawSpanWriter writer(canvas_, pen);
    const TMessageCode code = writer.Begin();
    if (code && !lastError_)
        lastError_ = code;
    for (int32_t y = firstRow_; y <= lastRow_; ++y) {
        int32_t& openLeft = openLeft_[size_t(y)];
        int32_t& openRight = openRight_[size_t(y)];
        std::vector<DrawSpan>& runs = rows_[size_t(y)];
        if (runs.empty()) {
            // Mostly the open run alone.
            if (openLeft > openRight)
                continue;
            const DrawSpan open { openLeft, openRight };
            openLeft = 1;
            openRight = 0;
            if (!code)
                writer.WriteRow(y, &open, 1);
            if (observer_)
                observer_(y, &open, 1);
            continue;
        }
        if (openLeft <= openRight)
            runs.push_back(DrawSpan { openLeft, openRight });
        openLeft = 1;
        openRight = 0;
        if (runs.size() > 1) {
            // The runs set aside, united: sorted, disjoint, not adjacent.
            std::sort(runs.begin(), runs.end(), [](const DrawSpan& a, const DrawSpan& b) { return a.Left < b.Left; });
            size_t united = 0;
            for (size_t i = 1; i < runs.size(); ++i) {
                if (int64_t(runs[i].Left) <= int64_t(runs[united].Right) + 1)
                    runs[united].Right = std::max(runs[united].Right, runs[i].Right);
                else
                    runs[++united] = runs[i];
            }
            runs.resize(united + 1);
        }
        if (!code)
            writer.WriteRow(y, runs.data(), runs.size());
        if (observer_)
            observer_(y, runs.data(), runs.size());
        runs.clear();
    }
    writer.End();
    firstRow_ = 0;
    lastRow_ = -1;
    gatheredColor_.reset();
}
