// The palette window's swatch: texts it cannot hold are refused, positions
// outside its frame ignored, a long text ends one pixel before the right
// edge, and the text colour flips between black and white at a byte sum of
// 384.
#include "palette/KShape.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Columns holding a pixel of colour c, between rows top and bottom.
std::pair<int, int> columnsOf(const QImage& image, QRgb c, int top, int bottom)
{
    int first = image.width(), last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == c) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

TEST(KShape, TextsAndPositionsOutsideTheSwatchAreRefused)
{
    TKShape shape;
    EXPECT_EQ(shape.size(), QSize(50, 20));
    EXPECT_EQ(shape.TextX(), 1);
    EXPECT_EQ(shape.TextY1(), 0);
    ASSERT_TRUE(shape.SetText(QStringLiteral("12")));
    EXPECT_FALSE(shape.SetText(QStringLiteral("a text much wider than fifty pixels")));
    EXPECT_EQ(shape.Text(), QStringLiteral("12"));
    EXPECT_FALSE(shape.SetText1(QStringLiteral("WWWWWWWWWWWWWWWWWWWW")));
    EXPECT_TRUE(shape.Text1().isEmpty());
    struct Case {
        int x, y;
        int keptX, keptY;
    } cases[] = { { 0, 0, 1, 1 }, { 49, 19, 1, 1 }, { 48, 18, 48, 18 }, { -3, 5, 48, 5 } };
    for (const Case& c : cases) {
        shape.SetTextX(c.x);
        shape.SetTextY(c.y);
        EXPECT_EQ(shape.TextX(), c.keptX) << c.x;
        EXPECT_EQ(shape.TextY(), c.keptY) << c.y;
    }
}

TEST(KShape, ALongTextEndsOnePixelBeforeTheRightEdgeInTheContrastColour)
{
    struct Case {
        uint32_t brush;  // COLORREF
        QRgb text;
    } cases[] = {
        { 0x808080, qRgb(0, 0, 0) },  // 128 + 128 + 128 = 384
        { 0x80807F, qRgb(255, 255, 255) },  // 127 + 128 + 128 = 383
        { 0xFFFFFF, qRgb(0, 0, 0) },
        { 0x000000, qRgb(255, 255, 255) },
    };
    for (const Case& c : cases) {
        TKShape shape;
        shape.SetBrushColor(c.brush);
        shape.SetPenColor(0x0000FF);  // a red frame, told apart from the text
        ASSERT_TRUE(shape.SetText(QStringLiteral("8888")));
        shape.SetTextX(40);
        const int w = QFontMetrics(shape.font()).horizontalAdvance(QStringLiteral("8888"));
        EXPECT_EQ(shape.TextLeft(40, w), 49 - w);
        const QImage image = shape.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto [first, last] = columnsOf(image, c.text, 1, 19);
        ASSERT_GE(last, 0) << "text drawn in " << std::hex << c.brush;
        EXPECT_LE(last, 48) << "inside the frame";
        EXPECT_GE(first, 49 - w) << "starts where it was pushed";
        EXPECT_GE(last, 49 - w + w / 2) << "right-aligned, not at 40";
    }
}

} // namespace
