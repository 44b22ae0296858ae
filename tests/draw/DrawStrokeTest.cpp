// The draw tool's stroke routines, seen through the pieces they hand the pen.
#include "draw/DrawStroke.h"

#include "draw/DrawRecordingPen.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace drawtest;

namespace {

// The stroke is built from state and pen, so both must stay declared above it: members are
// constructed in declaration order. Tests change state and pen.size after that construction, and
// the next drawing call works with the new values.
class DrawStrokeTest : public ::testing::Test {
protected:
    void points(DrawPoint start, DrawPoint end, DrawPoint bend)
    {
        state.Start = start;
        state.End = end;
        state.Third = bend;
    }
    // Only the end of each piece is listed, in drawing order; where a piece begins has to be
    // checked through its from field.
    std::vector<DrawPoint> ends() const
    {
        std::vector<DrawPoint> out;
        for (const Piece& p : pen.pieces)
            out.push_back(p.to);
        return out;
    }

    DrawToolState state;
    RecordingPen pen;
    DrawStroke stroke { state, pen };
};

} // namespace

TEST_F(DrawStrokeTest, SymmetricCurveIsTwoMirroredHalfParabolas)
{
    // The bend's x of 30 is midway between 10 and 50, and both ends share y 50, which makes the
    // case symmetric.
    points({ 10, 50 }, { 50, 50 }, { 30, 20 });
    pen.size = 10;  // step 2, a = 0.075
    stroke.DrawCurve(5);
    // Each y is 20 + a * dx * dx cut to a whole number, with a = 30 / (20 * 20) = 0.075. At x 36
    // that is 20 + 2.7, giving 22, and at x 40 it is 20 + 7.5, giving 27. The first entry is a
    // piece of length 0 at the bend point, and the last repeats the end point as a closing piece.
    const std::vector<DrawPoint> right { { 30, 20 }, { 32, 20 }, { 34, 21 }, { 36, 22 }, { 38, 24 }, { 40, 27 },
        { 42, 30 }, { 44, 34 }, { 46, 39 }, { 48, 44 }, { 50, 50 }, { 50, 50 } };
    std::vector<DrawPoint> expected = right;
    // The left half mirrors the right about x 30, so x becomes 2 * 30 - x: 32 turns into 28 and 50
    // into 10.
    for (const DrawPoint& p : right)
        expected.push_back(DrawPoint { 60 - p.x, p.y });
    EXPECT_EQ(ends(), expected);
    EXPECT_EQ(pen.pieces.front().from, (DrawPoint { 30, 20 }));
    // Each half has 12 pieces, so index 12 is the first one of the left half.
    EXPECT_EQ(pen.pieces[12].from, (DrawPoint { 30, 20 })) << "the left half starts at the bend point again";
    for (const Piece& p : pen.pieces) {
        EXPECT_FALSE(p.tapered) << "the symmetric case is plain, also when tapered";
        EXPECT_EQ(p.color, 5u);
    }
    EXPECT_EQ(state.Start, (DrawPoint { 10, 50 }));
    EXPECT_EQ(state.End, (DrawPoint { 50, 50 }));
    EXPECT_EQ(pen.strokes, 1) << "one stroke per routine";

    pen.pieces.clear();
    stroke.DrawTaperCurve(5);
    EXPECT_EQ(ends(), expected);
}

// Three points on one line give one straight piece whatever the kind.
TEST_F(DrawStrokeTest, CollinearPointsDrawOneStraightPiece)
{
    struct Case {
        DrawPoint bend;
    };
    // The bend lies in turn between the ends, beyond the end, before the start, on the start and
    // on the end. The piece runs from start to end in each case, so a bend outside the segment
    // does not lengthen it.
    for (const DrawPoint bend : { DrawPoint { 5, 5 }, DrawPoint { 40, 40 }, DrawPoint { -30, -30 },
             DrawPoint { 0, 0 }, DrawPoint { 10, 10 } }) {
        SCOPED_TRACE(testing::Message() << bend.x << "," << bend.y);
        points({ 0, 0 }, { 10, 10 }, bend);
        pen.pieces.clear();
        stroke.DrawCurve(1);
        ASSERT_EQ(pen.pieces.size(), 1u);
        EXPECT_EQ(pen.pieces[0].from, (DrawPoint { 0, 0 }));
        EXPECT_EQ(pen.pieces[0].to, (DrawPoint { 10, 10 }));

        pen.pieces.clear();
        state.StartSize = 4;
        state.EndSize = 20;
        stroke.DrawTaperCurve(1);
        ASSERT_EQ(pen.pieces.size(), 1u);
        EXPECT_TRUE(pen.pieces[0].tapered);
        // A single straight piece has to carry the whole size change, hence the fractions 0 to 1
        // between sizes 4 and 20.
        EXPECT_EQ(pen.pieces[0].startFraction, 0.0);
        EXPECT_EQ(pen.pieces[0].endFraction, 1.0);
        EXPECT_EQ(pen.pieces[0].startSize, 4);
        EXPECT_EQ(pen.pieces[0].endSize, 20);
        EXPECT_EQ(pen.pieces[0].color, 77u) << "the chosen palette index, whatever the caller's colour";
    }
    // Huge coordinates: the collinearity test does not overflow.
    points({ -2000000000, -2000000000 }, { 2000000000, 2000000000 }, { 1999999999, 1999999999 });
    pen.pieces.clear();
    // Start and end differ by 4000000000 on each axis, which is beyond int32_t, and the product of
    // two such differences is about 1.6e19, which is beyond int64_t as well.
    stroke.DrawCurve(1);
    EXPECT_EQ(pen.pieces.size(), 1u);
}

TEST_F(DrawStrokeTest, DottedSegmentDashes)
{
    struct Case {
        const char* name;
        DrawPoint start, end;
        int32_t size;
        DotSetting dot;
        std::vector<std::pair<DrawPoint, DrawPoint>> dashes;
    };
    // With the pen size s, a dash is (second dot value - 1) * s long and a new one begins every
    // (second + third) * s. For size 5 and { 1, 3, 1 } that is 10 and 20. A dash may still begin
    // exactly on the end point, which is why the first case closes with a piece of length 0 at
    // 100.
    const std::vector<Case> cases = {
        { "period 20 over length 100", { 0, 0 }, { 100, 0 }, 5, { 1, 3, 1 },
            { { { 0, 0 }, { 10, 0 } }, { { 20, 0 }, { 30, 0 } }, { { 40, 0 }, { 50, 0 } },
                { { 60, 0 }, { 70, 0 } }, { { 80, 0 }, { 90, 0 } }, { { 100, 0 }, { 100, 0 } } } },
        { "length 0 draws one dash of length 0", { 7, 9 }, { 7, 9 }, 5, { 1, 3, 1 }, { { { 7, 9 }, { 7, 9 } } } },
        { "dot length 1 gives single dabs", { 0, 0 }, { 0, 30 }, 4, { 1, 1, 2 },
            { { { 0, 0 }, { 0, 0 } }, { { 0, 12 }, { 0, 12 } }, { { 0, 24 }, { 0, 24 } } } },
        { "period 0 draws nothing", { 0, 0 }, { 50, 0 }, 5, { 1, 0, 0 }, {} },
        { "a dash past the end stops at it", { 0, 0 }, { 25, 0 }, 5, { 1, 4, 1 },
            { { { 0, 0 }, { 15, 0 } }, { { 25, 0 }, { 25, 0 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pen.pieces.clear();
        pen.size = c.size;
        state.DotStart = c.start;
        state.DotEnd = c.end;
        // Start and End get values unlike the dashed segment's, so the checks below would notice
        // if DrawDotLine left its own points in them.
        state.Start = { 1, 2 };
        state.End = { 3, 4 };
        stroke.DrawDotLine(9, c.dot);
        std::vector<std::pair<DrawPoint, DrawPoint>> got;
        for (const Piece& p : pen.pieces)
            got.push_back({ p.from, p.to });
        EXPECT_EQ(got, c.dashes);
        EXPECT_EQ(state.Start, (DrawPoint { 1, 2 }));
        EXPECT_EQ(state.End, (DrawPoint { 3, 4 }));
    }
}

TEST_F(DrawStrokeTest, AngleAndLengthShownInTheCanvasUnit)
{
    state.Settings.Function = dfLine;
    state.Unit = UnitInch;
    state.Dpi = 100;
    pen.size = 5;
    state.Start = { 0, 0 };
    // A 3-4-5 triangle: the distance is 500 and the pen size of 5 is added, so 505 dots at 100 per
    // inch show as 5.05. The angle is the arctangent of 400 / 300, about 53.13 degrees, with y
    // growing downward.
    state.End = { 300, 400 };
    stroke.DrawTaperSegment(5, 1, 3, 1.0, 0.0);
    ASSERT_TRUE(state.ShownAngle && state.ShownLength);
    EXPECT_NEAR(*state.ShownAngle, 53.13, 0.005);
    EXPECT_DOUBLE_EQ(*state.ShownLength, 5.05);

    // Upward: the angle is measured on past 180 degrees.
    state.Unit = UnitDots;
    state.End = { 0, -10 };
    stroke.DrawTaperSegment(5, 1, 3, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(*state.ShownAngle, 270.0);
    // The distance of 10 plus the pen size of 5, with no division because the unit is dots.
    EXPECT_DOUBLE_EQ(*state.ShownLength, 15.0);

    // Dashed segments show the start-end segment, 1 added to each side.
    state.Unit = UnitCm;
    state.Dpi = 254;
    // With 1 added, the sides become 3 and 4 and the length 5. The pen size of 5 brings it to 10
    // dots, which at 254 per inch is 0.1 cm.
    state.End = { 2, 3 };
    stroke.DrawDotLine(3, DotSetting { 1, 1, 1 });
    EXPECT_DOUBLE_EQ(*state.ShownLength, (5.0 + 5.0) / 254 * 2.54);

    // No resolution to divide by: the length box keeps its value.
    state.Unit = UnitInch;
    state.Dpi = 0;
    // A value that the drawing would not produce itself, so that an unwanted write shows.
    state.ShownLength = 42.0;
    stroke.DrawDotLine(3, DotSetting { 1, 1, 1 });
    EXPECT_EQ(*state.ShownLength, 42.0);

    // Not a plain Line: nothing shown.
    state.ShownAngle.reset();
    state.Settings.Function = dfCurve;
    stroke.DrawTaperSegment(5, 1, 3, 1.0, 0.0);
    EXPECT_FALSE(state.ShownAngle);
}

TEST_F(DrawStrokeTest, TaperFractionsAreBoundedAndRunFromStartToEnd)
{
    state.Start = { 0, 0 };
    state.End = { 10, 0 };
    // The last two arguments are the end fraction and then the start fraction. 1.7 is held to 1
    // and -0.5 to 0.
    stroke.DrawTaperSegment(2, 30, 1, 1.7, -0.5);
    ASSERT_EQ(pen.pieces.size(), 1u);
    EXPECT_EQ(pen.pieces[0].startFraction, 0.0);
    EXPECT_EQ(pen.pieces[0].endFraction, 1.0);

    pen.pieces.clear();
    pen.size = 10;
    points({ 0, 60 }, { 80, 40 }, { 30, 0 });
    state.StartSize = 2;
    state.EndSize = 30;
    stroke.DrawTaperCurve(1);
    ASSERT_GT(pen.pieces.size(), 4u);
    // First arm from the bend point out to the start, then the second to the end.
    EXPECT_EQ(pen.pieces.front().from, (DrawPoint { 30, 0 }));
    // The bend point counts as the middle of the taper: the first arm runs from 0.5 down towards 0
    // at the start, the second from 0.5 up towards 1 at the end.
    EXPECT_NEAR(pen.pieces.front().startFraction, 0.5, 1e-12);
    EXPECT_EQ(pen.pieces.back().to, (DrawPoint { 80, 40 }));
    // Finds the piece that closes the first arm. The ASSERT after the loop keeps the index valid
    // if no piece ends at the start point.
    size_t toStart = 0;
    while (toStart < pen.pieces.size() && !(pen.pieces[toStart].to == DrawPoint { 0, 60 }))
        ++toStart;
    ASSERT_LT(toStart, pen.pieces.size());
    EXPECT_LT(pen.pieces[toStart].startFraction, 0.1) << "near StartSize at the start point";
    EXPECT_GT(pen.pieces.back().startFraction, 0.9) << "near EndSize at the end point";
    // Both fractions are checked against both bounds, because on the first arm they fall along the
    // drawing direction and the start fraction can be the larger one.
    for (const Piece& p : pen.pieces) {
        EXPECT_TRUE(p.tapered);
        EXPECT_GE(p.startFraction, 0.0);
        EXPECT_LE(p.endFraction, 1.0);
        EXPECT_GE(p.endFraction, 0.0);
        EXPECT_LE(p.startFraction, 1.0);
    }
    EXPECT_EQ(state.Start, (DrawPoint { 0, 60 }));
    EXPECT_EQ(state.End, (DrawPoint { 80, 40 }));
}

TEST_F(DrawStrokeTest, GeneralCurvePassesItsPointsAndStaysNearThem)
{
    pen.size = 4;
    // The bend's x is not midway and the ends differ in height, so the mirrored case does not
    // apply.
    points({ 0, 60 }, { 80, 40 }, { 30, 0 });
    stroke.DrawCurve(1);
    ASSERT_FALSE(pen.pieces.empty());
    EXPECT_EQ(pen.pieces.front().from, (DrawPoint { 30, 0 }));
    bool reachedStart = false;
    for (const Piece& p : pen.pieces) {
        reachedStart = reachedStart || p.to == DrawPoint { 0, 60 };
        // The limits are the box around the three points, 0 to 80 by 0 to 60, widened by 2 on each
        // side.
        EXPECT_GE(p.to.x, -2);
        EXPECT_LE(p.to.x, 82);
        EXPECT_GE(p.to.y, -2);
        EXPECT_LE(p.to.y, 62);
    }
    EXPECT_TRUE(reachedStart);
    EXPECT_EQ(pen.pieces.back().to, (DrawPoint { 80, 40 }));
}

TEST_F(DrawStrokeTest, DashedCurveTakesTheGeneralCaseForSymmetricPoints)
{
    pen.size = 2;
    // The same points as in the symmetric test above, where the undashed curve takes the mirrored
    // path.
    points({ 10, 50 }, { 50, 50 }, { 30, 20 });
    state.DotStart = { 1, 1 };
    stroke.DrawDotCurve(3, DotSetting { 1, 3, 1 });
    ASSERT_GT(pen.pieces.size(), 4u);
    for (const Piece& p : pen.pieces) {
        for (const DrawPoint q : { p.from, p.to }) {
            // The box around the three points with 1 dot of slack for rounding; both ends of each
            // dash must lie in it.
            EXPECT_GE(q.x, 9);
            EXPECT_LE(q.x, 51);
            EXPECT_GE(q.y, 19);
            EXPECT_LE(q.y, 51);
        }
    }
    // Both arms dash: pieces on both sides of the bend point.
    bool left = false, right = false;
    for (const Piece& p : pen.pieces) {
        // The limits keep 5 dots away from the bend's x of 30, so a dash at the bend point itself
        // counts for neither arm.
        left = left || p.to.x < 25;
        right = right || p.to.x > 35;
    }
    EXPECT_TRUE(left && right);
    EXPECT_EQ(state.DotStart, (DrawPoint { 1, 1 })) << "the dashed segment is not touched";

    pen.pieces.clear();
    stroke.DrawDotCurve(3, DotSetting { 1, 0, 0 });
    EXPECT_TRUE(pen.pieces.empty()) << "period 0 draws no dash";
}

// An end point on the parabola's axis (the bend point's fallback slope puts
// it there) leaves the arm's coefficient undefined: the arm goes straight.
TEST_F(DrawStrokeTest, ArmOnTheAxisIsDrawnStraight)
{
    pen.size = 1;
    points({ 1, 3 }, { -1, 3 }, { 0, 0 });
    stroke.DrawDotCurve(3, DotSetting { 1, 1, 0 });
    ASSERT_FALSE(pen.pieces.empty());
    for (const Piece& p : pen.pieces)
        for (const DrawPoint q : { p.from, p.to }) {
            // The box of the three points is -1 to 1 by 0 to 3. A coefficient that became infinite
            // or huge would throw the pieces far outside it.
            EXPECT_GE(q.x, -2);
            EXPECT_LE(q.x, 2);
            EXPECT_GE(q.y, -1);
            EXPECT_LE(q.y, 4);
        }
    bool reachesStart = false;
    for (const Piece& p : pen.pieces)
        reachesStart = reachesStart || p.to == DrawPoint { 1, 3 };
    // Staying in the box is not enough, since pieces gathered at the bend point would pass that
    // too; the arm must also arrive at its end.
    EXPECT_TRUE(reachesStart);
}
