// Pixel work of both formats: the pinhole fill, the background flood fill,
// the grey conversion, and the corner detector.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

namespace {

using vzt::Tracing;

TEST(Pixels, PinholesInsideTheTestedBandTakeTheirRightNeighbour)
{
    // In a 6 x 6 image the tested band is rows and columns 1 to 3, so the background pixels in the
    // top corners stay. The digits show which neighbour was copied: (1, 1) has 2 on its right and
    // 0 on its other three sides.
    Tracing run;
    ImageVectorizer& v = run.make8(vzt::image8({
        ".####.",
        "#.2.3#",
        "##4.##",
        "#.####",
        "######",
        "######",
    }));
    // FillPinholes changes the image it is given, so it works on a copy here.
    TVectorizerImage image = v.Image();
    v.FillPinholes(image);
    // (1,1) and (1,3) are lone holes and take their right neighbours; the
    // pair (3,1)/(3,2) stays.
    const TVectorizerImage expected = vzt::image8({
        ".####.",
        "#22.3#",
        "##4.##",
        "######",
        "######",
        "######",
    });
    EXPECT_EQ(image.Bits, expected.Bits);
    // Rows and columns outside 1 .. size - 3 never change.
    Tracing edge;
    // The band of a 5 x 5 image is 1 to 2. The hole at (3, 2) is as lone as those above, but
    // column 3 lies just outside.
    ImageVectorizer& e = edge.make8(vzt::image8({
        "#####",
        "#####",
        "###.#",
        "#####",
        "#####",
    }));
    TVectorizerImage untouched = e.Image();
    e.FillPinholes(untouched);
    EXPECT_EQ(untouched.Bits, e.Image().Bits);
}

TEST(Pixels, FloodRegionCountsOnceAndEraseStopsAboveTheLimit)
{
    for (const bool full : { false, true }) {
        Tracing run;
        TVectorizerImage source = vzt::image8({
            "#########",
            "#..#.....",
            "#..#.....",
            "#########",
        });
        ImageVectorizer& v = full ? run.make24([&] {
            // The same drawing in full colour, with column 0 painted 0x10 and all other ink 0x20.
            // The hole's spans start at column 1, so finding 0x101010 in them proves that the
            // paint came from the pixel to their left.
            TVectorizerImage rgb(source.Width, source.Height, 24);
            for (int y = 0; y < source.Height; ++y)
                for (int x = 0; x < source.Width; ++x)
                    for (int b = 0; b < 3; ++b)
                        rgb.Row(y)[3 * x + b] = source.Row(y)[x] == 1 ? 0xFF : x == 0 ? 0x10 : 0x20;
            return rgb;
        }())
                                  : run.make8(source);
        TVectorizerImage image = v.Image();
        // All calls of one pass share this mask. Counting marks the pixels it visits with 100,
        // which is why the second count, started from another pixel of the same hole, returns 0.
        // Those marks do not stop the erasing call, which returns 4 again.
        TVectorizerImage mask(image.Width, image.Height, 8);
        EXPECT_EQ(v.FloodRegion(1, 1, image, mask, 0), 4);
        EXPECT_EQ(mask.Row(2)[2], 100);
        EXPECT_EQ(v.FloodRegion(2, 2, image, mask, 0), 0);
        // Erase paints the 4-pixel hole: index 2, or the colour left of each span.
        EXPECT_EQ(v.FloodRegion(1, 1, image, mask, 1), 4);
        const int32_t paint = full ? 0x101010 : ImageVectorizer8::EraseIndex;
        EXPECT_EQ(v.GetPixel(image.Row(1), 1), paint);
        EXPECT_EQ(v.GetPixel(image.Row(2), 2), paint);
        // The 10-pixel region to the right: erase stops after limit + 1.
        EXPECT_EQ(v.FloodRegion(4, 1, image, mask, 1), v.DespeckleLimit + 1);
        // Counts the pixels that are no longer background, so that the image itself, not just the
        // return value, shows where erasing stopped.
        int painted = 0;
        for (int y = 1; y <= 2; ++y)
            for (int x = 4; x < 9; ++x)
                painted += v.GetPixel(image.Row(y), x) != v.Background;
        EXPECT_EQ(painted, v.DespeckleLimit + 1);
    }
}

TEST(Pixels, GreyTruncatesForPalettesAndRoundsForFullColour)
{
    struct Case {
        uint8_t r, g, b;
        int palette, full;
    };
    // { 0, 1, 0 } separates the two formats: green's share of the grey is at least a half but
    // below one, so truncating gives 0 and rounding gives 1. The equal-channel cases must come
    // back unchanged, so a weighted sum falling just short of a whole number would show up under
    // truncation.
    for (const Case& c : { Case { 255, 255, 255, 255, 255 }, Case { 1, 1, 1, 1, 1 }, Case { 0, 1, 0, 0, 1 },
             Case { 0, 0, 0, 0, 0 }, Case { 10, 20, 30, 18, 18 } }) {
        auto palette = vzt::greyPalette();
        // Palette entries hold red in the low byte, while the 24-bit pixel below stores blue
        // first. The tracer is built directly here because make8 always uses the plain grey
        // palette.
        palette[5] = c.r | (c.g << 8) | (c.b << 16);
        Tracing run8;
        ImageVectorizer8 v8(vzt::blank8(1, 1, 5), palette, run8.output(), {});
        TVectorizerImage grey(1, 1, 8);
        v8.MakeGrey(v8.Image(), grey);
        EXPECT_EQ(grey.Row(0)[0], c.palette) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        TVectorizerImage rgb(1, 1, 24);
        rgb.Row(0)[0] = c.b, rgb.Row(0)[1] = c.g, rgb.Row(0)[2] = c.r;
        Tracing run24;
        ImageVectorizer& v24 = run24.make24(rgb);
        v24.MakeGrey(v24.Image(), grey);
        EXPECT_EQ(grey.Row(0)[0], c.full) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(Corners, TheWindowTableSumsTo10016)
{
    const auto& w = ImageVectorizer::CornerWindow();
    // Summed in double, so that adding up the float entries does not use up the 1e-6 tolerance.
    // The table does not sum to exactly one, and the test pins it that way.
    double sum = 0;
    for (const auto& row : w)
        for (const float v : row)
            sum += v;
    EXPECT_NEAR(sum, 1.0016, 1e-6);
    EXPECT_FLOAT_EQ(w[5][5], 0.0376f);
    EXPECT_FLOAT_EQ(w[0][0], 0.0f);
    // The row mirrors about the gap between entries 5 and 6: a 12-wide window has no single centre
    // column.
    const float row5[12] = { 0.0009f, 0.0031f, 0.0084f, 0.0177f, 0.0293f, 0.0376f, 0.0376f, 0.0293f, 0.0177f,
        0.0084f, 0.0031f, 0.0009f };
    for (int l = 0; l < 12; ++l)
        EXPECT_FLOAT_EQ(w[5][size_t(l)], row5[l]) << l;
}

TEST(Corners, FlatImagesHaveNoneAndASquareHasFour)
{
    Tracing flat;
    ImageVectorizer& f = flat.make8(vzt::blank8(40, 30));
    f.DetectCorners(f.Image());
    EXPECT_TRUE(f.JunctionList.empty());

    Tracing run;
    TVectorizerImage image = vzt::blank8(48, 48);
    vzt::fillRect(image, 16, 16, 32, 32);
    ImageVectorizer& v = run.make8(image);
    v.DetectCorners(v.Image());
    ASSERT_EQ(v.JunctionList.size(), 4u);
    // These are the square's outer edges: the ink ends at pixel 31, so its far edge is 32. The
    // tolerance of 1.5 accepts a corner reported on either side of that edge.
    const tagDPOINT corners[4] = { { 16, 16 }, { 32, 16 }, { 16, 32 }, { 32, 32 } };
    for (const tagDPOINT& c : corners) {
        // Exactly one hit for each corner, with four points in all, rules out both a missed corner
        // and one reported twice.
        int near = 0;
        for (const tagDPOINT& p : v.JunctionList)
            near += std::abs(p.x - c.x) <= 1.5 && std::abs(p.y - c.y) <= 1.5;
        EXPECT_EQ(near, 1) << c.x << "," << c.y;
    }
    // A second call appends them again.
    v.DetectCorners(v.Image());
    EXPECT_EQ(v.JunctionList.size(), 8u);
}

TEST(Corners, TheBorderIsExcluded)
{
    // A square touching the image's corner: its corner at the origin lies in
    // the excluded border; the one inside is found.
    Tracing run;
    TVectorizerImage image = vzt::blank8(40, 40);
    vzt::fillRect(image, 0, 0, 16, 16);
    ImageVectorizer& v = run.make8(image);
    v.DetectCorners(v.Image());
    for (const tagDPOINT& p : v.JunctionList) {
        EXPECT_GE(p.x, 2);
        EXPECT_GE(p.y, 2);
        // 37 is 40 - 3: the two outermost rows and columns on each side are barred.
        EXPECT_LE(p.x, 37);
        EXPECT_LE(p.y, 37);
    }
    EXPECT_TRUE(std::any_of(v.JunctionList.begin(), v.JunctionList.end(),
        [](const tagDPOINT& p) { return std::abs(p.x - 16) <= 1 && std::abs(p.y - 16) <= 1; }));
}

} // namespace

namespace {

// Calls the suppression step alone on a hand-made response plane, so the threshold, ties and
// border can be checked without depending on what real drawings produce.
TEST(Corners, SuppressionKeepsLocalMaximaFrom500AwayFromTheBorder)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, float>> responses;
        std::vector<tagDPOINT> kept;
    };
    for (const Case& c : {
             // The threshold of 500 is inclusive. The larger neighbour in the third case sits
             // diagonally, so diagonals count as neighbours. In the tie, the responses are given
             // right one first but expected left first: the output follows the scan, not the
             // input. In the 10 x 10 plane x = 1 and y = 8 are dropped, while (7, 2) is on the
             // last allowed column and first allowed row.
             Case { "500 kept", { { 4, 4, 500.0f } }, { { 4, 4 } } },
             Case { "499 dropped", { { 4, 4, 499.0f } }, {} },
             Case { "a larger neighbour suppresses", { { 4, 4, 800.0f }, { 5, 5, 900.0f } }, { { 5, 5 } } },
             Case { "equal neighbours both stay, left first", { { 5, 4, 700.0f }, { 4, 4, 700.0f } },
                 { { 4, 4 }, { 5, 4 } } },
             Case { "border rows and columns excluded", { { 1, 4, 900.0f }, { 4, 8, 900.0f }, { 7, 2, 900.0f } },
                 { { 7, 2 } } },
         }) {
        const int w = 10, h = 10;
        // Row by row, y * w + x; every cell a case does not name stays 0, far below the threshold.
        std::vector<float> plane(size_t(w * h), 0.0f);
        for (const auto& [x, y, r] : c.responses)
            plane[size_t(y * w + x)] = r;
        std::vector<tagDPOINT> out;
        ImageVectorizer::SuppressNonMaxima(plane, w, h, out);
        EXPECT_EQ(out, c.kept) << c.name;
    }
}

} // namespace
