// The grouping workspace's drag geometry: the square pull-in of Square and
// Circle drags and the right-angle snap of the polygon's rubber segment.
#include "grouping/WorkspaceOverlay.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceOverlayTest, SquareDragsPullTheLongerSideIn)
{
    struct Case {
        QPoint first, second, pulled;
    };
    const Case cases[] = {
        { { 10, 10 }, { 30, 20 }, { 20, 20 } },  // wider: x comes in
        { { 10, 10 }, { 20, 30 }, { 20, 20 } },  // taller: y comes in
        { { 30, 20 }, { 10, 10 }, { 20, 10 } },  // dragged up and left
        { { 10, 10 }, { 0, 40 }, { 0, 20 } },
        { { 10, 10 }, { 25, 25 }, { 25, 25 } },  // square already
        { { 10, 10 }, { 10, 10 }, { 10, 10 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SquareDragCorner(c.first, c.second), c.pulled) << c.second.x() << "," << c.second.y();
        const QRect frame = DragFrame(c.first, SquareDragCorner(c.first, c.second));
        EXPECT_EQ(frame.width(), frame.height());
    }
    EXPECT_EQ(DragFrame({ 30, 20 }, { 10, 10 }), QRect(QPoint(10, 10), QPoint(30, 20)));
}

TEST(WorkspaceOverlayTest, RubberSegmentSnapsToTheNearerAxis)
{
    const QPoint last(50, 50);
    struct Case {
        QPoint pointer, snapped;
        size_t lines;
    };
    const Case cases[] = {
        { { 53, 90 }, { 50, 90 }, 1 },  // mostly below: vertical
        { { 47, 10 }, { 50, 10 }, 1 },  // mostly above: vertical
        { { 90, 47 }, { 90, 50 }, 1 },  // mostly right: horizontal
        { { 10, 53 }, { 10, 50 }, 1 },  // mostly left: horizontal
        { { 60, 60 }, { 50, 50 }, 2 },  // exact diagonal: both fire, the last point
        { { 40, 60 }, { 50, 50 }, 2 },
        { { 50, 50 }, { 50, 50 }, 4 },  // on the last point every test holds
    };
    for (const Case& c : cases) {
        const TRubberSnap snap = SnapRubberSegment(last, c.pointer);
        EXPECT_EQ(snap.Pointer, c.snapped) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(snap.Lines.size(), c.lines) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(snap.Lines.back(), snap.Pointer);
    }
    // The diagonal draws out along one axis and back along the other.
    const TRubberSnap diagonal = SnapRubberSegment(last, { 60, 60 });
    EXPECT_EQ(diagonal.Lines.front(), QPoint(60, 50));
}

} // namespace
