// Point editing of paths: moving flagged points, joining at flagged ends,
// averaging, inserting and deleting anchors, opening and splitting at an
// anchor, each list-level change undone in one step.
#include "VecTestSupport.h"

#include "vector/VecPathPoints.h"
#include "vector/VecPointEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// A closed square of four straight segments, handles on their anchors.
std::unique_ptr<TVecData> square(double x0, double y0, double side)
{
    // Thirteen points are 3 x 4 + 1 for four segments: point 3k is anchor k, and points 3k - 1 and
    // 3k + 1 are its handles. The start is stored twice, as points 0 and 12, so code that moves or
    // deletes it on a closed path has to keep both in step.
    const QPointF a(x0, y0), b(x0 + side, y0), c(x0 + side, y0 + side), d(x0, y0 + side);
    auto path = curve({ a, a, b, b, b, c, c, c, d, d, d, a, a });
    path->Kind = VecBezier;
    path->Closed = 1;
    return path;
}

// Takes every third point, so a closed path yields its start twice: a square gives five entries,
// not four.
std::vector<QPointF> anchors(const TVecData& path)
{
    std::vector<QPointF> all;
    for (size_t i = 0; i < path.Points.size(); i += 3)
        all.push_back(path.Points[i]);
    return all;
}

// The list and the undo stack outlive the short-lived editors, which is why a test can undo a step
// after the editor that recorded it is gone.
struct VecPointEdit : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    // One editor per user action, as the tools make them: each opens its
    // own undo bundle.
    TVecPointEditor edit() { return TVecPointEditor(list, 0, &undo); }

    // The flagged numbers are point indices, not anchor numbers: 3 is the second anchor. The
    // returned reference is to the object itself, not to its slot in the list, so adding more
    // paths leaves it valid, while clearing the list ends it.
    TVecData& add(std::unique_ptr<TVecData> path, std::initializer_list<int> flagged)
    {
        path->Selected = 1;
        for (int i : flagged)
            SetPointFlag(*path, i, true);
        list.push_back(std::move(path));
        return *list.back();
    }
};

} // namespace

TEST_F(VecPointEdit, JoiningTwoPathsAtTheirFlaggedEnds)
{
    // The first path runs from (0, 0) to (30, 0) in each case; the two bools say which end of each
    // path is flagged. A gap costs a segment: 1 + 1 when the ends meet, 1 + 1 + 1 when they lie a
    // pixel apart.
    const struct {
        const char* what;
        QPointF bStart;
        bool aAtStart, bAtStart;
        int segments;
        QPointF first, last;
    } cases[] = {
        { "coincident ends continue directly", { 30, 0 }, false, true, 2, { 0, 0 }, { 30, 30 } },
        { "ends 1 px apart get a straight bridge", { 31, 0 }, false, true, 3, { 0, 0 }, { 31, 30 } },
        { "start to start reverses the first path", { 0, 0 }, true, true, 2, { 30, 0 }, { 0, 30 } },
        { "end to end takes the second from its end", { 30, 30 }, false, false, 2, { 0, 0 }, { 30, 30 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        add(line({ 0, 0 }, { 30, 0 }), { c.aAtStart ? 0 : 3 });
        // In the last case the second line runs upwards to (30, 0), so that its end, not its
        // start, touches the first path. The join then has to walk it backwards, and the result
        // ends on (30, 30).
        const QPointF bEnd = c.bStart == QPointF(30, 30) ? QPointF(30, 0) : c.bStart + QPointF(0, 30);
        add(line(c.bStart, bEnd), { c.bAtStart ? 0 : 3 });
        ASSERT_TRUE(edit().JoinEndPoints());
        ASSERT_EQ(list.size(), 1u);
        const TVecData& joined = *list[0];
        EXPECT_EQ(joined.Count, c.segments);
        ASSERT_EQ(joined.Points.size(), size_t(3 * c.segments + 1));
        EXPECT_EQ(joined.Points.front(), c.first);
        EXPECT_EQ(joined.Points.back(), c.last);
        // In the start-to-start case point 0 was flagged before the join, but after the reversal
        // index 0 is the first path's far end. A flag kept by index would mark the wrong point.
        EXPECT_FALSE(IsPointFlagged(joined, 0));
    }
    // One undo brings both paths back.
    undo.Undo();
    // Only the last case is still there to undo, since the loop clears the list directly. The
    // second path must come back in its own direction, starting on (30, 30), and not reversed as
    // the join used it.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Count, 1);
    EXPECT_EQ(list[1]->Count, 1);
    EXPECT_EQ(list[1]->Points.front(), QPointF(30, 30));
}

TEST_F(VecPointEdit, JoiningOnePathClosesItAndOddSelectionsAreRefused)
{
    // Two segments whose flagged ends are 20 apart, so closing cannot just merge them: a third
    // segment back to (0, 0) is added.
    TVecData& open = add(curve({ { 0, 0 }, { 0, 0 }, { 20, 0 }, { 20, 0 }, { 20, 0 }, { 20, 20 }, { 20, 20 } }), { 0, 6 });
    ASSERT_TRUE(edit().JoinEndPoints());
    EXPECT_TRUE(open.Closed);
    EXPECT_EQ(open.Count, 3);
    EXPECT_EQ(open.Points.back(), QPointF(0, 0));

    const struct {
        const char* what;
        // Each path here has seven points, so 0 and 6 are its ends and 3 is the anchor between
        // them.
        std::vector<std::pair<bool, std::vector<int>>> paths;  // closed, flagged
    } refused[] = {
        { "one end only", { { false, { 0 } } } },
        { "a middle anchor", { { false, { 0, 3 } } } },
        { "a closed path", { { true, { 0 } }, { false, { 0 } } } },
        { "three ends", { { false, { 0, 6 } }, { false, { 0 } } } },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        list.clear();
        for (const auto& [closed, flags] : r.paths) {
            TVecData& p = add(curve({ { 0, 0 }, { 0, 0 }, { 9, 0 }, { 9, 0 }, { 9, 0 }, { 9, 9 }, { 9, 9 } }), {});
            p.Closed = closed;
            for (int i : flags)
                SetPointFlag(p, i, true);
        }
        // A refusal has to come before any change: the number of paths and the two segments of the
        // first one are checked to be as they were.
        ASSERT_FALSE(edit().JoinEndPoints());
        EXPECT_EQ(list.size(), r.paths.size());
        EXPECT_EQ(list[0]->Count, 2);
    }
}

TEST_F(VecPointEdit, AveragingLinesAnchorsUpWithTheirHandles)
{
    // The flagged anchors have y 10 and 30, mean 20, so the first moves by +10 and the second by
    // -10. Each handle shifts by its own anchor's amount: point 1 goes from 12 to 22, point 2 from
    // 0 to -10. The x values stay, and so does the unflagged last anchor.
    TVecData& path = add(curve({ { 0, 10 }, { 5, 12 }, { 20, 0 }, { 30, 30 }, { 35, 32 }, { 50, 0 }, { 60, 0 } }), { 0, 3 });
    ASSERT_TRUE(edit().AverageSelectedPoints(true, false));
    EXPECT_EQ(path.Points[0], QPointF(0, 20));
    EXPECT_EQ(path.Points[1], QPointF(5, 22));
    EXPECT_EQ(path.Points[2], QPointF(20, -10));
    EXPECT_EQ(path.Points[3], QPointF(30, 20));
    EXPECT_EQ(path.Points[4], QPointF(35, 22));
    EXPECT_EQ(path.Points[6], QPointF(60, 0));
    undo.Undo();
    EXPECT_EQ(list[0]->Points[3], QPointF(30, 30));
    // One flagged anchor is refused.
    ClearPointFlags(*list[0]);
    SetPointFlag(*list[0], 3, true);
    EXPECT_FALSE(edit().AverageSelectedPoints(true, true));
}

TEST_F(VecPointEdit, InsertingAnchorsOnSegments)
{
    {
        SCOPED_TRACE("a straight segment stays straight on both sides");
        auto path = square(0, 0, 100);
        // The result is an anchor number, not a point index: the new anchor 2 is point 6, with its
        // handles at 5 and 7. Points 4 and 8 stay on the neighbouring corners, which keeps both
        // halves straight.
        EXPECT_EQ(InsertPathPoint(*path, 100, 50), 2);
        EXPECT_EQ(path->Count, 5);
        for (int i = 5; i <= 7; ++i)
            EXPECT_EQ(path->Points[size_t(i)], QPointF(100, 50));
        EXPECT_EQ(path->Points[4], QPointF(100, 0));
        EXPECT_EQ(path->Points[8], QPointF(100, 100));
        EXPECT_TRUE(IsPointFlagged(*path, 6));
        EXPECT_FALSE(IsPointFlagged(*path, 0));
    }
    {
        SCOPED_TRACE("a click on an anchor returns it and inserts nothing");
        auto path = square(0, 0, 100);
        EXPECT_EQ(InsertPathPoint(*path, 100, 100), 2);
        EXPECT_EQ(path->Count, 4);
    }
    {
        SCOPED_TRACE("a point just past an anchor meets it: no anchor on the curve's extension");
        auto path = square(0, 0, 100);
        // The click is one pixel beyond the corner (100, 100), near enough to count as a hit, so
        // the existing anchor 2 is returned.
        EXPECT_EQ(InsertPathPoint(*path, 100, 101), 2);
        EXPECT_EQ(path->Count, 4);
    }
    {
        SCOPED_TRACE("off the stroke");
        auto path = square(0, 0, 100);
        EXPECT_EQ(InsertPathPoint(*path, 50, 50), -1);
        EXPECT_EQ(path->Count, 4);
    }
    {
        SCOPED_TRACE("a curve is split by de Casteljau: both halves trace the old curve");
        auto path = curve({ { 0, 0 }, { 0, 100 }, { 100, 100 }, { 100, 0 } });
        // With weights 1, 3, 3, 1 over 8 the middle of the curve is (50, 75). The middles of the
        // two halves are the old curve at 0.25 and 0.75, hence y 56.25 and x 84.375 below.
        const QPointF mid = SegmentPoint(*path, 0, 0.5);
        EXPECT_EQ(InsertPathPoint(*path, mid.x(), mid.y()), 1);
        ASSERT_EQ(path->Count, 2);
        EXPECT_NEAR(path->Points[3].x(), 50, 0.5);
        EXPECT_NEAR(path->Points[3].y(), 75, 0.5);
        EXPECT_NEAR(SegmentPoint(*path, 0, 0.5).y(), 56.25, 0.5);
        EXPECT_NEAR(SegmentPoint(*path, 1, 0.5).x(), 84.375, 0.5);
    }
}

TEST_F(VecPointEdit, OpeningAndSplittingAtAnAnchor)
{
    // Opening where the path already starts and ends needs no reordering: only the closed mark
    // goes. Null means that no second path came out of it.
    auto closed = square(0, 0, 100);
    const auto before = closed->Points;
    EXPECT_EQ(OpenPathAt(*closed, 0), nullptr);
    EXPECT_FALSE(closed->Closed);
    EXPECT_EQ(closed->Points, before);

    auto turned = square(0, 0, 100);
    // The position is a point index, so 6 is the anchor at (100, 100). The points are rotated to
    // start there, and that anchor is repeated at the end, so no side is lost.
    EXPECT_EQ(OpenPathAt(*turned, 6), nullptr);
    EXPECT_EQ(anchors(*turned),
        (std::vector<QPointF> { { 100, 100 }, { 0, 100 }, { 0, 0 }, { 100, 0 }, { 100, 100 } }));

    auto open = curve({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 20, 0 }, { 20, 0 }, { 20, 0 }, { 30, 0 }, { 30, 0 } });
    open->GroupCode = 20003;
    // Cutting an open path at an inner anchor leaves the part before it in place and returns the
    // rest. Both parts keep a copy of (10, 0), and the three segments divide into 1 + 2.
    auto tail = OpenPathAt(*open, 3);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(open->Count, 1);
    EXPECT_EQ(anchors(*open), (std::vector<QPointF> { { 0, 0 }, { 10, 0 } }));
    EXPECT_EQ(tail->Count, 2);
    EXPECT_EQ(anchors(*tail), (std::vector<QPointF> { { 10, 0 }, { 20, 0 }, { 30, 0 } }));
    EXPECT_EQ(tail->GroupCode, 20000) << "the group stays, the quick selection sets go";
    EXPECT_EQ(open->GroupCode, 20003);
    EXPECT_EQ(tail->Bounds, (TileRect { 10, 0, 30, 0 }));
}

TEST_F(VecPointEdit, DeletingAnAnchorMergesItsSegments)
{
    // Here the number is an anchor number, 0 to 4. With the path marked open, its first and last
    // anchors both lie on (0, 0) but are separate, so deleting one leaves the other. On the closed
    // path they are one anchor, and the end has to move to (100, 0) with the new start.
    const struct {
        const char* what;
        bool closed;
        int anchor;
        std::vector<QPointF> left;
    } cases[] = {
        { "inner anchor", false, 1, { { 0, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } } },
        { "first anchor of an open path", false, 0, { { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } } },
        { "last anchor of an open path", false, 4, { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } } },
        { "first anchor of a closed path", true, 0, { { 100, 0 }, { 100, 100 }, { 0, 100 }, { 100, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = square(0, 0, 100);
        path->Closed = c.closed;
        ASSERT_TRUE(DeletePathPoint(*path, c.anchor));
        EXPECT_EQ(path->Count, 3);
        EXPECT_EQ(anchors(*path), c.left);
    }
    auto one = line({ 0, 0 }, { 9, 9 });
    // A single segment has no anchor to spare, so the deletion is refused.
    EXPECT_FALSE(DeletePathPoint(*one, 0));
}

TEST_F(VecPointEdit, MovingFlaggedPointsCarriesAnAnchorsHandles)
{
    TVecData& path = add(curve({ { 0, 0 }, { 5, 5 }, { 10, 10 }, { 20, 20 }, { 25, 25 }, { 30, 30 }, { 40, 40 } }), { 3 });
    // The last argument decides whether the handles go along: here points 2 and 4 follow anchor 3,
    // while in the next call only the anchor moves and point 4 stays on (28, 23).
    edit().MoveSelectedPoints(3, -2, true);
    EXPECT_EQ(path.Points[2], QPointF(13, 8));
    EXPECT_EQ(path.Points[3], QPointF(23, 18));
    EXPECT_EQ(path.Points[4], QPointF(28, 23));
    EXPECT_EQ(path.Points[1], QPointF(5, 5));
    edit().MoveSelectedPoints(1, 1, false);
    EXPECT_EQ(path.Points[3], QPointF(24, 19));
    EXPECT_EQ(path.Points[4], QPointF(28, 23));
    // The closing anchor of a closed path moves with the first.
    TVecData& closed = add(square(0, 0, 100), { 0 });
    // The first path is still selected and flagged, so it moves too; its points are not read again
    // after this.
    edit().MoveSelectedPoints(-5, 0, true);
    EXPECT_EQ(closed.Points.front(), QPointF(-5, 0));
    EXPECT_EQ(closed.Points.back(), QPointF(-5, 0));

    // Only the start anchor flagged on a closed path whose last segment is
    // curved: the closing anchor's incoming handle goes along with it, so
    // the last segment keeps its bend; the handles between stay.
    TVecData& round = add(curve({ { 0, 0 }, { 10, -10 }, { 30, -10 }, { 40, 0 }, { 30, 20 }, { 10, 20 }, { 0, 0 } }), { 0 });
    round.Closed = 1;
    edit().MoveSelectedPoints(4, 6, true);
    EXPECT_EQ(round.Points[0], QPointF(4, 6));
    EXPECT_EQ(round.Points[1], QPointF(14, -4));
    EXPECT_EQ(round.Points[5], QPointF(14, 26)) << "the closing anchor's incoming handle";
    EXPECT_EQ(round.Points[6], QPointF(4, 6));
    EXPECT_EQ(round.Points[2], QPointF(30, -10));
    EXPECT_EQ(round.Points[4], QPointF(30, 20));
}

TEST_F(VecPointEdit, TheKnifeOpensAClosedPathAndSplitsAnOpenOne)
{
    add(square(0, 0, 100), {});
    // There is no anchor at (100, 50), so one is inserted first, making five segments, and the
    // square is opened there. The second cut inserts another, making six, and splits the path in
    // two; each cut builds on the one before.
    ASSERT_TRUE(edit().CutPathAt(100, 50));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0]->Closed);
    EXPECT_EQ(list[0]->Points.front(), QPointF(100, 50));
    EXPECT_EQ(list[0]->Points.back(), QPointF(100, 50));
    ASSERT_TRUE(edit().CutPathAt(50, 100));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Points.back(), QPointF(50, 100));
    EXPECT_EQ(list[1]->Points.front(), QPointF(50, 100));
    EXPECT_EQ(list[0]->Count + list[1]->Count, 6);
    // An end of an open path or a miss cuts nothing.
    EXPECT_FALSE(edit().CutPathAt(100, 50));
    EXPECT_FALSE(edit().CutPathAt(50, 50));
    // Two undos have to take back exactly the two cuts, so the refused calls above must not leave
    // steps of their own. The last undo also removes the inserted anchor: the count is 4 again.
    undo.Undo();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0]->Closed);
    undo.Undo();
    EXPECT_TRUE(list[0]->Closed);
    EXPECT_EQ(list[0]->Count, 4);
}

TEST_F(VecPointEdit, AStraightTextMovesWholeWhenItsTopCornersAreFlagged)
{
    // Box corners: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
    const struct {
        // Unlike on a path, these indices are the box corners themselves. Only the pair 0 and 3
        // carries the box; adding the bottom corners to it stops the move.
        const char* what;
        std::vector<int> flagged;
        bool moves;
    } cases[] = {
        { "both top corners", { 0, 3 }, true },
        { "the top-left corner alone", { 0 }, false },
        { "the bottom corners", { 1, 2 }, false },
        { "all four corners", { 0, 1, 2, 3 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        TVecData& box = *list.emplace_back(text({ u"ab" }));
        box.Selected = 1;
        for (int i : c.flagged)
            SetPointFlag(box, i, true);
        TVecData& path = add(line({ 0, 50 }, { 40, 50 }), { 0 });
        const TileRect bounds = box.Bounds;
        TVecPointEditor editor = edit();
        // Recording comes before the move, so that undo has the old positions to return to, and
        // the same editor does both.
        editor.RecordSelectedPaths();
        editor.MoveSelectedPoints(7, -3, true);
        EXPECT_EQ(path.Points[0], QPointF(7, 47)) << "the path's flagged point moves as before";
        const QPoint by = c.moves ? QPoint(7, -3) : QPoint();
        EXPECT_EQ(box.TextOrigin, QPoint(10, 10) + by);
        EXPECT_EQ(box.TextCentre, QPoint(35, 20) + by);
        EXPECT_EQ(box.Bounds,
            (TileRect { bounds.left + by.x(), bounds.top + by.y(), bounds.right + by.x(), bounds.bottom + by.y() }));
        EXPECT_EQ(box.Points[0], QPointF(10, 10) + QPointF(by));
        EXPECT_EQ(box.Points[2], QPointF(60, 30) + QPointF(by));
        // The repaint area has to cover the box before and after the move: its left side was at 10
        // and its right side goes from 60 to 67, with at least 20 to spare on either side.
        if (c.moves)
            EXPECT_TRUE(editor.Dirty.left <= 10 - 20 && editor.Dirty.right >= 67 + 20);
        // One undo puts the box (and the path) back.
        undo.Undo();
        EXPECT_EQ(box.TextOrigin, QPoint(10, 10));
        EXPECT_EQ(path.Points[0], QPointF(0, 50));
    }
}

TEST_F(VecPointEdit, TheLassoFlagsATextsBoxCornersAndPicksThem)
{
    TVecData& box = *list.emplace_back(text({ u"ab" }));
    // Around the top edge (10, 10) .. (60, 10).
    edit().FlagAnchorsInside({ { 5, 5 }, { 65, 5 }, { 65, 15 }, { 5, 15 } }, false);
    EXPECT_TRUE(box.Selected);
    EXPECT_EQ(box.PointFlags[0], TextBoxCarryFlags);
    int corner = -1;
    // The return value is the object's place in the list and the corner comes back through the
    // last argument. The point (59, 31) is within 4 of corner 2 at (60, 30).
    EXPECT_EQ(edit().TextCornerAt({ 59, 31 }, 4, corner), 0);
    EXPECT_EQ(corner, 2);
    EXPECT_EQ(edit().TextCornerAt({ 35, 20 }, 4, corner), -1) << "the middle of the box is no corner";
}
