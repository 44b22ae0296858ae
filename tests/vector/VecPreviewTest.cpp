// The tool previews: dash merging, axis lock, shapes, the placement turn,
// the closing test and the selection handles.
#include "VecTestSupport.h"

#include "vector/VecPreview.h"
#include "vector/VecSelectionOverlay.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vectest;

TEST(VecPreview, ToolDashArrayMergesEmptyEntries)
{
    const struct {
        int count;
        std::array<double, 6> lengths;
        double width;
        std::vector<double> expected;
    } cases[] = {
        { 6, { 2, 2, 2, 2, 2, 2 }, 2, { 1, 1, 1, 1, 1, 1 } },
        { 6, { 4, 2, 0, 2, 3, 0 }, 1, { 7, 4 } },
        { 6, { 4, 2, 1, 0, 3, 5 }, 1, { 4, 2, 4, 5 } },
        { 6, { 4, 2, 1, 3, 0, 5 }, 1, { 4, 2, 1, 8 } },
        { 6, { 4, 2, 1, 3, 2, 0 }, 1, { 6, 2, 1, 3 } },
        { 6, { 4, 2, 0, 3, 2, 5 }, 1, { 4, 5, 2, 5 } },
        { 6, { 0, 2, 1, 3, 2, 5 }, 1, { 1, 3, 2, 7 } },
        { 6, { 4, 0, 1, 3, 2, 5 }, 1, { 5, 3, 2, 5 } },
        { 4, { 3, 1, 0, 2, 0, 0 }, 1, { 3, 3 } },
        { 4, { 3, 1, 2, 2, 0, 0 }, 2, { 1.5, 0.5, 1, 1 } },
        { 2, { 6, 3, 0, 0, 0, 0 }, 3, { 2, 1 } },
        { 3, { 6, 3, 1, 0, 0, 0 }, 1, {} },
        // A pen of width 0 divides by 1.
        { 2, { 6, 3, 0, 0, 0, 0 }, 0, { 6, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.lengths[0] << c.lengths[1] << c.lengths[2]
                                        << c.lengths[3] << c.lengths[4] << c.lengths[5]);
        EXPECT_EQ(ToolDashArray(c.count, c.lengths, c.width), c.expected);
    }
}

TEST(VecPreview, ShapesAxisLockAndPlacementTurn)
{
    EXPECT_EQ(AxisLocked({ 10, 10 }, { 40, 22 }), QPoint(40, 10));
    EXPECT_EQ(AxisLocked({ 10, 10 }, { 12, 40 }), QPoint(10, 40));
    EXPECT_EQ(CircleRadius({ 0, 0 }, { 3, 4 }), 5);
    EXPECT_EQ(CircleRadius({ 0, 0 }, { 3, 3 }), 4);
    EXPECT_EQ(SquareBox({ 10, 10 }, { 10, 10 }, { 40, 25 }), QRect(10, 10, 15, 15));
    EXPECT_EQ(SquareBox({ 10, 10 }, { 10, 10 }, { 0, 0 }), QRect(0, 0, 10, 10));
    EXPECT_EQ(RectangleBox({ 10, 10 }, { 10, 10 }, { 40, 25 }), QRect(10, 10, 30, 15));
    EXPECT_EQ(RectangleBox({ 10, 10 }, { 10, 10 }, { 0, 0 }), QRect(0, 0, 10, 10));
    EXPECT_EQ(PlaceRotation({ 50, 50 }, { 50, 10 }), 36000);
    EXPECT_EQ(PlaceRotation({ 50, 50 }, { 90, 50 }), 9000);
    EXPECT_EQ(PlaceRotation({ 50, 50 }, { 50, 90 }), 18000);
    EXPECT_EQ(PlaceRotation({ 50, 50 }, { 10, 50 }), 27000);
}

TEST(VecPreview, AxisLockedLineIsDrawnHorizontal)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPenPreview preview;
    preview.ToolType = 1;
    preview.PreviewOn = 1;
    preview.AxisLock = true;
    preview.B = { 10, 10 };
    preview.C = { 40, 22 };
    {
        QPainter painter(&image);
        DrawPenPreview(painter, TVecPaintSettings {}, preview);
    }
    EXPECT_NE(image.pixel(35, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(40, 22), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(25, 16), qRgb(255, 255, 255));
}

TEST(VecPreview, ClosingTestNeedsTheStartUnderThePointer)
{
    auto drawn = line({ 100, 100 }, { 150, 100 });
    TClosingTest test;
    test.Drawn = drawn.get();
    test.LineTool = true;
    test.C = { 103, 97 };
    EXPECT_TRUE(RunClosingTest(test).OnStartPoint);
    test.C = { 104, 100 };
    EXPECT_FALSE(RunClosingTest(test).OnStartPoint);
    test.C = { 102, 100 };
    test.PenUnchanged = false;
    const TClosingResult changed = RunClosingTest(test);
    EXPECT_TRUE(changed.CloseAllowed);
    EXPECT_FALSE(changed.OnStartPoint);
    // A new path starting on the end of one whose start lies within 5 of B.
    test.NewPathPending = true;
    test.PenUnchanged = true;
    test.CloseFlag = true;
    test.CloseAllowed = true;
    test.C = { 151, 101 };
    test.B = { 105, 95 };
    EXPECT_TRUE(RunClosingTest(test).OnStartPoint);
    test.B = { 106, 95 };
    EXPECT_FALSE(RunClosingTest(test).OnStartPoint);
}

TEST(VecSelectionOverlay, HandlesSitOnTheCornersOfEachKind)
{
    TVecPaintSettings zoom2;
    zoom2.ZoomIn = 2;
    zoom2.ScrollX = 10;
    auto poly = curve({ { 10, 10 }, { 20, 10 }, { 30, 10 }, { 40, 10 }, { 40, 20 }, { 40, 30 }, { 40, 40 } });
    auto bezier = curve({ { 10, 10 }, { 20, 0 }, { 30, 0 }, { 40, 10 } });
    bezier->Kind = VecBezier;
    bezier->PointFlags = { 0x01 };  // its first anchor selected
    auto box = text({ u"ab" });
    const auto handles = [&](const TVecData& o) {
        std::vector<std::pair<QPoint, bool>> all;
        for (const TSelectionHandle& h : SelectionMarksOf(o, zoom2).Handles)
            all.emplace_back(h.At, h.Inner || h.Centre);
        return all;
    };
    using H = std::vector<std::pair<QPoint, bool>>;
    // Kind 0: each anchor, then the box centre.
    EXPECT_EQ(handles(*poly), (H { { { 0, 20 }, false }, { { 60, 20 }, false }, { { 60, 80 }, false },
                                  { { 30, 50 }, true } }));
    // Kind 1: anchors, the selected one with the inner square, then its
    // outgoing control point.
    EXPECT_EQ(handles(*bezier), (H { { { 0, 20 }, true }, { { 60, 20 }, false }, { { 20, 0 }, false } }));
    EXPECT_EQ(SelectionMarksOf(*bezier, zoom2).HandleLines.size(), 1u);
    // Kind 5: its five corners and the middle of points 0 and 2.
    const H textHandles = handles(*box);
    ASSERT_EQ(textHandles.size(), 6u);
    EXPECT_EQ(textHandles[0].first, QPoint(0, 20));
    EXPECT_EQ(textHandles[2].first, QPoint(100, 60));
    EXPECT_EQ(textHandles[5], std::make_pair(QPoint(50, 40), true));
    // A closed Bezier has no handle on its last anchor (it is the first).
    bezier->Closed = 1;
    bezier->PointFlags = { 0 };
    EXPECT_EQ(SelectionMarksOf(*bezier, zoom2).Handles.size(), 1u);
}

TEST(VecSelectionOverlay, RotationByZeroDrawsInPlace)
{
    EXPECT_EQ(RotatedPoint({ 30.7, 12.2 }, { 20, 20 }, 0), QPoint(30, 12));
    const QPoint quarter = RotatedPoint({ 30, 20 }, { 20, 20 }, M_PI / 2);
    EXPECT_EQ(quarter, QPoint(20, 10));  // counter-clockwise on the screen
    TVecList list;
    list.push_back(line({ 5, 20 }, { 55, 20 }));
    list.back()->Selected = 1;
    QImage turned(60, 40, QImage::Format_RGB32);
    turned.fill(Qt::white);
    TSelectionView view;
    {
        QPainter painter(&turned);
        DrawRotatePreview(painter, list, view, QRect(QPoint(5, 20), QPoint(55, 20)), 0, nullptr);
    }
    EXPECT_NE(turned.pixel(30, 20), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(30, 25), qRgb(255, 255, 255));
}
