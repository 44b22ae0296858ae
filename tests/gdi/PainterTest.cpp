/*
 * Checks that painting through a DeviceContext leaves exact stored values in the bitmap or QImage
 * it was opened on. The tests build a small target, open a context, paint through dc.painter() or
 * FillSolidRect, and compare raw rows, bits or pixels with values written out by hand. Where the
 * QPainter has painted, it is ended before the result is read, either by endPaint() or by closing
 * the context's scope.
 */
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygon>
#include <set>

namespace gdi::test {
namespace {

TEST(Painter, EightBitViewWritesExactIndices)
{
    // Bar i covers columns 2i and 2i + 1 of row i, so the bars step down the diagonal without
    // touching. A grey with red = green = blue = v must be stored as index v; the values lie at
    // both ends of the byte range and around 128.
    kit::KitBitmap b = makeBitmap(13, 6, 8, 0);
    DeviceContext dc(b);
    QPainter& p = dc.painter();
    ASSERT_TRUE(p.isActive());
    const int values[] = { 1, 2, 127, 128, 254, 255 };
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(i * 2, i, 2, 1), QColor(values[i], values[i], values[i]));
    dc.endPaint();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b.row(i)[i * 2], values[i]);
        EXPECT_EQ(b.row(i)[i * 2 + 1], values[i]);
    }
    EXPECT_EQ(b.row(0)[2], 0);
}

// Slanted lines, ellipses and text would blend edges if antialiasing were on;
// on an index view every written pixel must be the drawing index.
TEST(Painter, EightBitViewNeverBlends)
{
    kit::KitBitmap b = makeBitmap(40, 30, 8, 3);
    DeviceContext dc(b);
    QPainter& p = dc.painter();
    p.setPen(QPen(QColor(200, 200, 200), 3));
    p.setBrush(QColor(200, 200, 200));
    p.drawLine(1, 1, 37, 23);
    p.drawEllipse(QRect(5, 10, 17, 13));
    p.drawText(QRect(0, 0, 40, 30), Qt::AlignCenter, "Ag");
    dc.endPaint();
    // The set covers the whole pixel buffer, so a single blended value between 3 and 200 would add
    // a third member.
    std::set<int> seen(b.pixels.begin(), b.pixels.end());
    EXPECT_EQ(seen, (std::set<int> { 3, 200 }));
}

TEST(Painter, TwentyFourBitViewWritesBlueGreenRed)
{
    kit::KitBitmap b = makeBitmap(3, 2, 24);
    DeviceContext dc(b);
    dc.painter().fillRect(QRect(1, 1, 1, 1), QColor(10, 20, 30));
    dc.endPaint();
    const uint8_t* p = b.row(1) + 3;
    EXPECT_EQ((std::vector<int> { p[0], p[1], p[2] }), (std::vector<int> { 30, 20, 10 }));
    EXPECT_EQ(b.row(1)[0], 0);
}

TEST(Painter, IndexedImageIsPaintedThroughAGreyView)
{
    QImage image(4, 4, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    image.fill(0);
    {
        // The inner scope destroys the context before the image is read.
        DeviceContext dc(image);
        dc.painter().fillRect(QRect(1, 1, 2, 2), QColor(77, 77, 77));
    }
    EXPECT_EQ(image.pixelIndex(1, 1), 77);
    EXPECT_EQ(image.pixelIndex(2, 2), 77);
    EXPECT_EQ(image.pixelIndex(0, 0), 0);
}

TEST(Painter, OneBitViewSetsBitsOfTheWhiteEntry)
{
    kit::KitBitmap b = makeBitmap(16, 2, 1);
    b.palette[1] = { 255, 255, 255, 0 };
    DeviceContext dc(b);
    // Columns 3 to 8 cross from the row's first byte into its second.
    dc.painter().fillRect(QRect(3, 1, 6, 1), Qt::white);
    dc.endPaint();
    EXPECT_EQ(bits(b, 1), (std::vector<int> { 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(bits(b, 0), std::vector<int>(16, 0));
}

TEST(Painter, ClipRectLimitsPainting)
{
    kit::KitBitmap b = makeBitmap(4, 1, 8);
    DeviceContext dc(b);
    dc.setClipRect(QRect(1, 0, 2, 1));
    dc.painter().fillRect(QRect(0, 0, 4, 1), QColor(9, 9, 9));
    dc.endPaint();
    EXPECT_EQ(indices(b, 0), (std::vector<int> { 0, 9, 9, 0 }));
}

TEST(Painter, ContextWithoutPixelsGivesAnInactivePainter)
{
    kit::KitBitmap empty;
    DeviceContext dc(empty);
    EXPECT_FALSE(dc.painter().isActive());
}

TEST(FillSolidRect, FillsEveryDepthClipped)
{
    kit::KitBitmap b8 = makeBitmap(5, 3, 8);
    b8.palette[4] = { 0, 0, 250, 0 };
    DeviceContext d8(b8);
    // Columns -2..1 and rows 1..5 are cut to columns 0..1 and rows 1..2.
    FillSolidRect(d8, QRect(-2, 1, 4, 5), kit::paletteIndexColor(9));
    FillSolidRect(d8, QRect(3, 0, 9, 1), 0x0000FF);  // red: nearest entry 4
    EXPECT_EQ(indices(b8, 0), (std::vector<int> { 0, 0, 0, 4, 4 }));
    EXPECT_EQ(indices(b8, 1), (std::vector<int> { 9, 9, 0, 0, 0 }));
    EXPECT_EQ(indices(b8, 2), (std::vector<int> { 9, 9, 0, 0, 0 }));

    kit::KitBitmap b24 = makeBitmap(3, 1, 24);
    DeviceContext d24(b24);
    // The colour is 0xBBGGRR, so its highest byte, blue 0x33, comes first in memory.
    FillSolidRect(d24, QRect(1, 0, 5, 1), 0x332211);
    EXPECT_EQ(std::vector<int>(b24.row(0), b24.row(0) + 9), (std::vector<int> { 0, 0, 0, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11 }));

    QImage image(3, 1, QImage::Format_ARGB32);
    image.fill(0);
    DeviceContext d32(image);
    d32.setClipRect(QRect(0, 0, 2, 1));
    FillSolidRect(d32, QRect(0, 0, 3, 1), 0x0000FF);
    // The colour carries no alpha, yet the written pixel must be opaque.
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(2, 0), 0u);

    kit::KitBitmap b1 = makeBitmap(12, 1, 1);
    b1.palette[1] = { 255, 255, 255, 0 };
    DeviceContext d1(b1);
    // 0xF0F0F0 is not a palette entry; it must still set the bits of the white one.
    FillSolidRect(d1, QRect(2, 0, 8, 1), 0xF0F0F0);
    EXPECT_EQ(bits(b1, 0), (std::vector<int> { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0 }));
}

} // namespace
} // namespace gdi::test
