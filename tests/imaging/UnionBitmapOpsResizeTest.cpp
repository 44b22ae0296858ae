// Whole-image changes: depth both ways, canvas size, scaling, rotation, and
// the fresh tile undo each re-creation brings.
#include "UnionBitmapOpsTestSupport.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitColor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace opstest;

namespace {

// The tests here drive the operations that change a whole union bitmap and check three things: the
// pixels that result, which tiles stay blank, and whether the undo generation moves. A typical
// test creates a small image, writes a formula of x and y into it, runs one operation and reads
// back pixels at the edges where an off-by-one would show. Tiles are 480 pixels on a side, so
// widths such as 500, 600 and 2400 are chosen to reach a second tile. Refused operations must
// leave size, pixels and undo generation as they were.
class UnionBitmapOpsResizeTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for every test, so the redirection is repeated each
    // time and no test inherits another's scratch directory.
    void SetUp() override { scratch.redirectUserFolders(); }
    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapOpsResizeTest, EightBitBecomesFullColourThroughItsPalette)
{
    TUnionBitmap image;
    auto palette = greyPalette();
    // The three channels differ so that a swap of red and blue would show: this entry has to come
    // out as 0x302010 in 0x00BBGGRR order.
    palette[3] = RGBQUAD {0x30, 0x20, 0x10, 0};  // blue, green, red
    ASSERT_TRUE(image.Create(20, 6, palette.data(), 8));
    // Columns 0 to 9 use the changed entry 3; the rest use grey 200, which is 0xC8 in each channel
    // and so 0xC8C8C8 after the conversion.
    fill(image, [](int32_t x, int32_t) { return x < 10 ? 3u : 200u; });

    ASSERT_TRUE(image.ChangeColorResolution(24, 0, 0, nullptr));

    EXPECT_EQ(image.BitsPerPixel, 24);
    EXPECT_EQ(image.Width, 20);
    EXPECT_EQ(pixel(image, 2, 2), 0x302010u);
    EXPECT_EQ(pixel(image, 15, 5), 0xC8C8C8u);
}

TEST_F(UnionBitmapOpsResizeTest, FullColourBecomesEightBitWithItsFewColoursExact)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(30, 8, nullptr, 24));
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0x804020};
    // The width must stay at 30: x / 10 then runs from 0 to 2, and a wider image would index past
    // the three colours.
    fill(image, [&](int32_t x, int32_t) { return colours[x / 10]; });

    ASSERT_TRUE(image.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 256, nullptr));

    ASSERT_EQ(image.BitsPerPixel, 8);
    RGBQUAD palette[256];
    image.GetPalette(0, 256, palette);
    // Both end columns of each colour band are read, so a band shifted by one pixel is caught.
    for (int32_t x : {0, 9, 10, 19, 20, 29}) {
        // At 8 bits the pixel is an index into the reduced palette. The order of that palette is
        // left open; only the colour reached through it has to match.
        const RGBQUAD& c = palette[pixel(image, x, 3)];
        const uint32_t bgr = uint32_t(c.blue) << 16 | uint32_t(c.green) << 8 | c.red;
        EXPECT_EQ(bgr, colours[x / 10]) << "x " << x;
    }
}

// A blank tile converts to a blank tile showing the converted background,
// both ways; 2400 x 2000 pixels go tile by tile.
TEST_F(UnionBitmapOpsResizeTest, DepthChangesKeepBlankTilesBlank)
{
    TUnionBitmap image;
    auto palette = greyPalette();
    palette[1] = RGBQUAD {0x40, 0x80, 0xC0, 0};  // blue, green, red
    palette[7] = RGBQUAD {0x10, 0x20, 0x30, 0};
    // At 480 pixels a tile this makes 5 columns by 5 rows, the last row of tiles only 80 pixels
    // high.
    ASSERT_TRUE(image.Create(2400, 2000, palette.data(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(1));
    // The rectangle covers exactly the first tile. One pixel more in either direction would store
    // a neighbour and break the check below.
    image.FillRect(kit::paletteIndexColor(7), 0, 0, 480, 480);
    // The lambda reads the tile states anew at each call, so it serves after both conversions. A
    // blank first tile is reported by its own expectation; the return value speaks only for the
    // other tiles.
    const auto onlyFirstTileStored = [&] {
        EXPECT_FALSE(image.TileStates[0][0].Blank);
        for (size_t t = 1; t < image.TileStates[0].size(); ++t)
            if (!image.TileStates[0][t].Blank)
                return false;
        return true;
    };

    ASSERT_TRUE(image.ChangeColorResolution(24, 0, 0, nullptr));
    ASSERT_EQ(image.BitsPerPixel, 24);
    EXPECT_TRUE(onlyFirstTileStored());
    // This pixel lies in tile column 4, row 3, which is blank, so the value comes from the
    // converted background: palette entry 1 as blue 0x40, green 0x80, red 0xC0.
    EXPECT_EQ(image.GetPixel(2300, 1900), 0x4080C0u);
    EXPECT_EQ(image.GetPixel(100, 100), 0x102030u);

    // The image shows just two colours, far below the limit of 250, so the reduction has to keep
    // both exactly.
    ASSERT_TRUE(image.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 250, nullptr));
    ASSERT_EQ(image.BitsPerPixel, 8);
    EXPECT_TRUE(onlyFirstTileStored());
    RGBQUAD reduced[256];
    image.GetPalette(0, 256, reduced);
    const auto colourAt = [&](int32_t x, int32_t y) {
        // The mask keeps the index inside the 256 entries whatever the upper bits of the returned
        // value hold.
        const RGBQUAD& c = reduced[image.GetPixel(x, y) & 0xFF];
        return uint32_t(c.blue) << 16 | uint32_t(c.green) << 8 | c.red;
    };
    EXPECT_EQ(colourAt(2300, 1900), 0x4080C0u);
    EXPECT_EQ(colourAt(100, 100), 0x102030u);
}

// A large full-colour image reduced to 256 colours is mapped tile by tile
// into its 8-bit tiles: no full-colour copy of it is made on the way.
TEST_F(UnionBitmapOpsResizeTest, ALargeFullColourImageIsReducedWithoutAFullColourCopy)
{
    constexpr int32_t Width = 3000, Height = 2400;
    // The product is 21,600,000 bytes; widening the first factor makes the whole multiplication
    // 64-bit.
    const uint64_t colourBytes = uint64_t(Width) * Height * 3;
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(Width, Height, nullptr, 24));
    {
        // The source rows take as much memory as the copy the test looks for, so they live in a
        // block of their own and are freed before the measurement starts.
        std::vector<uint8_t> rows(colourBytes);
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) {
                uint8_t* p = rows.data() + (size_t(y) * Width + size_t(x)) * 3;
                // The divisors keep each channel within a byte, so the gradients never wrap: x /
                // 12 ends at 249, y / 10 at 239 and (x + y) / 23 at 234.
                p[0] = uint8_t(x / 12);
                p[1] = uint8_t(y / 10);
                p[2] = uint8_t((x + y) / 23);
            }
        ASSERT_TRUE(image.PutRows(rows.data(), Width * 3, false));
    }
    // The peak has to be reset after the image is filled and before the reduction, or the memory
    // used for filling would count as growth.
    lumora::test::ResetPeakResident();
    const uint64_t before = lumora::test::ResidentBytes();
    ASSERT_TRUE(image.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 250, nullptr));
    // The peak is used, not the size afterwards, because a temporary copy would be gone again once
    // the call returns.
    const uint64_t grown = lumora::test::PeakResidentBytes() - before;
    // The palette's sample (4 million pixels) and the 8-bit tiles, twice.
    // A full-colour copy would add the whole of colourBytes. The sanitizer's
    // quarantine and shadow memory leave nothing to measure against.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, colourBytes) << grown / 1024 << " KiB";
#else
    (void)grown;
#endif
    ASSERT_EQ(image.BitsPerPixel, 8);
    RGBQUAD reduced[256];
    image.GetPalette(0, 256, reduced);
    int worst = 0;
    // Rows and columns 479 and 480 lie on either side of a tile edge, where a mapping done tile by
    // tile could go wrong; the others are the outer edges.
    for (int32_t y : {0, 479, 480, 2399})
        for (int32_t x : {0, 479, 480, 2999}) {
            const RGBQUAD& c = reduced[image.GetPixel(x, y) & 0xFF];
            // The channels are compared with the same formulas that filled the image; the byte
            // operands become int, so the differences may be negative before abs.
            worst = std::max({worst, std::abs(c.blue - x / 12), std::abs(c.green - y / 10),
                std::abs(c.red - (x + y) / 23)});
        }
    EXPECT_LE(worst, 16);
}

TEST_F(UnionBitmapOpsResizeTest, OtherDepthsLeaveTheImageAlone)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(10, 10, nullptr, 24));
    const uint64_t generation = image.UndoGeneration();
    // A depth of 4 is answered with true although nothing happens, so success here does not tell a
    // caller that the depth changed. The unchanged generation shows that the image was not
    // re-created.
    EXPECT_TRUE(image.ChangeColorResolution(4, 0, 0, nullptr));
    EXPECT_EQ(image.BitsPerPixel, 24);
    EXPECT_EQ(image.UndoGeneration(), generation);
}

TEST_F(UnionBitmapOpsResizeTest, ResizeCanvasFillsTheNewAreaWithTheColour)
{
    // White is what an untouched 24-bit image shows, so new area in white can stay blank, while
    // red has to be stored as real pixels.
    for (const uint32_t colour : {0x0000FFu, 0xFFFFFFu}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(100, 50, nullptr, 24));
        // x goes into the red byte and y into the green one, which makes each pixel name its own
        // position: (99, 49) holds 0x003163.
        fill(image, [](int32_t x, int32_t y) { return uint32_t(x + 256 * y); });

        // The old image fits in tile 0. At width 600 tile 1 covers columns 480 to 599, all of them
        // new area.
        ASSERT_TRUE(image.ResizeCanvas(600, 60, colour));

        EXPECT_EQ(image.Width, 600);
        EXPECT_EQ(image.Height, 60);
        EXPECT_EQ(pixel(image, 99, 49), uint32_t(99 + 256 * 49));
        EXPECT_EQ(pixel(image, 100, 10), colour);
        EXPECT_EQ(pixel(image, 10, 55), colour);
        EXPECT_EQ(pixel(image, 599, 59), colour);
        // The tile wholly in the new area holds real pixels unless the colour is white.
        EXPECT_EQ(image.TileStates[0][1].Blank, colour == 0xFFFFFF ? 1 : 0);
        // The coarser levels must agree with level 0 on blankness, or the same area would be blank
        // at one level and stored at another.
        for (int level = 1; level < TUnionBitmap::MaxLevels; ++level)
            EXPECT_EQ(image.TileStates[level][1].Blank, colour == 0xFFFFFF ? 1 : 0);
    }
}

TEST_F(UnionBitmapOpsResizeTest, ResizeCanvasKeepsTheColourOfBlankTilesItKeeps)
{
    // A blank tile of the kept area stood for the old background; the new
    // background must not recolour it.
    TUnionBitmap image;
    // Tile 1 covers only columns 480 to 499 and is never written, so it stays blank and shows the
    // white background.
    ASSERT_TRUE(image.Create(500, 20, nullptr, 24));
    // Line access is opened before the span is read and closed after it is written back. One black
    // pixel, three bytes at 24 bits, is enough to make tile 0 a stored tile.
    image.BeginLineAccess();
    uint8_t* line = image.ReadLineSpan(0, 0, 1);
    line[0] = line[1] = line[2] = 0;
    image.WriteLineSpan(0, 0, 1);
    image.EndLineAccess();
    ASSERT_EQ(image.TileStates[0][1].Blank, 1);

    // Only the height grows, so tile 1 ends up with both kinds of area: white in the kept rows 0
    // to 19 and red in the new rows 20 to 29.
    ASSERT_TRUE(image.ResizeCanvas(500, 30, 0x0000FF));

    EXPECT_EQ(pixel(image, 0, 0), 0u);
    EXPECT_EQ(pixel(image, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(pixel(image, 490, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(image, 490, 25), 0x0000FFu);
}

TEST_F(UnionBitmapOpsResizeTest, ResizeCanvasKeepsPaletteAndCutsTheRegion)
{
    TUnionBitmap image;
    auto palette = greyPalette();
    palette[7] = RGBQUAD {1, 2, 3, 0};
    ASSERT_TRUE(image.Create(40, 40, palette.data(), 8));
    fill(image, [](int32_t, int32_t) { return 7u; });
    image.UseRegionBitmap()->SetRegionRect(1, 10, 10, 40, 40);

    // The width shrinks while the height grows, so one call covers both cutting and filling.
    ASSERT_TRUE(image.ResizeCanvas(20, 50, kit::paletteIndexColor(9)));

    RGBQUAD after[256];
    image.GetPalette(0, 256, after);
    EXPECT_EQ(after[7], palette[7]);
    EXPECT_EQ(pixel(image, 19, 39), 7u);
    EXPECT_EQ(pixel(image, 5, 45), 9u);
    QRegion region;
    ASSERT_TRUE(image.RegionBitmap && image.RegionBitmap->GetRegionHandle(region, false));
    // The region's right and bottom edges are exclusive: it ran from 10 to 40 both ways. The new
    // width of 20 cuts it to 10 columns, while the taller canvas leaves its 30 rows alone.
    EXPECT_EQ(region, QRegion(10, 10, 10, 30));
    EXPECT_FALSE(image.ResizeCanvas(0, 5, 0));
}

TEST_F(UnionBitmapOpsResizeTest, CreateResizedCopyTakesTheTopLeftOfTheSource)
{
    TUnionBitmap source, copy;
    const auto palette = greyPalette();
    ASSERT_TRUE(source.Create(30, 30, palette.data(), 8));
    fill(source, [](int32_t x, int32_t y) { return uint32_t(x + y); });

    ASSERT_TRUE(copy.CreateResizedCopy(source, 20, 40, kit::paletteIndexColor(200)));

    EXPECT_EQ(copy.Width, 20);
    EXPECT_EQ(copy.Height, 40);
    // The last column kept and the last source row meet here: 19 + 29 = 48. Row 35 below lies past
    // the source's 30 rows and takes the fill index.
    EXPECT_EQ(pixel(copy, 19, 29), 48u);
    EXPECT_EQ(pixel(copy, 0, 35), 200u);
    EXPECT_EQ(source.Width, 30);  // the source is not touched
    EXPECT_EQ(pixel(source, 29, 29), 58u);

    TUnionBitmap same;
    // With equal sizes there is no area to fill, so the result must match the source pixel for
    // pixel.
    ASSERT_TRUE(same.CreateResizedCopy(source, 30, 30, 0));
    EXPECT_EQ(pixels(same), pixels(source));
    EXPECT_FALSE(same.CreateResizedCopy(source, 0, 30, 0));
}

TEST_F(UnionBitmapOpsResizeTest, ResizeWithoutResamplingRepeatsAndDropsPixels)
{
    TUnionBitmap image;
    const auto palette = greyPalette();
    ASSERT_TRUE(image.Create(2, 3, palette.data(), 8));
    fill(image, [](int32_t x, int32_t y) { return uint32_t(10 * y + x); });
    image.UseRegionBitmap()->SetRegionRect(1, 0, 0, 1, 1);

    // Columns double, and two rows are taken from three: target row 0 shows source row 0, row 1
    // shows row 1, and source row 2 with its values 20 and 21 is dropped.
    ASSERT_TRUE(image.Resize(4, 2, false));

    EXPECT_EQ(pixels(image), (std::vector<uint32_t> {0, 0, 1, 1, 10, 10, 11, 11}));
    QRegion region;
    ASSERT_TRUE(image.RegionBitmap && image.RegionBitmap->GetRegionHandle(region, false));
    // Two thirds of a row still comes out as one whole row, so a small region does not vanish when
    // the image shrinks.
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 2, 1));  // x scaled by 2, y by 2/3
}

TEST_F(UnionBitmapOpsResizeTest, ResizeWithResamplingKeepsAUniformImageUniform)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(30, 20, nullptr, 24));
    fill(image, [](int32_t, int32_t) { return 0x336699u; });
    // The width grows by half and the height is halved, so one call resamples in both directions.
    // Weights that did not add up to one would shift the colour, most likely at the borders.
    ASSERT_TRUE(image.Resize(45, 10, true));
    EXPECT_EQ(image.Width, 45);
    EXPECT_EQ(image.Height, 10);
    for (const uint32_t p : pixels(image))
        ASSERT_EQ(p, 0x336699u);
    EXPECT_FALSE(image.Resize(0, 10, true));
    EXPECT_TRUE(image.Resize(45, 10, false));
}

TEST_F(UnionBitmapOpsResizeTest, RotateByAQuarterTurnSwapsTheSides)
{
    TUnionBitmap image;
    const auto palette = greyPalette();
    ASSERT_TRUE(image.Create(300, 100, palette.data(), 8));
    const auto value = [](int32_t x, int32_t y) { return uint32_t(x * 7 + y * 13) & 0xFF; };
    fill(image, value);

    // Angles are hundredths of a degree, so 9000 is a quarter turn. New (0, 0) shows old (0, 99),
    // whose value is 1287 & 0xFF = 7.
    ASSERT_TRUE(image.Rotate(9000, 0));

    ASSERT_EQ(image.Width, 100);
    ASSERT_EQ(image.Height, 300);
    // Clockwise on screen: new (c, r) shows old (r, 99 - c).
    for (const auto& [c, r] : {std::pair {0, 0}, {99, 0}, {0, 299}, {99, 299}, {37, 150}})
        EXPECT_EQ(pixel(image, c, r), value(r, 99 - c)) << c << "," << r;
}

TEST_F(UnionBitmapOpsResizeTest, RotateBySmallAnglesLeavesTheImage)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(30, 10, nullptr, 24));
    fill(image, [](int32_t x, int32_t) { return uint32_t(x); });
    const std::vector<uint32_t> before = pixels(image);
    const uint64_t generation = image.UndoGeneration();
    // Whole turns drop out first: 36000 leaves 0 and -36050 leaves -50. What remains is under one
    // degree in each case, and the call reports success without re-creating the image.
    for (const int32_t angle : {50, -99, 36000, -36050}) {
        ASSERT_TRUE(image.Rotate(angle, 0xFF));
        EXPECT_EQ(image.Width, 30);
        EXPECT_EQ(pixels(image), before);
    }
    EXPECT_EQ(image.UndoGeneration(), generation);
}

TEST_F(UnionBitmapOpsResizeTest, RotateFillsUncoveredCornersWithTheFill)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 20, nullptr, 24));
    fill(image, [](int32_t, int32_t) { return 0x000000u; });
    ASSERT_TRUE(image.Rotate(4500, 0x0000FF));  // red as 0x00BBGGRR
    // The 27 agrees with the distance between outer pixel centres, 19 x 1.414 = 26.9 rounded up,
    // and not with the full side, 20 x 1.414 = 28.3.
    EXPECT_EQ(image.Width, 27);
    EXPECT_EQ(pixel(image, 0, 0), 0x0000FFu);
    EXPECT_EQ(pixel(image, image.Width / 2, image.Height / 2), 0u);

    TUnionBitmap eight;
    const auto palette = greyPalette();
    ASSERT_TRUE(eight.Create(20, 20, palette.data(), 8));
    ASSERT_TRUE(eight.Rotate(-4500, 0x123456));
    EXPECT_EQ(pixel(eight, 0, 0), 0x56u);  // the low byte on 8 bits
}

// Every operation that re-creates the image starts a new tile undo: the old
// steps are gone and undo cannot bring back pixels of the old image.
TEST_F(UnionBitmapOpsResizeTest, ReCreatingOperationsResetTheTileUndo)
{
    using Operation = std::function<bool(TUnionBitmap&)>;
    // "ToTwentyFour" runs on an image that already has 24 bits and is still expected to start a
    // new undo, unlike a request for depth 4, which changes nothing.
    const std::pair<const char*, Operation> operations[] = {
        {"ResizeCanvas", [](TUnionBitmap& i) { return i.ResizeCanvas(40, 30, 0); }},
        {"Resize", [](TUnionBitmap& i) { return i.Resize(10, 10, false); }},
        {"ResizeResampled", [](TUnionBitmap& i) { return i.Resize(10, 10, true); }},
        {"Rotate", [](TUnionBitmap& i) { return i.Rotate(18000, 0); }},
        {"ToEight", [](TUnionBitmap& i) { return i.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 256, nullptr); }},
        {"ToTwentyFour", [](TUnionBitmap& i) { return i.ChangeColorResolution(24, 0, 0, nullptr); }},
        {"CreateResizedCopy", [](TUnionBitmap& i) {
             // The source dies when the lambda returns, so the later pixel checks also show that
             // the copy stands on its own.
             TUnionBitmap other;
             return other.Create(5, 5, nullptr, 24) && i.CreateResizedCopy(other, 12, 12, 0);
         }},
    };
    for (const auto& [name, operation] : operations) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(20, 20, nullptr, 24));
        // The step has to be open before the fill, so that the fill captures the tile. The
        // assertion on one captured tile then proves there was something to lose.
        image.UndoManager->BeginStep(0);
        fill(image, [](int32_t, int32_t) { return 0x0000FFu; });
        const uint64_t before = image.UndoGeneration();
        ASSERT_EQ(capturedTiles(image), 1) << name;

        ASSERT_TRUE(operation(image)) << name;

        EXPECT_NE(image.UndoGeneration(), before) << name;
        EXPECT_TRUE(image.UndoManager->Steps.empty()) << name;
        const std::vector<uint32_t> after = pixels(image);
        // With no steps left, undo must be a harmless call; a surviving step would paint old tiles
        // into the new image.
        image.UndoManager->Undo();
        EXPECT_EQ(pixels(image), after) << name;
    }
}

TEST_F(UnionBitmapOpsResizeTest, SizeTheImageCannotHoldFailsAndKeepsTheDesign)
{
    const std::pair<const char*, std::function<bool(TUnionBitmap&)>> cases[] = {
        {"canvas too wide", [](TUnionBitmap& i) { return i.ResizeCanvas(kit::MaxSide + 1, 10, 0); }},
        {"canvas too many pixels", [](TUnionBitmap& i) { return i.ResizeCanvas(100000, 100000, 0); }},
        {"resize", [](TUnionBitmap& i) { return i.Resize(100000, 100000, false); }},
        {"resample", [](TUnionBitmap& i) { return i.Resize(100000, 100000, true); }},
        {"resized copy", [](TUnionBitmap& i) {
             // The result is false only if the copy is refused and the target keeps its old width
             // of 4, so this case watches the target while the loop watches the source.
             TUnionBitmap copy;
             copy.Create(4, 4, nullptr, 8);
             return copy.CreateResizedCopy(i, 100000, 100000, 0) || copy.Width != 4;
         }},
    };
    for (const auto& [name, operation] : cases) {
        TUnionBitmap image;
        // The temporary palette lives until the call has returned, which is as long as its pointer
        // is used here.
        ASSERT_TRUE(image.Create(30, 20, greyPalette().data(), 8));
        fill(image, [](int32_t x, int32_t y) { return uint32_t(x + y); });
        const auto before = pixels(image);
        const uint64_t generation = image.UndoGeneration();

        EXPECT_FALSE(operation(image)) << name;

        EXPECT_EQ(image.Width, 30) << name;
        EXPECT_EQ(image.Height, 20) << name;
        EXPECT_EQ(pixels(image), before) << name;
        EXPECT_EQ(image.UndoGeneration(), generation) << name;
    }
}

TEST_F(UnionBitmapOpsResizeTest, RotationWhoseBoundsCannotBeHeldKeepsTheDesign)
{
    // A one-pixel-wide strip of the greatest height: turned by 45 degrees its
    // bounds hold far more pixels than an image may.
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1, kit::MaxSide, greyPalette().data(), 8));
    image.BeginLineAccess();
    // At 8 bits and width 1 a line is a single byte. The value 77 marks row 5 so that a replaced
    // or cleared image would be noticed.
    image.ReadLine(5)[0] = 77;
    image.WriteLine(5);
    image.EndLineAccess();

    // At 45 degrees the strip's bounds are about 0.7 x MaxSide on both sides, roughly half of
    // MaxSide squared in pixels, although the strip itself holds only MaxSide of them.
    EXPECT_FALSE(image.Rotate(4500, 0));

    EXPECT_EQ(image.Width, 1);
    EXPECT_EQ(image.Height, kit::MaxSide);
    EXPECT_EQ(pixel(image, 0, 5), 77u);
}

} // namespace
