/*
 * Runs the image effects on synthetic bitmaps and compares the pixels with values worked out by
 * hand, with an untouched copy, or with a second run of the same effect. The effects change the
 * bitmap in place, so tests that need the source keep a copy. Most images are grey, which lets a
 * single channel stand for the pixel. Later tests cover palette images, refused arguments and an
 * image large enough to be split over threads.
 */
#include "platform/RandomSource.h"
#include "platform/kit/KitEffects.h"
#include "kit/KitTestUtil.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>

using namespace kittest;

namespace {

// Asks the callback for each pixel as 0xBBGGRR and writes it row by row. Creation is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
kit::KitBitmap rgbImage(int w, int h, const std::function<uint32_t(int x, int y)>& bgr, int bpp = 24)
{
    kit::KitBitmap b;
    EXPECT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, w, h, bpp), kit::Success);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = bgr(x, y);
            setBgr(b, x, y, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        }
    return b;
}

// The multiplication copies the value into all three bytes: 60 becomes 0x3C3C3C. It must lie
// between 0 and 255, or it would carry into the next byte.
uint32_t grey(int v) { return uint32_t(v) * 0x010101u; }
int blueAt(const kit::KitBitmap& b, int x, int y) { return int(bgrAt(b, x, y) >> 16); }

// Pseudo-random but fixed pixels.
uint32_t noisy(int x, int y) { return (uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 8; }

// Mean of the squares minus the square of the mean, taken over the blue channel alone. The image
// needs at least one pixel.
double variance(const kit::KitBitmap& b)
{
    double sum = 0, sq = 0;
    const int n = b.width * b.height;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const double v = blueAt(b, x, y);
            sum += v;
            sq += v * v;
        }
    return sq / n - (sum / n) * (sum / n);
}

} // namespace

TEST(KitEffects, PointOperationsMapEachValueByTheirFormula)
{
    kit::KitBitmap ramp = rgbImage(256, 1, [](int x, int) { return grey(x); });
    kit::KitBitmap post = ramp;
    // Four levels are spread evenly over 0 to 255, 85 apart, while the input is cut into four
    // equal bands of 64. That is why 63 still gives 0 and 64 already gives 85.
    ASSERT_EQ(kit::Posterize(post, 4), kit::Success);
    std::set<int> levels;
    for (int x = 0; x < 256; ++x)
        levels.insert(blueAt(post, x, 0));
    EXPECT_EQ(levels, (std::set<int> { 0, 85, 170, 255 }));
    EXPECT_EQ(blueAt(post, 63, 0), 0);
    EXPECT_EQ(blueAt(post, 64, 0), 85);

    kit::KitBitmap sol = ramp;
    ASSERT_EQ(kit::Solarize(sol, 100), kit::Success);
    // Values up to and including the threshold stay and those above it are inverted: 100 stays
    // 100, but 101 becomes 255 - 101 = 154.
    const int cases[][2] = { { 0, 0 }, { 50, 50 }, { 100, 100 }, { 101, 154 }, { 255, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(blueAt(sol, c[0], 0), c[1]) << c[0];
}

TEST(KitEffects, GreyScaleWeighsChannelsInThousandths)
{
    // B,G,R packed as 0xBBGGRR by rgbImage's helper order (blue in the high byte).
    kit::KitBitmap b = rgbImage(3, 1, [](int x, int) {
        const uint32_t px[] = { 0x5A3C1E, 0x0000FF, 0xFFFFFF };  // (R30,G60,B90), red, white
        return px[x];
    });
    // The weights add up to 1000, so white stays 255. The first pixel gives (30 * 333 + 60 * 333 +
    // 90 * 334) / 1000 = 60.03, so 60. Pure red gives 255 * 333 / 1000 = 84.9, which has to be
    // rounded, not cut off, to reach 85.
    ASSERT_EQ(kit::GrayScale(b, 333, 333, 334), kit::Success);
    EXPECT_EQ(bgrAt(b, 0, 0), grey(60));
    EXPECT_EQ(bgrAt(b, 1, 0), grey(85));
    EXPECT_EQ(bgrAt(b, 2, 0), grey(255));
}

TEST(KitEffects, IntensityDetectActsOnTheFlaggedChannelsOnly)
{
    // Pixel R150 G50 B150; in colour R16 G32 B48, out colour R64 G80 B96.
    const uint32_t in = 0x00302010, out = 0x00605040;
    kit::KitBitmap b = rgbImage(1, 1, [](int, int) { return 0x963296; });
    // Red at 150 lies within 100 to 200 and takes 0x10 from the in colour; green at 50 lies
    // outside and takes 0x50 from the out colour. Blue is in range too, but is not flagged and
    // keeps 0x96.
    ASSERT_EQ(kit::IntensityDetect(b, 100, 200, in, out, 0x11), kit::Success);
    EXPECT_EQ(bgrAt(b, 0, 0), 0x965010u);  // blue kept, green out, red in

    // Grey mode: the whole pixel takes the in or the out colour.
    kit::KitBitmap g = rgbImage(2, 1, [](int x, int) { return x == 0 ? grey(150) : grey(20); });
    ASSERT_EQ(kit::IntensityDetect(g, 100, 200, in, out, 0), kit::Success);
    EXPECT_EQ(bgrAt(g, 0, 0), 0x302010u);
    EXPECT_EQ(bgrAt(g, 1, 0), 0x605040u);
}

TEST(KitEffects, MosaicTilesAreConstantAndHoldTheirMean)
{
    kit::KitBitmap b = rgbImage(5, 5, [](int x, int y) { return grey(x * 10 + y * 40); });
    // Five is not a multiple of two, so the tiles in the last column and row are cut off and must
    // average just the pixels they have.
    ASSERT_EQ(kit::Mosaic(b, 2), kit::Success);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bgrAt(b, x, y), bgrAt(b, x / 2 * 2, y / 2 * 2)) << x << "," << y;
    EXPECT_EQ(blueAt(b, 0, 0), 25);   // 0, 10, 40, 50
    EXPECT_EQ(blueAt(b, 4, 4), 200);  // a one-pixel corner tile keeps its value
}

TEST(KitEffects, AverageUsesTheWindowWithRepeatedEdges)
{
    // A flat image must survive any of these windows. Size 7 is wider than the image is high, so a
    // window can run over both the top and bottom edge at once.
    const int flat[] = { 2, 3, 4, 7 };
    for (int n : flat) {
        kit::KitBitmap b = rgbImage(9, 6, [](int, int) { return 0x0A141E; });
        ASSERT_EQ(kit::AverageFilter(b, n), kit::Success);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(bgrAt(b, x, y), 0x0A141Eu) << n;
    }
    struct Case {
        int size;
        int expected[4];
    };
    // One row 0, 30, 60, 90; an even window reaches one further left.
    const Case cases[] = { { 3, { 10, 30, 60, 80 } }, { 2, { 0, 15, 45, 75 } }, { 1, { 0, 30, 60, 90 } } };
    for (const Case& c : cases) {
        kit::KitBitmap b = rgbImage(4, 1, [](int x, int) { return grey(x * 30); });
        ASSERT_EQ(kit::AverageFilter(b, c.size), kit::Success);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(blueAt(b, x, 0), c.expected[x]) << "size " << c.size << " x " << x;
    }
}

TEST(KitEffects, MedianRemovesAnImpulseAndKeepsAnEdge)
{
    for (int n : { 3, 5 }) {
        // The bright pixel is one of 9 or 25 values in a window, so it can never be the middle
        // one.
        kit::KitBitmap b = rgbImage(9, 9, [](int x, int y) { return x == 4 && y == 4 ? grey(250) : grey(50); });
        ASSERT_EQ(kit::MedianFilter(b, n), kit::Success);
        EXPECT_EQ(bgrAt(b, 4, 4), grey(50)) << n;
        // Beside the step, a window of 3 has two of its three columns on the pixel's own side, and
        // a window of 5 has three of five, so the median stays on that side.
        kit::KitBitmap edge = rgbImage(8, 4, [](int x, int) { return grey(x < 4 ? 10 : 200); });
        ASSERT_EQ(kit::MedianFilter(edge, n), kit::Success);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(blueAt(edge, x, 1), x < 4 ? 10 : 200) << n << " x " << x;
    }
}

TEST(KitEffects, SharpenZeroKeepsAndFullBlurLowersVariance)
{
    const kit::KitBitmap source = rgbImage(40, 30, noisy);
    kit::KitBitmap same = source;
    ASSERT_EQ(kit::Sharpen(same, 0), kit::Success);
    EXPECT_EQ(values(same), values(source));

    kit::KitBitmap blurred = source;
    // -1000 is the full blur, which must take away more than half of the noise's variance; a
    // positive amount must raise it.
    ASSERT_EQ(kit::Sharpen(blurred, -1000), kit::Success);
    EXPECT_LT(variance(blurred), variance(source) * 0.5);
    kit::KitBitmap sharper = source;
    ASSERT_EQ(kit::Sharpen(sharper, 200), kit::Success);
    EXPECT_GT(variance(sharper), variance(source));
}

namespace {

// Names the side of the step that is bright. The first two put the step between rows, the last two
// between columns.
enum Edge { BrightBelow, BrightAbove, BrightRight, BrightLeft };

// 6 x 6 step of 50 and 200 between rows (or columns) 2 and 3; gives the
// filter's result at the dark and at the bright pixel next to the step.
std::pair<int, int> stepResult(const std::function<int(kit::KitBitmap&)>& run, Edge edge)
{
    kit::KitBitmap b = rgbImage(6, 6, [edge](int x, int y) {
        const int at = edge == BrightBelow || edge == BrightAbove ? y : x;
        const bool brightSide = (edge == BrightBelow || edge == BrightRight) ? at >= 3 : at < 3;
        return grey(brightSide ? 200 : 50);
    });
    EXPECT_EQ(run(b), kit::Success);
    const bool vertical = edge == BrightBelow || edge == BrightAbove;
    // With the bright half first, positions 0 to 2 are bright and 3 is the nearest dark one;
    // otherwise 2 is dark and 3 bright.
    const bool brightFirst = edge == BrightAbove || edge == BrightLeft;
    const int d = brightFirst ? 3 : 2, l = brightFirst ? 2 : 3;  // dark and bright positions
    // The other coordinate is fixed at 2, so a 3 x 3 kernel around the sampled pixel stays inside
    // the 6 x 6 image and edge handling has no part in the result.
    return vertical ? std::pair { blueAt(b, 2, d), blueAt(b, 2, l) } : std::pair { blueAt(b, d, 2), blueAt(b, l, 2) };
}

} // namespace

TEST(KitEffects, SpatialKernelsRespondWithTheirSignToAStepEdge)
{
    struct Case {
        int filter;
        Edge edge;
        int dark, bright;  // results beside the step
    };
    // The results are clamped to 0 to 255. For filter 16 the bright pixel gives 4 * 200 - 3 * 200
    // - 50 = 150, and the dark one 4 * 50 - 3 * 50 - 200 = -150, so 0. Filters 26 to 28 add 128,
    // so a flat neighbourhood gives 128 and a rise of 150 gives 278, cut to 255.
    const Case cases[] = {
        { 8, BrightAbove, 255, 255 },  // gradient North
        { 8, BrightBelow, 0, 0 },
        { 12, BrightBelow, 255, 255 },  // gradient South
        { 10, BrightRight, 255, 255 },  // gradient East
        { 10, BrightLeft, 0, 0 },
        { 16, BrightBelow, 0, 150 },  // Laplacian 4-neighbour
        { 16, BrightLeft, 0, 150 },
        { 17, BrightRight, 0, 255 },  // 8-neighbour: 3 x 150
        { 20, BrightBelow, 0, 150 },  // horizontal
        { 20, BrightRight, 0, 0 },
        { 21, BrightRight, 0, 150 },  // vertical
        { 21, BrightBelow, 0, 0 },
        { 22, BrightBelow, 255, 255 },  // Sobel horizontal
        { 22, BrightAbove, 0, 0 },
        { 22, BrightRight, 0, 0 },
        { 23, BrightRight, 255, 255 },  // Sobel vertical
        { 24, BrightBelow, 255, 255 },  // Prewitt horizontal
        { 25, BrightLeft, 0, 0 },
        { 27, BrightRight, 128, 255 },  // shift and difference: minus the left neighbour
        { 27, BrightLeft, 0, 128 },
        { 28, BrightBelow, 128, 255 },  // minus the upper neighbour
        { 26, BrightBelow, 128, 255 },  // minus the upper-left neighbour
        { 29, BrightBelow, 0, 255 },  // line segment horizontal
        { 29, BrightRight, 0, 0 },
        { 30, BrightRight, 0, 255 },  // line segment vertical
    };
    for (const Case& c : cases) {
        const auto [dark, bright] = stepResult([&](kit::KitBitmap& b) { return kit::SpatialFilter(b, c.filter); }, c.edge);
        EXPECT_EQ(dark, c.dark) << "filter " << c.filter << " edge " << c.edge;
        EXPECT_EQ(bright, c.bright) << "filter " << c.filter << " edge " << c.edge;
    }
    // Emboss North at depth 100: 128 + the pixel below minus the one above.
    const auto [dark, bright] = stepResult([](kit::KitBitmap& b) { return kit::Emboss(b, 0, 100); }, BrightAbove);
    // Both pixels have a 50 below and a 200 above, so both give 128 - 150 = -22, clamped to 0.
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(bright, 0);
    const auto [dark2, bright2] = stepResult([](kit::KitBitmap& b) { return kit::Emboss(b, 0, 50); }, BrightBelow);
    // Depth 50 halves the difference of 150, hence the 75.
    EXPECT_EQ(dark2, 128 + 75);
    EXPECT_EQ(bright2, 128 + 75);
}

TEST(KitEffects, SeededNoiseRepeatsAndStaysWithinItsLevel)
{
    const kit::KitBitmap source = rgbImage(30, 20, [](int, int) { return grey(128); });
    kit::KitBitmap a = source, b = source, red = source;
    platform::SeedRandom(7);
    ASSERT_EQ(kit::AddNoise(a, 100, 0), kit::Success);
    // The first run has drawn from the shared random source, so it must be seeded again for the
    // second to get the same numbers.
    platform::SeedRandom(7);
    ASSERT_EQ(kit::AddNoise(b, 100, 0), kit::Success);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, source.pixels);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint32_t c = bgrAt(a, x, y);
            EXPECT_EQ(c, grey(int(c & 0xFF)));  // master: one offset for all three
            // Level 100 of 1000 allows a tenth of 255, so at most 25 steps either way.
            EXPECT_LE(std::abs(int(c & 0xFF) - 128), 25);
        }
    // Channel 1 is red, the low byte, which the mask below leaves out. No new seed is needed,
    // since this result is not compared with another run.
    ASSERT_EQ(kit::AddNoise(red, 1000, 1), kit::Success);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(bgrAt(red, x, y) & 0xFFFF00u, grey(128) & 0xFFFF00u);  // blue and green kept
}

TEST(KitEffects, EightBitResultsStayWithinTheUsedEntries)
{
    kit::RgbQuad palette[256];
    // The green acts as a marker: a filter that searched the whole palette could pick one of these
    // entries, and the index check below would show it.
    for (auto& q : palette)
        q = { 0, 255, 0, 0 };  // unused entries: pure green
    palette[0] = { 0, 0, 0, 0 };
    palette[1] = { 255, 255, 255, 0 };
    palette[2] = { 0, 0, 255, 0 };
    palette[3] = { 20, 20, 20, 0 };
    palette[4] = { 200, 200, 200, 0 };
    const std::vector<std::function<int(kit::KitBitmap&)>> filters = {
        [](kit::KitBitmap& b) { return kit::MedianFilter(b, 3); },
        [](kit::KitBitmap& b) { return kit::AverageFilter(b, 5); },
        [](kit::KitBitmap& b) { return kit::Posterize(b, 3); },
        [](kit::KitBitmap& b) { return kit::AddNoise(b, 1000, 2); },
        [](kit::KitBitmap& b) { return kit::SpatialFilter(b, 17); },
        [](kit::KitBitmap& b) { return kit::Emboss(b, 3, 300); },
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        kit::KitBitmap b;
        ASSERT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, 12, 10, 8, palette), kit::Success);
        b.colors = 5;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                b.row(y)[x] = uint8_t(1 + (x * 3 + y) % 4);
        ASSERT_EQ(filters[i](b), kit::Success) << i;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                EXPECT_GE(b.row(y)[x], 1) << i;
                EXPECT_LE(b.row(y)[x], 4) << i;
            }
        // The filters may change indices only; the palette must come out the same in all 256
        // entries.
        for (int e = 0; e < 256; ++e)
            ASSERT_EQ(b.palette[e], palette[e]) << i;
    }
    // A median over one impulse takes the surrounding entry back.
    kit::KitBitmap m;
    ASSERT_EQ(kit::CreateBitmap(m, kit::MemoryConventional, 5, 5, 8, palette), kit::Success);
    m.colors = 5;
    for (int y = 0; y < 5; ++y)
        std::fill_n(m.row(y), 5, uint8_t(4));
    m.row(2)[2] = 3;
    // Eight of the nine pixels in the centre window are entry 4, so its colour is the median.
    ASSERT_EQ(kit::MedianFilter(m, 3), kit::Success);
    EXPECT_EQ(m.row(2)[2], 4);
    // Unchanged colours keep their index, also one that duplicates a lower entry.
    palette[4] = palette[1];
    kit::KitBitmap d;
    ASSERT_EQ(kit::CreateBitmap(d, kit::MemoryConventional, 3, 1, 8, palette), kit::Success);
    d.colors = 5;
    d.row(0)[0] = 4;
    d.row(0)[1] = 4;
    d.row(0)[2] = 4;
    // Entries 1 and 4 are now both white. Averaging leaves white as it is, and a plain search from
    // the start of the palette would then return 1 instead of the pixel's own 4.
    ASSERT_EQ(kit::AverageFilter(d, 3), kit::Success);
    EXPECT_EQ(d.row(0)[1], 4);
}

TEST(KitEffects, RefusedArgumentsLeaveTheBitmapAsItWas)
{
    kit::KitBitmap four = make(4, 4, 1, { 1, 2, 3, 4 });
    const auto before = four.pixels;
    // These two effects refuse 4-bit images, and must do so before touching a pixel.
    EXPECT_LT(kit::MedianFilter(four, 3), 1);
    EXPECT_LT(kit::Solarize(four, 3), 1);
    EXPECT_EQ(four.pixels, before);
    kit::KitBitmap b = rgbImage(4, 4, noisy);
    const auto rgbBefore = b.pixels;
    // Arguments outside the accepted range, one per call: a single level, filter numbers 7 and 33,
    // an amount past 1000, direction 8 and channel 4. The pixels are compared once after all six,
    // so none of them may have written anything.
    EXPECT_LT(kit::Posterize(b, 1), 1);
    EXPECT_LT(kit::SpatialFilter(b, 7), 1);
    EXPECT_LT(kit::SpatialFilter(b, 33), 1);
    EXPECT_LT(kit::Sharpen(b, 1001), 1);
    EXPECT_LT(kit::Emboss(b, 8, 50), 1);
    EXPECT_LT(kit::AddNoise(b, 10, 4), 1);
    EXPECT_EQ(b.pixels, rgbBefore);
    // A bitmap that was never created has no pixels and is refused as well.
    kit::KitBitmap empty;
    EXPECT_LT(kit::GrayScale(empty, 333, 333, 334), 1);
}

TEST(KitEffects, ThreadedBandsGiveTheSameResultAsOneRowAtATime)
{
    // Tall enough to be split over threads; each row is checked against the
    // same filter run on a three-row strip around it.
    const int w = 700, h = 1600;
    kit::KitBitmap big = rgbImage(w, h, noisy);
    kit::KitBitmap whole = big;
    ASSERT_EQ(kit::MedianFilter(whole, 3), kit::Success);
    // The first and last row are left out because their strip would need a row beyond the image.
    // The others lie near both ends and at places in between, where bands may meet.
    for (int y : { 1, 267, 800, 1333, h - 2 }) {
        // Strip row r repeats image row y - 1 + r, so the middle row has the same neighbours as
        // row y in the large image. Just that row is compared, as the outer two lack a real
        // neighbour on one side.
        kit::KitBitmap strip = rgbImage(w, 3, [&](int x, int r) { return noisy(x, y - 1 + r); });
        ASSERT_EQ(kit::MedianFilter(strip, 3), kit::Success);
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(bgrAt(whole, x, y), bgrAt(strip, x, 1)) << x << "," << y;
    }
}
