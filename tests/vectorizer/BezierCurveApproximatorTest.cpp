// Least-squares Bezier fitting: stored points, accepted and refused spans,
// and the halving search of a range.
#include "vectorizer/BezierCurveApproximator.h"

#include <gtest/gtest.h>

namespace {

TEST(BezierCurveApproximator, OnlyARepeatOfTheLastPointIsDropped)
{
    BezierCurveApproximator fit;
    for (const tagDPOINT p : { tagDPOINT { 1, 1 }, tagDPOINT { 1, 1 }, tagDPOINT { 2, 1 }, tagDPOINT { 1, 1 } })
        fit.AddPoint(p);
    EXPECT_EQ(fit.Points, (std::vector<tagDPOINT> { { 1, 1 }, { 2, 1 }, { 1, 1 } }));
}

TEST(BezierCurveApproximator, CollinearEvenPointsFitWithControlsAtThirds)
{
    BezierCurveApproximator fit;
    for (int i = 0; i < 4; ++i)
        fit.AddPoint({ 3.0 * i, 6.0 * i });
    BezierCurvePoints record;
    ASSERT_TRUE(fit.FitSegment(0, 4, record));
    EXPECT_NEAR(record.P0.x, 0, 1e-9);
    EXPECT_NEAR(record.P1.x, 3, 1e-9);
    EXPECT_NEAR(record.P1.y, 6, 1e-9);
    EXPECT_NEAR(record.P2.x, 6, 1e-9);
    EXPECT_NEAR(record.P3.y, 18, 1e-9);
}

TEST(BezierCurveApproximator, RangesAndTolerance)
{
    BezierCurveApproximator fit;
    for (const tagDPOINT p : { tagDPOINT { 0, 0 }, tagDPOINT { 5, 9 }, tagDPOINT { 10, 0 }, tagDPOINT { 15, 9 },
             tagDPOINT { 20, 0 }, tagDPOINT { 25, 9 }, tagDPOINT { 30, 0 } })
        fit.AddPoint(p);
    fit.FitRange(0, 1);
    fit.FitRange(5, 5);
    EXPECT_TRUE(fit.Curves.empty());
    fit.FitRange(0, 2);
    ASSERT_EQ(fit.Curves.size(), 1u);
    EXPECT_EQ(fit.Curves[0].P0, (tagDPOINT { 0, 0 }));
    EXPECT_EQ(fit.Curves[0].P3, (tagDPOINT { 5, 9 }));
    fit.Curves.clear();
    // A zigzag misses tolerance 1 over 7 points: the spans shrink, and
    // consecutive segments share their end points.
    fit.FitRange(0, 7);
    ASSERT_GT(fit.Curves.size(), 1u);
    EXPECT_NEAR(fit.Curves.front().P0.x, 0, 1e-6);
    EXPECT_NEAR(fit.Curves.back().P3.x, 30, 1e-6);
    // Tolerance 0 accepts no span of four or more points.
    fit.Curves.clear();
    fit.Tolerance = 0;
    BezierCurvePoints record;
    EXPECT_FALSE(fit.FitSegment(0, 4, record));
    fit.FitRange(0, 7);
    for (const BezierCurvePoints& c : fit.Curves)
        EXPECT_TRUE(c.StartStraight == 1 && c.EndStraight == 1);
    fit.Clear();
    EXPECT_TRUE(fit.Points.empty() && fit.Curves.empty());
}

TEST(BezierCurveApproximator, TheErrorTestIsPerAxis)
{
    // x exactly linear (no x error), y with a spike a cubic cannot follow:
    // the y error alone refuses the span.
    BezierCurveApproximator fit;
    for (int i = 0; i < 6; ++i)
        fit.AddPoint({ double(i), i == 2 ? 6.0 : 0.0 });
    BezierCurvePoints record;
    EXPECT_FALSE(fit.FitSegment(0, 6, record));
    fit.Tolerance = 1000;
    EXPECT_TRUE(fit.FitSegment(0, 6, record));
}

} // namespace

namespace {

// A span of 10 points that no cubic follows within tolerance 1 is tried as
// 10, 5 and then 3 points: the halving never grows a span back.
TEST(BezierCurveApproximator, AFailingSpanShrinksByHalvesToThreePoints)
{
    BezierCurveApproximator fit;
    const double ys[10] = { 0, 9, 0, 9, 0, 9, 0, 9, 0, 9 };
    for (int i = 0; i < 10; ++i)
        fit.AddPoint({ double(i), ys[i] });
    BezierCurvePoints record;
    ASSERT_FALSE(fit.FitSegment(0, 10, record));
    ASSERT_FALSE(fit.FitSegment(0, 5, record));
    fit.FitRange(0, 10);
    ASSERT_FALSE(fit.Curves.empty());
    // The first segment covers points 0..2: a 3-point segment ends at p2.
    EXPECT_EQ(fit.Curves[0].P0, (tagDPOINT { 0, 0 }));
    EXPECT_EQ(fit.Curves[0].P3, (tagDPOINT { 2, 0 }));
    EXPECT_EQ(fit.Curves.back().P3, (tagDPOINT { 9, 9 }));
}

// The x residuals alone refuse a span whose y fits exactly.
TEST(BezierCurveApproximator, AnErrorInXAloneRejects)
{
    BezierCurveApproximator fit;
    for (int i = 0; i < 6; ++i)
        fit.AddPoint({ i == 2 ? 6.0 : 0.0, double(i) });
    BezierCurvePoints record;
    EXPECT_FALSE(fit.FitSegment(0, 6, record));
}

} // namespace
