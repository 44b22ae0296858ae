// Spray along a shape: where the copies land and how they are turned on a
// circle, a line, a free path, a rectangle and a curve of three clicks; the
// gap in each unit at the fixed 160 pixels per inch; a run with the mirror
// images of Both taken back and redone as one step; and the inputs that
// place nothing.
#include "VecTestSupport.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecSpray.h"
#include "vector/VectorUndo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace vectest;

namespace {

constexpr double Pi = std::numbers::pi;

struct VecSpray : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    int32_t groups = 0;
    TileRect dirty { INT_MAX, INT_MAX, 0, 0 };
    TVecSpray spray;

    // A horizontal stroke 20 pixels long: its middle is where a copy
    // stands, its direction how far it was turned.
    void SetUp() override
    {
        list.push_back(line({ 0, 10 }, { 20, 10 }));
        list.back()->Selected = 1;
    }
    // The list back to the stroke alone, selected.
    void fresh()
    {
        list.clear();
        SetUp();
    }
    void run(int shape, bool useCount, double count, double cm = 0, int position = SprayCentre)
    {
        spray.Controls.Shape = shape;
        spray.Controls.UseCount = useCount;
        spray.Controls.Count = count;
        spray.Controls.CmValue = cm;
        spray.Controls.Position = position;
        TSprayTarget target { list, 0, &undo, groups };
        spray.RunSpray(target, dirty);
    }
    // The shape's outline, its ends as the drag points.
    void setPath(const std::vector<QPoint>& points)
    {
        spray.SprayPath = points;
        if (points.empty())
            return;
        spray.SprayStartX = points.front().x();
        spray.SprayStartY = points.front().y();
        spray.SprayEndX = points.back().x();
        spray.SprayEndY = points.back().y();
    }
    void path(std::initializer_list<QPoint> points) { setPath(points); }
    size_t copies() const { return list.size() - 1; }
    QPointF middle(size_t i) const { return (list[i]->Points.front() + list[i]->Points.back()) / 2; }
    // Degrees counter-clockwise on the screen, within (-180, 180].
    double turn(size_t i) const
    {
        const QPointF d = list[i]->Points.back() - list[i]->Points.front();
        return std::atan2(-d.y(), d.x()) * 180 / Pi;
    }
    static double wrapped(double degrees)
    {
        const double w = std::fmod(degrees, 360);
        return w > 180 ? w - 360 : (w <= -180 ? w + 360 : w);
    }
    // The frame is centred in whole pixels: a copy turned off the axes may
    // stand a pixel or two away.
    void expectAt(size_t i, QPointF at, double by = 1) const
    {
        EXPECT_NEAR(middle(i).x(), at.x(), by) << "copy " << i;
        EXPECT_NEAR(middle(i).y(), at.y(), by) << "copy " << i;
    }
};

} // namespace

TEST_F(VecSpray, CircleByCountStandsAtTheHoursAndTurnsWithTheCircle)
{
    const struct {
        int position;
        QPointF shift; // away from the circle at 12 o'clock, per quarter of the diagonal (5)
    } cases[] = { { SprayCentre, { 0, 0 } }, { SprayLeft, { 0, -5 } }, { SprayRight, { 0, 5 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        fresh();
        path({ { 100, 100 }, { 100, 50 } });
        run(SprayCircle, true, 4, 0, c.position);
        ASSERT_EQ(copies(), 4u);
        // 12, 3, 6 and 9 o'clock; Left moves outward, Right inward.
        const double out = c.shift.y();
        expectAt(1, { 100, 50 + out });
        expectAt(2, { 150 - out, 100 });
        expectAt(3, { 100, 150 - out });
        expectAt(4, { 50 + out, 100 });
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(wrapped(turn(i + 1)), wrapped(-90.0 * i), 0.5);
        EXPECT_TRUE(list[0]->Selected);
        EXPECT_FALSE(list[1]->Selected);
    }
}

TEST_F(VecSpray, CircleTurnsAddUpInWholeDegrees)
{
    path({ { 200, 200 }, { 300, 200 } });
    run(SprayCircle, true, 7);
    ASSERT_EQ(copies(), 7u);
    // -360 / 7 = -51 in integers: the seventh copy stands at -306 degrees.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(wrapped(turn(i + 1)), wrapped(-51.0 * i), 0.5) << i;
    EXPECT_NEAR(wrapped(turn(7)), wrapped(-306), 0.5);
}

TEST_F(VecSpray, CircleByAngleStep)
{
    const struct {
        double step;
        std::vector<double> at; // degrees from 12 o'clock, clockwise
    } cases[] = { { 100, { 0, 100, 200, 300 } }, { 90, { 0, 90, 180, 270 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        fresh();
        path({ { 100, 100 }, { 100, 0 } });
        run(SprayCircle, false, 1, c.step);
        ASSERT_EQ(copies(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            const double w = c.at[i] * Pi / 180;
            expectAt(i + 1, { 100 + 100 * std::sin(w), 100 - 100 * std::cos(w) }, 2.5);
            EXPECT_NEAR(wrapped(turn(i + 1)), wrapped(-c.at[i]), 0.5);
        }
    }
}

TEST_F(VecSpray, CircleStepBelowOneDegreeStillCloses)
{
    path({ { 50, 50 }, { 60, 50 } });
    run(SprayCircle, false, 1, 0);
    EXPECT_EQ(copies(), 360u);
}

TEST_F(VecSpray, ObliqueByCountLeavesTheEndPointOut)
{
    path({ { 0, 0 }, { 300, 0 } });
    run(SprayOblique, true, 3);
    ASSERT_EQ(copies(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        expectAt(i + 1, { 100.0 * i, 0 });
        EXPECT_NEAR(turn(i + 1), 0, 0.01);
    }
    // All copies form one group of their own.
    EXPECT_NE(GroupOf(list[1]->GroupCode), 0);
    EXPECT_EQ(list[1]->GroupCode, list[3]->GroupCode);
    EXPECT_EQ(list[0]->GroupCode, 0);
}

TEST_F(VecSpray, ObliqueCopiesTakeTheLinesDirection)
{
    path({ { 0, 100 }, { 100, 0 } });
    run(SprayOblique, false, 1, 50);
    // Length 141: two copies 50 apart, each turned by 45 degrees.
    ASSERT_EQ(copies(), 2u);
    expectAt(1, { 0, 100 });
    expectAt(2, { 35, 65 });
    EXPECT_NEAR(turn(1), 45, 0.5);
    EXPECT_NEAR(turn(2), 45, 0.5);
}

TEST_F(VecSpray, FreePathByGapAndByCount)
{
    const struct {
        bool useCount;
        double count, gap;
        std::vector<double> at;
    } cases[] = {
        { false, 1, 30, { 0, 30, 60 } }, // the step point at 90 gets none
        { true, 4, 0, { 0, 25, 50, 75 } },
        { true, 3, 0, { 0, 33, 66 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        fresh();
        path({ { 0, 0 }, { 100, 0 } });
        run(SprayFree, c.useCount, c.count, c.gap);
        ASSERT_EQ(copies(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            expectAt(i + 1, { c.at[i], 0 });
            EXPECT_NEAR(turn(i + 1), 0, 0.01);
        }
    }
}

TEST_F(VecSpray, ACountLongerThanThePathPutsEveryCopyOnTheFirstPoint)
{
    path({ { 10, 10 }, { 13, 10 } });
    run(SprayFree, true, 5);
    ASSERT_EQ(copies(), 5u);
    for (size_t i = 1; i <= 5; ++i) {
        expectAt(i, { 10, 10 });
        EXPECT_NEAR(turn(i), 0, 0.01);
    }
}

TEST_F(VecSpray, FreePathCopiesFollowItsBends)
{
    // Right 60, then down 60, gap 30: the copies on the second leg point down.
    path({ { 0, 0 }, { 60, 0 }, { 60, 60 } });
    run(SprayFree, false, 1, 30);
    ASSERT_EQ(copies(), 4u);
    expectAt(1, { 0, 0 });
    expectAt(3, { 60, 0 });
    EXPECT_NEAR(turn(1), 0, 0.5);
    EXPECT_NEAR(turn(3), -90, 0.5);
    EXPECT_NEAR(turn(4), -90, 0.5);
}

TEST_F(VecSpray, GapReadingAtAFixedResolution)
{
    const struct {
        int unit;
        double value;
        int shape;
        int32_t gap;
        bool fits;
    } cases[] = {
        { 1, 0.5, SprayFree, 80, true }, // inches
        { 2, 1, SprayFree, 62, true }, // trunc(62.99)
        { 0, 0.5, SprayFree, 1, true }, { 0, 45.7, SprayFree, 45, true }, { 0, 3e9, SprayFree, 80, false },
        { 0, 0, SprayFree, 7, true }, // nothing read
        { 0, 30, SprayCircle, 7, true }, // degrees, not a gap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        spray.SprayGap = 7;
        spray.Controls.Unit = c.unit;
        spray.Controls.CmValue = c.value;
        spray.Controls.Shape = c.shape;
        EXPECT_EQ(spray.ReadSprayGap(), c.fits);
        EXPECT_EQ(spray.SprayGap, c.gap);
    }
}

TEST_F(VecSpray, CountGapMeasuresThePathInWholePixels)
{
    spray.Controls.UseCount = true;
    spray.Controls.Count = 4;
    spray.Controls.Shape = SprayFree;
    // trunc(5) + trunc(5.83) = 10 over 4.
    EXPECT_EQ(spray.ComputeSprayGap({ { 0, 0 }, { 3, 4 }, { 6, 9 } }), 2);
    // An ellipse of half axes 50 and 30 by its perimeter (255).
    spray.Controls.Shape = SprayEllipse;
    spray.SprayStartX = 0;
    spray.SprayStartY = 0;
    spray.SprayEndX = 100;
    spray.SprayEndY = 60;
    EXPECT_EQ(spray.ComputeSprayGap({ { 0, 0 }, { 1, 0 } }), 63);
    spray.Controls.Shape = SprayCircle;
    EXPECT_EQ(spray.ComputeSprayGap({ { 0, 0 }, { 100, 0 } }), 1);
}

TEST_F(VecSpray, RectangleDirectionsSnapToTheEdges)
{
    const struct {
        double d;
        double leftward, rightward;
    } cases[] = {
        { -3 * Pi / 4, -Pi / 2, Pi },
        { -Pi / 4, 0, -Pi / 2 },
        { Pi / 4, Pi / 2, 0 },
        { 3 * Pi / 4, Pi, Pi / 2 },
        { 0, 0, 0 },
        { Pi / 2, Pi / 2, Pi / 2 },
        { -Pi / 2, -Pi / 2, -Pi / 2 },
        { Pi, Pi, Pi },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(SnapRectangleDirection(c.d, true), c.leftward);
        EXPECT_EQ(SnapRectangleDirection(c.d, false), c.rightward);
    }
}

TEST_F(VecSpray, RectangleCopiesTakeOnlyTheFourDirections)
{
    spray.Controls.Shape = SprayRectangle;
    spray.PressShape(0, 0);
    spray.DragShape(50, 20);
    spray.ReleaseShape(100, 70);
    ASSERT_EQ(spray.SprayPath.size(), 5u);
    run(SprayRectangle, false, 1, 40);
    ASSERT_GE(copies(), 7u);
    for (size_t i = 1; i < list.size(); ++i) {
        const double t = turn(i);
        EXPECT_NEAR(std::remainder(t, 90), 0, 0.5) << i << " at " << t;
    }
}

TEST_F(VecSpray, BothSpraysMirrorImagesAndTheWholeRunIsOneStep)
{
    // A stroke with a hook, so that its mirror image differs from it.
    list.clear();
    list.push_back(curve({ { 0, 0 }, { 0, 0 }, { 20, 0 }, { 20, 0 }, { 20, 0 }, { 20, 10 }, { 20, 10 } }));
    list.push_back(line({ 0, 50 }, { 5, 50 }));
    list[0]->Selected = 1;
    path({ { 100, 100 }, { 200, 100 } });
    run(SprayOblique, true, 2, 0, SprayBoth);
    // Two copies of the stroke and of its mirror image; the mirror image
    // itself is gone.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0]->Points[5], QPointF(20, 10));
    EXPECT_TRUE(list[0]->Selected);
    int hooksDown = 0;
    for (size_t i = 2; i < 6; ++i)
        hooksDown += list[i]->Points[5].y() > list[i]->Points[0].y() ? 1 : 0;
    EXPECT_EQ(hooksDown, 2);
    const int groupOfCopies = list[2]->GroupCode;
    // One step takes back the copies, their group and the mirror image that
    // served as a source: the design as it was.
    EXPECT_EQ(undo.BundleCount(), 1);
    undo.Undo();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Points[5], QPointF(20, 10));
    EXPECT_EQ(list[1]->Points[0], QPointF(0, 50));
    EXPECT_FALSE(undo.CanUndo());
    // And one redo gives the whole run back.
    undo.Redo();
    ASSERT_EQ(list.size(), 6u);
    hooksDown = 0;
    for (size_t i = 2; i < 6; ++i) {
        hooksDown += list[i]->Points[5].y() > list[i]->Points[0].y() ? 1 : 0;
        EXPECT_EQ(list[i]->GroupCode, groupOfCopies) << i;
    }
    EXPECT_EQ(hooksDown, 2);
}

TEST_F(VecSpray, InputsThatPlaceNothing)
{
    const struct {
        const char* what;
        int shape;
        bool useCount;
        double count;
        std::vector<QPoint> points;
    } cases[] = {
        { "circle, count 0", SprayCircle, true, 0, { { 0, 0 }, { 50, 0 } } },
        { "free, count 0", SprayFree, true, 0, { { 0, 0 }, { 50, 0 } } },
        { "oblique, count 0", SprayOblique, true, 0, { { 0, 0 }, { 50, 0 } } },
        { "oblique of no length", SprayOblique, false, 1, { { 40, 40 }, { 40, 40 } } },
        { "curve without placements", SprayCurve, true, 3, { { 0, 0 }, { 50, 0 } } },
        { "free without a path", SprayFree, false, 1, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        setPath(c.points);
        run(c.shape, c.useCount, c.count, 10);
        EXPECT_EQ(copies(), 0u);
        EXPECT_TRUE(list[0]->Selected);
    }
    // Without a selection nothing is copied either.
    list[0]->Selected = 0;
    path({ { 0, 0 }, { 100, 0 } });
    run(SprayFree, false, 1, 10);
    EXPECT_EQ(copies(), 0u);
}

TEST_F(VecSpray, CurveWithItsBendOnTheChordIsTheStraightLine)
{
    spray.Controls.Shape = SprayCurve;
    spray.Controls.UseCount = false;
    spray.Controls.CmValue = 30;
    spray.CurveClick(0, 0);
    spray.CurveClick(100, 0);
    spray.CurveClick(50, 0);
    EXPECT_EQ(spray.SprayClickState, 3);
    ASSERT_EQ(spray.SprayPath, (std::vector<QPoint> { { 0, 0 }, { 100, 0 } }));
    ASSERT_EQ(spray.SprayPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spray.SprayPlacements[i].X, 30 * int(i + 1));
        EXPECT_EQ(spray.SprayPlacements[i].Y, 0);
        EXPECT_EQ(spray.SprayPlacements[i].Angle, 0);
    }
    run(SprayCurve, false, 1, 30);
    ASSERT_EQ(copies(), 3u);
    expectAt(1, { 30, 0 });
    expectAt(3, { 90, 0 });
    EXPECT_EQ(spray.SprayClickState, 0);
    EXPECT_TRUE(spray.SprayPath.empty());
}

TEST_F(VecSpray, CurveOfThreeClicksBendsThroughItsVertex)
{
    spray.Controls.Shape = SprayCurve;
    spray.Controls.UseCount = true;
    spray.Controls.Count = 3;
    spray.Controls.CmValue = 10;
    spray.CurveClick(0, 0);
    spray.CurveClick(200, 0);
    // The rubber band follows the pointer and is replaced at every move.
    spray.CurveMove(100, -50);
    spray.CurveMove(100, -100);
    spray.CurveClick(100, -100);
    ASSERT_EQ(spray.SprayPath.size(), 41u);
    EXPECT_EQ(spray.SprayPath.front(), QPoint(0, 0));
    EXPECT_EQ(spray.SprayPath.back(), QPoint(200, 0));
    EXPECT_EQ(spray.SprayPath[20], QPoint(100, -100));
    ASSERT_FALSE(spray.SprayPlacements.empty());
    for (const TSprayPlacement& p : spray.SprayPlacements) {
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, 200);
        EXPECT_LE(p.Y, 0);
        EXPECT_GE(p.Y, -100);
    }
    // Up the first arc, down the second.
    const TSprayPlacement& early = spray.SprayPlacements.front();
    const TSprayPlacement& late = spray.SprayPlacements.back();
    EXPECT_GT(early.Angle, 18000);
    EXPECT_LT(late.Angle, 18000);
    run(SprayCurve, true, 3, 10);
    EXPECT_EQ(copies(), 3u);
}

TEST_F(VecSpray, CurveEndingOnTheAxisThroughItsBendPlacesNothing)
{
    spray.Controls.Shape = SprayCurve;
    spray.CurveClick(0, 0);
    spray.CurveClick(100, 0);
    spray.CurveClick(0, 1);
    EXPECT_TRUE(spray.SprayPath.empty());
    EXPECT_TRUE(spray.SprayPlacements.empty());
    EXPECT_FALSE(spray.Ready());
}

TEST_F(VecSpray, ContinuousCurvesAddUpOnlyWhenCommitted)
{
    spray.Controls.Shape = SprayCurve;
    spray.Controls.Continuous = true;
    spray.Controls.UseCount = false;
    spray.Controls.CmValue = 30;
    spray.CurveClick(0, 0);
    spray.CurveClick(100, 0);
    spray.CurveClick(50, 0);
    const size_t first = spray.SprayPlacements.size();
    ASSERT_EQ(first, 3u);
    // A second curve under way is not sprayed until its third click.
    spray.CurveClick(0, 50);
    spray.CurveClick(100, 50);
    spray.CurveMove(50, 50);
    EXPECT_EQ(spray.SprayPlacements.size(), first);
    spray.CurveClick(50, 50);
    EXPECT_GT(spray.SprayPlacements.size(), first);
    EXPECT_EQ(spray.SprayPath.size(), 4u);
}

TEST_F(VecSpray, DraggedShapesBecomeTheirOutlines)
{
    const struct {
        int shape;
        QPoint to;
        size_t points;
        QPoint last;
        TSprayBand::Kind band;
    } cases[] = {
        { SprayOblique, { 40, 30 }, 2, { 40, 30 }, TSprayBand::Line },
        { SprayHVLine, { 40, 30 }, 2, { 40, 0 }, TSprayBand::Line },
        { SprayHVLine, { 10, 30 }, 2, { 0, 30 }, TSprayBand::Line },
        { SprayRectangle, { 40, 30 }, 5, { 0, 0 }, TSprayBand::Rect },
        { SprayCircle, { 0, -30 }, 73, { 0, -30 }, TSprayBand::Ellipse },
        { SprayEllipse, { 40, 30 }, 73, { 20, 0 }, TSprayBand::Ellipse },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        spray.Controls.Shape = c.shape;
        spray.PressShape(0, 0);
        spray.DragShape(c.to.x(), c.to.y());
        EXPECT_EQ(spray.Band.Type, c.band);
        spray.ReleaseShape(c.to.x(), c.to.y());
        EXPECT_EQ(spray.SprayPath.size(), c.points);
        EXPECT_EQ(spray.SprayPath.back(), c.last);
        EXPECT_TRUE(spray.Ready());
    }
    // A free drag keeps every point the pointer passed.
    spray.Controls.Shape = SprayFree;
    spray.PressShape(0, 0);
    spray.DragShape(5, 0);
    spray.DragShape(5, 0);
    spray.ReleaseShape(9, 3);
    EXPECT_EQ(spray.SprayPath, (std::vector<QPoint> { { 0, 0 }, { 5, 0 }, { 9, 3 } }));
    EXPECT_EQ(spray.Tracker, spray.SprayPath);
}

TEST_F(VecSpray, CurvePlacementsDoNotDependOnThePointersWay)
{
    // The rubber band is drawn afresh at every move: what was walked for
    // an earlier band does not carry into the curve committed.
    auto curveOf = [](std::initializer_list<QPoint> moves) {
        TVecSpray s;
        s.Controls.Shape = SprayCurve;
        s.Controls.UseCount = false;
        s.Controls.CmValue = 25;
        s.CurveClick(0, 0);
        s.CurveClick(300, 0);
        for (const QPoint& m : moves)
            s.CurveMove(m.x(), m.y());
        s.CurveClick(150, -120);
        return s.SprayPlacements;
    };
    const auto direct = curveOf({});
    const auto wandering = curveOf({ { 140, -30 }, { 90, -200 }, { 200, -77 } });
    ASSERT_FALSE(direct.empty());
    ASSERT_EQ(wandering.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(wandering[i].X, direct[i].X) << i;
        EXPECT_EQ(wandering[i].Y, direct[i].Y) << i;
    }
}

TEST_F(VecSpray, CurveWalkWithAGapOfZeroEnds)
{
    // A count on a short path leaves a gap of 0 behind; a curve drawn
    // afterwards still ends, a placement to each pixel.
    spray.Controls.UseCount = true;
    spray.Controls.Count = 5;
    spray.Controls.Shape = SprayFree;
    EXPECT_EQ(spray.ComputeSprayGap({ { 0, 0 }, { 3, 0 } }), 0);
    spray.Controls.Shape = SprayCurve;
    spray.CurveClick(0, 0);
    spray.CurveClick(10, 0);
    spray.CurveClick(5, 0);
    EXPECT_EQ(spray.SprayPlacements.size(), 9u);
}
