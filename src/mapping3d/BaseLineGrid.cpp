/*
 * Builds a grid of points between polylines that are clicked in two directions. AddPoint, NextLine
 * and the delete methods edit Lines; Build has Arrange check a copy, orient and join it in Work
 * and prepare the grid, then placePoints fills it from the outer lines. For each direction
 * measureGaps and correctGaps then pull the inner points towards the inner lines. They share
 * SegmentSpans, which holds one direction at a time, so a direction must be finished before the
 * next is measured. The measuring steps read the editor's current grid and so need Arrange to have
 * returned Built.
 */
#include "mapping3d/BaseLineGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace basegeo;

namespace {

// The segment that ends at a line's first point, drawn towards it.
std::pair<TPointI, TPointI> firstSegment(const TBaseLine& line) { return { line.Points[1], line.Points[0] }; }
// Like firstSegment, it puts the line's end point second, because IntersectLines falls back to the
// midpoint of the second points when segments are parallel. Both need a line of at least two
// points.
std::pair<TPointI, TPointI> lastSegment(const TBaseLine& line)
{
    return { line.Points[size_t(line.Count - 2)], line.Points[size_t(line.Count - 1)] };
}

// A box test is enough here because the point tested already comes from the straight line through
// a and b.
bool within(TPointI p, TPointI a, TPointI b, int32_t slack)
{
    return p.X >= std::min(a.X, b.X) - slack && p.X <= std::max(a.X, b.X) + slack
        && p.Y >= std::min(a.Y, b.Y) - slack && p.Y <= std::max(a.Y, b.Y) + slack;
}

// The coordinate that grows along a grid row (direction 0) or a grid column (direction 1). Lines
// of direction 0 cross rows, so their spacing is measured in X.
int32_t along(int direction, TPointI p) { return direction == 0 ? p.X : p.Y; }

} // namespace

void TBaseLineGrid::Reset()
{
    Lines[0].Reset();
    Lines[1].Reset();
    Direction = 0;
    Defined = false;
    Edited = false;
}

// Starting with the vertical lines means starting over: Reset drops the lines of both directions
// and leaves Direction at 0.
void TBaseLineGrid::StartVertical()
{
    Reset();
}

bool TBaseLineGrid::CanNextLine() const
{
    // Direction is also the index into Lines, so the value 2 for a finished drawing must be turned
    // away first.
    if (Direction != 0 && Direction != 1)
        return false;
    const TBaseLineSet& set = Lines[size_t(Direction)];
    return set.Count < MaxBaseLines && set.LastLine().Count > 1;
}

bool TBaseLineGrid::NextLine()
{
    if (!CanNextLine())
        return false;
    TBaseLineSet& set = Lines[size_t(Direction)];
    set.Lines[size_t(set.Count++)].Count = 0;
    return true;
}

bool TBaseLineGrid::AddPoint(int32_t x, int32_t y)
{
    if (Direction != 0 && Direction != 1)
        return false;
    TBaseLine& line = Lines[size_t(Direction)].LastLine();
    if (line.Count >= MaxBasePoints)
        return false;
    line.Points[size_t(line.Count++)] = { x, y };
    return true;
}

// An empty last line is removed together with the last point of the line before it: lines of 3 and
// 0 points become one line of 2. The first line itself always stays, even when empty.
void TBaseLineGrid::DeletePoint()
{
    if (Direction != 0 && Direction != 1)
        return;
    TBaseLineSet& set = Lines[size_t(Direction)];
    if (set.LastLine().Count > 0) {
        --set.LastLine().Count;
    } else if (set.Count >= 2) {
        --set.Count;
        if (set.LastLine().Count > 0)
            --set.LastLine().Count;
    }
    Edited = true;
}

// Removes the last line that has points, skipping an empty one begun after it: lines of 4, 3 and 0
// points leave only the line of 4. Count never falls below 1, since LastLine needs a line to
// return.
void TBaseLineGrid::DeleteLine()
{
    if (Direction != 0 && Direction != 1)
        return;
    TBaseLineSet& set = Lines[size_t(Direction)];
    if (set.LastLine().Count > 0) {
        set.LastLine().Count = 0;
        if (set.Count > 1)
            --set.Count;
    } else if (set.Count > 1) {
        --set.Count;
        set.LastLine().Count = 0;
        if (set.Count > 1)
            --set.Count;
    }
}

bool TBaseLineGrid::CanFinish() const
{
    // Looking at the second line is enough: NextLine refuses to start it before the first has two
    // points, and the delete methods only touch the first once it is the last one left.
    return std::all_of(Lines.begin(), Lines.end(),
        [](const TBaseLineSet& set) { return set.Count >= 2 && set.Lines[1].Count > 1; });
}

// ---- arrangement ------------------------------------------------------------------

bool TBaseLineGrid::IsBaseLayoutUpright() const
{
    // |dx / dy| with integer division; -1 stands for unbounded.
    auto quotient = [](const TBaseLine& line) -> int64_t {
        const int64_t dx = int64_t(line.First().X) - line.Last().X, dy = int64_t(line.First().Y) - line.Last().Y;
        // Tested before dy so that a line whose ends coincide counts as 0 and not as unbounded.
        if (dx == 0)
            return 0;
        if (dy == 0)
            return -1;
        return std::llabs(dx / dy);
    };
    const int64_t sv = quotient(Work[0].Lines[0]), sh = quotient(Work[1].Lines[0]);
    return (sv >= 0 && sv < 1) || sh < 0 || sh > 1;
}

// Lines are turned to run towards growing coordinates before they are sorted, because the sort
// compares first points, which Reverse changes. The stable sort keeps lines that start level in
// the order they were drawn.
void TBaseLineGrid::orient(TBaseLineSet& set, bool runAlongY, bool sortByX)
{
    for (int32_t i = 0; i < set.Count; ++i) {
        TBaseLine& line = set.Lines[size_t(i)];
        if (runAlongY ? line.First().Y > line.Last().Y : line.First().X > line.Last().X)
            line.Reverse();
    }
    std::stable_sort(set.Lines.begin(), set.Lines.begin() + set.Count, [sortByX](const auto& a, const auto& b) {
        return sortByX ? a.First().X < b.First().X : a.First().Y < b.First().Y;
    });
}

// Moves the ends of the four outer lines onto their common crossings so that the border closes. It
// relies on orient: the first and last line of each set must be the outer ones and all must run
// the same way. Each crossing is written to both lines, so a grid corner is the same point from
// either side.
void TBaseLineGrid::joinCorners()
{
    TBaseLine& v0 = Work[0].Lines[0];
    TBaseLine& vn = Work[0].Lines[size_t(Work[0].Count - 1)];
    TBaseLine& h0 = Work[1].Lines[0];
    TBaseLine& hn = Work[1].Lines[size_t(Work[1].Count - 1)];
    auto cross = [this](std::pair<TPointI, TPointI> a, std::pair<TPointI, TPointI> b) {
        return IntersectLines(a.first, a.second, b.first, b.second, ImageWidth, ImageHeight);
    };
    v0.Points[0] = h0.Points[0] = cross(firstSegment(v0), firstSegment(h0));
    vn.Points[0] = h0.Points[size_t(h0.Count - 1)] = cross(firstSegment(vn), lastSegment(h0));
    vn.Points[size_t(vn.Count - 1)] = hn.Points[size_t(hn.Count - 1)] = cross(lastSegment(vn), lastSegment(hn));
    v0.Points[size_t(v0.Count - 1)] = hn.Points[0] = cross(lastSegment(v0), firstSegment(hn));
}

// Averages the distance between the outer lines of each set, taken at matching fractions of their
// lengths, about two samples per cell. Lengths of 200 and 220 with cell 20 give n = 21: both ends
// and 19 points between, at k/20 of each line. Lengths must have been measured before.
TPointI TBaseLineGrid::MeasureBaseArea() const
{
    auto measure = [](const TBaseLineSet& set, int32_t cell) {
        const TBaseLine& a = set.Lines[0];
        const TBaseLine& b = set.Lines[size_t(set.Count - 1)];
        const int32_t n = std::max(2, (a.Lengths[0] + b.Lengths[0]) / std::max(cell, 1));
        double sum = Distance(a.First(), b.First()) + Distance(a.Last(), b.Last());
        for (int32_t k = 1; k <= n - 2; ++k)
            sum += Distance(PointAtTarget(a, int32_t(int64_t(a.Lengths[0]) * k / (n - 1))),
                PointAtTarget(b, int32_t(int64_t(b.Lengths[0]) * k / (n - 1))));
        return std::max(0, int32_t(sum / n + 0.5));
    };
    return { measure(Work[0], NewCellHeight), measure(Work[1], NewCellWidth) };
}

// All checks run on a copy, and the editor's data is touched only after the last return that can
// refuse, so a refused build leaves the grids as they were.
TBaseResult TBaseLineGrid::Arrange(bool withUndo)
{
    TData3D* d = editor_.Data;
    TBaseLines work = Lines;
    for (TBaseLineSet& set : work) {
        set.Count = std::clamp(set.Count, 1, MaxBaseLines);
        // A last line with fewer than two points counts as begun but not drawn and is left out; a
        // short line anywhere else refuses the build.
        if (set.LastLine().Count < 2) {
            set.LastLine().Count = 0;
            --set.Count;
        }
        if (!d || set.Count < 2)
            return TBaseResult::TooFewLines;
        for (int32_t i = 0; i < set.Count; ++i)
            if (set.Lines[size_t(i)].Count < 2)
                return TBaseResult::TooFewLines;
    }
    // Once Defined, a further build refills the current grid and needs no free place. Otherwise a
    // new grid is added, which needs room both in the data and in its slot.
    const bool rebuild = Defined && editor_.CurrentGrid >= 0 && editor_.CurrentGrid < d->GridCount;
    const int32_t slot = std::clamp(MakeGroup, 0, SlotCount - 1);
    if (!rebuild && (d->GridCount >= MaxGrids || d->SlotGrids[size_t(slot)].Count >= MaxGrids))
        return TBaseResult::GridsFull;
    Work = work;
    OrientationUpright = IsBaseLayoutUpright();
    // In an upright layout set 0 runs along Y and is sorted by X, while set 1 runs along X and is
    // sorted by Y. In the other layout the two roles are swapped.
    orient(Work[0], OrientationUpright, OrientationUpright);
    orient(Work[1], !OrientationUpright, !OrientationUpright);
    joinCorners();
    // Lengths are taken only now because joinCorners has moved the end points; MeasureBaseArea and
    // placePoints both read them.
    for (TBaseLineSet& set : Work)
        for (int32_t i = 0; i < set.Count; ++i)
            set.Lines[size_t(i)].MeasureLengths();

    const TPointI area = MeasureBaseArea();
    // Columns and rows count points, one more than cells: an area 430 wide with cell width 20
    // gives 430 / 20 + 1 = 22 columns, and CellWidth below becomes 430 / 21 = 20. The minimum of 2
    // keeps the divisors columns - 1 and rows - 1 above zero.
    const int32_t columns = std::max(2, area.X / std::max(NewCellWidth, 1) + 1);
    const int32_t rows = std::max(2, area.Y / std::max(NewCellHeight, 1) + 1);
    std::vector<TCoordi> points;
    // The points are allocated before the snapshot and the new grid, so running out of memory
    // changes nothing in the editor.
    try {
        points.assign(size_t(columns) * size_t(rows), TCoordi { StatePoint, 0, 0 });
    } catch (const std::bad_alloc&) {
        return TBaseResult::GridsFull;
    }
    // The snapshot must come before the first change to the data. If it fails, the build still
    // goes on and only the flag tells the caller.
    SnapshotFailed = withUndo && !editor_.Snapshot();
    int32_t g = editor_.CurrentGrid;
    if (!rebuild) {
        g = d->GridCount++;
        editor_.InsertIntoSlot(slot, g);
        d->FittingCells[size_t(g)] = { -1, -1 };
        editor_.CurrentGrid = g;
    }
    editor_.Block = T3DRect();
    TGridData& grid = d->Grids[size_t(g)];
    grid.Clear();
    grid.Columns = columns;
    grid.Rows = rows;
    grid.CellWidth = area.X / (columns - 1);
    grid.CellHeight = area.Y / (rows - 1);
    grid.Points = std::move(points);
    Defined = true;
    return TBaseResult::Built;
}

// ---- construction -----------------------------------------------------------------

TBaseResult TBaseLineGrid::Build(bool withUndo)
{
    SegmentSpans = {};
    const TBaseResult result = Arrange(withUndo);
    if (result != TBaseResult::Built)
        return result;
    // Keeps the lines as they were drawn, not the turned, sorted and joined copy in Work.
    Shown = Lines;
    placePoints();
    // Correcting direction 0 changes only X and direction 1 only Y. The second direction is
    // measured on the grid the first has already corrected.
    for (int direction : { 0, 1 }) {
        measureGaps(direction);
        correctGaps(direction);
    }
    return result;
}

// Spreads the border points evenly by length along the four outer lines, then fills the inside
// from the border. The border must be complete first, because each inner point reads the four
// border points of its row and column.
void TBaseLineGrid::placePoints()
{
    TGridData& g = *editor_.Current();
    const int32_t C = g.Columns, R = g.Rows;
    const TBaseLineSet& v = Work[0];
    const TBaseLineSet& h = Work[1];
    auto put = [&g](int32_t r, int32_t c, TPointI p) {
        g.At(r, c).X = p.X;
        g.At(r, c).Y = p.Y;
    };
    for (int32_t c = 0; c < C; ++c) {
        put(0, c, PointAtLength(h.Lines[0], c, C - 1));
        put(R - 1, c, PointAtLength(h.Lines[size_t(h.Count - 1)], c, C - 1));
    }
    for (int32_t r = 0; r < R; ++r) {
        put(r, 0, PointAtLength(v.Lines[0], r, R - 1));
        put(r, C - 1, PointAtLength(v.Lines[size_t(v.Count - 1)], r, R - 1));
    }
    for (int32_t r = 1; r < R - 1; ++r) {
        const TCoordi left = g.At(r, 0), right = g.At(r, C - 1);
        for (int32_t c = 1; c < C - 1; ++c) {
            const TCoordi top = g.At(0, c), bottom = g.At(R - 1, c);
            TCoordi& p = g.At(r, c);
            // Weights for linear interpolation, in 64 bits so the products cannot overflow. With C
            // = 5, c = 1, left.X = 100 and right.X = 300, X is (1 * 300 + 3 * 100) / 4 = 150.
            const int64_t a = c, b = C - 1 - c, e = r, f = R - 1 - r;
            if (OrientationUpright) {
                p.X = int32_t((a * right.X + b * left.X) / (C - 1));
                p.Y = int32_t((e * bottom.Y + f * top.Y) / (R - 1));
            } else {
                p.Y = int32_t((a * right.Y + b * left.Y) / (C - 1));
                p.X = int32_t((e * bottom.X + f * top.X) / (R - 1));
            }
            if (p.State)
                p.State = StatePoint;
        }
    }
}

// Point `along` of grid row `index` (direction 0) or column `index` (1).
TPointI TBaseLineGrid::gridPoint(int direction, int32_t index, int32_t at) const
{
    const TGridData& g = editor_.Data->Grids[size_t(editor_.CurrentGrid)];
    const TCoordi& p = direction == 0 ? g.At(index, at) : g.At(at, index);
    return { p.X, p.Y };
}

// Walks the row or column edge by edge from its first point and returns the first place where a
// segment of the base line crosses it. If none does, the middle of the row or column is used, so
// the caller gets a point in every case.
TPointI TBaseLineGrid::FindLineCrossing(int direction, int32_t line, int32_t index) const
{
    const TGridData& g = editor_.Data->Grids[size_t(editor_.CurrentGrid)];
    const int32_t n = direction == 0 ? g.Columns : g.Rows;
    const TBaseLine& base = Work[size_t(direction)].Lines[size_t(line)];
    // Only base segments that reach the row's or column's box can cross it.
    TPointI low = gridPoint(direction, index, 0), high = low;
    for (int32_t k = 1; k < n; ++k) {
        const TPointI p = gridPoint(direction, index, k);
        low = { std::min(low.X, p.X), std::min(low.Y, p.Y) };
        high = { std::max(high.X, p.X), std::max(high.Y, p.Y) };
    }
    int32_t candidates[MaxBasePoints];
    int32_t count = 0;
    for (int32_t s = 1; s < base.Count; ++s) {
        const TPointI a = base.Points[size_t(s - 1)], b = base.Points[size_t(s)];
        if (std::max(a.X, b.X) + 1 >= low.X && std::min(a.X, b.X) - 1 <= high.X && std::max(a.Y, b.Y) + 1 >= low.Y
            && std::min(a.Y, b.Y) - 1 <= high.Y)
            candidates[count++] = s;
    }
    for (int32_t k = 1; k < n; ++k) {
        const TPointI a = gridPoint(direction, index, k - 1), b = gridPoint(direction, index, k);
        for (int32_t i = 0; i < count; ++i) {
            const TPointI r = base.Points[size_t(candidates[i] - 1)], s = base.Points[size_t(candidates[i])];
            const TPointI x = IntersectLines(a, b, r, s, ImageWidth, ImageHeight);
            // The crossing must lie on both segments, not on their extensions.
            if (within(x, a, b, 0) && within(x, r, s, 1))
                return x;
        }
    }
    // For an odd n both indices are the same point (n = 21 gives 10 and 10); for an even n they
    // are the two middle ones (n = 20 gives 9 and 10).
    return Midpoint(gridPoint(direction, index, (n - 1) / 2), gridPoint(direction, index, n / 2));
}

// Turns the crossings of one row or column into gap widths as fractions of its length. A row from
// X = 100 to 500 that an inner line crosses at 200 has q = 0, 0.25, 1 and so gaps of 0.25 and
// 0.75. The outer lines need no search, since they are the border.
void TBaseLineGrid::MeasureLineSpacing(int direction, int32_t index)
{
    const TGridData& g = editor_.Data->Grids[size_t(editor_.CurrentGrid)];
    const int32_t n = Work[size_t(direction)].Count;
    const int32_t last = direction == 0 ? g.Columns - 1 : g.Rows - 1;
    const TPointI p0 = gridPoint(direction, index, 0), p1 = gridPoint(direction, index, last);
    // A row or column without width counts as one pixel wide.
    double width = along(direction, p1) - along(direction, p0);
    if (width == 0)
        width = 1;
    std::array<double, MaxBaseLines> q {};
    q[size_t(n - 1)] = 1;
    for (int32_t m = n - 2; m >= 1; --m)
        q[size_t(m)] = (along(direction, FindLineCrossing(direction, m, index)) - along(direction, p0)) / width;
    const int32_t N = direction == 0 ? g.Rows - 1 : g.Columns - 1;
    for (int32_t k = 0; k + 1 < n; ++k) {
        TSegmentSpan& span = SegmentSpans[size_t(k)];
        const double value = q[size_t(k + 1)] - q[size_t(k)];
        // The first and last row must be measured before any inner one, because the expected gap
        // is interpolated between them. With FirstSpan 0.25, LastSpan 0.35 and N = 10, row 4
        // expects (4 * 0.35 + 6 * 0.25) / 10 = 0.29.
        if (index == 0)
            span.FirstSpan = value;
        else if (index == N)
            span.LastSpan = value;
        else {
            span.RowSpan = value;
            span.ExpectedSpan = (index * span.LastSpan + (N - index) * span.FirstSpan) / N;
        }
    }
}

// Measures the two border rows or columns, which the expected gaps depend on, then assigns each
// gap a run of point indices. The runs follow one another without overlap, and the last one takes
// whatever is left.
void TBaseLineGrid::measureGaps(int direction)
{
    const TGridData& g = *editor_.Current();
    const int32_t n = Work[size_t(direction)].Count;
    const int32_t K = direction == 0 ? g.Columns : g.Rows;
    MeasureLineSpacing(direction, 0);
    MeasureLineSpacing(direction, direction == 0 ? g.Rows - 1 : g.Columns - 1);
    for (int32_t p = 0; p + 1 < n; ++p) {
        TSegmentSpan& span = SegmentSpans[size_t(p)];
        span.StartIndex = p == 0 ? 0 : SegmentSpans[size_t(p - 1)].EndIndex + 1;
        if (p == n - 2) {
            span.EndIndex = K - 1;
            continue;
        }
        double s = 0;
        for (int32_t k = 0; k <= p; ++k)
            s += (SegmentSpans[size_t(k)].FirstSpan + span.LastSpan) * 0.5;
        // The gap ends before the first point whose fraction lies beyond s. With K = 21 and s =
        // 0.25, point 5 is exactly 0.25 and still belongs, so EndIndex is 5 and the next gap
        // starts at 6. If no point lies beyond, t stays K and the gap reaches the last point.
        int32_t t = K;
        for (int32_t c = span.StartIndex; c < K; ++c)
            if (double(c) / (K - 1) > s) {
                t = c;
                break;
            }
        span.EndIndex = t == 0 ? 0 : t - 1;
    }
}

// Stretches or shrinks each gap of the inner rows or columns by the ratio of measured to expected
// width. With only the two outer lines there is nothing to fit, and the border points are never
// moved.
void TBaseLineGrid::correctGaps(int direction)
{
    const int32_t n = Work[size_t(direction)].Count;
    if (n <= 2)
        return;
    TGridData& g = *editor_.Current();
    const int32_t K = direction == 0 ? g.Columns : g.Rows;
    const int32_t inner = direction == 0 ? g.Rows - 1 : g.Columns - 1;
    auto coord = [&g, direction](int32_t i, int32_t j) -> int32_t& {
        return direction == 0 ? g.At(i, j).X : g.At(j, i).Y;
    };
    for (int32_t i = 1; i < inner; ++i) {
        // Must run for each row before its points move; it refreshes RowSpan and ExpectedSpan and
        // leaves the border spans and index ranges alone.
        MeasureLineSpacing(direction, i);
        for (int32_t p = 0; p + 1 < n; ++p) {
            const TSegmentSpan& span = SegmentSpans[size_t(p)];
            // An expected width of zero has no ratio and would divide by zero below.
            if (span.ExpectedSpan == 0)
                continue;
            const double stretch = span.RowSpan / span.ExpectedSpan - 1;
            int32_t shift = 0;
            for (int32_t j = std::max(span.StartIndex, 1); j <= std::min(span.EndIndex, K - 2); ++j) {
                int32_t& x = coord(i, j);
                const int32_t start = coord(i, span.StartIndex);
                // The distance from the gap's start is scaled. RowSpan 0.375 against ExpectedSpan
                // 0.25 gives stretch 0.5, so with start 100 a point at 150 moves to 175 and shift
                // is 25. The start point has distance 0 and stays put, which keeps start the same
                // through the loop.
                const int32_t moved = int32_t(std::trunc((x - start) * stretch + x));
                shift = moved - x;
                x = moved;
            }
            // Points behind the gap move along with its last point, so the following gaps keep
            // their widths until their own turn. The loop stops at K - 2 to leave the border point
            // in place.
            for (int32_t j = span.EndIndex + 1; j <= K - 2; ++j)
                coord(i, j) += shift;
        }
    }
}
