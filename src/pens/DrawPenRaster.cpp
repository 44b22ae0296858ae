#include "pens/DrawPenRaster.h"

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

constexpr int64_t floorDiv(int64_t a, int64_t b)  // b > 0
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// floor((n0 + i step) / den) for i = 0, 1, ... without dividing again.
struct Stepper {
    int64_t q = 0;
    int64_t r = 0;  // 0 <= r < den
    int64_t stepQ = 0;
    int64_t stepR = 0;
    int64_t den = 1;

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

using StampGroup = DrawPenRaster::StampGroup;

// A segment's stamps, steps first .. last, as groups: stamps of one row and
// size in a row of steps make one group from the leftmost to the rightmost
// centre. Rows count from base. Returns how many groups went to out.
size_t groupStamps(int64_t x0, int64_t y0, int64_t dx, int64_t dy, int64_t steps, int64_t first, int64_t last,
    int32_t startSize, int32_t endSize, int64_t base, const DrawPenRaster::FootprintColumns* footprints,
    StampGroup* out)
{
    // The line's pixel at step i, halves rounded up: x0 + floor(i dx / steps
    // + 1/2), likewise y. One of them moves by a whole pixel a step; up to
    // 2^24 steps the double quotient never lands on the other side of a
    // half, so whole numbers step the other; beyond, both are worked out as
    // they are written.
    const bool exact = steps > 0 && steps <= (int64_t(1) << 24);
    const bool steep = std::abs(dy) == steps;
    const int64_t den = std::max<int64_t>(2 * steps, 1);
    const int64_t minor = steep ? dx : dy;
    Stepper stepMinor(exact ? 2 * first * minor + steps : 0, exact ? 2 * minor : 0, den);
    const int64_t major = dx + dy - minor;  // +-steps
    const int64_t majorStep = major > 0 ? 1 : -1;
    int64_t atMajor = (steep ? y0 : x0) + (exact ? first * majorStep : 0);
    // The size at step i is trunc(start + (end - start) i / steps) in
    // doubles; sizes are at least 1, so away from whole numbers it is start +
    // floor((end - start) i / steps), which whole numbers step. Where the
    // quotient is whole, the doubles decide.
    const bool tapered = startSize != endSize && exact;
    Stepper stepSize(tapered ? int64_t(endSize - startSize) * first : 0, tapered ? endSize - startSize : 0,
        std::max<int64_t>(steps, 1));
    size_t count = 0;
    StampGroup* group = nullptr;
    int32_t groupSize = 0;
    for (int64_t i = first; i <= last; ++i) {
        int64_t cx = x0;
        int64_t cy = y0;
        int32_t size = startSize;
        if (exact) {
            (steep ? cy : cx) = atMajor;
            (steep ? cx : cy) += stepMinor.q;
            atMajor += majorStep;
            stepMinor.advance();
            if (tapered) {
                size = stepSize.r != 0 ? int32_t(startSize + stepSize.q)
                                       : sizeAt(startSize, endSize, double(i) / double(steps));
                stepSize.advance();
            }
        } else if (steps > 0) {
            cx += int64_t(std::floor(double(i) * double(dx) / double(steps) + 0.5));
            cy += int64_t(std::floor(double(i) * double(dy) / double(steps) + 0.5));
            if (startSize != endSize)
                size = sizeAt(startSize, endSize, double(i) / double(steps));
        }
        const int32_t x = int32_t(std::clamp<int64_t>(cx, -Far, Far));
        const int32_t y = int32_t(std::clamp<int64_t>(cy - base, -Far, Far));
        if (group && group->Y == y && groupSize == size) {
            group->XLeft = std::min(group->XLeft, x);
            group->XRight = std::max(group->XRight, x);
            continue;
        }
        const DrawPenRaster::FootprintColumns& rows = footprints[size];
        group = out + count++;
        groupSize = size;
        *group = StampGroup { y, y + rows.Top, rows.Rows, x, x, rows.Left.data() + Lanes, rows.Right.data() + Lanes };
    }
    return count;
}

using SetAside = DrawPenRaster::SetAside;

// Per vector of Lanes rows from base, the segment's run in each row (the
// leftmost and rightmost column its stamps cover there), from the groups
// whose rows meet it, into the rows' open runs, which start at base too: a
// run joins the open run it overlaps or touches, else the open run is set
// aside into out and the run opens in its place. Groups are in row order
// (up and down bound how far above and below its row a group reaches); only
// rows top .. bottom count, cut to the image's columns. Each row's run goes to
// hull (when given) as well. Returns how many runs were set aside; rows gives
// the first and last row with a run, or stays.
struct SegmentRows {
    const StampGroup* groups;
    size_t count;
    int32_t up, down;
    int64_t firstVector, lastVector;
    int32_t base, top, bottom, lastColumn;
};

__attribute__((target_clones("avx2", "default"))) size_t gatherSegment(const SegmentRows& s, int32_t* openLeft,
    int32_t* openRight, SetAside* out, int32_t rows[2], int32_t* hullLeft, int32_t* hullRight)
{
    typedef int32_t Row __attribute__((vector_size(Lanes * sizeof(int32_t)), aligned(sizeof(int32_t))));
    const Row lane = Row { 0, 1, 2, 3, 4, 5, 6, 7 };
    const StampGroup* groups = s.groups;
    const size_t count = s.count;
    size_t from = 0;
    size_t to = 0;
    size_t setAside = 0;
    for (int64_t k = s.firstVector; k <= s.lastVector; ++k) {
        const int32_t w = int32_t(k * Lanes);
        // The groups that may reach rows w .. w + Lanes - 1.
        while (from < count && groups[from].Y + s.down < w)
            ++from;
        while (to < count && groups[to].Y - s.up < w + Lanes)
            ++to;
        Row l = Row {} + NoLeft;
        Row r = Row {} + NoRight;
        for (size_t g = from; g < to; ++g) {
            const StampGroup& group = groups[g];
            // Footprint rows from w - top; from -Lanes, or from Rows on,
            // the vector holds padding alone.
            const int32_t at = std::clamp(w - group.Top, -Lanes, group.Rows);
            Row a, b;
            std::memcpy(&a, group.Left + at, sizeof a);
            std::memcpy(&b, group.Right + at, sizeof b);
            a += group.XLeft;
            b += group.XRight;
            l = a < l ? a : l;
            r = b > r ? b : r;
        }
        if (hullLeft) {
            std::memcpy(hullLeft + w, &l, sizeof l);
            std::memcpy(hullRight + w, &r, sizeof r);
        }
        l = l < 0 ? Row {} : l;
        r = r > s.lastColumn ? Row {} + s.lastColumn : r;
        // Comparisons give -1 where they hold.
        const int32_t first = s.base + w;
        const Row y = lane + first;
        const Row has = (l <= r) & (y >= s.top) & (y <= s.bottom);
        uint64_t words[Lanes / 2];
        std::memcpy(words, &has, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        Row ol, orr;
        std::memcpy(&ol, openLeft + w, sizeof ol);
        std::memcpy(&orr, openRight + w, sizeof orr);
        const Row closed = ol > orr;
        const Row touches = (l <= orr + 1) & (r + 1 >= ol);
        const Row parted = has & ~closed & ~touches;
        rows[0] = rows[0] < 0 ? std::max(first, s.top) : rows[0];
        rows[1] = std::min(first + Lanes - 1, s.bottom);
        std::memcpy(words, &parted, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0) {
            for (int32_t j = 0; j < Lanes; ++j)
                if (parted[j])
                    out[setAside++] = SetAside { first + j, DrawSpan { ol[j], orr[j] } };
        }
        const Row take = closed | parted;  // the run opens alone
        ol = has ? (take ? l : (l < ol ? l : ol)) : ol;
        orr = has ? (take ? r : (r > orr ? r : orr)) : orr;
        std::memcpy(openLeft + w, &ol, sizeof ol);
        std::memcpy(openRight + w, &orr, sizeof orr);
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
        columns.Left.assign(size_t(columns.Rows + 2 * Lanes), NoLeft);
        columns.Right.assign(size_t(columns.Rows + 2 * Lanes), NoRight);
        for (const FootprintRow& row : rows) {
            columns.Left[size_t(row.Dy - columns.Top + Lanes)] = row.Left;
            columns.Right[size_t(row.Dy - columns.Top + Lanes)] = row.Right;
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
    // Rows count from top rounded down to a whole vector.
    const int64_t base = top & ~int64_t(Lanes - 1);
    const int64_t vectors = (bottom - base) / Lanes + 1;
    const int32_t smallest = std::min(startSize, endSize);
    const int32_t largest = std::max(startSize, endSize);
    for (int32_t size = smallest; size <= largest; ++size)
        if (size_t(size) >= footprints_.size() || footprints_[size_t(size)].Rows == 0)
            footprint(size);
    if (groups_.size() < size_t(lastStep - firstStep + 1))
        groups_.resize(size_t(lastStep - firstStep + 1));
    const size_t count = groupStamps(x0, y0, dx, dy, steps, firstStep, lastStep, startSize, endSize, base,
        footprints_.data(), groups_.data());
    if (count == 0)
        return;
    // In row order.
    if (groups_[0].Y > groups_[count - 1].Y)
        std::reverse(groups_.begin(), groups_.begin() + ptrdiff_t(count));
    const FootprintColumns& widest = footprints_[size_t(largest)];
    SegmentRows rows { groups_.data(), count, -widest.Top, widest.Top + widest.Rows - 1,
        std::max<int64_t>(floorDiv(groups_[0].Y + widest.Top, Lanes), 0),
        std::min<int64_t>(floorDiv(groups_[count - 1].Y + widest.Top + widest.Rows - 1, Lanes), vectors - 1),
        int32_t(base), int32_t(top), int32_t(bottom), int32_t(width - 1) };
    if (rows.firstVector > rows.lastVector)
        return;
    if (segmentObserver_ && hullLeft_.size() < size_t(vectors * Lanes)) {
        hullLeft_.resize(size_t(vectors * Lanes));
        hullRight_.resize(size_t(vectors * Lanes));
    }
    const size_t reached = size_t(rows.lastVector - rows.firstVector + 1) * Lanes;
    if (setAside_.size() < reached)
        setAside_.resize(reached);
    int32_t written[2] = { -1, -1 };
    const size_t setAside = gatherSegment(rows, openLeft_.data() + base, openRight_.data() + base,
        setAside_.data(), written, segmentObserver_ ? hullLeft_.data() : nullptr,
        segmentObserver_ ? hullRight_.data() : nullptr);
    if (segmentObserver_)
        for (int64_t w = rows.firstVector * Lanes; w < (rows.lastVector + 1) * Lanes; ++w) {
            const int64_t y = base + w;
            const DrawSpan piece { std::max(hullLeft_[size_t(w)], 0), std::min(hullRight_[size_t(w)], rows.lastColumn) };
            if (y >= top && y <= bottom && piece.Left <= piece.Right)
                segmentObserver_(int32_t(y), &piece, 1);
        }
    for (size_t i = 0; i < setAside; ++i)
        rows_[size_t(setAside_[i].Row)].push_back(setAside_[i].Run);
    if (written[0] >= 0) {
        firstRow_ = lastRow_ < firstRow_ ? written[0] : std::min(firstRow_, written[0]);
        lastRow_ = std::max(lastRow_, written[1]);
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
