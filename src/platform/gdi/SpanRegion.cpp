/*
 * Turns polygons into per-row pixel runs with a scanline sweep. FillPolygons gets the edges sorted
 * by their top, keeps those crossing the current row's centre line in an active list, sorts the
 * crossings by x and passes each inside stretch to addRun. Both sort orders matter: edges enter
 * through a single forward index, and addRun merges only with the last run.
 */
#include "platform/gdi/SpanRegion.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

struct Edge {
    double x0, y0, x1, y1;
    int dir;  // +1 downward, -1 upward
    double slope;  // dx per dy
};

struct Crossing {
    double x;
    int dir;
};

std::vector<Edge> edgesOf(const QList<QPolygonF>& polygons)
{
    std::vector<Edge> edges;
    for (const QPolygonF& polygon : polygons) {
        const qsizetype n = polygon.size();
        for (qsizetype i = 0; i < n; ++i) {
            QPointF a = polygon[i], b = polygon[(i + 1) % n];
            // A horizontal edge crosses no centre line and would divide by zero in the slope; a
            // NaN coordinate would break the ordering that the sort needs.
            if (a.y() == b.y() || !std::isfinite(a.x() + a.y() + b.x() + b.y()))
                continue;
            int dir = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({ a.x(), a.y(), b.x(), b.y(), dir, (b.x() - a.x()) / (b.y() - a.y()) });
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    return edges;
}

// Pixels whose centres lie in [a, b).
void addRun(std::vector<int32_t>& runs, double a, double b, int width)
{
    // [1.2, 3.7) gives 1 and 4, so pixels 1 to 3, whose centres are 1.5 to 3.5. Clamping before
    // the cast keeps far-off coordinates within int32_t.
    const double lo = std::clamp(std::ceil(a - 0.5), 0.0, double(width));
    const double hi = std::clamp(std::ceil(b - 0.5), 0.0, double(width));
    if (hi <= lo)
        return;
    // Touching or overlapping runs are joined, which keeps the row's runs disjoint.
    if (!runs.empty() && runs.back() >= int32_t(lo))
        runs.back() = std::max(runs.back(), int32_t(hi));
    else {
        runs.push_back(int32_t(lo));
        runs.push_back(int32_t(hi));
    }
}

} // namespace

bool SpanRegion::contains(int x, int y) const
{
    if (y < 0 || y >= int(Rows.size()))
        return false;
    const auto& runs = Rows[size_t(y)];
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
        if (x >= runs[i] && x < runs[i + 1])
            return true;
    return false;
}

bool SpanRegion::empty() const
{
    return std::all_of(Rows.begin(), Rows.end(), [](const auto& r) { return r.empty(); });
}

SpanRegion FillPolygons(const QList<QPolygonF>& polygons, bool winding, int width, int height)
{
    SpanRegion region;
    region.Width = std::max(0, width);
    region.Height = std::max(0, height);
    region.Rows.resize(size_t(region.Height));
    const std::vector<Edge> edges = edgesOf(polygons);
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    size_t next = 0;
    for (int y = 0; y < region.Height; ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc)
            active.push_back(&edges[next++]);
        // An edge counts from its top up to but excluding its bottom, so a vertex exactly on a
        // centre line between two downward edges gives one crossing, not two.
        std::erase_if(active, [yc](const Edge* e) { return e->y1 <= yc; });
        crossings.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc)
                crossings.push_back({ e->x0 + (yc - e->y0) * e->slope, e->dir });
        if (crossings.size() < 2)
            continue;
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        auto& runs = region.Rows[size_t(y)];
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Two nested outlines of the same direction count 1, 2, 1, 0 by winding and fill the
            // inner part; even-odd sees 2 there and leaves a hole.
            count += winding ? crossings[i].dir : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (inside)
                addRun(runs, crossings[i].x, crossings[i + 1].x, region.Width);
        }
    }
    return region;
}

} // namespace gdi
