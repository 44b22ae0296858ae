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

class TPlaneVertex;

struct TColumnRun {
    int32_t From = 0;  // both ends included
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
    template <typename F>
    void ForEachRun(int32_t y, int32_t from, int32_t to, F&& run) const
    {
        if (geometric_) {
            forEachGeometricRun(y, from, to, run);
            return;
        }
        TColumnRun runs[MaxRuns];
        const int count = rowRuns(y, runs);
        for (int k = 0; k < count; ++k) {
            const int32_t first = std::max(runs[k].From, from), last = std::min(runs[k].To, to);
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

    static constexpr int MaxRuns = 16;

private:
    // Runs of row y in image columns, sorted and merged; their count.
    int rowRuns(int32_t y, TColumnRun* runs) const;
    // Edge pixels of row r (box relative), sorted and distinct; their count.
    int edgeColumns(int32_t r, int32_t* columns) const;
    bool isVertex(int32_t column, int32_t r) const;
    bool inside(int32_t x, int32_t y) const;

    template <typename F>
    void forEachGeometricRun(int32_t y, int32_t from, int32_t to, F& run) const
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

    std::array<TPointI, 4> corners_ {};  // box relative
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<TPlaneVertex> geometric_;
};
