#include "pens/DrawPolygonCoverage.h"

#include <algorithm>
#include <limits>

namespace {

using Wide = __int128;

int64_t floorDiv(Wide a, int64_t b)  // b > 0
{
    Wide q = a / b;
    if (a % b < 0)
        --q;
    return int64_t(q);
}

// floor((A + k * step) / den) for k = k0, k0 + 1, ... without dividing again.
struct Stepper {
    int64_t q = 0;
    int64_t r = 0;  // 0 <= r < den
    int64_t stepQ = 0;
    int64_t stepR = 0;
    int64_t den = 1;

    void init(Wide numerator, int64_t step, int64_t denominator)
    {
        den = denominator;
        q = floorDiv(numerator, den);
        r = int64_t(numerator - Wide(q) * den);
        stepQ = floorDiv(step, den);
        stepR = step - stepQ * den;
    }
    void advance()
    {
        q += stepQ;
        r += stepR;
        if (r >= den) {
            r -= den;
            ++q;
        }
    }
};

enum class OutlineKind : uint8_t { Level, Steep, Shallow };

// One edge, its top point first. Rows First..Last carry its outline; rows
// First..Last - 1 its crossing (none for a level edge).
struct Edge {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t TopX = 0;
    int32_t Dir = 0;  // +1 when the polygon runs down along it, -1 up
    OutlineKind Kind = OutlineKind::Level;
    int32_t Sign = 1;  // direction of x from top to bottom (shallow edges)
    int64_t Width = 0;  // |dx|
    int32_t LevelLeft = 0;
    int32_t LevelRight = 0;
    Stepper Cross;  // ceil(x of the row crossing) - 1
    Stepper Pixel;  // steep: the row's column
    Stepper Lo;  // shallow: first column offset of the row's run
    Stepper NextLo;  // shallow: first column offset of the next row's run
    int64_t Key = 0;  // sort key of the row: the crossing, else the run's left
};

Edge makeEdge(const DrawPoint& a, const DrawPoint& b, int32_t firstRow)
{
    Edge e;
    const bool down = a.y <= b.y;
    const DrawPoint top = down ? a : b;
    const DrawPoint bottom = down ? b : a;
    e.First = top.y;
    e.Last = bottom.y;
    e.TopX = top.x;
    e.Dir = a.y < b.y ? 1 : -1;
    const int64_t dy = int64_t(bottom.y) - top.y;
    const int64_t dx = int64_t(bottom.x) - top.x;
    e.Width = dx < 0 ? -dx : dx;
    e.Sign = dx < 0 ? -1 : 1;
    if (dy == 0) {
        e.Kind = OutlineKind::Level;
        e.LevelLeft = std::min(a.x, b.x);
        e.LevelRight = std::max(a.x, b.x);
        return e;
    }
    const int64_t k = int64_t(firstRow) - top.y;
    const Wide base = Wide(top.x) * dy + Wide(k) * dx;
    e.Cross.init(base - 1, dx, dy);
    if (e.Width < dy) {
        e.Kind = OutlineKind::Steep;
        e.Pixel.init(2 * base + dy, 2 * dx, 2 * dy);
    } else {
        e.Kind = OutlineKind::Shallow;
        // lo(k) = ceil((2k - 1) |dx| / (2 dy))
        const Wide lo = Wide(2 * k - 1) * e.Width + 2 * dy - 1;
        e.Lo.init(lo, 2 * e.Width, 2 * dy);
        e.NextLo.init(lo + 2 * e.Width, 2 * e.Width, 2 * dy);
    }
    return e;
}

// The outline run of the edge in its current row, as absolute columns.
DrawSpan outlineRun(const Edge& e)
{
    switch (e.Kind) {
    case OutlineKind::Level:
        return DrawSpan { e.LevelLeft, e.LevelRight };
    case OutlineKind::Steep: {
        const int32_t x = int32_t(e.Pixel.q);
        return DrawSpan { x, x };
    }
    case OutlineKind::Shallow:
        break;
    }
    const int64_t from = std::max<int64_t>(e.Lo.q, 0);
    const int64_t to = std::min<int64_t>(e.NextLo.q - 1, e.Width);
    if (from > to)
        return DrawSpan { 1, 0 };  // empty: the row holds no pixel of this edge
    if (e.Sign > 0)
        return DrawSpan { int32_t(e.TopX + from), int32_t(e.TopX + to) };
    return DrawSpan { int32_t(e.TopX - to), int32_t(e.TopX - from) };
}

void advance(Edge& e)
{
    switch (e.Kind) {
    case OutlineKind::Level:
        return;
    case OutlineKind::Steep:
        e.Pixel.advance();
        break;
    case OutlineKind::Shallow:
        e.Lo.advance();
        e.NextLo.advance();
        break;
    }
    e.Cross.advance();
}

// Sorts nearly sorted data in about linear time.
template <typename T, typename Less> void insertionSort(std::vector<T>& items, Less less)
{
    for (size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        size_t j = i;
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

struct Crossing {
    int64_t Threshold;  // the crossing counts for columns up to this one
    int32_t Dir;
};

class Scanner {
public:
    Scanner(const std::vector<DrawPoint>& points, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom)
    {
        const size_t n = points.size();
        edges_.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const DrawPoint& a = points[i];
            const DrawPoint& b = points[(i + 1) % n];
            const int32_t first = std::min(a.y, b.y);
            const int32_t last = std::max(a.y, b.y);
            if (last < top || first >= bottom)
                continue;
            edges_.push_back(makeEdge(a, b, std::max(first, top)));
        }
        std::sort(edges_.begin(), edges_.end(),
            [this](const Edge& x, const Edge& y) { return startRow(x) < startRow(y); });
    }

    void run(const DrawRowSink& sink)
    {
        if (edges_.empty() || left_ >= right_)
            return;
        size_t next = 0;
        int32_t y = startRow(edges_.front());
        while (y < bottom_ && (next < edges_.size() || !active_.empty())) {
            if (active_.empty() && next < edges_.size())
                y = std::max(y, startRow(edges_[next]));
            while (next < edges_.size() && startRow(edges_[next]) == y)
                active_.push_back(&edges_[next++]);
            scanRow(y, sink);
            retireAndAdvance(y);
            ++y;
        }
    }

private:
    int32_t startRow(const Edge& e) const { return std::max(e.First, top_); }

    void scanRow(int32_t y, const DrawRowSink& sink)
    {
        for (Edge* e : active_)
            e->Key = (e->Kind != OutlineKind::Level && y < e->Last) ? e->Cross.q : int64_t(outlineRun(*e).Left);
        insertionSort(active_, [](const Edge* a, const Edge* b) { return a->Key < b->Key; });

        runs_.clear();
        interior_.clear();
        int32_t winding = 0;
        int64_t previous = 0;
        bool open = false;
        for (const Edge* e : active_) {
            const DrawSpan run = outlineRun(*e);
            if (run.Left <= run.Right)
                runs_.push_back(run);
            if (e->Kind == OutlineKind::Level || y >= e->Last)
                continue;
            const int64_t threshold = e->Cross.q;
            if (open && threshold > previous)
                addInterior(previous + 1, threshold);
            winding += e->Dir;
            open = winding != 0;
            previous = threshold;
        }
        insertionSort(runs_, [](const DrawSpan& a, const DrawSpan& b) { return a.Left < b.Left; });
        merge();
        if (!spans_.empty())
            sink(y, spans_.data(), spans_.size());
    }

    void addInterior(int64_t from, int64_t to)
    {
        // The crossings are sorted, so the interior runs come in order.
        const int64_t lo = std::max<int64_t>(from, int64_t(std::numeric_limits<int32_t>::min()));
        const int64_t hi = std::min<int64_t>(to, int64_t(std::numeric_limits<int32_t>::max()));
        if (lo <= hi)
            interior_.push_back(DrawSpan { int32_t(lo), int32_t(hi) });
    }

    // The union of the outline runs and the interior runs, clipped.
    void merge()
    {
        spans_.clear();
        size_t i = 0;
        size_t j = 0;
        while (i < runs_.size() || j < interior_.size()) {
            const bool takeRun = j >= interior_.size() || (i < runs_.size() && runs_[i].Left <= interior_[j].Left);
            const DrawSpan s = takeRun ? runs_[i++] : interior_[j++];
            const int32_t from = std::max(s.Left, left_);
            const int32_t to = std::min(s.Right, right_ - 1);
            if (from > to)
                continue;
            if (!spans_.empty() && int64_t(from) <= int64_t(spans_.back().Right) + 1)
                spans_.back().Right = std::max(spans_.back().Right, to);
            else
                spans_.push_back(DrawSpan { from, to });
        }
    }

    void retireAndAdvance(int32_t y)
    {
        size_t kept = 0;
        for (Edge* e : active_) {
            if (e->Last <= y)
                continue;
            advance(*e);
            active_[kept++] = e;
        }
        active_.resize(kept);
    }

    int32_t left_, top_, right_, bottom_;
    std::vector<Edge> edges_;
    std::vector<Edge*> active_;
    std::vector<DrawSpan> runs_;
    std::vector<DrawSpan> interior_;
    std::vector<DrawSpan> spans_;
};

} // namespace

void ScanPolygon(const std::vector<DrawPoint>& points, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const DrawRowSink& sink)
{
    if (points.empty() || left >= right || top >= bottom)
        return;
    Scanner scanner(points, left, top, right, bottom);
    scanner.run(sink);
}
