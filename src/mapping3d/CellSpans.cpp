/*
 * Turns a four-cornered cell into runs of covered columns, row by row. Make finds the bounding
 * box, findCrossings collects the columns where edges meet each row, and addRowRuns sorts and
 * merges them into runs_, with rowStart_ as the index. A box beyond the kit's bitmap limits gets
 * no new runs; geometric_ then holds the polygon and inside tests single points. The last call of
 * Make thus decides which of the two forms applies.
 */
#include "mapping3d/CellSpans.h"

#include "imaging/PlaneVertex.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>

namespace {

// Small lists stay sorted by insertion.
template <typename T, typename Less> void insertionSort(T* items, int count, Less less)
{
    // Only strictly smaller items move forward, so equal ones keep their order.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

} // namespace

// Defined here, where the full type TPlaneVertex is known, because destroying geometric_ needs it.
TCellSpans::TCellSpans() = default;
TCellSpans::~TCellSpans() = default;

void TCellSpans::Make(const std::array<TPointI, 4>& corners)
{
    Left = std::min({ corners[0].X, corners[1].X, corners[2].X, corners[3].X });
    Right = std::max({ corners[0].X, corners[1].X, corners[2].X, corners[3].X });
    Top = std::min({ corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y });
    Bottom = std::max({ corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y });
    // Both border pixels count: corners at 10 and 14 span 5 columns. The 64-bit type keeps the
    // differences and the product below from overflowing.
    const int64_t width = int64_t(Right) - Left + 1, height = int64_t(Bottom) - Top + 1;
    if (width > kit::MaxSide || height > kit::MaxSide || width * height > kit::MaxPixels) {
        geometric_ = std::make_unique<TPlaneVertex>();
        geometric_->MakeMask(QPoint(corners[0].X, corners[0].Y), QPoint(corners[1].X, corners[1].Y),
            QPoint(corners[2].X, corners[2].Y), QPoint(corners[3].X, corners[3].Y));
        return;
    }
    geometric_.reset();
    width_ = int32_t(width);
    height_ = int32_t(height);
    // From here on corners and crossings are relative to the box; addRowRuns adds Left again when
    // it stores a run.
    for (size_t k = 0; k < 4; ++k)
        corners_[k] = { corners[k].X - Left, corners[k].Y - Top };
    findCrossings();
    runs_.clear();
    // One entry more than there are rows, so the runs of row r go from rowStart_[r] up to, but not
    // including, rowStart_[r + 1]. An empty row has two equal entries.
    rowStart_.resize(size_t(height_) + 1);
    for (int32_t r = 0; r < height_; ++r) {
        rowStart_[size_t(r)] = int32_t(runs_.size());
        addRowRuns(r, &crossings_[size_t(r) * MaxCrossings], crossingCount_[size_t(r)]);
    }
    rowStart_[size_t(height_)] = int32_t(runs_.size());
}

// May be called only after a Make that set geometric_. It takes image coordinates, as that polygon
// was made from the unshifted corners.
bool TCellSpans::inside(int32_t x, int32_t y) const
{
    return geometric_->PtInPolygon(x, y);
}

bool TCellSpans::isVertex(int32_t column, int32_t r) const
{
    return std::any_of(
        corners_.begin(), corners_.end(), [&](const TPointI& p) { return p.X == column && p.Y == r; });
}

bool TCellSpans::onHorizontalEdge(int32_t r) const
{
    for (size_t k = 0; k < 4; ++k)
        if (corners_[k].Y == r && corners_[(k + 1) % 4].Y == r)
            return true;
    return false;
}

// Where each edge crosses each row, as the polygon's edges are drawn.
void TCellSpans::findCrossings()
{
    crossings_.resize(size_t(height_) * MaxCrossings);
    crossingCount_.assign(size_t(height_), 0);
    const auto add = [&](int32_t column, int32_t r) {
        if (column >= 0 && column < width_)
            crossings_[size_t(r) * MaxCrossings + crossingCount_[size_t(r)]++] = column;
    };
    for (size_t k = 0; k < 4; ++k)
        TPlaneVertex::TraceEdge(
            corners_[k].X, corners_[k].Y, corners_[(k + 1) % 4].X, corners_[(k + 1) % 4].Y, add);
}

// The edge pixels; on inner rows the stretches between them the polygon's
// mask fills; the inside of horizontal edges.
void TCellSpans::addRowRuns(int32_t r, int32_t* columns, int count)
{
    // Sorting comes first because std::unique removes only neighbouring duplicates, such as a
    // corner reported by both of its edges.
    insertionSort(columns, count, std::less<int32_t>());
    const int crossings = int(std::unique(columns, columns + count) - columns);
    const bool inner = r >= 1 && r < height_ - 1;
    // The common case: one edge on each side and everything between them covered, so a single run
    // needs no merging.
    if (crossings == 2 && inner && !onHorizontalEdge(r)) {
        runs_.push_back({ columns[0] + Left, columns[1] + Left });
        return;
    }
    TColumnRun list[MaxCrossings + 6];
    int listed = 0;
    for (int k = 0; k < crossings; ++k)
        list[listed++] = { columns[k], columns[k] };
    if (inner) {
        // Position of the first crossing that is also a corner, or -1. FillBetweenEdges gets it
        // with the number of crossings and answers with positions in columns, not with column
        // values.
        int vertex = -1;
        for (int k = 0; k < std::min(crossings, 4) && vertex < 0; ++k)
            if (isVertex(columns[k], r))
                vertex = k;
        TPlaneVertex::FillBetweenEdges(crossings, vertex, [&](int a, int b) {
            list[listed++] = { columns[a], columns[b] };
        });
    }
    for (size_t k = 0; k < 4; ++k) {
        const TPointI a = corners_[k], b = corners_[(k + 1) % 4];
        if (a.Y != r || b.Y != r || a.X == b.X)
            continue;
        // The end pixels are left out: an edge from 3 to 8 adds 4 to 7, and one from 3 to 4 adds
        // nothing.
        const int32_t from = std::min(a.X, b.X) + 1, to = std::max(a.X, b.X) - 1;
        if (from <= to)
            list[listed++] = { from, to };
    }
    insertionSort(list, listed, [](const TColumnRun& a, const TColumnRun& b) { return a.From < b.From; });
    const size_t start = runs_.size();
    for (int k = 0; k < listed; ++k) {
        // Joins overlapping and touching runs: 3 to 5 and 6 to 9 become 3 to 9, while 3 to 5 and 7
        // to 9 stay apart. The test against start prevents joining with the previous row's last
        // run, and Left is subtracted because runs_ already holds image columns.
        if (runs_.size() > start && list[k].From <= runs_.back().To - Left + 1)
            runs_.back().To = std::max(runs_.back().To, list[k].To + Left);
        else
            runs_.push_back({ list[k].From + Left, list[k].To + Left });
    }
}
