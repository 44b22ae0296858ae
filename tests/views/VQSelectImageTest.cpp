// The select view: where a flipped picture stands, which rows it shows, the
// fill around it, the cross line and the mouse mapping, on the control's
// pixels and through mouse presses.
#include "ViewTestSupport.h"

#include "platform/gdi/DeviceContext.h"
#include "views/VQSelectImage.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// A 0x00BBGGRR colour as the control shows it.
QRgb selectColourRef(uint32_t c)
{
    return qRgb(int(c & 0xFF), int(c >> 8) & 0xFF, int(c >> 16) & 0xFF);
}

constexpr uint32_t BandColour = 0x00405060;

// Row-coded pixels: the index of row y is 2 + y % 250, so a row shows which
// bitmap row it came from.
uint8_t rowIndex(int y)
{
    return uint8_t(2 + y % 250);
}

struct SelectViewTest : ::testing::Test {
    void make(int controlH, int bitmapH, bool flipped, int bitmapW = 50)
    {
        view.resize(100, controlH);
        view.Color = BandColour;
        TSarvikBitmap& bitmap = *view.getBitmap();
        ASSERT_TRUE(bitmap.Create(bitmapW, bitmapH, palette.data(), 8));
        for (int y = 0; y < bitmapH; ++y)
            std::fill_n(bitmap.KitHandle.row(y), bitmapW, rowIndex(y));
        bitmap.Flipped = flipped ? 1 : 0;
        view.PositionChange();
    }
    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRgb row(int y) const { return rgbOf(palette[rowIndex(y)]); }
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQSelectImage view;
};

TEST_F(SelectViewTest, AFlippedPictureStandsOnTheBottomEdge)
{
    struct Case {
        int controlH, bitmapH, zoomIn, positionY, offsetY, sourceY;
    };
    const Case cases[] = {
        {200, 50, 1, 0, 150, 0},  // lower than the control: on the bottom edge
        {200, 1000, 1, 0, 0, 800},  // the bottom 200 rows
        {200, 1000, 1, 100, 0, 700},  // 100 rows hidden below
        {201, 1000, 2, 0, 1, 900},  // odd height at 2:1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlH << " " << c.bitmapH << " at " << c.zoomIn << ":1");
        make(c.controlH, c.bitmapH, true);
        view.SetZoom(c.zoomIn, 1);
        view.SetPositionY(c.positionY);
        EXPECT_EQ(view.OffsetY, c.offsetY);
        EXPECT_EQ(view.SourceY, c.sourceY);
        const QImage image = shot();
        EXPECT_EQ(image.pixel(5, c.offsetY), row(c.sourceY));
        EXPECT_EQ(image.pixel(5, c.controlH - 1), row(c.sourceY + (c.controlH - 1 - c.offsetY) / c.zoomIn));
    }
    // Not flipped: the dezudez view's plain mode.
    make(200, 1000, false);
    view.SetPositionY(100);
    EXPECT_EQ(view.OffsetY, 0);
    EXPECT_EQ(view.SourceY, 100);
    EXPECT_EQ(shot().pixel(5, 0), row(100));
}

TEST_F(SelectViewTest, TheBandOutsideIsFilledOnlyWithColorEnable)
{
    make(200, 50, true);
    shot();
    // Something of the view's own in the band, to see whether a paint keeps it.
    QImage& buffer = *view.GetCanvas()->image();
    buffer.fill(qRgb(1, 2, 3));
    view.Invalidate();
    QImage image = shot();
    EXPECT_EQ(image.pixel(5, 10), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(80, 170), qRgb(1, 2, 3));  // right of the 50-wide picture
    view.SetColorEnable(true);
    image = shot();
    EXPECT_EQ(image.pixel(5, 10), selectColourRef(BandColour));
    EXPECT_EQ(image.pixel(80, 170), selectColourRef(BandColour));
    EXPECT_EQ(image.pixel(5, 150), row(0));
}

TEST_F(SelectViewTest, TheCrossLineInvertsAndDrawingItTwiceRestores)
{
    make(100, 100, false, 100);
    view.CrossLineActive = true;
    view.SetCrossLine(true);
    view.SetCrossPos(QPoint(30, 40));
    const QImage image = shot();
    EXPECT_EQ(image.pixel(30, 10), row(10) ^ 0x00FFFFFFu);
    EXPECT_EQ(image.pixel(70, 40), row(40) ^ 0x00FFFFFFu);
    EXPECT_EQ(image.pixel(31, 10), row(10));
    // The crossing pixel is inverted by both lines.
    EXPECT_EQ(image.pixel(30, 40), row(40));

    QImage picture = image;
    gdi::DeviceContext dc(picture);
    VQSelectImage::InvertCrossLine(&dc, QPoint(30, 40), 100, 100);
    EXPECT_EQ(picture.pixel(30, 10), row(10));
    VQSelectImage::InvertCrossLine(&dc, QPoint(30, 40), 100, 100);
    EXPECT_EQ(picture, image);
}

TEST_F(SelectViewTest, PressesNameRowsCountedFromThePicturesTop)
{
    struct Case {
        int bitmapH, zoomIn;
        QPoint press, reported;
    };
    const Case cases[] = {
        {50, 1, {10, 160}, {10, 10}},  // picture rows start at 150
        {50, 1, {10, 10}, {10, -140}},  // the band above: negative
        {1000, 1, {10, 0}, {10, 800}},
        {1000, 2, {10, 101}, {5, 950}},  // (101 - 1) / 2 + 900
    };
    for (const Case& c : cases) {
        make(c.zoomIn == 2 ? 201 : 200, c.bitmapH, true);
        view.CoordinationTransfer = true;
        view.SetZoom(c.zoomIn, 1);
        view.SetPosition(0, 0);
        QPoint got(-9999, -9999);
        view.OnMouseDown = [&](VQImage*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { got = {x, y}; };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, c.press);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(got, c.reported) << c.bitmapH << " " << c.press.y();
        EXPECT_EQ(view.BitmapToCanvasY(c.reported.y()), c.press.y() - (c.press.y() - view.OffsetY) % c.zoomIn);
    }
}

TEST_F(SelectViewTest, ABitmapChangeThatMovesNothingFiresNoPositionChange)
{
    make(200, 50, true);
    int fired = 0;
    view.OnPositionChange = [&](VQImage*) { ++fired; };
    view.getBitmap()->FillRect(0x01000005, 0, 0, 10, 10);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(view.getBitmap()->Create(50, 80, palette.data(), 8));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(view.OffsetY, 120);
}

} // namespace
