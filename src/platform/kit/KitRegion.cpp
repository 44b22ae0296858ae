#include "platform/kit/KitRegion.h"

#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kit {

bool HasRegion(const KitBitmap& bmp)
{
    return bmp.region && !bmp.region->area().isEmpty();
}

int FreeRegion(KitBitmap& bmp)
{
    bmp.region.reset();
    return Success;
}

QRect GetRegionBounds(const KitBitmap& bmp)
{
    return bmp.region ? bmp.region->area().boundingRect() : QRect();
}

int GetRegionHandle(const KitBitmap& bmp, QRegion& out)
{
    if (!HasRegion(bmp)) {
        out = QRegion();
        return Failure;
    }
    out = bmp.region->area();
    return Success;
}

int SetRegionHandle(KitBitmap& bmp, const QRegion& region, int mode)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    const QRegion whole(0, 0, bmp.width, bmp.height);
    QRegion result;
    switch (mode) {
    case RegionSet:
        result = region.intersected(whole);
        break;
    case RegionOr:
        result = region.intersected(whole);
        if (bmp.region)
            result = result.united(bmp.region->area());
        break;
    case RegionAndNot:
        if (bmp.region)
            result = bmp.region->area().subtracted(region);
        break;
    case RegionSetNot:
        result = whole.subtracted(region);
        break;
    default:
        return ErrorBadArgument;
    }
    try {
        if (result.isEmpty())
            bmp.region.reset();
        else
            bmp.region = std::make_shared<KitRegion>(result);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    return Success;
}

int SetRegionRect(KitBitmap& bmp, const QRect& rect, int mode)
{
    return SetRegionHandle(bmp, QRegion(rect.normalized()), mode);
}

int SetRegionEllipse(KitBitmap& bmp, const QRect& rect, int mode)
{
    try {
        return SetRegionHandle(bmp, EllipseRegion(rect.normalized()), mode);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

int SetRegionMask(KitBitmap& bmp, const KitBitmap& mask, int mode)
{
    if (!mask.allocated)
        return ErrorBadArgument;
    try {
        return SetRegionHandle(bmp, RegionFromMask(mask), mode);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

// ---- building regions row by row ---------------------------------------------------

namespace {
void bitRowRuns(const uint8_t* p, int32_t width, std::vector<int32_t>& runs);
} // namespace

void RegionRows::addRow(int32_t y, const int32_t* runs, size_t runCount)
{
    // The last band is the tail of the list from bandStart_: rows with its
    // runs make it taller in place.
    const size_t bandSize = rects_.size() - bandStart_;
    if (bandSize > 0 && bandBottom_ == y - 1 && bandSize == runCount) {
        bool same = true;
        for (size_t i = 0; i < runCount && same; ++i) {
            const QRect& r = rects_[bandStart_ + i];
            same = r.left() == runs[2 * i] && r.right() + 1 == runs[2 * i + 1];
        }
        if (same) {
            for (size_t i = bandStart_; i < rects_.size(); ++i)
                rects_[i].setBottom(y);
            bandBottom_ = y;
            return;
        }
    }
    bandStart_ = rects_.size();
    for (size_t i = 0; i < runCount; ++i)
        rects_.emplace_back(runs[2 * i], y, runs[2 * i + 1] - runs[2 * i], 1);
    bandBottom_ = y;
}

void RegionRows::addBitRow(int32_t y, const uint8_t* bits, int32_t width)
{
    bitRowRuns(bits, width, runs_);
    if (!runs_.empty())
        addRow(y, runs_.data(), runs_.size() / 2);
}

QRegion RegionRows::take()
{
    QRegion region;
    if (!rects_.empty())
        region.setRects(rects_.data(), int(rects_.size()));
    std::vector<QRect>().swap(rects_);
    bandStart_ = 0;
    return region;
}

namespace {

// Runs [left, right) of the set pixels of a 1-bit row, a 64-bit word at a
// time: whole words of one value cost one step.
void bitRowRuns(const uint8_t* p, int32_t width, std::vector<int32_t>& runs)
{
    runs.clear();
    const int32_t words = width / 64;
    auto word = [p](int32_t i) {
        uint64_t w;
        std::memcpy(&w, p + size_t(i) * 8, 8);
        return __builtin_bswap64(w);  // pixel 0 in the top bit
    };
    bool inRun = false;
    int32_t x = 0;
    for (int32_t i = 0; i < words; ++i) {
        uint64_t w = word(i);
        int32_t base = i * 64;
        if (w == (inRun ? ~uint64_t(0) : 0))
            continue;
        int32_t done = 0;  // bits of w handled
        while (done < 64) {
            // The next change from the present state.
            const uint64_t look = (inRun ? ~w : w) << done;
            if (look == 0)
                break;
            const int32_t at = done + __builtin_clzll(look);
            runs.push_back(base + at);
            inRun = !inRun;
            done = at;
        }
    }
    x = words * 64;
    for (; x < width; ++x) {
        const bool set = (p[x >> 3] >> (7 - (x & 7))) & 1;
        if (set != inRun) {
            runs.push_back(x);
            inRun = set;
        }
    }
    if (inRun)
        runs.push_back(width);
}

// Runs [left, right) of the non-zero pixels of a row of any depth.
void valueRowRuns(const KitBitmap& mask, int32_t y, std::vector<uint8_t>& scratch, std::vector<int32_t>& runs)
{
    runs.clear();
    const int bpp = mask.bitsPerPixel;
    const int n = detail::pixelBytes(bpp);
    const uint8_t* p = mask.row(y);
    if (bpp < 8) {
        detail::unpackRow(p, bpp, mask.width, scratch.data());
        p = scratch.data();
    }
    auto set = [&](int32_t i) {
        const uint8_t* q = p + size_t(i) * size_t(n);
        for (int c = 0; c < std::min(n, 3); ++c)
            if (q[c])
                return true;
        return false;
    };
    int32_t x = 0;
    while (x < mask.width) {
        while (x < mask.width && !set(x))
            ++x;
        const int32_t start = x;
        while (x < mask.width && set(x))
            ++x;
        if (x > start) {
            runs.push_back(start);
            runs.push_back(x);
        }
    }
}

} // namespace

QRegion RegionFromMask(const KitBitmap& mask)
{
    if (!mask.allocated)
        return QRegion();
    RegionRows rows;
    std::vector<int32_t> runs;
    std::vector<uint8_t> scratch(size_t(mask.width));
    for (int32_t y = 0; y < mask.height; ++y) {
        if (mask.bitsPerPixel == 1)
            bitRowRuns(mask.row(y), mask.width, runs);
        else
            valueRowRuns(mask, y, scratch, runs);
        if (!runs.empty())
            rows.addRow(y, runs.data(), runs.size() / 2);
    }
    return rows.take();
}

QRegion EllipseRegion(const QRect& rect)
{
    const QRect r = rect.normalized();
    if (r.isEmpty())
        return QRegion();
    // With u = 2x + 1 - (2 left + w) and v = 2y + 1 - (2 top + h) (twice the
    // offsets of the pixel centre from the ellipse centre), the centre lies
    // inside when u^2 h^2 + v^2 w^2 <= w^2 h^2: exact in integers.
    using Wide = __int128;
    const Wide w = r.width(), h = r.height();
    const Wide limit = w * w * h * h;
    RegionRows rows;
    for (int32_t y = r.top(); y <= r.bottom(); ++y) {
        const Wide v = Wide(2) * y + 1 - (Wide(2) * r.top() + h);
        const Wide rest = limit - v * v * w * w;
        if (rest < 0)
            continue;
        // Largest u >= 0 of the parity of w + 1 with u^2 h^2 <= rest.
        const Wide bound = rest / (h * h);
        int64_t u = int64_t(std::sqrt(double(bound)));
        while (Wide(u + 1) * (u + 1) <= bound)
            ++u;
        while (u > 0 && Wide(u) * u > bound)
            --u;
        if ((u & 1) != ((r.width() + 1) & 1)) {
            if (u == 0)
                continue;  // no centre of this row's parity fits
            --u;
        }
        // x from centreX - u/2 to centreX + u/2, centreX = left + (w - 1) / 2.
        const int64_t twiceLeft = int64_t(2) * r.left() + r.width() - 1 - u;
        const int32_t runs[2] = { int32_t(twiceLeft / 2), int32_t((twiceLeft + 2 * u) / 2 + 1) };
        rows.addRow(y, runs, 1);
    }
    return rows.take();
}

QRegion RegionFromRects(const std::vector<QRect>& rects)
{
    if (rects.empty())
        return QRegion();
    int32_t top = rects.front().top(), bottom = rects.front().bottom();
    for (const QRect& r : rects) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    // Each row's runs, then sorted and joined where they overlap or touch.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> rowRuns(size_t(bottom - top + 1));
    for (const QRect& r : rects)
        if (!r.isEmpty())
            for (int32_t y = r.top(); y <= r.bottom(); ++y)
                rowRuns[size_t(y - top)].emplace_back(r.left(), r.right() + 1);
    RegionRows rows;
    std::vector<int32_t> joined;
    for (size_t i = 0; i < rowRuns.size(); ++i) {
        auto& list = rowRuns[i];
        if (list.empty())
            continue;
        std::sort(list.begin(), list.end());
        joined.clear();
        for (const auto& [l, r] : list) {
            if (!joined.empty() && l <= joined.back())
                joined.back() = std::max(joined.back(), r);
            else {
                joined.push_back(l);
                joined.push_back(r);
            }
        }
        std::vector<std::pair<int32_t, int32_t>>().swap(list);
        rows.addRow(top + int32_t(i), joined.data(), joined.size() / 2);
    }
    return rows.take();
}

namespace {

struct Edge {
    double yTop;  // first scan line y + 0.5 at or below it is inside the edge's span
    double yBottom;
    double x0, y0;  // the end with the smaller y
    double slope;  // dx / dy
};

} // namespace

// A cubic from p0 to p3 with both control points at c, cut into as many
// lines as keep it within a quarter pixel: a uniform cut into n pieces
// strays at most max|B''| / (8 n^2), and here |B''| <= 6 max(|p0 - c|, |p3 - c|).
void FlattenCubic(const QPointF& p0, const QPointF& c, const QPointF& p3, std::vector<QPointF>& out)
{
    constexpr double Tolerance = 0.25;
    const QPointF d1 = p0 - c;
    const QPointF d2 = p3 - c;
    const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int n = std::clamp(int(std::ceil(std::sqrt(6.0 * bend / (8.0 * Tolerance)))), 1, 4096);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double s = 1.0 - t;
        const double a = s * s * s, b = 3 * s * s * t + 3 * s * t * t, d = t * t * t;
        out.emplace_back(a * p0.x() + b * c.x() + d * p3.x(), a * p0.y() + b * c.y() + d * p3.y());
    }
}

QRegion PolygonRegion(const std::vector<QPointF>& outline)
{
    if (outline.size() < 3)
        return QRegion();
    std::vector<Edge> edges;
    edges.reserve(outline.size());
    double top = outline.front().y(), bottom = top;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        const QPointF& b = outline[(i + 1) % outline.size()];
        top = std::min(top, a.y());
        bottom = std::max(bottom, a.y());
        if (a.y() == b.y())
            continue;  // a horizontal edge crosses no scan line
        const QPointF& lo = a.y() < b.y() ? a : b;
        const QPointF& hi = a.y() < b.y() ? b : a;
        edges.push_back(Edge { lo.y(), hi.y(), lo.x(), lo.y(), (hi.x() - lo.x()) / (hi.y() - lo.y()) });
    }
    if (edges.empty())
        return QRegion();
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

    // Scan line y + 0.5 meets an edge when yTop <= y + 0.5 < yBottom.
    const int32_t firstRow = int32_t(std::ceil(top - 0.5));
    const int32_t lastRow = int32_t(std::ceil(bottom - 0.5)) - 1;
    RegionRows rows;
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    std::vector<int32_t> runs;
    size_t next = 0;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const double line = y + 0.5;
        while (next < edges.size() && edges[next].yTop <= line)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [line](const Edge* e) { return e->yBottom <= line; }),
            active.end());
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back(e->x0 + (line - e->y0) * e->slope);
        std::sort(crossings.begin(), crossings.end());
        // Pixel x is inside a pair [a, b) when a <= x + 0.5 < b.
        runs.clear();
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int32_t left = int32_t(std::ceil(crossings[i] - 0.5));
            const int32_t right = int32_t(std::ceil(crossings[i + 1] - 0.5));
            if (right <= left)
                continue;
            if (!runs.empty() && left <= runs.back())
                runs.back() = std::max(runs.back(), right);
            else {
                runs.push_back(left);
                runs.push_back(right);
            }
        }
        if (!runs.empty())
            rows.addRow(y, runs.data(), runs.size() / 2);
    }
    return rows.take();
}

} // namespace kit
