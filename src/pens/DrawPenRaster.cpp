#include "pens/DrawPenRaster.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawSpanWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t MaxPenSize = 4096;

int32_t sizeAt(double startSize, double endSize, double f)
{
    const double size = std::trunc(startSize + (endSize - startSize) * f);
    return int32_t(std::clamp(size, 1.0, double(MaxPenSize)));
}

} // namespace

DrawPenRaster::DrawPenRaster(const DrawCanvas& canvas, const DrawPen& pen, int32_t penSize)
    : canvas_(canvas), pen_(pen), penSize_(penSize), penSizeBox_(penSize)
{
    if (canvas_.Image)
        rows_.resize(size_t(std::max(canvas_.Image->Height, 0)));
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

const std::vector<DrawPenRaster::FootprintRow>& DrawPenRaster::footprint(int32_t size)
{
    if (footprints_.size() <= size_t(size))
        footprints_.resize(size_t(size) + 1);
    auto& rows = footprints_[size_t(size)];
    if (rows.empty())
        rows = Footprint(size);
    return rows;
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

void DrawPenRaster::addRun(int32_t y, int32_t left, int32_t right)
{
    std::vector<DrawSpan>& runs = rows_[size_t(y)];
    if (runs.empty()) {
        touched_.push_back(y);
        runs.push_back(DrawSpan { left, right });
        return;
    }
    // Mostly the run just drawn grows a little.
    if (runs.size() == 1 && int64_t(left) <= int64_t(runs[0].Right) + 1 && int64_t(right) + 1 >= runs[0].Left) {
        runs[0].Left = std::min(runs[0].Left, left);
        runs[0].Right = std::max(runs[0].Right, right);
        return;
    }
    // Keep the row's runs sorted and disjoint; strokes mostly extend a run.
    auto it = std::lower_bound(
        runs.begin(), runs.end(), left, [](const DrawSpan& s, int32_t x) { return int64_t(s.Right) + 1 < x; });
    if (it == runs.end() || int64_t(it->Left) > int64_t(right) + 1) {
        runs.insert(it, DrawSpan { left, right });
        return;
    }
    it->Left = std::min(it->Left, left);
    it->Right = std::max(it->Right, right);
    auto next = it + 1;
    while (next != runs.end() && int64_t(next->Left) <= int64_t(it->Right) + 1) {
        it->Right = std::max(it->Right, next->Right);
        ++next;
    }
    runs.erase(it + 1, next);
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
    const size_t rowCount = size_t(bottom - top + 1);
    segmentLeft_.assign(rowCount, std::numeric_limits<int64_t>::max());
    segmentRight_.assign(rowCount, std::numeric_limits<int64_t>::min());
    const std::vector<FootprintRow>* rows = nullptr;
    int32_t rowsSize = 0;
    for (int64_t i = firstStep; i <= lastStep; ++i) {
        // The line's pixel at step i, halves rounded up.
        const int64_t cx = steps == 0 ? x0 : x0 + int64_t(std::floor(double(i) * double(dx) / double(steps) + 0.5));
        const int64_t cy = steps == 0 ? y0 : y0 + int64_t(std::floor(double(i) * double(dy) / double(steps) + 0.5));
        const int32_t size
            = startSize == endSize ? startSize : sizeAt(startSize, endSize, double(i) / double(std::max<int64_t>(steps, 1)));
        if (!rows || size != rowsSize) {
            rows = &footprint(size);
            rowsSize = size;
        }
        for (const FootprintRow& row : *rows) {
            const int64_t y = cy + row.Dy;
            if (y < top || y > bottom)
                continue;
            const size_t k = size_t(y - top);
            segmentLeft_[k] = std::min(segmentLeft_[k], cx + row.Left);
            segmentRight_[k] = std::max(segmentRight_[k], cx + row.Right);
        }
    }
    for (size_t k = 0; k < rowCount; ++k) {
        const int64_t left = std::max<int64_t>(segmentLeft_[k], 0);
        const int64_t right = std::min<int64_t>(segmentRight_[k], width - 1);
        if (left > right)
            continue;
        addRun(int32_t(top + int64_t(k)), int32_t(left), int32_t(right));
        if (segmentObserver_) {
            const DrawSpan run { int32_t(left), int32_t(right) };
            segmentObserver_(int32_t(top + int64_t(k)), &run, 1);
        }
    }
}

void DrawPenRaster::EndStroke()
{
    if (touched_.empty()) {
        gatheredColor_.reset();
        return;
    }
    DrawPen pen = pen_;
    pen.Color = gatheredColor_.value_or(pen_.Color);
    DrawSpanWriter writer(canvas_, pen);
    const TMessageCode code = writer.Begin();
    if (code && !lastError_)
        lastError_ = code;
    std::sort(touched_.begin(), touched_.end());
    for (const int32_t y : touched_) {
        std::vector<DrawSpan>& runs = rows_[size_t(y)];
        if (!code)
            writer.WriteRow(y, runs.data(), runs.size());
        if (observer_)
            observer_(y, runs.data(), runs.size());
        runs.clear();
    }
    writer.End();
    touched_.clear();
    gatheredColor_.reset();
}
