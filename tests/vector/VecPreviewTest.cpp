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

namespace {

// A kind-0 object as files hold it: its n + 1 corners are points 0 .. n of
// the 3n + 1, the rest repeat the last corner.
std::unique_ptr<TVecData> polyLine(std::initializer_list<QPointF> corners)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecPolyLine;
    object->Count = int32_t(corners.size() - 1);
    object->ResizePoints(object->PointCountForKind());
    std::fill(object->Points.begin(), object->Points.end(), *(corners.end() - 1));
    std::copy(corners.begin(), corners.end(), object->Points.begin());
    object->LineWidth = 2.0;
    object->UpdateBounds();
    return object;
}

} // namespace

TEST(VecSelectionOverlay, HandlesSitOnTheCornersOfEachKind)
{
    TVecPaintSettings zoom2;
    zoom2.ZoomIn = 2;
    zoom2.ScrollX = 10;
    auto poly = polyLine({ { 10, 10 }, { 40, 10 }, { 40, 40 } });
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
    // Kind 0: each of its points 0 .. n, then the box centre.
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
    list.push_back(polyLine({ { 5, 20 }, { 55, 20 } }));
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

// A kind-0 object is outlined through its points 0 .. n, as it is painted:
// the handles and the turned outline both, never through 0, 3, .., 3n.
TEST(VecSelectionOverlay, PolyLineCornersAreItsFirstPoints)
{
    auto poly = polyLine({ { 10, 10 }, { 50, 10 }, { 50, 30 }, { 10, 30 } });
    const TSelectionMarks marks = SelectionMarksOf(*poly, TVecPaintSettings {});
    EXPECT_EQ(marks.Outline, (std::vector<QPoint> { { 10, 10 }, { 50, 10 }, { 50, 30 }, { 10, 30 } }));
    ASSERT_EQ(marks.Handles.size(), 5u);
    EXPECT_EQ(marks.Handles[3].At, QPoint(10, 30));
    EXPECT_TRUE(marks.Handles[4].Centre);

    // Turned by half a turn about (30, 20): the corner (10, 30) lands on
    // (50, 10) and the side from it runs back along the top.
    TVecList list;
    list.push_back(std::move(poly));
    list.back()->Selected = 1;
    QImage turned(64, 40, QImage::Format_RGB32);
    turned.fill(Qt::white);
    TSelectionView view;
    {
        QPainter painter(&turned);
        DrawRotatePreview(painter, list, view, QRect(QPoint(10, 10), QPoint(49, 29)), M_PI, nullptr);
    }
    // The cyan pixels within 2 of (x, y); the turn may land a pixel short.
    const auto cyanNear = [&](int x, int y) {
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                n += QColor(turned.pixel(x + dx, y + dy)) == QColor(0, 255, 255);
        return n;
    };
    EXPECT_GT(cyanNear(30, 30), 0) << "the top side turned to the bottom";
    EXPECT_GT(cyanNear(10, 20), 0) << "the right side turned to the left";
    EXPECT_GT(cyanNear(30, 10), 0) << "the last side";
    EXPECT_EQ(cyanNear(50, 20), 0) << "no side from corner 0 to point 3";
}

// With the mirror on, the rubber band shows its mirror image; a pointer
// within 5 pixels of the axis is drawn on it. The arrow head of a new path
// sits at its start.
TEST(VecPreview, MirroredSnappedRubberBandWithItsArrowHead)
{
    EXPECT_EQ(SnappedToMirrorAxis({ 44, 7 }, 1, 40), QPoint(40, 7));
    EXPECT_EQ(SnappedToMirrorAxis({ 46, 7 }, 1, 40), QPoint(46, 7));
    EXPECT_EQ(SnappedToMirrorAxis({ 44, 37 }, 2, 40), QPoint(44, 40));
    EXPECT_EQ(SnappedToMirrorAxis({ 44, 7 }, 0, 40), QPoint(44, 7));
    EXPECT_EQ(SnappedToMirrorAxis({ 2, 7 }, 1, -1), QPoint(2, 7)) << "no axis placed";

    const auto draw = [](TPenPreview preview) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawPenPreview(painter, TVecPaintSettings {}, preview);
        return image;
    };
    TPenPreview preview;
    preview.ToolType = 1;
    preview.PreviewOn = 1;
    preview.LineWidth = 2;
    preview.B = { 10, 30 };
    preview.C = { 37, 50 };
    preview.MirrorMode = 1;
    preview.MirrorAxis = 40;
    const QImage mirrored = draw(preview);
    const auto inked = [](const QImage& image, int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); };
    EXPECT_TRUE(inked(mirrored, 40, 50)) << "the pointer snapped onto the axis";
    EXPECT_TRUE(inked(mirrored, 55, 40)) << "the mirror image";

    preview.MirrorMode = 0;
    preview.C = { 60, 30 };
    preview.ArrowOn = true;
    preview.Arrow.WidthScale = 3;
    const QImage plain = draw(preview);
    EXPECT_FALSE(inked(plain, 15, 28)) << "no head unless the path is new";
    preview.NewPathPending = true;
    const QImage headed = draw(preview);
    EXPECT_TRUE(inked(headed, 15, 28)) << "the head is wider than the pen";
    EXPECT_FALSE(inked(headed, 55, 28)) << "one end only";
    preview.Arrow.Both = 1;
    EXPECT_TRUE(inked(draw(preview), 55, 28));
}

// On a 256-colour view the overlay draws the index of the palette entry
// nearest to its colour, as the objects under it do; drawn as a colour,
// its grey would name some unrelated entry.
TEST(VecSelectionOverlay, ABitDepthOfEightDrawsThePaletteEntryNearestTheSelectionColour)
{
    std::vector<kit::RgbQuad> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = kit::RgbQuad { uint8_t(i), 0, uint8_t(255 - i), 0 };
    palette[77] = kit::RgbQuad { 255, 255, 0, 0 }; // blue, green, red: cyan
    TVecList list;
    list.push_back(polyLine({ { 10, 10 }, { 50, 10 }, { 50, 30 }, { 10, 30 } }));
    list.back()->Selected = 1;
    QImage shown(64, 40, QImage::Format_RGB32);
    shown.fill(Qt::white);
    TSelectionView view;
    view.Width = 64;
    view.Height = 40;
    view.Settings.Palette = palette.data();
    view.Settings.PaletteCount = 256;
    {
        QPainter painter(&shown);
        DrawSelectionOverlay(painter, list, view);
    }
    EXPECT_EQ(shown.pixel(30, 10), qRgb(77, 77, 77));
    view.Settings.Palette = nullptr;
    view.Settings.PaletteCount = 0;
    EXPECT_EQ(OverlayColor(view), QColor(0, 255, 255));
}

TEST(VecSelectionOverlay, TurnedPlainTextBoxWidensByTheZoomedFontHeight)
{
    TVecData plain(0);
    plain.Kind = VecPlainText;
    plain.Bounds = { 10, 10, 50, 30 };
    plain.Font.lfHeight = 20;
    TVecPaintSettings zoom2;
    zoom2.ZoomIn = 2;
    const QRect upright = SelectionMarksOf(plain, zoom2).Box;
    // Turned by 45 degrees the sides move out by sin(a) x h, h being the
    // font's 20 pixels at the view's zoom: trunc(0.707 x 40) = 28 view pixels.
    plain.Font.lfEscapement = 450;
    const QRect turned = SelectionMarksOf(plain, zoom2).Box;
    EXPECT_EQ(turned.left(), upright.left() - 28);
    EXPECT_EQ(turned.right(), upright.right() + 28);
    EXPECT_EQ(turned.top(), upright.top());
}
