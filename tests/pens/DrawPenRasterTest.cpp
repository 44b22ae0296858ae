// The round pen the draw tool's routines render through in tests and
// benchmarks.
#include "pens/DrawPenRaster.h"

#include "pens/DrawTestCanvas.h"

#include <gtest/gtest.h>

using namespace drawtest;

TEST(DrawPenRaster, FootprintRows)
{
    const struct {
        int32_t size;
        std::vector<int32_t> widths;
    } cases[] = {
        { 1, { 1 } },
        { 2, { 2, 2 } },
        { 3, { 3, 3, 3 } },
        { 5, { 3, 5, 5, 5, 3 } },
        { 6, { 4, 6, 6, 6, 6, 4 } },
    };
    for (const auto& c : cases) {
        std::vector<int32_t> widths;
        for (const auto& row : DrawPenRaster::Footprint(c.size))
            widths.push_back(row.Right - row.Left + 1);
        EXPECT_EQ(widths, c.widths) << c.size;
    }
}

TEST(DrawPenRaster, SegmentsOfOneColourAreWrittenWhenTheStrokeEnds)
{
    TestCanvas t(8, 30, 20);
    const Bytes blank = pixels(t.Image());
    DrawPenRaster pen(t.Canvas(), DrawPen {}, 5);
    pen.MirrorSegment(5, 10, kit::paletteIndexColor(7), 10, 20);
    EXPECT_EQ(pixels(t.Image()), blank) << "gathered, not written yet";
    pen.EndStroke();
    // A size-5 round pen along a level line: rows 8..12, the round ends
    // one pixel shorter on the outer rows.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool inner = y >= 9 && y <= 11 && x >= 3 && x <= 22;
            const bool outer = (y == 8 || y == 12) && x >= 4 && x <= 21;
            EXPECT_EQ(t.Pixel(x, y), inner || outer ? 7u : 1u) << x << "," << y;
        }
    EXPECT_EQ(t.LayerMask().GetPixel(10, 10), 0u);

    // A change of colour writes what was gathered first.
    pen.MirrorSegment(0, 0, kit::paletteIndexColor(8), 0, 0);
    pen.MirrorSegment(29, 19, kit::paletteIndexColor(9), 19, 29);
    EXPECT_EQ(t.Pixel(0, 0), 8u);
    pen.EndStroke();
    EXPECT_EQ(t.Pixel(29, 19), 9u);
}

TEST(DrawPenRaster, TaperedSegmentTakesThePaletteColourOnFullColour)
{
    TestCanvas t(24, 30, 20);
    t.Palette.SetRGB(12, 0x10, 0x20, 0x30);
    DrawPenRaster pen(t.Canvas(), DrawPen {}, 1);
    pen.DrawTaperedSegment(2, 10, 12, 1.0, 0.0, 9, 1, 10, 25);
    pen.EndStroke();
    EXPECT_EQ(t.Pixel(2, 10), 0x302010u) << "COLORREF of entry 12";
    EXPECT_EQ(t.Pixel(2, 12), 0xFFFFFFu) << "size 1 at the start";
    EXPECT_EQ(t.Pixel(25, 14), 0x302010u) << "size 9 at the end";
}
