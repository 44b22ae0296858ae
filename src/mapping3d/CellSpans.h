// A grid cell's pixels row by row as runs of columns. The runs cover exactly
// the pixels TPlaneVertex::MakeMask sets for the same four corners, but come
// from each row's edge crossings, so no bit mask is made or read. A cell
// whose box is beyond any mask's size is asked of the polygon pixel by pixel,
// as TPlaneVertex does then.
#pragma once

#include "mapping3d/Data3D.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

class TPlaneVertex;

struct TColumnRun {
    int32_t From = 0; // both ends included
    int32_t To = 0;
};

class TCellSpans {
public:
    TCellSpans();
    ~TCellSpans();
    TCellSpans(const TCellSpans&) = delete;
    TCellSpans& operator=(const TCellSpans&) = delete;

    // Corners in order; edges run 0-1, 1-2, 2-3, 3-0.
    void Make(const std::array<TPointI, 4>& corners);

    // The runs of row y (Top..Bottom) that lie in columns from..to, left to
    // right and clipped to them; run(first, last) for each.
    template <typename F> void ForEachRun(int32_t y, int32_t from, int32_t to, F&& run) const
    {
        if (geometric_) {
            forEachGeometricRun(y, from, to, run);
            return;
        }
        const int32_t r = y - Top;
        if (r < 0 || r >= height_)
            return;
        for (int32_t k = rowStart_[size_t(r)]; k < rowStart_[size_t(r) + 1]; ++k) {
            const int32_t first = std::max(runs_[size_t(k)].From, from),
                          last = std::min(runs_[size_t(k)].To, to);
            if (first <= last)
                run(first, last);
        }
    }

    bool Contains(int32_t x, int32_t y) const
    {
        bool found = false;
        ForEachRun(y, x, x, [&](int32_t, int32_t) { found = true; });
        return found;
    }

    // The bounding box, both ends included.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

private:
    static constexpr int MaxCrossings = 8; // two ends of each of four edges

    void findCrossings();
    // Appends the runs of row r (box relative) from its edge crossings.
    void addRowRuns(int32_t r, int32_t* columns, int count);
    bool isVertex(int32_t column, int32_t r) const;
    bool onHorizontalEdge(int32_t r) const;
    bool inside(int32_t x, int32_t y) const;

    template <typename F> void forEachGeometricRun(int32_t y, int32_t from, int32_t to, F& run) const
    {
        for (int32_t x = from; x <= to; ++x) {
            if (!inside(x, y))
                continue;
            const int32_t first = x;
            while (x < to && inside(x + 1, y))
                ++x;
            run(first, x);
        }
    }

    std::array<TPointI, 4> corners_ {}; // box relative
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<TPlaneVertex> geometric_;
    // Per row of the box: edge crossings, then its runs in image columns.
    std::vector<int32_t> crossings_;
    std::vector<uint8_t> crossingCount_;
    std::vector<TColumnRun> runs_;
    std::vector<int32_t> rowStart_;
};
