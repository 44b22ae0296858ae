// Laying stripes into rows, the part bitmaps, the crossing of warp and weft,
// turning and the whole run over a design.
#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "weave/StripePattern.h"
#include "weave/StripeRun.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// With the default length of 1 a stripe adds one pixel for each repetition. Set = 1 marks the item
// as filled in; an item left at its defaults serves as the placeholder in the laying test. The
// colour bytes keep their defaults, as 8-bit rows use the index.
TStripeItem patternStripe(uint8_t colour, uint8_t method, int16_t repetition, int16_t length = 1)
{
    TStripeItem s;
    s.ColorIndex = colour;
    s.Method = method;
    s.Repetition = repetition;
    s.Length = length;
    s.Set = 1;
    return s;
}

// The laid row as letters: index 'A' + k for colour k + 2.
std::string laid(const TStripeList& list)
{
    std::vector<uint8_t> row;
    // The word is in small letters, so it cannot be mistaken for a laid row, whose letters start
    // at 'A'.
    if (!LayStripeRow(list, 1, row))
        return "refused";
    std::string out;
    for (uint8_t v : row)
        out += char('A' + v - 2);
    return out;
}

TEST(StripeLayingTest, GroupsCentresAndPlaceholders)
{
    const uint8_t A = 2, B = 3, C = 4, D = 5, E = 6;
    TStripeItem blank;
    struct Row {
        TStripeList list;
        const char* expected;
    };
    // Neighbouring smNormal stripes with equal repetition repeat as a group: A and B twice give
    // ABAB, but 2 and 3 give AABBB. smReverse stripes are laid once, then again backwards after
    // the next smCenter stripe: C, D, EEE, D, C. The mirror reaches back no further than the
    // previous centre, so A, B, C, D gives ABA and then CDC.
    const Row rows[] = {
        { { patternStripe(A, smNormal, 2), patternStripe(B, smNormal, 2), patternStripe(C, smReverse, 1), patternStripe(D, smReverse, 1),
              patternStripe(E, smCenter, 3) },
            "ABABCDEEEDC" },
        { { patternStripe(A, smNormal, 2), patternStripe(B, smNormal, 3) }, "AABBB" },
        { { patternStripe(A, smNormal, 1), patternStripe(B, smCenter, 2) }, "ABB" },  // Normal is not mirrored
        { { patternStripe(A, smNormal, 2), blank, patternStripe(B, smNormal, 2) }, "ABAB" },  // a placeholder keeps the group
        { { patternStripe(A, smReverse, 1), patternStripe(B, smCenter, 1), patternStripe(C, smReverse, 1), patternStripe(D, smCenter, 1) },
            "ABACDC" },
        { { patternStripe(A, smNormal, 1, 3) }, "AAA" },
        { { blank }, "refused" },
    };
    for (const Row& r : rows) {
        EXPECT_EQ(laid(r.list), r.expected);
        // GetStripeLength has to agree with the number of pixels really laid. "refused" stands for
        // an empty result, so its own seven letters must not be counted and 0 is expected.
        EXPECT_EQ(GetStripeLength(r.list), int64_t(std::string(r.expected) == "refused" ? 0 : std::strlen(r.expected)))
            << r.expected;
    }
}

TEST(StripeLayingTest, FullColourRowsTakeEachStripesBlueGreenAndRed)
{
    // A red stripe of two pixels, then one whose three bytes all differ.
    TStripeItem red = patternStripe(2, smNormal, 1, 2);
    red.Red = 255, red.Green = 0, red.Blue = 0;
    TStripeItem mixed = patternStripe(3, smNormal, 1, 1);
    mixed.Red = 0x11, mixed.Green = 0x22, mixed.Blue = 0x33;
    std::vector<uint8_t> row;
    // With three bytes a pixel the row holds blue, green, red, so the red stripe gives 0, 0, 255
    // twice. The colour indexes 2 and 3 play no part here.
    ASSERT_TRUE(LayStripeRow({ red, mixed }, 3, row));
    EXPECT_EQ(row, (std::vector<uint8_t> { 0, 0, 255, 0, 0, 255, 0x33, 0x22, 0x11 }));
}

TEST(StripeLayingTest, LongListsSumIn64BitsAndRefuseOversizeParts)
{
    // 149 stripes of 32767 pixels make 4,882,283, which can be summed but is refused as a row.
    // With the largest repetition as well the sum would be about 160 thousand million, far beyond
    // 32 bits.
    TStripeList list(149, patternStripe(2, smNormal, 1, 32767));
    EXPECT_EQ(GetStripeLength(list), int64_t(149) * 32767);
    std::vector<uint8_t> row;
    EXPECT_FALSE(LayStripeRow(list, 1, row));
    TStripeRaster part;
    EXPECT_EQ(MakeStripePart(list, 10, 1, false, part), ErrNoMemory);
    EXPECT_TRUE(part.Empty());
    // The width of 4 is fine here; the other side alone is enough to refuse the part.
    EXPECT_EQ(MakeStripePart({ patternStripe(2, smNormal, 1, 4) }, 40000, 1, false, part), ErrNoMemory) << "height";
}

TEST(StripePartTest, WeftTurnsCounterClockwiseAndBothShareTheWarpLength)
{
    const TStripeList warp { patternStripe(2, smNormal, 1, 3) };
    const TStripeList weft { patternStripe(5, smNormal, 1, 1), patternStripe(6, smNormal, 1, 1) };
    TStripeRaster warpPart, weftPart;
    // Each part is as thick as the other list is long, so the warp is 3 wide and 2 high. The weft
    // is laid as a row of 2, made 3 thick and then turned, which gives 3 x 2 as well, and the two
    // can be crossed cell by cell. The 99 is not used, as neither list is empty.
    ASSERT_EQ(MakeStripePart(warp, GetStripeThickness(weft, 99), 1, false, warpPart), 0);
    ASSERT_EQ(MakeStripePart(weft, GetStripeThickness(warp, 99), 1, true, weftPart), 0);
    EXPECT_EQ(warpPart.Width, 3);
    EXPECT_EQ(warpPart.Height, 2);
    EXPECT_EQ(weftPart.Width, 3);
    EXPECT_EQ(weftPart.Height, 2);
    // A quarter turn counter-clockwise: the first weft stripe ends at the bottom.
    EXPECT_EQ(weftPart.Pixel(0, 1), 5u);
    EXPECT_EQ(weftPart.Pixel(2, 0), 6u);
    EXPECT_EQ(GetStripeThickness({}, 77), 77) << "the thickness stands in for an empty list";
}

TStripeRaster raster8(int32_t w, int32_t h, std::initializer_list<uint8_t> pixels)
{
    // Pixels are given row by row from the top. The list must hold no more than w * h values,
    // since std::copy does not check the end of the target.
    TStripeRaster r;
    r.Create(w, h, 1);
    std::copy(pixels.begin(), pixels.end(), r.Pixels.begin());
    return r;
}

TEST(StripeCrossingTest, GauzeTakesTheWeftWhereRowPlusColumnIsOdd)
{
    TStripeRaster pattern = raster8(2, 2, { 10, 10, 10, 10 });
    const TStripeRaster weft = raster8(2, 2, { 20, 20, 20, 1 });
    TPalette palette;
    TStripeMixer mixer(&palette, 50);
    // The crossing writes into the pattern itself. Cells (1,0) and (0,1) have an odd sum and take
    // 20; (0,0) and (1,1) have an even sum and keep 10.
    ASSERT_TRUE(CrossStripes(pattern, weft, cmGauze, mixer));
    EXPECT_EQ(pattern.Pixels, (std::vector<uint8_t> { 10, 20, 20, 10 })) << "a weft of 0 or 1 is no colour";
    // Cell (0,0) has an even sum and would keep its warp, but 0 is no colour, so it takes the weft
    // 7. Cell (1,0) takes 8.
    TStripeRaster ground = raster8(2, 1, { 0, 1 });
    ASSERT_TRUE(CrossStripes(ground, raster8(2, 1, { 7, 8 }), cmGauze, mixer));
    EXPECT_EQ(ground.Pixels, (std::vector<uint8_t> { 7, 8 })) << "no warp colour takes the weft";
}

TEST(StripeCrossingTest, WideGauzeFollowsTheRuleInEveryCellAndLeavesTheWarpPart)
{
    // Wider than a block of cells and not a multiple of it, with warp and
    // weft values around the 0/1 "no colour" edge; a weft one row short and
    // narrower than the warp, so the last row and the right edge stay warp.
    const int32_t w = 53, h = 6;
    TStripeRaster warp, weft;
    warp.Create(w, h, 1);
    weft.Create(w - 3, h - 1, 1);
    // A fixed seed gives the same cells on each run. The unsigned arithmetic wraps by definition,
    // and the top byte is used as the value.
    uint32_t seed = 11;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t v = uint8_t(seed >> 24);
        // Values below 64 are folded to 0 or 1, so that "no colour" cells come up often on both
        // sides and meet each other.
        return v < 64 ? uint8_t(v & 1) : v;
    };
    for (uint8_t& v : warp.Pixels)
        v = next();
    for (uint8_t& v : weft.Pixels)
        v = next();
    // Gauze picks one of two existing colours and mixes nothing, so the mixer can do without a
    // palette.
    TStripeMixer mixer(nullptr, 50);
    // One form writes to a separate raster, the other over a copy of the warp, and both must
    // agree. The loop below reads the warp after the crossing, so it still has to hold its first
    // values.
    TStripeRaster apart, inPlace = warp;
    ASSERT_TRUE(CrossStripes(apart, warp, weft, cmGauze, mixer));
    ASSERT_TRUE(CrossStripes(inPlace, weft, cmGauze, mixer));
    EXPECT_EQ(apart.Pixels, inPlace.Pixels);
    ASSERT_EQ(apart.Width, w);
    ASSERT_EQ(apart.Height, h);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const uint8_t wv = warp.Row(r)[c];
            const bool inside = r < weft.Height && c < weft.Width;
            const uint8_t fv = inside ? weft.Row(r)[c] : 0;
            // The rule written out cell by cell: outside the weft, or where the weft is 0 or 1,
            // the warp stays. Otherwise the weft is taken where the warp has no colour or the sum
            // is odd.
            const bool take = inside && fv > 1 && (wv <= 1 || ((r + c) & 1));
            EXPECT_EQ(apart.Row(r)[c], take ? fv : wv) << c << "," << r;
        }
}

TEST(StripeCrossingTest, MixtureWeightsReuseAndPaletteFull)
{
    TPalette palette;
    palette.SetRGB(2, 255, 0, 0);
    palette.SetRGB(3, 0, 0, 255);
    palette.SetUseColor(3);
    struct Row {
        int overlap;
        uint8_t red, blue;
    };
    // The overlap is the weight of the weft: 100 gives pure blue and 1 still gives pure red. At 50
    // the result is 129 and 125, not two equal halves, so a plain average would fail here.
    for (const Row& r : { Row { 100, 0, 255 }, Row { 1, 255, 0 }, Row { 50, 129, 125 } }) {
        // A fresh copy for each row, since MixIndex may append an entry and the next row must not
        // find it.
        TPalette p;
        p.Assign(palette);
        TStripeMixer mixer(&p, r.overlap);
        const uint8_t index = mixer.MixIndex(2, 3);
        const TColorData& c = p.GetColorData(index);
        EXPECT_EQ(c.GetRed(), r.red) << r.overlap;
        EXPECT_EQ(c.GetBlue(), r.blue) << r.overlap;
    }
    TPalette p;
    p.Assign(palette);
    TStripeMixer mixer(&p, 100);
    EXPECT_EQ(mixer.MixIndex(2, 3), 3) << "overlap 100 gives the weft colour, found at index 3";
    EXPECT_EQ(p.GetUseColor(), 3);
    // The palette still ends at 3 because the mixer before it found its colour there. The half
    // mixture matches no entry and is appended as 4.
    TStripeMixer half(&p, 50);
    EXPECT_EQ(half.MixIndex(2, 3), 4) << "a new mixed colour after the use colour";
    EXPECT_EQ(p.GetUseColor(), 4);

    TPalette full;
    full.Assign(palette);
    full.SetUseColor(251);
    TStripeMixer none(&full, 50);
    // Red and blue at 50 need a new entry and none is left after 251, so the crossing reports
    // failure and the use colour stays.
    TStripeRaster pattern = raster8(2, 1, { 2, 2 });
    EXPECT_FALSE(CrossStripes(pattern, raster8(2, 1, { 3, 3 }), cmMixture, none));
    EXPECT_EQ(full.GetUseColor(), 251);
}

TEST(StripeTurnTest, FitTestRows)
{
    struct Row {
        int32_t w, h;
        float angle;
        bool fits;
    };
    // The turned outline has to fit, and touching the edge counts as fitting. At 45 degrees a
    // square of 70 is 98.99 across and fits in 100, while a square of 100 is 141.4 across. At 90
    // degrees the sides swap, so a width of 101 becomes a height of 101.
    for (const Row& r : { Row { 100, 100, 0, true }, Row { 100, 100, 45, false }, Row { 70, 70, 45, true },
             Row { 100, 50, 90, true }, Row { 101, 50, 90, false } })
        EXPECT_EQ(PatternFitsImage(r.w, r.h, r.angle, 100, 100), r.fits) << r.w << "x" << r.h << " at " << r.angle;
}

TEST(StripeTurnTest, NinetyDegreesTurnsCounterClockwiseInTurnAndRunAlike)
{
    // A 2 x 1 pattern: left 2, right 3.
    const TStripeRaster pattern = raster8(2, 1, { 2, 3 });
    TStripeRaster turned;
    // The turned raster holds one repeat in a box of its own, so the 2 x 1 pattern becomes 1 x 2.
    ASSERT_TRUE(TurnStripeRaster(pattern, 90, 0, turned));
    ASSERT_EQ(turned.Width, 1);
    ASSERT_EQ(turned.Height, 2);
    EXPECT_EQ(turned.Pixel(0, 0), 3u) << "the right end goes up";
    EXPECT_EQ(turned.Pixel(0, 1), 2u);
    // The whole run: the pattern's x axis points up on screen.
    EXPECT_EQ(GetRotatedPixel(pattern, 0, 0, 90), 2u);
    // The run turns about pixel (0,0), which keeps the left value 2. One row down is position -1
    // on the pattern's x axis, which wraps to 1 and gives 3. The turned raster starts with 3
    // instead, so the two agree in direction but not in starting point.
    EXPECT_EQ(GetRotatedPixel(pattern, 0, 1, 90), 3u) << "one row down is one step back along x";
    EXPECT_EQ(GetRotatedPixel(pattern, 1, 0, 90), 2u);
    EXPECT_EQ(GetRotatedPixel(pattern, 1, 0, 0), 3u);
}

// An 8-bit design w x h with every pixel value.
std::unique_ptr<TUnionBitmap> designImage(int32_t w, int32_t h, uint8_t value, uint16_t bpp = 8)
{
    auto image = std::make_unique<TUnionBitmap>();
    EXPECT_TRUE(image->Create(w, h, nullptr, bpp));
    image->FillRect(value, 0, 0, w, h);
    return image;
}

uint32_t pixel(TUnionBitmap& image, int32_t x, int32_t y)
{
    return image.GetPixel(x, y);
}

TEST(StripeRunTest, WholeRunKeepsProtectedColoursAndClearsTheMask)
{
    auto image = designImage(5, 3, 9);
    // The changed byte sits in the line that ReadLine hands out and is stored by WriteLine, both
    // inside the begin and end of line access.
    image->BeginLineAccess();
    image->ReadLine(1)[2] = 40;  // a protected pixel
    image->WriteLine(1);
    image->EndLineAccess();
    auto mask = designImage(5, 3, 255);
    const TStripeRaster pattern = raster8(2, 1, { 2, 3 });
    // Indexed by the value already in the design, not by the stripe colour: pixels that hold 40
    // are left alone.
    std::array<bool, 256> protect {};
    protect[40] = true;
    ASSERT_EQ(RunStripesWhole(*image, mask.get(), pattern, 0, &protect), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const bool kept = x == 2 && y == 1;
            // The pattern is 2 wide, so even columns get 2 and odd columns 3. The mask drops to 0
            // where a stripe was painted and keeps 255 at the protected pixel.
            EXPECT_EQ(pixel(*image, x, y), kept ? 40u : (x % 2 ? 3u : 2u)) << x << "," << y;
            EXPECT_EQ(pixel(*mask, x, y), kept ? 255u : 0u) << x << "," << y;
        }
}

TEST(StripeRunTest, TurnedRunsSampleEveryPixelAsTheSinglePixelReadDoes)
{
    // Odd pattern sizes, so that wrapping on both axes and at both signs shows.
    TStripeRaster pattern;
    pattern.Create(7, 5, 1);
    // The 35 values run from 2 to 36 without a repeat, so a sample taken from a wrong cell cannot
    // pass by chance.
    for (size_t i = 0; i < pattern.Pixels.size(); ++i)
        pattern.Pixels[i] = uint8_t(2 + i);
    for (const int angle : { 1, 30, 45, 89, 90, 135, 181, 270, 333, -45 }) {
        auto image = designImage(61, 37, 0);
        ASSERT_EQ(RunStripesWhole(*image, nullptr, pattern, angle, nullptr), 0);
        // Differences are counted, so a wrong angle gives one message instead of up to 2257, one
        // for each pixel of 61 x 37.
        int wrong = 0;
        for (int32_t y = 0; y < image->Height; ++y)
            for (int32_t x = 0; x < image->Width; ++x)
                wrong += pixel(*image, x, y) != GetRotatedPixel(pattern, x, y, angle);
        EXPECT_EQ(wrong, 0) << "angle " << angle;
    }
}

TEST(StripeRunTest, TwentyFourBitsAtAnAngleAndTheOneRepeatMask)
{
    auto image = designImage(4, 4, 0, 24);
    TStripeRaster pattern;
    pattern.Create(2, 1, 3);
    pattern.Pixels = { 255, 0, 0, 0, 0, 255 };  // blue, red
    ASSERT_EQ(RunStripesWhole(*image, nullptr, pattern, 90, nullptr), 0);
    // The pattern bytes are blue, green, red, but GetPixel returns blue in the high byte and red
    // in the low one: 0xFF0000 is the blue pixel. Even rows show it and odd rows show red.
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(pixel(*image, 0, y), y % 2 ? 0x0000FFu : 0xFF0000u) << "rows alternate at 90 degrees, y " << y;

    TStripeRaster square;
    square.Create(4, 4, 3);
    // Steps of three set the blue byte of each pixel, so the whole square is blue and no part of
    // it counts as empty.
    for (size_t i = 0; i < square.Pixels.size(); i += 3)
        square.Pixels[i] = 255;
    TStripeRaster turned, mask;
    ASSERT_TRUE(MakeOneRepeat(square, 45, turned, mask));
    // At 45 degrees the box around the square is larger than the square, so its corners lie
    // outside the pattern and are marked 255. The middle is pattern and stays 0.
    EXPECT_EQ(mask.Pixel(0, 0), 255u) << "the corner outside the pattern is see-through";
    EXPECT_EQ(mask.Pixel(turned.Width / 2, turned.Height / 2), 0u);
    EXPECT_EQ(SearchFillColor(pattern), 1u);

    const TStripeRaster eight = raster8(2, 2, { 2, 0, 3, 3 });
    // Without a turn there are no empty corners, and what remains is the pixel with index 0 at
    // (1,0), which gives the single 255.
    ASSERT_TRUE(MakeOneRepeat(eight, 0, turned, mask));
    EXPECT_EQ(mask.Pixels, (std::vector<uint8_t> { 0, 255, 0, 0 })) << "index 0 is see-through";
}

} // namespace
