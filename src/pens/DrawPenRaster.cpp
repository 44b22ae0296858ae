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
// image either way. Rows no stamp reaches keep NoLeft and NoRight, which
// stay beyond every real column whatever centre is added to them.
constexpr int32_t Far = 1 << 28;
constexpr int32_t NoLeft = 1 << 30;
constexpr int32_t NoRight = -(1 << 30);
static_assert(kit::MaxSide + MaxPenSize < Far && NoLeft - Far > Far + MaxPenSize);

int32_t sizeAt(double startSize, double endSize, double f)
{
    const double size = std::trunc(startSize + (endSize - startSize) * f);
    return int32_t(std::clamp(size, 1.0, double(MaxPenSize)));
}

// left[k] = min(left[k], x + from[k]) and right[k] = max(right[k], x + to[k])
// for k = 0 .. Lanes * vectors - 1.
__attribute__((target_clones("avx2", "default"))) void hullRows(int32_t* left, int32_t* right, const int32_t* from,
    const int32_t* to, int32_t vectors, int32_t x)
{
    typedef int32_t Row __attribute__((vector_size(Lanes * sizeof(int32_t)), aligned(sizeof(int32_t))));
    for (int32_t v = 0; v < vectors; ++v) {
        Row l, r, a, b;
        std::memcpy(&l, left, sizeof l);
        std::memcpy(&r, right, sizeof r);
        std::memcpy(&a, from, sizeof a);
        std::memcpy(&b, to, sizeof b);
        a += x;
        b += x;
        l = a < l ? a : l;
        r = b > r ? b : r;
        std::memcpy(left, &l, sizeof l);
        std::memcpy(right, &r, sizeof r);
        left += Lanes;
        right += Lanes;
        from += Lanes;
        to += Lanes;
    }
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
        q = floorDiv(n0, den);
        r = n0 - q * den;
        stepQ = floorDiv(step, den);
        stepR = step - stepQ * den;
    }
    void advance()
    {
        r += stepR;
        const int64_t carry = r >= den ? 1 : 0;
        r -= den & -carry;
        q += stepQ + carry;
    }
};

} // namespace

DrawPenRaster::DrawPenRaster(const DrawCanvas& canvas, const DrawPen& pen, int32_t penSize)
    : canvas_(canvas), pen_(pen), penSize_(penSize), penSizeBox_(penSize)
{
    if (canvas_.Image) {
        const size_t height = size_t(std::max(canvas_.Image->Height, 0));
        rows_.resize(height);
        open_.assign(height, DrawSpan { 1, 0 });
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

void DrawPenRaster::gather(int32_t y, int32_t left, int32_t right)
{
    DrawSpan& open = open_[size_t(y)];
    if (open.Left > open.Right) {
        open = DrawSpan { left, right };
        return;
    }
    // Mostly the segment before left the row's run just here.
    if (int64_t(left) <= int64_t(open.Right) + 1 && int64_t(right) + 1 >= open.Left) {
        open.Left = std::min(open.Left, left);
        open.Right = std::max(open.Right, right);
        return;
    }
    rows_[size_t(y)].push_back(open);
    open = DrawSpan { left, right };
}

void DrawPenRaster::stamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t startSize, int32_t endSize,
    uint32_t color)
{
    if (!canvas_.Image || rows_.empty())
        return;
    if (gatheredColor_ && *gatheredColor_ != color)
        EndStroke();
    gatheredColor_ = color;
    const int64_t width = canvas_.Image->Width;
    const int64_t height = canvas_.Image->Height;
    const int64_t reach = std::max(startSize, endSize);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    // Only the stamps whose footprint can touch the image.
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
    const int64_t firstStep = steps == 0 ? 0 : std::max<int64_t>(int64_t(std::floor(t0 * steps)) - 1, 0);
    const int64_t lastStep = steps == 0 ? 0 : std::min<int64_t>(int64_t(std::ceil(t1 * steps)) + 1, steps);

    const int64_t top = std::max<int64_t>(std::min(y0, y1) - reach, 0);
    const int64_t bottom = std::min<int64_t>(std::max(y0, y1) + reach, height - 1);
    if (top > bottom)
        return;
    const int32_t rowCount = int32_t(bottom - top + 1);
    segmentLeft_.assign(size_t(rowCount + Lanes), NoLeft);
    segmentRight_.assign(size_t(rowCount + Lanes), NoRight);

    // The line's pixel at step i, halves rounded up: x0 + floor(i dx / steps
    // + 1/2). Up to 2^24 steps the double quotient never lands on the other
    // side of a half, so whole numbers step it; beyond, it is worked out as
    // it is written.
    const bool exact = steps <= (int64_t(1) << 24);
    const int64_t den = std::max<int64_t>(2 * steps, 1);
    Stepper stepX(exact ? 2 * firstStep * dx + steps : 0, exact ? 2 * dx : 0, den);
    Stepper stepY(exact ? 2 * firstStep * dy + steps : 0, exact ? 2 * dy : 0, den);
    const FootprintColumns* rows = nullptr;
    int32_t rowsSize = 0;
    for (int64_t i = firstStep; i <= lastStep; ++i) {
        int64_t cx = x0;
        int64_t cy = y0;
        if (steps > 0 && exact) {
            cx += stepX.q;
            cy += stepY.q;
            stepX.advance();
            stepY.advance();
        } else if (steps > 0) {
            cx += int64_t(std::floor(double(i) * double(dx) / double(steps) + 0.5));
            cy += int64_t(std::floor(double(i) * double(dy) / double(steps) + 0.5));
        }
        const int32_t size
            = startSize == endSize ? startSize : sizeAt(startSize, endSize, double(i) / double(std::max<int64_t>(steps, 1)));
        if (!rows || size != rowsSize) {
            rows = &footprint(size);
            rowsSize = size;
        }
        // The footprint's rows inside top .. bottom.
        const int64_t first = cy + rows->Top;
        const int64_t skip = std::max<int64_t>(top - first, 0);
        const int64_t count = std::min<int64_t>(rows->Rows, bottom - first + 1) - skip;
        if (count <= 0)
            continue;
        const int32_t x = int32_t(std::clamp<int64_t>(cx, -Far, Far));
        const size_t k = size_t(first + skip - top);
        hullRows(segmentLeft_.data() + k, segmentRight_.data() + k, rows->Left.data() + skip,
            rows->Right.data() + skip, int32_t((count + Lanes - 1) / Lanes), x);
    }
    const int32_t lastColumn = int32_t(width - 1);
    int32_t firstRow = -1;
    int32_t lastRow = -1;
    for (int32_t k = 0; k < rowCount; ++k) {
        const int32_t left = std::max(segmentLeft_[size_t(k)], 0);
        const int32_t right = std::min(segmentRight_[size_t(k)], lastColumn);
        if (left > right)
            continue;
        const int32_t y = int32_t(top) + k;
        gather(y, left, right);
        firstRow = firstRow < 0 ? y : firstRow;
        lastRow = y;
        if (segmentObserver_) {
            const DrawSpan run { left, right };
            segmentObserver_(y, &run, 1);
        }
    }
    if (firstRow >= 0) {
        firstRow_ = lastRow_ < firstRow_ ? firstRow : std::min(firstRow_, firstRow);
        lastRow_ = std::max(lastRow_, lastRow);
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
        DrawSpan& open = open_[size_t(y)];
        std::vector<DrawSpan>& runs = rows_[size_t(y)];
        if (open.Left > open.Right && runs.empty())
            continue;
        if (open.Left <= open.Right)
            runs.push_back(open);
        open = DrawSpan { 1, 0 };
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
