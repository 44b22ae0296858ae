// The objects canvas strokes make: paths through clicked anchors, boxes
// dragged out (squared with Shift), free-hand tracks fitted into curves.
#include "vectortool/VectorStroke.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Feeds strokes point by point and checks the Bezier objects built from them. A stroke first
// collects clicked anchors with optional pulled handles, a dragged box or a free track, and a Make
// call then turns that into an object or gives null when there is too little to draw. In the
// results Count is the number of curve segments, and Points holds a start point followed by two
// handles and an end point for each segment.
TEST(VectorStroke, ClickedAnchorsMakeStraightSegmentsWithHandlesAtThirds)
{
    TVectorStroke stroke;
    stroke.AddAnchor({ 0, 0 });
    stroke.AddAnchor({ 30, 0 });
    stroke.AddAnchor({ 30, 30 });
    // Both points are at most 4 away on either axis, but their distances are 5 and about 5.66, so
    // the limit lies between those.
    EXPECT_TRUE(stroke.NearFirstAnchor({ 3, 4 }));
    EXPECT_FALSE(stroke.NearFirstAnchor({ 4, 4 }));
    // The same stroke is built twice, so making a path must leave the collected anchors as they
    // were.
    for (const bool closed : { false, true }) {
        auto path = stroke.MakePath(5, closed);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->Kind, VecBezier);
        EXPECT_EQ(path->LayerKey, 5);
        EXPECT_EQ(path->Count, closed ? 3 : 2);
        EXPECT_EQ(path->Closed, closed ? 1 : 0);
        EXPECT_EQ(path->Points[1], QPointF(10, 0));
        EXPECT_EQ(path->Points[2], QPointF(20, 0));
        EXPECT_EQ(path->Points.back(), closed ? QPointF(0, 0) : QPointF(30, 30));
        EXPECT_EQ(path->Bounds, (TileRect { 0, 0, 30, 30 }));
    }
}

TEST(VectorStroke, PulledHandlesMirrorAboutTheirAnchor)
{
    TVectorStroke stroke;
    stroke.AddAnchor({ 10, 10 });
    stroke.PullHandles({ 20, 5 });
    stroke.AddAnchor({ 50, 10 });
    // The rubber point acts as a further anchor for this one path, which adds a second segment
    // ending at Points[6].
    const QPointF rubber(60, 60);
    auto path = stroke.MakePath(0, false, &rubber);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Count, 2);
    EXPECT_EQ(path->Points[1], QPointF(20, 5));
    // The second anchor was never pulled, so its incoming handle lies on the anchor itself; the
    // thirds apply when neither end has a handle.
    EXPECT_EQ(path->Points[2], QPointF(50, 10));
    EXPECT_EQ(path->Points[6], QPointF(60, 60));
}

TEST(VectorStroke, BoxesAndSquares)
{
    struct Case {
        QPointF from, to;
        bool square;
        TileRect bounds;
    };
    // Squaring takes the longer side and keeps the drag's direction: 40 by 20 grows to 40 by 40,
    // and a drag of -10, -30 from (50, 50) reaches (20, 20).
    for (const Case c : { Case { { 10, 10 }, { 50, 30 }, false, { 10, 10, 50, 30 } },
             Case { { 10, 10 }, { 50, 30 }, true, { 10, 10, 50, 50 } },
             Case { { 50, 50 }, { 40, 20 }, true, { 20, 20, 50, 50 } } }) {
        TVectorStroke stroke;
        stroke.StartBox(c.from);
        stroke.DragBox(c.to, c.square);
        for (const bool ellipse : { false, true }) {
            auto box = stroke.MakeBox(0, ellipse);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->Closed);
            EXPECT_EQ(box->Count, 4);
            EXPECT_EQ(box->Bounds, c.bounds) << ellipse;
        }
    }
    TVectorStroke flat;
    flat.StartBox({ 5, 5 });
    // A box without width gives no object, even though it is 35 high.
    flat.DragBox({ 5, 40 }, false);
    EXPECT_EQ(flat.MakeBox(0, false), nullptr);
}

TEST(VectorStroke, AFreeTrackIsFittedThroughItsEnds)
{
    TVectorStroke stroke;
    // A zigzag between 0 and 5 that repeats every 10 pixels, with corners a smooth curve has to be
    // fitted around.
    for (int x = 0; x <= 40; ++x)
        stroke.AddFreePoint({ double(x), double((x % 10) < 5 ? x % 10 : 10 - x % 10) });
    auto path = stroke.MakeFree(0);
    ASSERT_NE(path, nullptr);
    EXPECT_GE(path->Count, 2);
    EXPECT_NEAR(path->Points.front().x(), 0, 1.0);
    EXPECT_NEAR(path->Points.back().x(), 40, 1.0);
    TVectorStroke dot;
    dot.AddFreePoint({ 3, 3 });
    EXPECT_EQ(dot.MakeFree(0), nullptr);
}

} // namespace

TEST(VectorStroke, ACornerKeepsNoOutgoingHandle)
{
    for (const bool tangent : { false, true }) {
        TVectorStroke stroke;
        stroke.AddAnchor({ 10, 10 });
        stroke.PullHandles({ 20, 5 }, tangent);
        stroke.AddAnchor({ 50, 10 });
        stroke.PullHandles({ 60, 20 }, tangent);
        auto path = stroke.MakePath(0, false);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->Points[1], tangent ? QPointF(20, 5) : QPointF(10, 10));
        // The drag to (60, 20) goes 10 right and 10 down from (50, 10), so the mirrored handle is
        // at (40, 0).
        EXPECT_EQ(path->Points[2], QPointF(40, 0)) << "the incoming handle mirrors the drag either way";
    }
}

TEST(VectorStroke, ALargerToleranceFitsAFreeTrackWithFewerSegments)
{
    TVectorStroke stroke;
    for (int x = 0; x <= 200; ++x)
        stroke.AddFreePoint({ double(x), 12 * std::sin(x / 9.0) });
    std::vector<int> counts;
    // Zero is the edge case: the fit must still finish, with at least as many segments as at 1. At
    // 400 there must be strictly fewer.
    for (const int16_t tolerance : { int16_t(0), int16_t(1), int16_t(400) }) {
        auto path = stroke.MakeFree(0, tolerance);
        ASSERT_NE(path, nullptr);
        counts.push_back(path->Count);
    }
    EXPECT_GE(counts[0], counts[1]) << "a tolerance of 0 still ends";
    EXPECT_LT(counts[2], counts[1]);
}
