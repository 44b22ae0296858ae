// Closing and joining open paths, and the end-point tests.
#include "VecTestSupport.h"

#include "vector/VecPathOps.h"

#include <gtest/gtest.h>

using namespace vectest;

// A path of n segments holds 3n + 1 points. Closing the single segment adds three: two control
// points lying on the ends they join, which keeps the new side straight, and the start point
// again.
TEST(VecPathOps, ClosePathAddsASegmentOnlyForEndsOnDifferentPixels)
{
    auto open = line({ 0, 0 }, { 30, 0 });
    ClosePath(*open);
    EXPECT_TRUE(open->Closed);
    ASSERT_EQ(open->Count, 2);
    ASSERT_EQ(open->Points.size(), 7u);
    EXPECT_EQ(open->Points[4], QPointF(30, 0));
    EXPECT_EQ(open->Points[5], QPointF(0, 0));
    EXPECT_EQ(open->Points[6], QPointF(0, 0));
    EXPECT_EQ(open->PointFlags.size(), 1u);

    // Ends 0.4 apart lie on the same whole pixel: only the flag changes.
    auto nearly = curve({ { 0.2, 0.2 }, { 10, 0 }, { 10, 10 }, { 0.6, 0.6 } });
    ClosePath(*nearly);
    EXPECT_TRUE(nearly->Closed);
    EXPECT_EQ(nearly->Count, 1);
    EXPECT_EQ(nearly->Points.back(), QPointF(0.6, 0.6));
}

// The result is built in the first path, and the return value tells whether the join was made.
TEST(VecPathOps, JoinPathsReversesBridgesAndCloses)
{
    {
        SCOPED_TRACE("both starts at the join point: a reversed, b's first point dropped");
        auto a = line({ 0, 0 }, { 30, 0 });
        auto b = line({ 1, 1 }, { 1, 31 });
        ASSERT_TRUE(JoinPaths(*a, *b, 0.5, 0.5));
        EXPECT_EQ(a->Count, 2);
        ASSERT_EQ(a->Points.size(), 7u);
        EXPECT_EQ(a->Points.front(), QPointF(30, 0));
        // The two ends, (0, 0) and (1, 1), merge into one point, so 4 + 4 - 1 = 7 points remain.
        EXPECT_EQ(a->Points[3], QPointF(0.5, 0.5));
        EXPECT_EQ(a->Points.back(), QPointF(1, 31));
        EXPECT_FALSE(a->Closed);
        EXPECT_EQ(a->Bounds, (TileRect { 0, 0, 30, 31 }));
    }
    {
        SCOPED_TRACE("ends 1.5 apart: a straight bridge, nA + nB + 1 segments");
        auto a = line({ 0, 0 }, { 30, 0 });
        auto b = line({ 31.5, 0 }, { 60, 0 });
        ASSERT_TRUE(JoinPaths(*a, *b, 31.5, 0));
        // Neither end moves here. The bridge adds only its two control points, so 4 + 4 + 2 = 10.
        EXPECT_EQ(a->Count, 3);
        ASSERT_EQ(a->Points.size(), 10u);
        EXPECT_EQ(a->Points[4], QPointF(30, 0));
        EXPECT_EQ(a->Points[5], QPointF(31.5, 0));
        EXPECT_EQ(a->Points[6], QPointF(31.5, 0));
    }
    {
        SCOPED_TRACE("a join that brings the ends within 1 closes the path");
        auto a = curve({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, { 30, 10 }, { 30, 20 }, { 30, 30 } });
        auto b = line({ 30, 30 }, { 0.5, 0.5 });
        ASSERT_TRUE(JoinPaths(*a, *b, 30, 30));
        EXPECT_TRUE(a->Closed);
        // The end at (0.5, 0.5) is made equal to the start, and no closing segment is added: 2 + 1
        // = 3.
        EXPECT_EQ(a->Points.back(), a->Points.front());
        EXPECT_EQ(a->Count, 3);
    }
    {
        SCOPED_TRACE("closed or empty paths are refused unchanged");
        auto a = line({ 0, 0 }, { 30, 0 });
        auto closed = line({ 30, 0 }, { 40, 0 });
        closed->Closed = 1;
        TVecData empty(0);
        EXPECT_FALSE(JoinPaths(*a, *closed, 30, 0));
        EXPECT_FALSE(JoinPaths(*a, empty, 30, 0));
        EXPECT_EQ(a->Count, 1);
        EXPECT_EQ(a->Points.size(), 4u);
    }
}

// The reach is a true distance of about half a pixel: (0.3, 0.3) is 0.42 away and passes, (0.4,
// 0.4) is 0.57 away and fails, though each axis alone is below 0.5. TouchesPathEnd reaches
// further, accepting 1.9, but not a point in the middle of the path.
TEST(VecPathOps, EndTests)
{
    auto path = line({ 0, 0 }, { 30, 0 });
    EXPECT_TRUE(IsOpenPathEnd(*path, 0.3, 0.3));
    EXPECT_FALSE(IsOpenPathEnd(*path, 0.4, 0.4));
    EXPECT_TRUE(IsOpenPathEnd(*path, 30, 0.49));
    EXPECT_TRUE(TouchesPathEnd({ 31.9, 0 }, *path));
    EXPECT_FALSE(TouchesPathEnd({ 15, 0 }, *path));
    path->Closed = 1;
    EXPECT_FALSE(IsOpenPathEnd(*path, 0, 0));
}
