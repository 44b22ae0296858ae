#include "Mapping3DFixtures.h"

#include "mapping3d/BaseLineGrid.h"

#include <gtest/gtest.h>

using namespace basegeo;

namespace {

TBaseLine lineOf(std::initializer_list<TPointI> points)
{
    TBaseLine line;
    for (TPointI p : points)
        line.Points[size_t(line.Count++)] = p;
    line.MeasureLengths();
    return line;
}

// Clicks the lines in: vertical ones first, then horizontal ones.
void drawLines(TBaseLineGrid& base, std::initializer_list<std::initializer_list<TPointI>> vertical,
    std::initializer_list<std::initializer_list<TPointI>> horizontal)
{
    base.StartVertical();
    int direction = 0;
    for (const auto& set : { vertical, horizontal }) {
        if (direction == 1)
            base.StartHorizontal();
        bool first = true;
        for (const auto& line : set) {
            if (!first)
                ASSERT_TRUE(base.NextLine());
            first = false;
            for (TPointI p : line)
                ASSERT_TRUE(base.AddPoint(p.X, p.Y));
        }
        ++direction;
    }
}

struct BaseFixture : ::testing::Test {
    TData3D data;
    TGridEditor editor { &data };
    TBaseLineGrid base { editor };
    BaseFixture()
    {
        base.ImageWidth = 300;
        base.ImageHeight = 200;
    }
    void draw(std::initializer_list<std::initializer_list<TPointI>> vertical,
        std::initializer_list<std::initializer_list<TPointI>> horizontal)
    {
        drawLines(base, vertical, horizontal);
    }
    const TGridData& grid() const { return data.Grids[size_t(editor.CurrentGrid)]; }
    TPointI at(int r, int c) const { return { grid().At(r, c).X, grid().At(r, c).Y }; }
};

} // namespace

TEST(BaseGeometry, IntersectionsAndClamping)
{
    struct Case {
        TPointI p, q, r, s, expected;
    } cases[] = {
        { { 0, 0 }, { 100, 100 }, { 0, 100 }, { 100, 0 }, { 50, 50 } },
        { { 30, 0 }, { 30, 90 }, { 0, 10 }, { 90, 40 }, { 30, 20 } },  // upright line gives x exactly
        { { 0, 5 }, { 10, 5 }, { 0, 0 }, { 10, 20 }, { 2, 5 } },  // level line gives y exactly
        { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 20, 10 }, { 15, 5 } },  // parallel: midpoint of q and s
        { { 0, 0 }, { 10, 10 }, { 0, 0 }, { 0, 0 }, { 5, 5 } },  // degenerate second line
        { { 0, 0 }, { 10, 10 }, { 500, 0 }, { 510, -20 }, { 299, 199 } },  // crossing off the canvas
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectLines(c.p, c.q, c.r, c.s, 300, 200), c.expected)
            << c.p.X << "," << c.p.Y << " " << c.r.X << "," << c.r.Y;
}

TEST(BaseGeometry, PointAtLengthFollowsTheLengths)
{
    const TBaseLine line = lineOf({ { 0, 0 }, { 30, 0 }, { 30, 40 } });  // 30 then 40, whole 70
    EXPECT_EQ(line.Lengths[0], 70);
    EXPECT_EQ(PointAtLength(line, 0, 7), (TPointI { 0, 0 }));
    EXPECT_EQ(PointAtLength(line, 7, 7), (TPointI { 30, 40 }));
    EXPECT_EQ(PointAtLength(line, 3, 7), (TPointI { 30, 0 }));  // exactly a point's length
    EXPECT_EQ(PointAtLength(line, 1, 7), (TPointI { 10, 0 }));
    EXPECT_EQ(PointAtLength(line, 5, 7), (TPointI { 30, 20 }));
    EXPECT_EQ(Midpoint({ -3, 5 }, { 0, 0 }), (TPointI { -1, 2 }));
    EXPECT_EQ(Distance({ 0, 0 }, { 3, 5 }), 5);
}

TEST_F(BaseFixture, TooFewUsableLinesRegisterNothing)
{
    // One vertical line of five points and two horizontal lines.
    draw({ { { 10, 10 }, { 10, 30 }, { 10, 50 }, { 10, 70 }, { 10, 90 } } },
        { { { 0, 10 }, { 100, 10 } }, { { 0, 90 }, { 100, 90 } } });
    EXPECT_FALSE(base.CanFinish());
    EXPECT_EQ(base.Build(true), TBaseResult::TooFewLines);
    EXPECT_EQ(data.GridCount, 0);
    EXPECT_EQ(data.SlotGrids[0].Count, 0);
    EXPECT_EQ(editor.Undo.GridCount, 0);

    // A second vertical line of a single point is dropped in the working copy
    // only: still too few, and the drawn point stays.
    draw({ { { 10, 10 }, { 10, 90 } }, { { 90, 10 } } }, { { { 0, 10 }, { 100, 10 } }, { { 0, 90 }, { 100, 90 } } });
    EXPECT_EQ(base.Build(true), TBaseResult::TooFewLines);
    EXPECT_EQ(base.Lines[0].Lines[1].Count, 1);
    EXPECT_EQ(data.GridCount, 0);
}

TEST_F(BaseFixture, ArrangementReversesSortsAndJoinsCorners)
{
    // Vertical lines clicked right to left, the right one bottom to top; the
    // horizontal lines overshoot the verticals.
    draw({ { { 200, 100 }, { 200, 0 } }, { { 0, 0 }, { 0, 100 } } },
        { { { -0, 0 }, { 220, 0 } }, { { 0, 100 }, { 230, 100 } } });
    ASSERT_EQ(base.Arrange(false), TBaseResult::Built);
    EXPECT_TRUE(base.OrientationUpright);
    const TBaseLine& left = base.Work[0].Lines[0];
    const TBaseLine& right = base.Work[0].Lines[1];
    EXPECT_EQ(left.First(), (TPointI { 0, 0 }));
    EXPECT_EQ(right.First(), (TPointI { 200, 0 }));
    EXPECT_EQ(right.Last(), (TPointI { 200, 100 }));
    // The horizontal ends meet the right vertical line.
    EXPECT_EQ(base.Work[1].Lines[0].Last(), (TPointI { 200, 0 }));
    EXPECT_EQ(base.Work[1].Lines[1].Last(), (TPointI { 200, 100 }));
    EXPECT_EQ(base.Work[1].Lines[1].Lengths[0], 200);
    // The clicked lines themselves are kept as drawn.
    EXPECT_EQ(base.Lines[0].Lines[0].First(), (TPointI { 200, 100 }));

    // Two parallel end segments at a corner meet at the midpoint of their ends.
    TBaseLineGrid other(editor);
    other.ImageWidth = 300;
    other.ImageHeight = 200;
    // The first horizontal segment is upright too.
    drawLines(other, { { { 10, 10 }, { 10, 100 } }, { { 150, 10 }, { 150, 100 } } },
        { { { 20, 20 }, { 20, 40 }, { 140, 20 } }, { { 10, 100 }, { 150, 100 } } });
    ASSERT_EQ(other.Arrange(false), TBaseResult::Built);
    EXPECT_EQ(other.Work[0].Lines[0].First(), (TPointI { 15, 15 }));
}

TEST_F(BaseFixture, MeasuredAreaGivesTheGridSize)
{
    struct Case {
        int32_t width, columns, cellWidth;
    } cases[] = { { 205, 11, 20 }, { 10, 2, 10 }, { 40, 3, 20 } };
    for (const Case& c : cases) {
        TData3D d;
        TGridEditor e(&d);
        TBaseLineGrid b(e);
        b.ImageWidth = 300;
        b.ImageHeight = 200;
        b.StartVertical();
        b.AddPoint(0, 0);
        b.AddPoint(0, 100);
        b.NextLine();
        b.AddPoint(c.width, 0);
        b.AddPoint(c.width, 100);
        b.StartHorizontal();
        b.AddPoint(0, 0);
        b.AddPoint(c.width, 0);
        b.NextLine();
        b.AddPoint(0, 100);
        b.AddPoint(c.width, 100);
        ASSERT_EQ(b.Build(true), TBaseResult::Built) << c.width;
        EXPECT_EQ(b.MeasureBaseArea(), (TPointI { c.width, 100 }));
        EXPECT_EQ(d.Grids[0].Columns, c.columns) << c.width;
        EXPECT_EQ(d.Grids[0].CellWidth, c.cellWidth) << c.width;
        EXPECT_EQ(d.Grids[0].Rows, 6);
        EXPECT_EQ(d.Grids[0].CellHeight, 20);
    }
}

TEST_F(BaseFixture, TwoByTwoLinesGiveBorderByLengthAndStraightInside)
{
    // The top line is bent: its points are spread by length along it.
    draw({ { { 0, 0 }, { 0, 80 } }, { { 200, 0 }, { 200, 80 } } },
        { { { 0, 0 }, { 100, 0 }, { 200, 0 } }, { { 0, 80 }, { 200, 80 } } });
    ASSERT_EQ(base.Build(true), TBaseResult::Built);
    ASSERT_EQ(data.GridCount, 1);
    EXPECT_EQ(data.SlotGrids[0].Count, 1);
    EXPECT_EQ(data.FittingCells[0], (TPointI { -1, -1 }));
    ASSERT_EQ(grid().Columns, 11);
    ASSERT_EQ(grid().Rows, 5);
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(at(0, c), (TPointI { c * 20, 0 }));
        EXPECT_EQ(at(4, c), (TPointI { c * 20, 80 }));
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 11; ++c) {
            EXPECT_EQ(at(r, c), (TPointI { c * 20, r * 20 })) << r << "," << c;
            EXPECT_EQ(grid().At(r, c).State, 1);
        }
}

TEST_F(BaseFixture, AnInnerLineStretchesAndShiftsItsRow)
{
    // The middle line lies at 30 % on the first and last rows, at 50 % on
    // the middle row (y 40).
    draw({ { { 0, 0 }, { 0, 80 } }, { { 60, 0 }, { 100, 40 }, { 60, 80 } }, { { 200, 0 }, { 200, 80 } } },
        { { { 0, 0 }, { 200, 0 } }, { { 0, 80 }, { 200, 80 } } });
    ASSERT_EQ(base.Build(false), TBaseResult::Built);
    ASSERT_EQ(grid().Columns, 11);
    ASSERT_EQ(grid().Rows, 5);
    // The row gaps come last and share the records: two horizontal lines
    // make one gap over all five rows.
    EXPECT_EQ(base.SegmentSpans[0].StartIndex, 0);
    EXPECT_EQ(base.SegmentSpans[0].EndIndex, 4);
    base.MeasureLineSpacing(0, 0);
    base.MeasureLineSpacing(0, 4);
    base.MeasureLineSpacing(0, 2);
    EXPECT_NEAR(base.SegmentSpans[0].FirstSpan, 0.3, 1e-9);
    EXPECT_NEAR(base.SegmentSpans[0].LastSpan, 0.3, 1e-9);
    EXPECT_NEAR(base.SegmentSpans[0].ExpectedSpan, 0.3, 1e-9);
    EXPECT_NEAR(base.SegmentSpans[1].RowSpan, 0.5, 0.01);
    // Row 2: gap 0 stretched by 50 / 30 from x 0, gap 1 first shifted by 40
    // then shrunk by 50 / 70 from its first column.
    const int32_t row2[] = { 0, 33, 66, 100, 120, 134, 148, 162, 177, 191, 200 };
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(at(2, c).X, row2[c]) << c;
    // The border rows stay as the lines give them.
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(at(0, c).X, c * 20);
        EXPECT_EQ(at(4, c).X, c * 20);
    }
}

TEST_F(BaseFixture, UprightTest)
{
    struct Case {
        TPointI v0, v1, h0, h1;
        bool upright;
    } cases[] = {
        { { 100, 0 }, { 100, 500 }, { 0, 0 }, { 0, 300 }, true },  // vertical line upright
        { { 0, 0 }, { 300, 200 }, { 0, 0 }, { 300, 200 }, false },  // both quotients 1
        { { 0, 0 }, { 300, 200 }, { 0, 0 }, { 300, 100 }, true },  // flat horizontal (3)
        { { 0, 0 }, { 100, 0 }, { 0, 0 }, { 0, 100 }, false },  // level "vertical", upright "horizontal"
        { { 0, 0 }, { 100, 0 }, { 0, 0 }, { 100, 0 }, true },  // level horizontal: unbounded
    };
    for (const Case& c : cases) {
        base.Work[0].Lines[0] = lineOf({ c.v0, c.v1 });
        base.Work[1].Lines[0] = lineOf({ c.h0, c.h1 });
        EXPECT_EQ(base.IsBaseLayoutUpright(), c.upright) << c.v1.X << "," << c.v1.Y << " " << c.h1.X << "," << c.h1.Y;
    }
}

TEST_F(BaseFixture, LineButtons)
{
    base.StartVertical();
    EXPECT_FALSE(base.NextLine()) << "the last line needs two points";
    base.AddPoint(1, 1);
    base.AddPoint(1, 2);
    ASSERT_TRUE(base.NextLine());
    base.AddPoint(5, 1);
    base.AddPoint(5, 2);
    ASSERT_TRUE(base.NextLine());
    // A, B with points, C empty: delete line leaves only A.
    base.DeleteLine();
    EXPECT_EQ(base.Lines[0].Count, 1);
    EXPECT_EQ(base.Lines[0].Lines[0].Count, 2);
    base.DeletePoint();
    EXPECT_EQ(base.Lines[0].Lines[0].Count, 1);
    EXPECT_TRUE(base.Edited);
    // 50 points a line, five lines a direction.
    base.Reset();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(base.AddPoint(i, i));
    EXPECT_FALSE(base.AddPoint(60, 60));
    for (int k = 1; k < 5; ++k) {
        ASSERT_TRUE(base.NextLine());
        base.AddPoint(k, 0);
        base.AddPoint(k, 9);
    }
    EXPECT_FALSE(base.NextLine());
    EXPECT_EQ(base.Lines[0].Count, 5);
}

TEST_F(BaseFixture, NewGridRefusedWhenFullBeforeAnythingIsWritten)
{
    for (int i = 0; i < MaxGrids; ++i)
        m3d::addGrid(data, m3d::makeGrid(2, 2, 5, 5), 1);
    draw({ { { 0, 0 }, { 0, 80 } }, { { 200, 0 }, { 200, 80 } } },
        { { { 0, 0 }, { 200, 0 } }, { { 0, 80 }, { 200, 80 } } });
    EXPECT_EQ(base.Build(true), TBaseResult::GridsFull);
    EXPECT_EQ(data.GridCount, MaxGrids);
    EXPECT_EQ(data.SlotGrids[0].Count, 0);
    EXPECT_EQ(editor.Undo.GridCount, 0) << "no snapshot taken";
    EXPECT_FALSE(base.Defined);
}
