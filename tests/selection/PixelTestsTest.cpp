// The tolerance windows of the magic piece and the colour tests.
#include "selection/PixelTests.h"

#include "colour/ColorConversions.h"

#include <gtest/gtest.h>

TEST(PixelTestsTest, RgbWindowKeepsItsWidthAtTheEdges)
{
    struct Case {
        int value, tolerance, low, high;
    };
    const Case cases[] = {
        { 3, 5, 0, 12 },  // t = 6: 3 - 6 < 0, so [0, 255 * 5 / 100]
        { 252, 5, 242, 255 },  // 252 + 6 > 255
        { 100, 5, 94, 106 },
        { 6, 5, 0, 12 },  // exactly 0 at the bottom keeps the plain window
        { 249, 5, 243, 255 },  // exactly 255 at the top keeps it as well
        { 128, 100, 1, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " p=" << c.tolerance);
        // The same value in red, green and blue of a 0x00BBGGRR colour.
        const uint32_t grey = uint32_t(c.value) * 0x010101u;
        const TRGBBounds b = RGBBoundsFor(grey, c.tolerance);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b[size_t(i)], c.low);
            EXPECT_EQ(b[size_t(i) + 3], c.high);
        }
    }
    // Blue first: a pure red seed keeps red at the top and blue, green at 0.
    const TRGBBounds red = RGBBoundsFor(0x0000FFu, 5);
    EXPECT_EQ(red, (TRGBBounds { 0, 0, 242, 12, 12, 255 }));
}

TEST(PixelTestsTest, HlsWindowAroundTheSeed)
{
    // A red seed of lightness 0.01: hue 0 +- 9, lightness shifted to [0, 0.05].
    const uint32_t darkRed = 0x000005u;
    double h, l, s;
    ColorRefToHLS(darkRed, h, l, s);
    ASSERT_NEAR(l, 0.0098, 0.001);
    const THLSBounds dark = HLSBoundsFor(darkRed, 5);
    EXPECT_DOUBLE_EQ(dark.HueMin, -9.0);
    EXPECT_DOUBLE_EQ(dark.HueMax, 9.0);
    EXPECT_DOUBLE_EQ(dark.LightMin, 0.0);
    EXPECT_DOUBLE_EQ(dark.LightMax, 0.05);
    const THLSBounds light = HLSBoundsFor(0xFAFAFFu, 5);  // lightness 0.99
    EXPECT_NEAR(light.LightMin, 0.95, 1e-12);
    EXPECT_DOUBLE_EQ(light.LightMax, 1.0);
}

TEST(PixelTestsTest, HueWindowsWrapAroundTheCircle)
{
    struct Case {
        double min, max, hue;
        bool inside;
    };
    const Case cases[] = {
        { -5, 13, 356, true }, { -5, 13, 10, true }, { -5, 13, 200, false },
        { 350, 368, 355, true }, { 350, 368, 7, true }, { 350, 368, 20, false },
        { 100, 120, 120, true }, { 100, 120, 121, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " hue " << c.hue);
        const THLSBounds b { c.min, c.max, 0, 1, 0, 1 };
        EXPECT_EQ(HLSInside(b, c.hue, 0.5, 0.5), c.inside);
    }
    // A grey pixel is judged on lightness and saturation alone.
    const THLSBounds narrow { 100, 110, 0.4, 0.6, 0, 0.1 };
    EXPECT_TRUE(HLSInside(narrow, 999.0, 0.5, 0.0));
    EXPECT_FALSE(HLSInside(narrow, 999.0, 0.7, 0.0));
}

TEST(PixelTestsTest, PixelTestsReadTheRowsAsTheImageModelGivesThem)
{
    const uint8_t indexRow[] = { 3, 7, 3, 200 };
    EXPECT_TRUE((IsSeedIndex { 3 })(indexRow, nullptr, 2));
    EXPECT_FALSE((IsNotSeedIndex { 3 })(indexRow, nullptr, 0));
    std::array<bool, 256> listed {};
    listed[200] = true;
    EXPECT_TRUE((IsListedIndex { &listed })(indexRow, nullptr, 3));
    EXPECT_FALSE((IsListedIndex { &listed })(indexRow, nullptr, 1));
    // Blue, green, red bytes make the value 0x00BBGGRR.
    const uint8_t colourRow[] = { 0x10, 0x20, 0x30, 0x11, 0x20, 0x30 };
    EXPECT_TRUE((IsSeedColor { 0x102030u })(colourRow, nullptr, 0));
    EXPECT_TRUE((IsNotSeedColor { 0x102030u })(colourRow, nullptr, 1));
    const InRGBRange range { TRGBBounds { 0x10, 0x1F, 0x2F, 0x10, 0x20, 0x30 } };
    EXPECT_TRUE(range(colourRow, nullptr, 0));
    EXPECT_FALSE(range(colourRow, nullptr, 1));
    // On a layer a set mask bit keeps the pixel out (bit 7 - x of byte 0).
    const uint8_t maskRow[] = { 0x80 };
    const OnLayer<IsSeedColor> layered { IsSeedColor { 0x102030u } };
    EXPECT_FALSE(layered(colourRow, maskRow, 0));
    const uint8_t clearRow[] = { 0x00 };
    EXPECT_TRUE(layered(colourRow, clearRow, 0));
}
