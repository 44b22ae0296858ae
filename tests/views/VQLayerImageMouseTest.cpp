// The layered view's coordinates and mouse positions, the marching outline
// of the selection and the mirrored view switch.
#include "ViewTestSupport.h"

#include "platform/kit/KitRegion.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

class VQLayerImageMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        VQLayerImage::ResetLastMousePosition();
    }

    void make(VQLayerImage& view)
    {
        view.resize(200, 150);
        ASSERT_TRUE(view.Create(300, 200, 8, 0x01000001, palette.data()));
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
};

struct MouseRecord {
    std::vector<std::array<int, 3>> events;  // kind (0 down, 1 move, 2 up), x, y
    void attach(VQLayerImage& view)
    {
        view.OnMouseDown = [this](VQImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            events.push_back({0, x, y});
        };
        view.OnMouseMove = [this](VQImage*, Qt::KeyboardModifiers, int x, int y) { events.push_back({1, x, y}); };
        view.OnMouseUp = [this](VQImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            events.push_back({2, x, y});
        };
    }
};

TEST_F(VQLayerImageMouseTest, CoordinatesAndExactPositionsAtAnUnevenZoom)
{
    VQLayerImage view;
    make(view);
    view.ZoomIn = 3;
    view.ZoomOut = 2;
    view.PositionX = 10;
    view.PositionY = 4;
    EXPECT_EQ(view.BitmapToCanvasX(20), 15);
    EXPECT_EQ(view.CanvasToBitmapX(4), 12);
    EXPECT_EQ(view.BitmapToCanvasRect(QRect(20, 10, 10, 4)), QRect(15, 9, 15, 6));

    MouseRecord record;
    record.attach(view);
    view.CoordinationTransfer = true;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 7));
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0], (std::array<int, 3> {0, 12, 8}));
    EXPECT_NEAR(view.ExactMouseX, 12.6667, 1e-4);
    EXPECT_NEAR(view.ExactMouseY, 8.6667, 1e-4);

    view.SetCrossPos(QPoint(20, 10));
    EXPECT_EQ(view.GetCrossPos(), QPoint(15, 9));
    view.SetReflectionPos(QPoint(12, 4));
    EXPECT_EQ(view.GetReflectionPos(), QPoint(3, 0));
}

TEST_F(VQLayerImageMouseTest, AMoveToTheLastPointIsDroppedAcrossViews)
{
    VQLayerImage first, second;
    make(first);
    make(second);
    MouseRecord a, b;
    a.attach(first);
    b.attach(second);
    QTest::mouseMove(&first, QPoint(30, 40));
    QTest::mouseMove(&first, QPoint(30, 40));
    QTest::mouseMove(&second, QPoint(30, 40));
    EXPECT_EQ(a.events.size() + b.events.size(), 1u);
    EXPECT_EQ(VQLayerImage::LastMousePosition(), QPoint(30, 40));
    QTest::mouseMove(&second, QPoint(31, 40));
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0], (std::array<int, 3> {1, 31, 40}));  // no transfer: control coordinates
}

TEST_F(VQLayerImageMouseTest, WithoutAnImageTheEventsCarryControlCoordinates)
{
    VQLayerImage view;
    view.resize(100, 100);
    view.CoordinationTransfer = true;
    view.ZoomIn = 1;
    view.ZoomOut = 4;
    view.PositionX = 8;
    MouseRecord record;
    record.attach(view);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    ASSERT_EQ(record.events.size(), 2u);
    EXPECT_EQ(record.events[0], (std::array<int, 3> {0, 5, 6}));
    EXPECT_EQ(record.events[1], (std::array<int, 3> {2, 5, 6}));
}

// A selection larger than the control is outlined only where its border
// shows: the control's edges cut through it without a line.
TEST_F(VQLayerImageMouseTest, TheOutlineDrawsNoLineWhereTheControlCutsTheSelection)
{
    VQLayerImage view;
    make(view);  // 300 x 200 under a 200 x 150 control
    view.SetZoom(1, 1);
    view.SetPosition(50, 30);
    const QImage before = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    view.CurrentBitmap->CreateRegionBitmap(-1, -1);
    kit::SetRegionRect(view.CurrentBitmap->RegionBitmap->KitHandle, QRect(0, 0, 300, 100), kit::RegionSet);
    view.OutlineBitmapRgn(false);
    const QImage& control = *view.GetCanvas()->image();
    for (const QPoint p : { QPoint(0, 10), QPoint(199, 10), QPoint(100, 0), QPoint(0, 68), QPoint(199, 68) })
        EXPECT_EQ(control.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
    // The bottom edge of the selection (row 99, control row 69) shows.
    int marked = 0;
    for (int x = 0; x < 200; ++x)
        marked += control.pixel(x, 69) == qRgb(0, 0, 0) || control.pixel(x, 69) == qRgb(255, 255, 255);
    EXPECT_EQ(marked, 200);
}

// A scattered selection of a hundred thousand pieces is outlined at once,
// zoomed out as in.
TEST_F(VQLayerImageMouseTest, TheOutlineOfAScatteredSelectionIsQuick)
{
    VQLayerImage view;
    make(view);
    view.CurrentBitmap->CreateRegionBitmap(-1, -1);
    std::vector<QRect> pieces;
    for (int y = 0; y < 200; ++y)
        for (int x = (y & 1); x < 300; x += 2)
            pieces.emplace_back(x, y, 1, 1);
    kit::SetRegionHandle(view.CurrentBitmap->RegionBitmap->KitHandle, kit::RegionFromRects(pieces), kit::RegionSet);
    for (const auto& [in, out] : { std::pair { 1, 3 }, std::pair { 3, 1 } }) {
        view.SetZoom(in, out);
        view.SetPosition(0, 0);
        QElapsedTimer timer;
        timer.start();
        view.OutlineBitmapRgn(false);
        EXPECT_LT(timer.elapsed(), 3000) << in << "/" << out;
    }
}

// The outline is the region's border inside it, one pixel wide, in the
// stripes of the phase; eight calls bring the phase round.
TEST_F(VQLayerImageMouseTest, TheOutlineMarchesRoundTheSelectionsBorder)
{
    VQLayerImage view;
    make(view);
    view.SetZoom(2, 1);
    view.SetPosition(0, 0);
    view.grab();
    view.OutlineBitmapRgn(false);  // no region yet: nothing, the phase stays
    EXPECT_EQ(view.FramePhase, 0);
    view.CurrentBitmap->CreateRegionBitmap(-1, -1);
    kit::SetRegionRect(view.CurrentBitmap->RegionBitmap->KitHandle, QRect(10, 10, 20, 10), kit::RegionSet);
    const QImage before = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    view.OutlineBitmapRgn(false);
    EXPECT_EQ(view.FramePhase, 1);
    const QImage& control = *view.GetCanvas()->image();
    // On the control the region is (20, 20) .. (60, 40) at zoom 2.
    for (const QPoint p : {QPoint(20, 20), QPoint(37, 20), QPoint(59, 30), QPoint(40, 39), QPoint(20, 33)}) {
        const bool white = (p.x() + p.y() + 1) % 8 >= 4;
        EXPECT_EQ(control.pixel(p), white ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(control.pixel(30, 30), before.pixel(30, 30));  // inside
    EXPECT_EQ(control.pixel(19, 30), before.pixel(19, 30));  // outside
    for (int i = 0; i < 7; ++i)
        view.OutlineBitmapRgn(true);
    EXPECT_EQ(view.FramePhase, 0);
    // A taken region carrier is left alone.
    HDC taken = view.CurrentBitmap->RegionBitmap->GetDC();
    view.OutlineBitmapRgn(false);
    EXPECT_EQ(view.FramePhase, 0);
    view.CurrentBitmap->RegionBitmap->ReleaseDC(taken);

    // A whole bitmap's own region framed in its own pixels.
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(16, 16, nullptr, 24));
    bitmap.FillRect(0x0000FF, 0, 0, 16, 16);
    bitmap.SetRegionRect(kit::RegionSet, 2, 2, 12, 12);
    view.WAOutlineBitmapRgn(bitmap, false);
    EXPECT_EQ(view.FramePhase, 1);
    EXPECT_NE(bitmap.GetPixel(2, 5), bitmap.GetPixel(6, 6));
    EXPECT_EQ(bitmap.GetPixel(6, 6), bitmap.GetPixel(0, 0));
}

TEST_F(VQLayerImageMouseTest, TheMirroredViewTakesTheWholeBitmapForAnEmptyRange)
{
    VQLayerImage view;
    make(view);
    view.SetReflectionGridVisible(true);
    EXPECT_FALSE(view.ReflectionGridVisible);  // only while the mirrored view is on
    view.ReflectionRange = QRect();
    view.SetReflection(true);
    EXPECT_TRUE(view.Reflection);
    EXPECT_EQ(view.ReflectionRange, QRect(0, 0, 300, 200));
    view.SetReflectionGridVisible(true);
    EXPECT_TRUE(view.ReflectionGridVisible);

    // A range reaching beyond the bitmap keeps its good edges.
    view.ReflectionRange = QRect(50, 20, 400, 100);
    view.CurrentBitmap->CreateRegionBitmap(-1, -1);
    view.SetReflection(true);
    EXPECT_EQ(view.ReflectionRange, QRect(50, 20, 250, 100));
    // The region carrier spans the doubled mirrored canvas, and the bitmap's
    // own size again when the mirrored view ends.
    EXPECT_EQ(view.CurrentBitmap->RegionBitmap->Width, 500);
    view.OnReflectionPaint = [](const QRect&, TSarvikBitmap*, int, int, double) {};
    view.SetReflection(false);
    EXPECT_FALSE(view.OnReflectionPaint);
    EXPECT_EQ(view.CurrentBitmap->RegionBitmap->Width, 300);
    EXPECT_EQ(view.CurrentBitmap->RegionBitmap->Height, 200);
}

} // namespace
