// Sampling a Bezier path by arc length: lengths, equal divisions, distances
// along the path and the single-segment helpers.
#include "VecPaintTestSupport.h"

#include "vector/BezierPointList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vecpaint::polygonPath;

// A path of n cubic segments has 3n + 1 points, neighbours sharing an end, so the integer division
// by 3 gives the segment count: 4 points make 1, 10 make 3, and a lone point makes 0.
std::unique_ptr<TVecData> pathOf(const std::vector<QPointF>& points)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = int32_t(points.size() / 3);
    object->ResizePoints(int(points.size()));
    object->Points = points;
    return object;
}

// The control points are evenly spaced, so the curve is simply x = 30t and length grows in step
// with the parameter. That is why the expected values can be exact thirds.
TEST(BezierPointList, StraightSegmentDividesIntoEqualPartsWithItsDirection)
{
    auto line = pathOf({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } });
    TBezierPointList sampler;
    sampler.Build(*line);
    EXPECT_NEAR(sampler.Length(), 30.0, 1e-9);
    ASSERT_TRUE(sampler.DividePath(*line, 3));
    const auto& results = sampler.Results();
    // The samples are the ends of the parts. The start of the path is not among them, so three
    // parts give x = 10, 20 and 30.
    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(results[size_t(i)].X, 10.0 * (i + 1), 1e-6);
        EXPECT_NEAR(results[size_t(i)].Y, 0.0, 1e-9);
        EXPECT_NEAR(results[size_t(i)].DirX, 1.0, 1e-9);
        EXPECT_NEAR(results[size_t(i)].DirY, 0.0, 1e-9);
        EXPECT_NEAR(results[size_t(i)].NormX, 0.0, 1e-9);
        // The normal is the direction turned a quarter from the x axis towards the y axis: (1, 0)
        // gives (0, 1).
        EXPECT_NEAR(results[size_t(i)].NormY, 1.0, 1e-9);
    }
    ASSERT_TRUE(sampler.DividePath(*line, 1));
    ASSERT_EQ(sampler.Results().size(), 1u);
    EXPECT_NEAR(sampler.Results()[0].X, 30.0, 1e-9);
    // The closing sample must carry parameter 1 exactly, not a value found by search, hence
    // EXPECT_EQ instead of a tolerance.
    EXPECT_EQ(sampler.Results()[0].Param, 1.0);
}

TEST(BezierPointList, SegmentHelpersClampTheParameter)
{
    const TBezierSegment line { QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0) };
    // The flag picks the side. True goes against the normal (0, 1), so the midpoint (15, 0) moves
    // to y = -5; false goes along it. Distance 0 gives the curve point itself.
    EXPECT_EQ(BezierNormalPoint(line, true, 5, 0.5), QPointF(15, -5));
    EXPECT_EQ(BezierNormalPoint(line, false, 5, 0.5), QPointF(15, 5));
    EXPECT_EQ(BezierNormalPoint(line, false, 0, 0.5), QPointF(15, 0));
    // Ends are evaluated just inside: t 0 at 0.001, t 1 at 0.999.
    EXPECT_NEAR(BezierPointAt(line, 0).x(), 0.03, 1e-9);
    EXPECT_NEAR(BezierPointAt(line, 1).x(), 29.97, 1e-9);
    const TBezierSegment hook { QPointF(0, 0), QPointF(0, 0), QPointF(10, 10), QPointF(10, 0) };
    // The derivative vanishes at t 0 exactly; clamped, it points along P2 - P0.
    EXPECT_NEAR(BezierTangentAngle(hook, 0), std::atan2(1.0, 1.0), 0.01);
    // At the end the tangent follows P3 - P2 = (0, -10), which is straight towards negative y. The
    // tolerance covers the evaluation at 0.999, where a little of the earlier direction is still
    // mixed in.
    EXPECT_NEAR(BezierTangentAngle(hook, 1), std::atan2(-1.0, 0.0), 0.01);
}

TEST(BezierPointList, QuarterCircleLengthMatchesNumericIntegration)
{
    // The usual cubic approximation of a quarter circle of radius 100.
    constexpr double r = 100, k = 0.5522847498 * r;
    auto arc = pathOf({ { r, 0 }, { r, k }, { k, r }, { 0, r } });
    double integrated = 0;
    const TBezierSegment s { arc->Points[0], arc->Points[1], arc->Points[2], arc->Points[3] };
    // The chords add up to slightly less than the true length and approach it as their number
    // grows, so this many give a reference value far finer than the 0.1 percent allowed below.
    constexpr int Steps = 200000;
    QPointF last = BezierPoint(s, 0);
    for (int i = 1; i <= Steps; ++i) {
        const QPointF p = BezierPoint(s, double(i) / Steps);
        integrated += std::hypot(p.x() - last.x(), p.y() - last.y());
        last = p;
    }
    TBezierPointList sampler;
    sampler.Build(*arc);
    EXPECT_NEAR(sampler.Length(), integrated, integrated * 0.001);
    // Equal parts lie at equal angles around the circle.
    ASSERT_TRUE(sampler.DividePath(*arc, 2));
    // The first of two parts ends halfway along the arc, at 45 degrees; the second result would be
    // the path's own end.
    EXPECT_NEAR(std::atan2(sampler.Results()[0].Y, sampler.Results()[0].X), M_PI / 4, 0.005);
}

TEST(BezierPointList, DistancesRunAcrossSegmentsAndStopAtTheEnd)
{
    auto corner = polygonPath({ { 0, 0 }, { 40, 0 }, { 40, 30 } }, false);
    TBezierPointList sampler;
    // Each number is a step from the previous target, not a distance from the start of the path,
    // so the targets are running sums. The one past the end gets no sample instead of being
    // clamped to the last point.
    const auto& results = sampler.PointsAtDistances(*corner, { 10, 40, 15, 100 });
    // Targets 10, 50, 65; 165 lies past the end (length 70).
    ASSERT_EQ(results.size(), 3u);
    EXPECT_NEAR(results[0].X, 10, 1e-6);
    EXPECT_EQ(results[0].Segment, 0);
    // Target 50 is 10 beyond the corner at 40, so it falls on the second segment, which runs in
    // the direction (0, 1).
    EXPECT_NEAR(results[1].X, 40, 1e-6);
    EXPECT_NEAR(results[1].Y, 10, 1e-6);
    EXPECT_EQ(results[1].Segment, 1);
    EXPECT_NEAR(results[1].DirY, 1.0, 1e-9);
    EXPECT_NEAR(results[2].Y, 25, 1e-6);
    EXPECT_TRUE(sampler.PointsAtDistances(*corner, {}).empty());
}

TEST(BezierPointList, DegeneratePathsGiveNothingAndNoNaN)
{
    struct Case {
        const char* name;
        std::vector<QPointF> points;
    };
    const Case cases[] = {
        { "one point", { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } } },
        { "two single-point segments", { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } } },
        { "no segment", { { 1, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = pathOf(c.points);
        TBezierPointList sampler;
        // No length means nothing to divide: the call reports failure and leaves the results
        // empty, so a caller can't pick up a direction computed from 0 / 0.
        EXPECT_FALSE(sampler.DividePath(*path, 3));
        EXPECT_TRUE(sampler.Results().empty());
        EXPECT_EQ(sampler.Length(), 0.0);
    }
    // A zero-length segment between two real ones adds nothing and keeps the
    // directions finite.
    auto stalled = pathOf({ { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 },
        { 10, 5 }, { 10, 10 } });
    TBezierPointList sampler;
    // Dividing works without a Build first, and again after one. Four parts of a length of 20 put
    // a target at 10, right where the path stands still and the derivative is zero.
    ASSERT_TRUE(sampler.DividePath(*stalled, 4));
    sampler.Build(*stalled);
    EXPECT_NEAR(sampler.Length(), 20, 1e-6);
    ASSERT_TRUE(sampler.DividePath(*stalled, 4));
    for (const TPathSample& r : sampler.Results()) {
        EXPECT_TRUE(std::isfinite(r.DirX) && std::isfinite(r.DirY));
        EXPECT_NEAR(std::hypot(r.DirX, r.DirY), 1.0, 1e-9);
    }
    const TBezierSegment point { QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), QPointF(3, 3) };
    // With all four points equal there is no direction to normalise, so the tangent is (0, 0), and
    // an offset along its normal leaves the point where it is.
    EXPECT_EQ(BezierUnitTangent(point, 0.5), QPointF(0, 0));
    EXPECT_EQ(BezierNormalPoint(point, true, 5, 0.5), QPointF(3, 3));
}

} // namespace
