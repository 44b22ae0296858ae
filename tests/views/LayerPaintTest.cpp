// The tile compositor of the layered view against the union bitmap's own
// paint: a layer painted plainly, or through a mask that covers everywhere,
// must land exactly where PaintRect puts it, at any zoom; through a real
// mask it must show the layer only where the mask covers.
#include "views/LayerPaint.h"

#include "ViewTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Both sides divide by 4, so the whole image fits the 264 x 168 screen of the 1:4 case with
// nothing left over.
constexpr int32_t W = 1056;
constexpr int32_t H = 672;

class LayerPaintTest : public ::testing::Test {
protected:
    // The depths go in pairs: an 8-bit image with an 8-bit mask, a 24-bit image with a 1-bit mask.
    // Only the images get their pixels here, so a test must fill a mask itself before it relies on
    // what the mask covers.
    void SetUp() override
    {
        scratch.redirectUserFolders();
        for (int bpp : {8, 24}) {
            TUnionBitmap& image = bpp == 8 ? image8 : image24;
            TUnionBitmap& mask = bpp == 8 ? mask8 : mask1;
            ASSERT_TRUE(image.Create(W, H, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp)));
            ASSERT_TRUE(mask.Create(W, H, bpp == 8 ? palette.data() : nullptr, bpp == 8 ? 8 : 1));
            fill(image, [bpp](int32_t x, int32_t y) { return bpp == 8 ? layerIndex(2, x, y) : layerColour(2, x, y); });
        }
    }

    // A screen cache of the plan's size at the layer's depth.
    static bool makeScreen(TSarvikBitmap& screen, const TScreenPlan& plan, TUnionBitmap& layer)
    {
        // Palette and depth come from the layer, so tests can compare stored bytes or palette
        // indices without converting colours.
        return screen.Create(plan.ScreenWidth, plan.ScreenHeight, layer.Palette.get(), layer.BitsPerPixel);
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
    TUnionBitmap image8, mask8, image24, mask1;
};

TEST_F(LayerPaintTest, PlainAndCoveredLayersPaintExactlyWhatPaintRectPaints)
{
    struct Case {
        int32_t left, top, viewWidth, viewHeight, screenWidth, screenHeight;
    };
    // Zooms of every kind, origins off the tile grid, ratios that round.
    const Case cases[] = {
        {440, 440, 200, 150, 200, 150},   // 1:1
        {438, 300, 300, 240, 200, 160},   // 2:3
        {0, 0, 1056, 672, 264, 168},      // 1:4 from level 2
        {101, 37, 300, 200, 500, 333},    // 5:3, rounded rows
        {470, 475, 70, 50, 490, 350},     // 7:1 over a tile corner
        {3, 9, 1050, 660, 150, 94},       // 1:7 from level 2
        {479, 0, 577, 672, 192, 224},     // about 1:3 from level 1
    };
    for (int bpp : {8, 24}) {
        TUnionBitmap& image = bpp == 8 ? image8 : image24;
        TUnionBitmap& mask = bpp == 8 ? mask8 : mask1;
        // Zero means covered at both mask depths, so the masked paint has to show the layer
        // everywhere and can be held against the two unmasked ones.
        fill(mask, [](int32_t, int32_t) { return 0u; });
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits from " << c.left << "," << c.top << " " << c.viewWidth
                                            << "x" << c.viewHeight << " to " << c.screenWidth << "x" << c.screenHeight);
            const TScreenPlan plan {c.left, c.top, c.viewWidth, c.viewHeight, c.screenWidth, c.screenHeight};
            TSarvikBitmap painted, copied, composed;
            ASSERT_TRUE(makeScreen(painted, plan, image));
            ASSERT_TRUE(makeScreen(copied, plan, image));
            ASSERT_TRUE(makeScreen(composed, plan, image));
            HDC a = painted.GetDC();
            HDC b = copied.GetDC();
            HDC m = composed.GetDC();
            // PaintRect sets the reference picture. A result of 1 means something was painted; the
            // tests below also expect 0 when a blank mask hides the layer and -1 when the mask
            // does not fit it.
            ASSERT_EQ(image.PaintRect(a, c.screenWidth, c.screenHeight, c.left, c.top, c.viewWidth, c.viewHeight, true,
                          nullptr, false), 1);
            ASSERT_EQ(layerpaint::PaintCopy(image, b, plan, nullptr), 1);
            ASSERT_EQ(layerpaint::PaintMasked(image, mask, m, plan, nullptr), 1);
            painted.ReleaseDC(a);
            copied.ReleaseDC(b);
            composed.ReleaseDC(m);
            // Whole buffers are compared, so a single pixel rounded the other way fails the case.
            // EXPECT_TRUE keeps a failure from printing both buffers.
            EXPECT_TRUE(painted.KitHandle.pixels == copied.KitHandle.pixels);
            EXPECT_TRUE(painted.KitHandle.pixels == composed.KitHandle.pixels);
        }
    }
}

TEST_F(LayerPaintTest, ThroughAMaskOnlyCoveredPixelsChange)
{
    // In an 8-bit mask 0 shows the layer and 255 hides it.
    fill(mask8, [](int32_t x, int32_t y) { return covers(2, x, y) ? 0u : 255u; });
    // At 1:1 from the origin, screen pixel (x, y) is layer pixel (x, y), so the check below needs
    // no mapping.
    const TScreenPlan plan {0, 0, W, H, W, H};
    TSarvikBitmap screen;
    ASSERT_TRUE(makeScreen(screen, plan, image8));
    HDC dc = screen.GetDC();
    // The high byte 01 marks a palette index, here 7. Hidden pixels must still hold it after the
    // paint.
    gdi::FillSolidRect(*dc, QRect(0, 0, W, H), 0x01000007);
    ASSERT_EQ(layerpaint::PaintMasked(image8, mask8, dc, plan, nullptr), 1);
    screen.ReleaseDC(dc);
    // Steps of 7 and 5 sample 96 rows by 212 columns rather than some 700,000 pixels.
    for (int32_t y = 0; y < H; y += 7)
        for (int32_t x = 0; x < W; x += 5)
            ASSERT_EQ(screen.KitHandle.row(y)[x], covers(2, x, y) ? layerIndex(2, x, y) : 7u) << x << "," << y;
}

TEST_F(LayerPaintTest, ABlankLayerTileUnderACoveringMaskShowsItsBackground)
{
    TUnionBitmap blank, covering;
    ASSERT_TRUE(blank.Create(W, H, palette.data(), 8));
    // No pixel of this layer is ever written, so index 9 can reach the screen only through the
    // background colour.
    blank.SetBackgroundColor(0x01000009);
    ASSERT_TRUE(covering.Create(W, H, palette.data(), 8));
    covering.FillRect(0x01000000, 0, 0, W, H);
    const TScreenPlan plan {400, 300, 200, 100, 200, 100};
    TSarvikBitmap screen;
    ASSERT_TRUE(makeScreen(screen, plan, blank));
    HDC dc = screen.GetDC();
    gdi::FillSolidRect(*dc, QRect(0, 0, 200, 100), 0x01000007);
    EXPECT_EQ(layerpaint::PaintMasked(blank, covering, dc, plan, nullptr), 1);
    screen.ReleaseDC(dc);
    // This is the middle of the 200 x 100 screen, layer pixel (500, 350). A skipped blank tile
    // would leave the 7 filled in above.
    EXPECT_EQ(screen.KitHandle.row(50)[100], 9);

    // A blank transparent mask leaves the screen alone without reading a tile.
    TUnionBitmap transparent;
    ASSERT_TRUE(transparent.Create(W, H, palette.data(), 8));
    // Index 255 is the hiding value, here given as background and not as pixels.
    transparent.SetBackgroundColor(0x010000FF);
    dc = screen.GetDC();
    EXPECT_EQ(layerpaint::PaintMasked(image8, transparent, dc, plan, nullptr), 0);
    screen.ReleaseDC(dc);
    // The 9 is left from the first paint, which shows that image8 was not drawn over it.
    EXPECT_EQ(screen.KitHandle.row(50)[100], 9);
}

TEST_F(LayerPaintTest, AMaskThatDoesNotFitTheLayerIsRefused)
{
    TUnionBitmap small;
    ASSERT_TRUE(small.Create(100, 100, palette.data(), 8));
    // The plan lies wholly inside the small mask, so it is the mask's size against the layer's
    // that must cause the refusal.
    const TScreenPlan plan {0, 0, 100, 100, 100, 100};
    TSarvikBitmap screen;
    ASSERT_TRUE(makeScreen(screen, plan, image8));
    HDC dc = screen.GetDC();
    EXPECT_EQ(layerpaint::PaintMasked(image8, small, dc, plan, nullptr), -1);
    EXPECT_EQ(layerpaint::PaintMasked(image24, mask8, dc, plan, nullptr), -1);  // 24-bit layers take 1-bit masks
    screen.ReleaseDC(dc);
}

} // namespace
