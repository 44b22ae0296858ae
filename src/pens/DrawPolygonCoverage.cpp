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
        // Branch-free: the carry is as likely as not.
        r += stepR;
        const int64_t carry = r >= den ? 1 : 0;
        r -= den & -carry;
        q += stepQ + carry;
    }
};

enum class OutlineKind : uint8_t { Level, Steep, Shallow };

// One edge, its top point first. Rows First..Last carry its outline; rows
// First..Last - 1 its crossing (none for a level edge).
struct Edge {
    // x of the row's crossing = Cross.q + Cross.r / dy: the crossing counts
    // for columns up to ceil(x) - 1, and a steep edge's pixel is floor(x + 1/2).
    Stepper Cross;
    // Shallow edges: the first column offset of the row's run,
    // lo(k) = ceil((2k - 1) |dx| / (2 dy)); the next row's follows from it.
    Stepper Lo;
    int64_t Width = 0;  // |dx|
    int32_t First = 0;
    int32_t Last = 0;
    int32_t TopX = 0;  // a level edge: its left end
    int32_t Dir = 0;  // +1 when the polygon runs down along it, -1 up
    OutlineKind Kind = OutlineKind::Level;
    int32_t Sign = 1;  // direction of x from top to bottom (shallow edges)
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
        // Its one row's run is the whole edge: from 0 to |dx| rightward.
        e.Kind = OutlineKind::Level;
        e.TopX = std::min(a.x, b.x);
        e.Sign = 1;
        e.Lo.stepQ = e.Width + 1;
        return e;
    }
    const int64_t k = int64_t(firstRow) - top.y;
    e.Cross.init(Wide(top.x) * dy + Wide(k) * dx, dx, dy);
    if (e.Width < dy) {
        e.Kind = OutlineKind::Steep;  // Lo stays 0 / 1: unused
    } else {
        e.Kind = OutlineKind::Shallow;
        e.Lo.init(Wide(2 * k - 1) * e.Width + 2 * dy - 1, 2 * e.Width, 2 * dy);
    }
    return e;
}

// The outline run of the edge in its current row, as absolute columns held
// within [low, high]; an empty run has Left > Right. Branch-free: the kinds
// of neighbouring edges alternate too often to predict.
inline DrawSpan outlineRun(const Edge& e, int64_t low, int64_t high)
{
    const int64_t pixel = e.Cross.q + (2 * e.Cross.r >= e.Cross.den ? 1 : 0);
    const int64_t nextLo = e.Lo.q + e.Lo.stepQ + (e.Lo.r + e.Lo.stepR >= e.Lo.den ? 1 : 0);
    const int64_t from = std::max<int64_t>(e.Lo.q, 0);
    const int64_t to = std::min<int64_t>(nextLo - 1, e.Width);
    const bool steep = e.Kind == OutlineKind::Steep;
    const bool rightward = e.Sign > 0;
    const int64_t left = steep ? pixel : rightward ? e.TopX + from : e.TopX - to;
    const int64_t right = steep ? pixel : rightward ? e.TopX + to : e.TopX - from;
    return DrawSpan { int32_t(std::clamp(left, low, high)), int32_t(std::clamp(right, low, high)) };
}

inline void advance(Edge& e)
{
    e.Cross.advance();
    e.Lo.advance();
}

// Sorts nearly sorted data in about linear time.
template <typename T, typename Less> void insertionSort(std::vector<T>& items, Less less)
{
    for (size_t i = 1; i < items.size(); ++i) {
        if (!less(items[i], items[i - 1]))
            continue;
        T item = items[i];
        size_t j = i;
        do {
            items[j] = items[j - 1];
            --j;
        } while (j > 0 && less(item, items[j - 1]));
        items[j] = item;
    }
}

struct Crossing {
    int64_t Threshold;  // the crossing counts for columns up to this one
    DrawSpan Run;  // the edge's outline run in the row, next to the crossing
    int32_t Dir;
    Edge* Owner;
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
        // The edges stay in polygon order, where neighbours in the row tend
        // to be neighbours in memory; they start by this index.
        starts_.resize(edges_.size());
        for (size_t i = 0; i < edges_.size(); ++i)
            starts_[i] = &edges_[i];
        std::stable_sort(starts_.begin(), starts_.end(),
            [this](const Edge* x, const Edge* y) { return startRow(*x) < startRow(*y); });
    }

    void run(const DrawRowSink& sink)
    {
        if (edges_.empty() || left_ >= right_)
            return;
        size_t next = 0;
        int32_t y = startRow(*starts_.front());
        while (y < bottom_ && (next < starts_.size() || !active_.empty())) {
            if (active_.empty() && next < starts_.size())
                y = std::max(y, startRow(*starts_[next]));
            while (next < starts_.size() && startRow(*starts_[next]) == y)
                active_.push_back(starts_[next++]);
            scanRow(y, sink);
            ++y;
        }
    }

private:
    int32_t startRow(const Edge& e) const { return std::max(e.First, top_); }

    // One row: every active edge gives its outline run and, unless the row
    // is its last, its crossing; then it steps to the next row or retires.
    // The edges that go on keep the order of their crossings, so the next
    // row's sort finds them almost in order.
    //
    // An edge's run always touches the columns of its crossing (the
    // threshold t or t + 1), so the interior from the previous crossing up
    // to t joins the run into one piece; the pieces come almost sorted.
    void scanRow(int32_t y, const DrawRowSink& sink)
    {
        const int64_t low = int64_t(left_) - 1;
        const int64_t high = right_;
        crossings_.resize(active_.size());
        pieces_.clear();
        size_t crossings = 0;
        for (Edge* e : active_) {
            const DrawSpan run = outlineRun(*e, low, high);
            if (e->Last > y) {
                crossings_[crossings++] = Crossing { e->Cross.q - (e->Cross.r == 0 ? 1 : 0), run, e->Dir, e };
                advance(*e);
            } else {
                pieces_.push_back(run);
            }
        }
        crossings_.resize(crossings);
        insertionSort(crossings_, [](const Crossing& a, const Crossing& b) { return a.Threshold < b.Threshold; });

        active_.clear();
        int32_t winding = 0;
        int64_t previous = 0;
        for (const Crossing& c : crossings_) {
            active_.push_back(c.Owner);
            DrawSpan piece = c.Run;
            if (winding != 0 && c.Threshold > previous) {
                piece.Left = int32_t(std::min<int64_t>(piece.Left, std::clamp(previous + 1, low, high)));
                piece.Right = int32_t(std::max<int64_t>(piece.Right, std::clamp(c.Threshold, low, high)));
            }
            pieces_.push_back(piece);
            winding += c.Dir;
            previous = c.Threshold;
        }
        insertionSort(pieces_, [](const DrawSpan& a, const DrawSpan& b) { return a.Left < b.Left; });
        unite();
        if (!spans_.empty())
            sink(y, spans_.data(), spans_.size());
    }

    // The union of the pieces (sorted by their left ends), clipped.
    void unite()
    {
        spans_.clear();
        for (const DrawSpan& s : pieces_) {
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

    int32_t left_, top_, right_, bottom_;
    std::vector<Edge> edges_;
    std::vector<Edge*> starts_;  // by first row
    std::vector<Edge*> active_;
    std::vector<Crossing> crossings_;
    std::vector<DrawSpan> pieces_;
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
