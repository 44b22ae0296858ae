// The free transform's frame on the canvas: the picture lands on the frame
// points (turned with the frame), shows the canvas where the work area does
// not reach, and the handles follow the zoom.
#include "SelectionDocument.h"

#include "platform/gdi/DeviceContext.h"
#include "selection/CtrlTFunc.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The block's four quadrants in four colours (8-bit indices 10..13).
uint32_t quadrant(int32_t x, int32_t y)
{
    return 10 + (x >= 30 ? 1 : 0) + (y >= 40 ? 2 : 0);
}

class FreeTransformPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<selectiontest::Document>(8, 80, 70);
        for (int i = 10; i < 14; ++i)
            doc->Form->Palette->GetColorData(i).SetRGB(uint8_t(60 * (i - 9)), uint8_t(i == 12 ? 200 : 0), 30);
        doc->Paint([](int32_t x, int32_t y) -> uint32_t {
            return x >= 20 && x < 40 && y >= 30 && y < 50 ? quadrant(x, y) : 1;
        });
        // The 20 x 20 block less a 4 x 4 notch at its top-left corner.
        const QRegion notched = QRegion(QRect(20, 30, 20, 20)).subtracted(QRegion(QRect(20, 30, 4, 4)));
        ASSERT_TRUE(doc->Area().SetRegion(&notched));
        ASSERT_EQ(doc->Area().Bounds, QRect(20, 30, 20, 20));
        tool = std::make_unique<TCtrlTFunc>(nullptr);
        tool->InitForm(0);
    }
    void TearDown() override
    {
        tool->CloseTool(true);
        tool.reset();
        doc.reset();
    }
    // The frame painted on black at the view's zoom (2:1, scrolled to 0, 0).
    QImage paint()
    {
        QImage screen(200, 160, QImage::Format_RGB32);
        screen.fill(Qt::black);
        gdi::DeviceContext dc(screen);
        tool->PaintFrame(&dc, 0, 0, -1, -1);
        dc.endPaint();
        return screen;
    }
    QRgb colour(uint32_t index)
    {
        const TColorData& c = doc->Form->Palette->GetColorData(int(index));
        return qRgb(c.GetRed(), c.GetGreen(), c.GetBlue());
    }

    std::unique_ptr<selectiontest::Document> doc;
    std::unique_ptr<TCtrlTFunc> tool;
};

TEST_F(FreeTransformPaintTest, ThePictureSitsOnTheFrameAndTurnsWithIt)
{
    QImage screen = paint();
    // Screen = image x 2: each quadrant's middle shows its colour.
    EXPECT_EQ(screen.pixel(2 * 24, 2 * 34), colour(10));
    EXPECT_EQ(screen.pixel(2 * 35, 2 * 34), colour(11));
    EXPECT_EQ(screen.pixel(2 * 24, 2 * 45), colour(12));
    EXPECT_EQ(screen.pixel(2 * 35, 2 * 45), colour(13));
    // Inside the frame's corner, in the notch: the canvas shows.
    EXPECT_EQ(screen.pixel(2 * 21 + 4, 2 * 31 + 4), qRgb(0, 0, 0));

    // A quarter turn clockwise: the top-left quadrant goes to the top right.
    tool->SetMode(4);
    screen = paint();
    const TFramePoint& c0 = tool->Frame.P[0];  // now the top-right corner
    EXPECT_EQ(screen.pixel(int(2 * (c0.x - 5)), int(2 * (c0.y + 5))), colour(10));
    const TFramePoint& c2 = tool->Frame.P[2];  // the bottom-left corner
    EXPECT_EQ(screen.pixel(int(2 * (c2.x + 5)), int(2 * (c2.y - 5))), colour(13));
}

TEST(FreeTransformFullColourPreview, ShowsEachPixelsRedGreenAndBlueInPlace)
{
    // A full-colour block whose red, green and blue all differ: the preview
    // and the painted frame show it as it is, not with red and blue swapped.
    selectiontest::Document doc(24, 80, 70);
    doc.Paint([](int32_t x, int32_t y) -> uint32_t {
        return x >= 20 && x < 40 && y >= 30 && y < 50 ? 0x00332211u : 0xFFFFFFu;  // 0x00BBGGRR
    });
    const QRegion block(QRect(20, 30, 20, 20));
    ASSERT_TRUE(doc.Area().SetRegion(&block));
    TCtrlTFunc tool(nullptr);
    tool.InitForm(0);
    ASSERT_FALSE(tool.Preview.isNull());
    EXPECT_EQ(tool.Preview.pixel(tool.Preview.width() / 2, tool.Preview.height() / 2), qRgb(0x11, 0x22, 0x33));
    QImage screen(200, 160, QImage::Format_RGB32);
    screen.fill(Qt::black);
    gdi::DeviceContext dc(screen);
    tool.PaintFrame(&dc, 0, 0, -1, -1);
    dc.endPaint();
    EXPECT_EQ(screen.pixel(2 * 24, 2 * 34), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(screen.pixel(2 * 35, 2 * 45), qRgb(0x11, 0x22, 0x33));
    tool.CloseTool(true);
}

TEST_F(FreeTransformPaintTest, HandlesAndOutlineInCyan)
{
    const QImage screen = paint();
    const QRgb cyan = qRgb(0, 255, 255);
    // The pivot cross at the frame's middle (30, 40) x 2, 6 pixels each way.
    EXPECT_EQ(screen.pixel(60, 40 * 2 - 6), cyan);
    EXPECT_EQ(screen.pixel(60 - 6, 80), cyan);
    // The handle square's edge around corner 0.
    EXPECT_EQ(screen.pixel(40 - 3, 60 - 3), cyan);
}

} // namespace
