#include "mapping3d/CellSpans.h"
#include "imaging/PlaneVertex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Quad = std::array<TPointI, 4>;

// Rows of '#' and '.', one per image row of the box grown by a pixel on
// each side: from the runs, and from the polygon's own mask.
std::string fromRuns(const Quad& q)
{
    TCellSpans cell;
    cell.Make(q);
    std::string rows;
    for (int32_t y = cell.Top - 1; y <= cell.Bottom + 1; ++y) {
        std::string row(size_t(cell.Right - cell.Left + 3), '.');
        cell.ForEachRun(y, cell.Left - 1, cell.Right + 1, [&](int32_t first, int32_t last) {
            for (int32_t x = first; x <= last; ++x)
                row[size_t(x - cell.Left + 1)] = '#';
        });
        rows += row + '\n';
    }
    return rows;
}

std::string fromPolygon(const Quad& q)
{
    TPlaneVertex polygon;
    polygon.MakeMask({ q[0].X, q[0].Y }, { q[1].X, q[1].Y }, { q[2].X, q[2].Y }, { q[3].X, q[3].Y });
    std::string rows;
    for (int32_t y = polygon.Top - 1; y <= polygon.Bottom + 1; ++y) {
        std::string row(size_t(polygon.Right - polygon.Left + 3), '.');
        for (int32_t x = polygon.Left - 1; x <= polygon.Right + 1; ++x)
            if (polygon.PtInPolygon(x, y))
                row[size_t(x - polygon.Left + 1)] = '#';
        rows += row + '\n';
    }
    return rows;
}

} // namespace

TEST(CellSpans, CoverThePolygonsMaskExactly)
{
    const Quad cases[] = {
        { { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } } }, // square: horizontal and vertical edges
        { { { 2, 1 }, { 23, -1 }, { 21, 19 }, { 0, 22 } } }, // bent cell of a grid
        { { { 5, 0 }, { 10, 5 }, { 5, 10 }, { 0, 5 } } }, // diamond: a corner alone on a row
        { { { 0, 0 }, { 30, 4 }, { 6, 7 }, { 2, 25 } } }, // concave
        { { { 0, 0 }, { 12, 12 }, { 12, 0 }, { 0, 12 } } }, // crossed edges
        { { { 0, 0 }, { 9, 0 }, { 4, 0 }, { 2, 0 } } }, // flat on one row
        { { { 3, 3 }, { 3, 3 }, { 3, 3 }, { 3, 3 } } }, // one point
        { { { 0, 0 }, { 0, 8 }, { 0, 3 }, { 0, 1 } } }, // one column
        { { { 0, 0 }, { 40, 1 }, { 41, 2 }, { 1, 1 } } }, // thin sliver
        { { { -7, -3 }, { 5, -9 }, { 6, 4 }, { -8, 6 } } }, // negative corners
    };
    for (const Quad& q : cases) {
        SCOPED_TRACE(testing::Message() << q[0].X << "," << q[0].Y << " " << q[1].X << "," << q[1].Y << " "
                                        << q[2].X << "," << q[2].Y << " " << q[3].X << "," << q[3].Y);
        EXPECT_EQ(fromRuns(q), fromPolygon(q));
    }
    // Random quadrilaterals of every shape, small enough to see a failure.
    std::mt19937 random(71);
    std::uniform_int_distribution<int32_t> coordinate(-4, 28);
    int differing = 0;
    for (int k = 0; k < 3000; ++k) {
        Quad q;
        for (TPointI& p : q)
            p = { coordinate(random), coordinate(random) };
        if (fromRuns(q) != fromPolygon(q) && ++differing <= 3)
            ADD_FAILURE() << fromRuns(q) << "\n" << fromPolygon(q);
    }
    EXPECT_EQ(differing, 0);
}

TEST(CellSpans, ABoxBeyondAnyMaskIsAskedOfThePolygon)
{
    // Far too wide for a mask: both sides answer geometrically.
    const Quad q { { { 0, 0 }, { 3 << 20, 0 }, { 3 << 20, 10 }, { 0, 10 } } };
    TCellSpans cell;
    cell.Make(q);
    TPlaneVertex polygon;
    polygon.MakeMask({ 0, 0 }, { 3 << 20, 0 }, { 3 << 20, 10 }, { 0, 10 });
    ASSERT_FALSE(polygon.Mask);
    for (int32_t y = -1; y <= 11; ++y) {
        std::string runs(20, '.'), expected(20, '.');
        cell.ForEachRun(y, -2, 17, [&](int32_t first, int32_t last) {
            for (int32_t x = first; x <= last; ++x)
                runs[size_t(x + 2)] = '#';
        });
        for (int32_t x = -2; x <= 17; ++x)
            if (polygon.PtInPolygon(x, y))
                expected[size_t(x + 2)] = '#';
        EXPECT_EQ(runs, expected) << "row " << y;
    }
}
