#include "pens/DrawPolygonCoverage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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

// The edges that cross rows live in slots of per-field arrays, so that a
// row steps all of them a vector at a time. Everything an edge gives in row
// yt + k is a floor((N + k 2dx) / 2dy) of its own N, and all of them step
// alike, so one stepper (Q, Rem) carries the edge:
//  - the outline: the pixel floor(x + 1/2) of a steep edge; for a shallow
//    edge the first column of the row's run (rightward) or its last
//    (leftward), the row's other end following from the next row's value;
//  - the crossing x = xt + k dx / dy counts for the columns up to
//    ceil(x) - 1 = floor((2dy xt - 1 + k 2dx) / 2dy), a constant numerator
//    away from the outline's: Q - CrossQ - (Rem < CrossR).
// Int is int32_t when every coordinate is within +-2^28 (all values and
// their sums then fit), else int64_t.
enum Field {
    Q,  // floor(numerator / Den) in the current row
    Rem,  // 0 <= Rem < Den
    StepQ,
    StepR,
    Den,
    CrossQ,
    CrossR,
    // The run is [v0 + (LeftMask & (v1 - v0 + 1)), v0 + (RightMask & (v1 - v0 - 1))]
    // held within [MinX, MaxX], v0 and v1 being Q in this row and the next.
    LeftMask,
    RightMask,
    MinX,
    MaxX,
    Last,  // the last row: the edge crosses at its bottom point and retires
    Dir,  // +1 when the polygon runs down along the edge, -1 up
    FieldCount
};

// What a slot gives in the row. The values of a vector of slots lie
// together, one vector per kind, so the step stores whole vectors and the
// join finds a slot's four values at fixed distances from one another.
enum Given {
    Cross,
    Left,
    Right,
    Winding,  // Dir, or 0 in the last row
    GivenCount
};

constexpr size_t VectorBytes = 32;

// Where slot s's crossing lies among the given values (its place); its left
// end, right end and winding follow a vector's length apart.
template <typename Int> constexpr uint32_t placeOf(uint32_t slot)
{
    constexpr uint32_t lanes = VectorBytes / sizeof(Int);
    return slot + (GivenCount - 1) * (slot & ~(lanes - 1));
}

template <typename Int> constexpr uint32_t slotAt(uint32_t place)
{
    constexpr uint32_t lanes = VectorBytes / sizeof(Int);
    return place - (GivenCount - 1) * ((place & ~(GivenCount * lanes - 1)) / GivenCount);
}

// One row for slots 0 .. count - 1 (a whole number of vectors): each slot's
// crossing, run and winding, then the step to the next row.
template <typename Int>
__attribute__((always_inline)) inline void stepFields(Int* const* f, Int* given, size_t count, Int row)
{
    typedef Int Lanes __attribute__((vector_size(VectorBytes), aligned(sizeof(Int))));
    constexpr size_t lanes = VectorBytes / sizeof(Int);
    for (size_t i = 0; i < count; i += lanes) {
        Lanes v0, r, sq, sr, d, cq, cr, lm, rm, lo, hi, end, w;
        std::memcpy(&v0, f[Q] + i, VectorBytes);
        std::memcpy(&r, f[Rem] + i, VectorBytes);
        std::memcpy(&sq, f[StepQ] + i, VectorBytes);
        std::memcpy(&sr, f[StepR] + i, VectorBytes);
        std::memcpy(&d, f[Den] + i, VectorBytes);
        std::memcpy(&cq, f[CrossQ] + i, VectorBytes);
        std::memcpy(&cr, f[CrossR] + i, VectorBytes);
        std::memcpy(&lm, f[LeftMask] + i, VectorBytes);
        std::memcpy(&rm, f[RightMask] + i, VectorBytes);
        std::memcpy(&lo, f[MinX] + i, VectorBytes);
        std::memcpy(&hi, f[MaxX] + i, VectorBytes);
        std::memcpy(&end, f[Last] + i, VectorBytes);
        std::memcpy(&w, f[Dir] + i, VectorBytes);
        // A comparison gives -1 where it holds.
        const Lanes t = v0 - cq + (r < cr);
        r += sr;
        const Lanes carry = r >= d;
        r -= d & carry;
        const Lanes v1 = v0 + sq - carry;
        const Lanes step = v1 - v0;
        Lanes a = v0 + (lm & (step + 1));
        Lanes b = v0 + (rm & (step - 1));
        a = a < lo ? lo : a;
        b = b > hi ? hi : b;
        w &= ~(end == row);
        Int* out = given + i * GivenCount;
        std::memcpy(out + Cross * lanes, &t, VectorBytes);
        std::memcpy(out + Left * lanes, &a, VectorBytes);
        std::memcpy(out + Right * lanes, &b, VectorBytes);
        std::memcpy(out + Winding * lanes, &w, VectorBytes);
        std::memcpy(f[Q] + i, &v1, VectorBytes);
        std::memcpy(f[Rem] + i, &r, VectorBytes);
    }
}

__attribute__((target_clones("avx2", "default"))) void stepFields32(
    int32_t* const* f, int32_t* given, size_t count, int32_t row)
{
    stepFields(f, given, count, row);
}

__attribute__((target_clones("avx2", "default"))) void stepFields64(
    int64_t* const* f, int64_t* given, size_t count, int64_t row)
{
    stepFields(f, given, count, row);
}

void stepAll(int32_t* const* f, int32_t* given, size_t count, int32_t row)
{
    stepFields32(f, given, count, row);
}

void stepAll(int64_t* const* f, int64_t* given, size_t count, int32_t row)
{
    stepFields64(f, given, count, row);
}

struct Span64 {
    int64_t Left;
    int64_t Right;
};

// A level edge: one run in its row, no crossing.
struct LevelRun {
    int32_t Row;
    int32_t Left;
    int32_t Right;
};

// An edge that crosses rows, as the polygon gives it.
struct EdgeStart {
    int32_t Row;  // its first row inside the clip
    DrawPoint A;
    DrawPoint B;
};

template <typename Int> class Scanner {
public:
    Scanner(std::vector<EdgeStart>&& starts, std::vector<LevelRun>&& levels, int32_t left, int32_t top,
        int32_t right, int32_t bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom), starts_(std::move(starts)), levels_(std::move(levels))
    {
        ends_.reserve(starts_.size());
        // Every run and every interior lies between the polygon's leftmost
        // and rightmost points: inside the clip's columns, nothing is cut.
        int32_t minX = std::numeric_limits<int32_t>::max();
        int32_t maxX = std::numeric_limits<int32_t>::min();
        for (const EdgeStart& s : starts_) {
            ends_.push_back(std::max(s.A.y, s.B.y));
            minX = std::min({ minX, s.A.x, s.B.x });
            maxX = std::max({ maxX, s.A.x, s.B.x });
        }
        uncut_ = minX >= left && maxX <= right - 1;
        std::sort(ends_.begin(), ends_.end());
        reserve(maxActive());
    }

    void run(const DrawRowSink& sink)
    {
        size_t nextEdge = 0;
        size_t nextLevel = 0;
        int32_t y = top_;
        while (y < bottom_) {
            if (order_.empty()) {
                // Nothing active: on to the next row where something starts.
                int32_t next = bottom_;
                if (nextEdge < starts_.size())
                    next = starts_[nextEdge].Row;
                if (nextLevel < levels_.size())
                    next = std::min(next, levels_[nextLevel].Row);
                if (next >= bottom_)
                    break;
                y = std::max(y, next);
            }
            extras_.clear();
            for (; nextLevel < levels_.size() && levels_[nextLevel].Row == y; ++nextLevel)
                extras_.push_back(Span64 { levels_[nextLevel].Left, levels_[nextLevel].Right });
            fresh_.clear();
            for (; nextEdge < starts_.size() && starts_[nextEdge].Row == y; ++nextEdge)
                fresh_.push_back(activate(starts_[nextEdge]));
            const size_t lanes = VectorBytes / sizeof(Int);
            stepAll(fields_, given_.data(), (used_ + lanes - 1) / lanes * lanes, y);
            for (const uint32_t slot : fresh_)
                insert(slot);
            const size_t levelRuns = extras_.size();
            if (!join()) {
                extras_.resize(levelRuns);
                sortOrder();
                join();
            }
            retire(y);
            deliver(y, sink);
            ++y;
        }
    }

private:
    // The most edges active at once.
    size_t maxActive() const
    {
        std::vector<std::pair<int32_t, int32_t>> events;  // (row, +1 first row / -1 last row)
        events.reserve(starts_.size() * 2);
        for (const EdgeStart& s : starts_) {
            events.emplace_back(s.Row, 1);
            events.emplace_back(std::max(s.A.y, s.B.y), -1);
        }
        // Starts before ends: an edge is active in its last row.
        std::sort(events.begin(), events.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second > y.second;
        });
        int64_t active = 0;
        int64_t most = 0;
        for (const auto& e : events) {
            active += e.second;
            most = std::max(most, active);
        }
        return size_t(most);
    }

    // Qt takes the word "slots" for itself.
    void reserve(size_t slotCount)
    {
        const size_t lanes = VectorBytes / sizeof(Int);
        capacity_ = (slotCount + lanes - 1) / lanes * lanes + lanes;
        values_.assign(size_t(FieldCount) * capacity_, 0);
        spare_.assign(values_.size(), 0);
        given_.assign(size_t(GivenCount) * capacity_, 0);
        pointFields();
        // Slots without an edge stand still: no step, a denominator of 1.
        std::fill(fields_[Den], fields_[Den] + capacity_, Int(1));
    }

    void pointFields()
    {
        for (int f = 0; f < FieldCount; ++f)
            fields_[f] = values_.data() + size_t(f) * capacity_;
    }

    // Sets the edge up in a slot at its first row.
    uint32_t activate(const EdgeStart& s)
    {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = uint32_t(used_++);
        }
        const bool down = s.A.y < s.B.y;
        const DrawPoint top = down ? s.A : s.B;
        const DrawPoint bottom = down ? s.B : s.A;
        const int64_t xt = top.x;
        const int64_t dy = int64_t(bottom.y) - top.y;
        const int64_t dx = int64_t(bottom.x) - top.x;
        const int64_t width = dx < 0 ? -dx : dx;
        const int64_t den = 2 * dy;
        // The outline numerator at k = 0 and how far the crossing's lies below it.
        Wide start = Wide(2 * dy) * xt;
        int64_t offset = 0;
        int64_t leftMask = 0;
        int64_t rightMask = 0;
        if (width < dy) {
            // Steep: the pixel floor(x + 1/2), one column.
            start += dy;
            offset = dy + 1;
        } else if (dx > 0) {
            // Shallow rightward: columns xt + lo(k) .. xt + lo(k + 1) - 1 with
            // lo(k) = ceil((2k - 1) |dx| / 2dy), the columns whose nearest row is k.
            start += -width + 2 * dy - 1;
            offset = 2 * dy - width;
            rightMask = -1;
        } else {
            // Shallow leftward: columns xt - lo(k + 1) + 1 .. xt - lo(k).
            start += width;
            offset = width + 1;
            leftMask = -1;
        }
        const int64_t k = int64_t(s.Row) - top.y;
        const Wide numerator = start + Wide(k) * (2 * dx);
        const int64_t q = floorDiv(numerator, den);
        const int64_t stepQ = floorDiv(2 * dx, den);
        const int64_t crossQ = floorDiv(offset, den);
        Int* const* f = fields_;
        f[Q][slot] = Int(q);
        f[Rem][slot] = Int(numerator - Wide(q) * den);
        f[StepQ][slot] = Int(stepQ);
        f[StepR][slot] = Int(2 * dx - stepQ * den);
        f[Den][slot] = Int(den);
        f[CrossQ][slot] = Int(crossQ);
        f[CrossR][slot] = Int(offset - crossQ * den);
        f[LeftMask][slot] = Int(leftMask);
        f[RightMask][slot] = Int(rightMask);
        f[MinX][slot] = Int(std::min(s.A.x, s.B.x));
        f[MaxX][slot] = Int(std::max(s.A.x, s.B.x));
        f[Last][slot] = Int(bottom.y);
        f[Dir][slot] = Int(down ? 1 : -1);
        return slot;
    }

    Int given(uint32_t place, Given g) const { return given_[place + g * (VectorBytes / sizeof(Int))]; }

    // The crossing order in the row, of the slots at two places; between
    // equal crossings the edge that runs further left first, the order the
    // two keep in the next rows.
    bool before(uint32_t placeA, uint32_t placeB) const
    {
        const Int ta = given(placeA, Cross);
        const Int tb = given(placeB, Cross);
        if (ta != tb)
            return ta < tb;
        // Slopes 2dx / 2dy = StepQ + StepR / Den, 0 <= StepR < Den.
        const uint32_t a = slotAt<Int>(placeA);
        const uint32_t b = slotAt<Int>(placeB);
        const Int* const* f = fields_;
        if (f[StepQ][a] != f[StepQ][b])
            return f[StepQ][a] < f[StepQ][b];
        return Wide(f[StepR][a]) * f[Den][b] < Wide(f[StepR][b]) * f[Den][a];
    }

    // A new edge into the crossing order, which is sorted by the row's
    // crossings but for the few edges that passed each other.
    void insert(uint32_t slot)
    {
        const uint32_t place = placeOf<Int>(slot);
        const auto at = std::upper_bound(
            order_.begin(), order_.end(), place, [this](uint32_t x, uint32_t y) { return before(x, y); });
        order_.insert(at, place);
    }

    void sortOrder()
    {
        uint32_t* order = order_.data();
        for (size_t i = 1; i < order_.size(); ++i) {
            const uint32_t item = order[i];
            size_t j = i;
            for (; j > 0 && before(item, order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = item;
        }
    }

    // The row's spans from the crossings in order, clipped; false, having
    // built nothing of use, when the order is not the crossings' order.
    //
    // An edge's run holds the column of its crossing t or the next one, so
    // in crossing order each piece - the run, joined to the interior from
    // the previous crossing where the winding is not 0 - reaches at least
    // the column before the previous piece's crossing: it joins the spans
    // built so far at their end, and the span being built stays in
    // registers. An edge in its last row crosses one column left of its
    // bottom point and does not count for the winding.
    //
    // Clipping keeps the union: a span kept whole joins as it would have,
    // and where one was cut or dropped, whatever it would have joined lies
    // outside the clip as well.
    bool join() { return uncut_ ? joinRow<false>() : joinRow<true>(); }

    template <bool Cut> bool joinRow()
    {
        const size_t active = order_.size();
        if (out_.size() < active + 1)
            out_.resize(active + 1);
        const Int* given = given_.data();
        constexpr size_t lanes = VectorBytes / sizeof(Int);
        const uint32_t* order = order_.data();
        DrawSpan* spans = out_.data();
        const int64_t firstColumn = left_;
        const int64_t lastColumn = int64_t(right_) - 1;
        constexpr int64_t Far = std::numeric_limits<int64_t>::min() / 4;
        // The span before the first piece is empty and clipped away.
        int64_t spanLeft = Far;
        int64_t spanRight = Far;
        size_t count = 0;
        int64_t winding = 0;
        int64_t previous = std::numeric_limits<int64_t>::min();
        size_t inversions = 0;
        for (size_t i = 0; i < active; ++i) {
            const Int* values = given + order[i];
            const int64_t t = values[Cross * lanes];
            const int64_t left = values[Left * lanes];
            const int64_t right = values[Right * lanes];
            const int64_t w = values[Winding * lanes];
            inversions += t < previous ? 1 : 0;
            // Outside, the run starts a span where it does not reach the
            // last one. Inside, the interior from the previous crossing joins
            // it to the span being built: previous + 1 is in that span.
            if (winding == 0 && left > spanRight + 1) {
                if (Cut) {
                    const int64_t from = std::max(spanLeft, firstColumn);
                    const int64_t to = std::min(spanRight, lastColumn);
                    spans[count] = DrawSpan { int32_t(from), int32_t(to) };
                    count += from <= to ? 1 : 0;
                } else {
                    // The empty span before the first piece goes to spans[0].
                    spans[count++] = DrawSpan { int32_t(spanLeft), int32_t(spanRight) };
                }
                spanLeft = left;
                spanRight = right;
            } else if (left >= spanLeft) {
                spanRight = std::max(spanRight, right);
            } else {
                joinLeft(count, Cut ? 0 : 1, spanLeft, spanRight, winding != 0 ? std::min(left, previous + 1) : left,
                    right);
            }
            winding += w;
            previous = t;
        }
        if (Cut) {
            const int64_t from = std::max(spanLeft, firstColumn);
            const int64_t to = std::min(spanRight, lastColumn);
            spans[count] = DrawSpan { int32_t(from), int32_t(to) };
            count += from <= to ? 1 : 0;
            spanFirst_ = 0;
            spanCount_ = count;
        } else {
            spans[count++] = DrawSpan { int32_t(spanLeft), int32_t(spanRight) };
            spanFirst_ = 1;
            spanCount_ = count - 1;
        }
        return inversions == 0;
    }

    // A piece [left, right] reaching left of the span being built: the
    // spans it reaches join that span (they all end left of it).
    void joinLeft(size_t& count, size_t first, int64_t& spanLeft, int64_t& spanRight, int64_t left, int64_t right)
    {
        if (right + 1 < spanLeft) {
            // Never for a piece that reaches its crossing; exact anyway.
            extras_.push_back(Span64 { left, right });
            return;
        }
        spanRight = std::max(spanRight, right);
        spanLeft = left;
        const DrawSpan* spans = out_.data();
        while (count > first && int64_t(spans[count - 1].Right) + 1 >= spanLeft) {
            --count;
            spanLeft = std::min(spanLeft, int64_t(spans[count].Left));
        }
    }

    // Edges in their last row leave the order; their slots stand still
    // until an edge takes them. When many slots are free, the edges move to
    // slots 0 .. n - 1 in crossing order.
    void retire(int32_t y)
    {
        size_t ending = 0;
        for (; nextEnd_ < ends_.size() && ends_[nextEnd_] <= y; ++nextEnd_)
            ending += ends_[nextEnd_] == y ? 1 : 0;
        if (ending > 0) {
            Int* const* f = fields_;
            size_t kept = 0;
            for (const uint32_t place : order_) {
                if (given(place, Winding) != 0) {
                    order_[kept++] = place;
                    continue;
                }
                const uint32_t slot = slotAt<Int>(place);
                f[StepQ][slot] = 0;
                f[StepR][slot] = 0;
                f[Rem][slot] = 0;
                f[Den][slot] = 1;
                f[Dir][slot] = 0;
                free_.push_back(slot);
            }
            order_.resize(kept);
        }
        if (free_.size() * 4 > used_ && used_ > 64)
            compact();
    }

    void compact()
    {
        Int* spare[FieldCount];
        for (int f = 0; f < FieldCount; ++f)
            spare[f] = spare_.data() + size_t(f) * capacity_;
        const size_t active = order_.size();
        for (int f = 0; f < FieldCount; ++f) {
            const Int* from = fields_[f];
            Int* to = spare[f];
            for (size_t i = 0; i < active; ++i)
                to[i] = from[slotAt<Int>(order_[i])];
            std::fill(to + active, to + capacity_, Int(f == Den ? 1 : 0));
        }
        values_.swap(spare_);
        pointFields();
        for (size_t i = 0; i < active; ++i)
            order_[i] = placeOf<Int>(uint32_t(i));
        used_ = active;
        free_.clear();
    }

    // The row's spans, united with the extra runs, to the sink.
    void deliver(int32_t y, const DrawRowSink& sink)
    {
        const DrawSpan* spans = out_.data() + spanFirst_;
        size_t count = spanCount_;
        if (!extras_.empty()) {
            std::sort(extras_.begin(), extras_.end(),
                [](const Span64& a, const Span64& b) { return a.Left < b.Left; });
            united_.clear();
            size_t j = 0;
            const int64_t firstColumn = left_;
            const int64_t lastColumn = int64_t(right_) - 1;
            for (size_t i = 0; i < count || j < extras_.size();) {
                Span64 s;
                if (j == extras_.size() || (i < count && spans[i].Left <= extras_[j].Left)) {
                    s = Span64 { spans[i].Left, spans[i].Right };
                    ++i;
                } else {
                    s = Span64 { std::max(extras_[j].Left, firstColumn), std::min(extras_[j].Right, lastColumn) };
                    ++j;
                    if (s.Left > s.Right)
                        continue;
                }
                if (!united_.empty() && s.Left <= int64_t(united_.back().Right) + 1)
                    united_.back().Right = int32_t(std::max(int64_t(united_.back().Right), s.Right));
                else
                    united_.push_back(DrawSpan { int32_t(s.Left), int32_t(s.Right) });
            }
            spans = united_.data();
            count = united_.size();
        }
        if (count > 0)
            sink(y, spans, count);
    }

    int32_t left_, top_, right_, bottom_;
    std::vector<EdgeStart> starts_;  // by first row
    std::vector<LevelRun> levels_;  // by row
    std::vector<Int> values_;  // FieldCount arrays of capacity_ slots
    std::vector<Int> spare_;  // the same, for compacting
    std::vector<Int> given_;  // GivenCount values per slot, by vectors of slots
    Int* fields_[FieldCount] {};
    size_t capacity_ = 0;
    size_t used_ = 0;  // slots 0 .. used_ - 1 hold edges or are free
    std::vector<uint32_t> free_;  // slots of retired edges
    std::vector<uint32_t> fresh_;  // slots of the edges starting in the row
    std::vector<uint32_t> order_;  // the places of the active slots, by crossing
    std::vector<int32_t> ends_;  // the edges' last rows, ascending
    size_t nextEnd_ = 0;
    std::vector<DrawSpan> out_;  // the row's spans
    size_t spanFirst_ = 0;  // out_[spanFirst_] is the row's first span
    size_t spanCount_ = 0;
    bool uncut_ = false;  // the polygon lies within the clip's columns
    std::vector<Span64> extras_;  // level runs, and pieces out of place
    std::vector<DrawSpan> united_;
};

} // namespace

void ScanPolygon(const std::vector<DrawPoint>& points, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const DrawRowSink& sink)
{
    if (points.empty() || left >= right || top >= bottom)
        return;
    std::vector<EdgeStart> starts;
    std::vector<LevelRun> levels;
    constexpr int32_t Small = 1 << 28;
    bool small = true;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const DrawPoint& a = points[i];
        const DrawPoint& b = points[(i + 1) % n];
        small = small && a.x >= -Small && a.x <= Small && a.y >= -Small && a.y <= Small;
        const int32_t first = std::min(a.y, b.y);
        const int32_t last = std::max(a.y, b.y);
        if (last < top || first >= bottom)
            continue;
        if (a.y == b.y)
            levels.push_back(LevelRun { a.y, std::min(a.x, b.x), std::max(a.x, b.x) });
        else
            starts.push_back(EdgeStart { std::max(first, top), a, b });
    }
    if (starts.empty() && levels.empty())
        return;
    std::stable_sort(starts.begin(), starts.end(), [](const EdgeStart& x, const EdgeStart& y) { return x.Row < y.Row; });
    std::stable_sort(levels.begin(), levels.end(), [](const LevelRun& x, const LevelRun& y) { return x.Row < y.Row; });
    if (small) {
        Scanner<int32_t> scanner(std::move(starts), std::move(levels), left, top, right, bottom);
        scanner.run(sink);
    } else {
        Scanner<int64_t> scanner(std::move(starts), std::move(levels), left, top, right, bottom);
        scanner.run(sink);
    }
}
