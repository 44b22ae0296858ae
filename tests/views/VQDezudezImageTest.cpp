// The dezudez view: the plain, repeat and stretch paints with their extents,
// fills and grids, the repeat blit, rectangle repaints, the outline and the
// mouse mapping, each checked on the control's pixels.
#include "ViewTestSupport.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitRegion.h"
#include "views/VQDezudezImage.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// A 0x00BBGGRR colour as the control shows it.
QRgb colourRef(uint32_t c)
{
    // The low byte is red: 0x00302010 becomes red 0x10, green 0x20, blue 0x30. qRgb sets the alpha
    // to 255, as pixels read from an RGB32 image have it.
    return qRgb(int(c & 0xFF), int(c >> 8) & 0xFF, int(c >> 16) & 0xFF);
}

constexpr uint32_t FillColour = 0x00302010;  // 0x00BBGGRR
constexpr uint32_t GridColour = 0x000000FF;
constexpr uint32_t EdgeColour = 0x0000FF00;

// Index of bitmap pixel (x, y): never 0 or 1, different for neighbours.
uint8_t indexAt(int x, int y)
{
    // The result runs from 2 to 251; pixel (5, 5) gives 2 + 50 = 52. Steps of 7 across and 3 down
    // tell neighbours apart, but a move of 3 right and 7 up lands on the same index, so a single
    // sample does not prove a position.
    return uint8_t(2 + (x * 7 + y * 3) % 250);
}

void fillBitmap(TSarvikBitmap& bitmap, int width, int height, const std::array<RGBQUAD, 256>& palette)
{
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(bitmap.Create(width, height, palette.data(), 8));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.KitHandle.row(y)[x] = indexAt(x, y);
}

QImage shot(QWidget& view)
{
    // grab() makes the widget paint itself afresh, even when it is not shown, so anything drawn
    // straight into its buffer beforehand may be lost. RGB32 makes the pixels comparable with qRgb
    // values.
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct DezudezFixture : ::testing::Test {
    // Tests call this repeatedly on the same view. It replaces size, fill colour and bitmap, while
    // zoom, repeat and grid settings stay as the last case left them.
    void make(int controlW, int controlH, int bitmapW, int bitmapH)
    {
        view.resize(controlW, controlH);
        view.Color = FillColour;
        fillBitmap(*view.getBitmap(), bitmapW, bitmapH, palette);
    }
    // Computed from the coordinates and not read from the bitmap, so the caller must keep x and y
    // inside the picture; a repeat test wraps them first.
    QRgb picture(int x, int y) const { return rgbOf(palette[indexAt(x, y)]); }
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQDezudezImage view;
};

using DezudezViewTest = DezudezFixture;

struct PlainCase {
    // shownWidth counts control pixels: the bitmap width lowered to a multiple of zoomOut, times
    // zoomIn / zoomOut, and cut off at the control's 100.
    int zoomIn, zoomOut, bitmapWidth, shownWidth;
};

TEST_F(DezudezViewTest, PlainModeShowsWholePixelGroupsAndFillsTheRest)
{
    const PlainCase cases[] = {
        {1, 3, 1000, 100},  // 300 bitmap pixels, a multiple of 3
        {1, 3, 280, 93},  // 280 lowered to 279
        {2, 1, 30, 60},
        {1, 1, 100, 100},
        {1, 2, 101, 50},  // 101 lowered to 100
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoomIn << ":" << c.zoomOut << " width " << c.bitmapWidth);
        // A height of 200 covers the control's 40 rows at each of these zooms (66 rows at 1:3), so
        // fill can appear only on the right.
        make(100, 40, c.bitmapWidth, 200);
        view.SetZoom(c.zoomIn, c.zoomOut);
        view.SetPosition(0, 0);
        const QImage image = shot(view);
        // First, middle and last shown columns. At 1:3 with width 280 the last is 92, which maps
        // to bitmap column 276, the first of the final group 276 to 278.
        for (int x : {0, c.shownWidth / 2, c.shownWidth - 1})
            EXPECT_EQ(image.pixel(x, 5), picture(x * c.zoomOut / c.zoomIn, 5 * c.zoomOut / c.zoomIn)) << x;
        if (c.shownWidth < 100) {
            EXPECT_EQ(image.pixel(c.shownWidth, 5), colourRef(FillColour));
            EXPECT_EQ(image.pixel(99, 39), colourRef(FillColour));
        }
    }
}

TEST_F(DezudezViewTest, RepeatCopiesStartAtMultiplesOfThePictureAndEdgesTakeTheBorderColour)
{
    make(100, 100, 40, 30);
    view.SetRepeat(true);
    // Without the grid: every control pixel shows the picture's pixel under it.
    QImage image = shot(view);
    // These are the first and last pixels of the copies; the last copies are cut off by the
    // control, so (99, 99) shows picture pixel (19, 9).
    for (int x : {0, 39, 40, 45, 79, 80, 99})
        for (int y : {0, 29, 30, 59, 60, 89, 90, 99})
            EXPECT_EQ(image.pixel(x, y), picture(x % 40, y % 30)) << x << "," << y;

    view.SetGridGapX(10);
    view.SetGridGapY(10);
    view.SetGridColor(GridColour);
    view.SetBorderColor(EdgeColour);
    view.SetGrid(true);
    image = shot(view);
    // Row 15 and column 15 lie between grid lines, so each sample meets one line and not a
    // crossing.
    for (int x : {0, 40, 80})
        EXPECT_EQ(image.pixel(x, 15), colourRef(EdgeColour)) << x;
    for (int y : {0, 30, 60, 90})
        EXPECT_EQ(image.pixel(15, y), colourRef(EdgeColour)) << y;
    // Lines count from the start of each copy: 50 is 40 + 10 and 90 is 80 + 10.
    for (int x : {10, 20, 30, 50, 90})
        EXPECT_EQ(image.pixel(x, 15), colourRef(GridColour)) << x;
    // The horizontal lines come after the vertical ones.
    EXPECT_EQ(image.pixel(40, 10), colourRef(GridColour));
    // Here the later horizontal line is the copy's edge, so the border colour wins over the
    // vertical grid line.
    EXPECT_EQ(image.pixel(10, 30), colourRef(EdgeColour));
    EXPECT_EQ(image.pixel(45, 35), picture(5, 5));
}

TEST_F(DezudezViewTest, GridShowsOnlyWhenItsScreenGapIsAtLeastFivePixels)
{
    struct Case {
        int zoomIn;
        bool lines;
    };
    // A gap of 4 bitmap pixels is 4 on the screen at 1:1, under the limit, and 8 at 2:1.
    for (const Case c : {Case {1, false}, Case {2, true}}) {
        make(100, 100, 200, 200);
        view.SetGridGapX(4);
        view.SetGridGapY(4);
        view.SetGridColor(GridColour);
        view.SetGrid(true);
        view.SetZoom(c.zoomIn, 1);
        view.SetPosition(0, 0);
        const QImage image = shot(view);
        int gridPixels = 0;
        // Row 3 has no horizontal grid line at either zoom, so matches come from vertical lines
        // alone. The count relies on no picture pixel in that row having the grid colour.
        for (int x = 0; x < 100; ++x)
            gridPixels += image.pixel(x, 3) == colourRef(GridColour);
        EXPECT_EQ(gridPixels > 0, c.lines) << c.zoomIn;
        if (c.lines)
            EXPECT_EQ(gridPixels, 100 / 8 + 1);
    }
}

TEST_F(DezudezViewTest, StretchWinsOverRepeat)
{
    make(100, 100, 50, 25);
    view.SetRepeat(true);
    view.SetStretch(true);
    const QImage image = shot(view);
    // Doubled across, quadrupled down: no copy, no fill.
    EXPECT_EQ(image.pixel(1, 0), picture(0, 0));
    // 51 / 2 = 25 and 3 / 4 = 0. Repeated at 1:1, the same spot would show picture pixel (1, 3).
    EXPECT_EQ(image.pixel(51, 3), picture(25, 0));
    EXPECT_EQ(image.pixel(99, 99), picture(49, 24));
}

TEST_F(DezudezViewTest, RepeatBitBltTilesFromTheStartPoint)
{
    QImage tileImage(4, 3, QImage::Format_RGB32);
    // The twelve colours all differ, and the blue of 7 keeps them apart from the black target.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            tileImage.setPixel(x, y, qRgb(x * 50, y * 80, 7));
    gdi::DeviceContext tile(tileImage);
    struct Case {
        int startX, startY;
    };
    for (const Case c : {Case {0, 0}, Case {1, 2}, Case {3, 1}}) {
        // The 11 x 6 area at (1, 1) leaves a border one pixel wide on each side, which must stay
        // black.
        QImage targetImage(13, 8, QImage::Format_RGB32);
        targetImage.fill(Qt::black);
        gdi::DeviceContext target(targetImage);
        VQDezudezImage::RepeatBitBlt(&target, 1, 1, 11, 6, &tile, 4, 3, c.startX, c.startY);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 13; ++x) {
                const bool inside = x >= 1 && x < 12 && y >= 1 && y < 7;
                // The start point is the tile pixel that lands in the area's top left corner. With
                // start (3, 1), target (1, 1) takes tile (3, 1) and target (2, 1) wraps to tile
                // (0, 1).
                const QRgb expected =
                    inside ? tileImage.pixel((x - 1 + c.startX) % 4, (y - 1 + c.startY) % 3) : qRgb(0, 0, 0);
                ASSERT_EQ(targetImage.pixel(x, y), expected) << c.startX << "," << c.startY << " at " << x << "," << y;
            }
    }
}

TEST_F(DezudezViewTest, ClicksNameThePictureUnderAnyCopy)
{
    struct Case {
        bool repeat;
        int zoomIn, zoomOut;
        QPoint click, reported;
    };
    const Case cases[] = {
        {true, 1, 1, {45, 35}, {5, 5}},  // second copy
        {true, 1, 1, {85, 95}, {5, 5}},  // third across, fourth down
        {false, 1, 1, {45, 35}, {45, 35}},
        {false, 2, 1, {45, 35}, {22, 17}},
    };
    for (const Case& c : cases) {
        make(100, 100, 40, 30);
        view.CoordinationTransfer = true;
        view.SetRepeat(c.repeat);
        view.SetZoom(c.zoomIn, c.zoomOut);
        view.SetPosition(0, 0);
        // No case expects (-1, -1), so a handler that never fires fails the check.
        QPoint got(-1, -1);
        view.OnMouseDown = [&](VQImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { got = {x, y}; };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, c.click);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, c.click);
        EXPECT_EQ(got, c.reported) << c.click.x() << "," << c.click.y();
    }
    // Without the transfer the control's own coordinates pass.
    view.CoordinationTransfer = false;
    QPoint got;
    // The handler from the loop refers to a variable that is gone by now, so it must be replaced
    // before the next press. Zoom is still 2:1, so a converted click would give (22, 17).
    view.OnMouseDown = [&](VQImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { got = {x, y}; };
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(45, 35));
    EXPECT_EQ(got, QPoint(45, 35));
}

TEST_F(DezudezViewTest, RectEditPaintLetsTheCallerDrawAtBitmapScale)
{
    make(100, 100, 60, 60);
    view.SetZoom(2, 1);
    view.SetPosition(0, 0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    shot(view);
    QSize callbackSize;
    QPoint callbackOrigin;
    bool rangeFired = false;
    view.OnPaintRange = [&](VQImage*, HDC, bool isrect, int x, int y) {
        rangeFired = isrect && x == 10 && y == 12;
    };
    // Right and bottom are exclusive: 20 - 10 by 18 - 12 gives the caller a 10 x 6 surface, whose
    // pixel (0, 0) is bitmap pixel (10, 12).
    view.RectEditPaint(TileRect {10, 12, 20, 18},
        [&](HDC dc, int x, int y, void*) {
            callbackSize = QSize(dc->width(), dc->height());
            callbackOrigin = QPoint(x, y);
            gdi::FillSolidRect(*dc, QRect(0, 0, 1, 1), 0x000000FF);
        },
        nullptr);
    EXPECT_EQ(callbackSize, QSize(10, 6));
    EXPECT_EQ(callbackOrigin, QPoint(10, 12));
    EXPECT_TRUE(rangeFired);
    // One bitmap pixel is a 2 x 2 block on the control, straight from the
    // buffer (a fresh paint would wipe the drawing).
    QApplication::processEvents();
    const QImage& buffer = *view.GetCanvas()->image();
    for (QPoint p : {QPoint(20, 24), QPoint(21, 25)})
        EXPECT_EQ(buffer.pixel(p), qRgb(255, 0, 0));
    // The next bitmap pixel to the right keeps its picture colour, so the red block is no wider
    // than 2.
    EXPECT_EQ(buffer.pixel(22, 24), picture(11, 12));

    // A rectangle wholly left of the scroll position draws nothing.
    view.SetZoom(1, 1);
    view.resize(20, 20);
    view.SetPosition(30, 0);
    // The checks below depend on the scroll really reaching 30, so a clamped position stops the
    // test here.
    ASSERT_EQ(view.PositionX, 30);
    rangeFired = false;
    bool anyRange = false;
    view.OnPaintRange = [&](VQImage*, HDC, bool, int, int) { anyRange = true; };
    // Right is exclusive, so this ends at column 28, left of the first visible column 30. The
    // second rectangle reaches column 34 and must be painted.
    view.RectPaint(TileRect {0, 0, 29, 10});
    EXPECT_FALSE(anyRange);
    view.RectPaint(TileRect {0, 0, 35, 10});
    EXPECT_TRUE(anyRange);
}

TEST_F(DezudezViewTest, MaskIsLaidOverByExclusiveOr)
{
    make(40, 40, 40, 40);
    auto* mask = new TUnionBitmap;
    // Bit 1 selects white, which inverts the picture under exclusive or; bit 0 selects black,
    // which leaves it unchanged.
    const RGBQUAD blackWhite[2] = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    ASSERT_TRUE(mask->Create(40, 40, blackWhite, 1));
    fill(*mask, [](int32_t x, int32_t) { return x < 20 ? 1u : 0u; });
    view.SetMask(mask);
    view.SetMaskEnabled(true);
    const QImage image = shot(view);
    EXPECT_EQ(image.pixel(5, 5), picture(5, 5) ^ 0x00FFFFFFu);
    EXPECT_EQ(image.pixel(25, 5), picture(25, 5));
}

TEST_F(DezudezViewTest, OutlineMarchesAroundTheBitmapsRegion)
{
    make(100, 100, 60, 60);
    view.SetZoom(2, 1);
    view.SetPosition(0, 0);
    shot(view);
    // The bitmap has no region yet, so there is nothing to outline and the result is 0.
    EXPECT_EQ(view.OutlineBitmapRgn(true), 0);
    ASSERT_EQ(kit::SetRegionRect(view.getBitmap()->KitHandle, QRect(5, 5, 10, 10), kit::RegionSet), kit::Success);
    const int phase = view.FramePhase;
    EXPECT_EQ(view.OutlineBitmapRgn(true), 1);
    // Each drawn outline moves the phase on by one, from 7 back to 0.
    EXPECT_EQ(view.FramePhase, (phase + 1) % 8);
    const QImage& buffer = *view.GetCanvas()->image();
    // The border runs along the zoomed region's edge (10 .. 29), black or white.
    for (QPoint p : {QPoint(10, 20), QPoint(29, 20), QPoint(20, 10), QPoint(20, 29)}) {
        // Either colour passes, as the dash at a given point depends on the phase.
        const QRgb c = buffer.pixel(p);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(buffer.pixel(20, 20), picture(10, 10));
    // Column 9 is just outside the zoomed edge at 10: the outline lies on the region's own pixels.
    EXPECT_EQ(buffer.pixel(9, 20), picture(4, 10));
}

TEST_F(DezudezViewTest, FullViewPaintDrawsTheWholeBitmapAtTheGivenZoom)
{
    // The control is smaller than the 15 x 10 result, so a paint clipped to the control would miss
    // (14, 9).
    make(10, 10, 30, 20);
    QImage targetImage(40, 40, QImage::Format_RGB32);
    targetImage.fill(Qt::black);
    gdi::DeviceContext target(targetImage);
    view.FullViewPaint(&target, 1, 2);
    EXPECT_EQ(targetImage.pixel(0, 0), picture(0, 0));
    EXPECT_EQ(targetImage.pixel(14, 9), picture(28, 18));
    // One pixel past the right and bottom edges the target stays black; the view's fill colour is
    // not laid around the picture.
    EXPECT_EQ(targetImage.pixel(15, 9), qRgb(0, 0, 0));
    EXPECT_EQ(targetImage.pixel(14, 10), qRgb(0, 0, 0));
}

} // namespace
