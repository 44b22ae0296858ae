// What a Fill click takes and writes, on a small real canvas.
#include "pens/FillRegion.h"

#include "DrawTestCanvas.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/SarvikRandom.h"
#include "imaging/VQBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using drawtest::TestCanvas;
using Picture = std::vector<std::string>;

// '.' index 1, '#' 5, 'o' 7, '*' 9 (the fill colour); a '~' in a coverage
// picture is a pixel the layer does not cover.
uint8_t fillIndexOf(char c)
{
    // Any other character gives index 1, the background.
    return c == '#' ? 5 : c == 'o' ? 7 : c == '*' ? 9 : 1;
}

// An index outside the four gives '?', which no expected picture contains, so a stray value fails
// the comparison.
char fillCharOf(uint32_t v)
{
    return v == 5 ? '#' : v == 7 ? 'o' : v == 9 ? '*' : v == 1 ? '.' : '?';
}

class FillRegionTest : public ::testing::Test {
protected:
    // Paints both the image and the layer mask, so an earlier click in the same test leaves
    // nothing behind. The pictures must be as large as the canvas, and the canvas 8-bit, as one
    // byte is written per pixel.
    void draw(TestCanvas& canvas, const Picture& picture, const Picture& coverage = {})
    {
        drawtest::paint(canvas.Image(), [&](int32_t y, uint8_t* row) {
            for (size_t x = 0; x < picture[size_t(y)].size(); ++x)
                row[x] = fillIndexOf(picture[size_t(y)][x]);
        });
        drawtest::paint(canvas.LayerMask(), [&](int32_t y, uint8_t* row) {
            // 255 means the layer does not cover the pixel and 0 that it does. Without a coverage
            // picture the layer covers everything.
            for (size_t x = 0; x < picture[size_t(y)].size(); ++x)
                row[x] = !coverage.empty() && coverage[size_t(y)][x] == '~' ? 255 : 0;
        });
    }

    // Pixel() copies the whole image on each call, so this is for the small canvases only; large
    // ones compare bytes instead.
    static Picture read(TestCanvas& canvas)
    {
        Picture out(size_t(canvas.Height), std::string(size_t(canvas.Width), '?'));
        for (int32_t y = 0; y < canvas.Height; ++y)
            for (int32_t x = 0; x < canvas.Width; ++x)
                out[size_t(y)][size_t(x)] = fillCharOf(canvas.Pixel(x, y));
        return out;
    }

    // A click at (x, y) filled with index 9, as the tool does it.
    static bool click(TestCanvas& canvas, int32_t x, int32_t y, const FillSource& source,
        const FillSelection& selection = {})
    {
        // MarkFillRegion fills in the marking and its region, and WriteFillRegion then needs both.
        // A click that takes nothing returns before any write.
        VQBitmap marking;
        TileRect region;
        if (!MarkFillRegion(canvas.Image(), &canvas.LayerMask(), selection, x, y, source, marking, region))
            return false;
        DrawPen pen;
        // The high byte 0x01 marks a palette index, here 9, as in PALETTEINDEX. On a 24-bit canvas
        // the pen is pure green.
        pen.Color = canvas.Bpp == 8 ? 0x01000009u : 0x0000FF00u;
        EXPECT_EQ(WriteFillRegion(canvas.Canvas(), pen, marking, region), 0u);
        return true;
    }
};

// Switches to matching a set of palette indexes; without Chosen the clicked pixel's own colour is
// the one matched.
FillSource chosen(std::initializer_list<int> indexes)
{
    FillSource s;
    s.Chosen = true;
    for (int i : indexes)
        s.ChosenIndex[size_t(i)] = true;
    return s;
}

FillSource allArea()
{
    FillSource s;
    s.AllArea = true;
    return s;
}

TEST_F(FillRegionTest, ClickFillsByModeOnAPaletteCanvas)
{
    struct Case {
        const char* name;
        Picture before;
        int32_t x, y;
        FillSource source;
        Picture after;
    };
    // Connected means sharing a side. In the second case (3, 0) has walls to its left, right and
    // below, and meets the filled (4, 1) only at a corner, so it stays.
    const std::vector<Case> cases {
        {"S to S: the connected pixels of the clicked colour, diagonals apart",
            {"..#.#.", "..##..", "###...", ".....#"}, 0, 0, {},
            {"**#.#.", "**##..", "###...", ".....#"}},
        {"S to S: a pixel walled in by diagonals stays apart", {"..#.#.", "..##..", "###...", ".....#"}, 5, 1, {},
            {"..#.#*", "..##**", "###***", "*****#"}},
        {"All area: every pixel of the clicked colour", {"..#.#.", "..##..", "###...", ".....#"}, 2, 0, allArea(),
            {"..*.*.", "..**..", "***...", ".....*"}},
        {"M to S: connected pixels of any chosen colour", {"o.#...", "o##o..", "....oo", "###..."}, 0, 0,
            chosen({5, 7}), {"*.*...", "****..", "....oo", "###..."}},
        {"M to S: a click on a colour not chosen takes nothing", {"o.#...", "o##o..", "....oo", "###..."}, 1, 0,
            chosen({5, 7}), {"o.#...", "o##o..", "....oo", "###..."}},
        {"S to S onto the colour it starts from ends and changes nothing", {"**#", "*##"}, 0, 0, {},
            {"**#", "*##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, int32_t(c.before[0].size()), int32_t(c.before.size()));
        draw(canvas, c.before);
        // The result is not checked, since one case takes nothing on purpose; the picture tells
        // whether that was right.
        click(canvas, c.x, c.y, c.source);
        EXPECT_EQ(read(canvas), c.after);
    }
}

TEST_F(FillRegionTest, ATransparentClickTakesTheConnectedTransparentPixelsAndTheLayerOwnsThem)
{
    TestCanvas canvas(8, 5, 2);
    // Columns 0 to 2 of the first row are transparent but hold indexes 5, 1 and 5. All three are
    // filled, so among transparent pixels the colour does not matter.
    draw(canvas, {"#.#o.", "....."}, {"~~~.~", "...~~"});
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(read(canvas), (Picture {"***o.", "....."}));
    // The filled pixels are covered now; the other transparent ones not.
    const drawtest::Bytes mask = drawtest::pixels(canvas.LayerMask());
    // Positions 4, 8 and 9 stay 255: they are (4, 0), (3, 1) and (4, 1), a transparent group that
    // meets the clicked one only at a corner.
    EXPECT_EQ(mask, (drawtest::Bytes {0, 0, 0, 0, 255, 0, 0, 0, 255, 255}));

    // A covered click does not run into transparent pixels of its colour.
    draw(canvas, {".....", "....."}, {"..~..", "..~.."});
    // The transparent column 2 holds index 1 like its neighbours, yet it parts the picture, so
    // columns 3 and 4 are not reached.
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(read(canvas), (Picture {"**...", "**..."}));
}

TEST_F(FillRegionTest, TheWorkAreaSelectionHoldsTheRegion)
{
    TestCanvas canvas(8, 6, 3);
    draw(canvas, {"......", "......", "......"});
    // Selected: columns 1..4 of rows 0..1, except (2, 0).
    TSarvikBitmap mask;
    // The mask is only as large as the selection rectangle, so mask pixel (1, 0) is canvas pixel
    // (2, 0).
    ASSERT_TRUE(mask.Create(4, 2, nullptr, 8));
    ASSERT_TRUE(mask.BeginLineAccess());
    for (int32_t y = 0; y < 2; ++y) {
        uint8_t* row = mask.GetRow(y);
        for (int32_t x = 0; x < 4; ++x)
            row[x] = (y == 0 && x == 1) ? 0 : 255;
        mask.PutRow(y);
    }
    mask.EndLineAccess();
    const FillSelection selection {&mask, QRect(1, 0, 4, 2)};
    // The fill gets round the hole at (2, 0) by way of row 1, and stops at the rectangle on the
    // other sides.
    ASSERT_TRUE(click(canvas, 1, 0, {}, selection));
    EXPECT_EQ(read(canvas), (Picture {".*.**.", ".****.", "......"}));
    // Inside the rectangle but 0 in the mask; the next click misses the rectangle itself.
    EXPECT_FALSE(click(canvas, 2, 0, {}, selection)) << "a click outside the selection";
    EXPECT_FALSE(click(canvas, 0, 2, {}, selection));
    FillSource all = allArea();
    draw(canvas, {".#....", "#.#...", "......"});
    // Pixel (1, 1) is walled off from the click and still filled, as all area does not ask for a
    // connection. Background pixels outside the selection stay.
    ASSERT_TRUE(click(canvas, 4, 1, all, selection));
    EXPECT_EQ(read(canvas), (Picture {".#.**.", "#*#**.", "......"}));
}

TEST_F(FillRegionTest, FullColourClickMatchesAllThreeChannels)
{
    TestCanvas canvas(24, 4, 1);
    drawtest::paint(canvas.Image(), [](int32_t, uint8_t* row) {
        // The bytes are stored blue, green, red, so the third pixel differs from the others in red
        // alone.
        const uint8_t bgr[4][3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {1, 2, 3}};
        for (int x = 0; x < 4; ++x)
            std::copy_n(bgr[x], 3, row + 3 * x);
    });
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x00FF00u);
    // Pixel() puts the first stored byte highest, so the bytes 1, 2, 4 read as 0x010204.
    EXPECT_EQ(canvas.Pixel(2, 0), 0x010204u) << "red differs";
    EXPECT_EQ(canvas.Pixel(3, 0), 0x010203u) << "not connected";
    EXPECT_FALSE(click(canvas, 0, 0, chosen({1}))) << "several colours only on palette canvases";
}

TEST_F(FillRegionTest, AirbrushFillsWholeNozzleCellsByChanceAndRepeatsWithItsSeed)
{
    // Each call sprays a new canvas, so two results can differ only through nozzle, density and
    // seed.
    auto sprayed = [&](int32_t nozzle, int32_t density, uint32_t seed) {
        TestCanvas canvas(8, 20, 20);
        drawtest::paint(canvas.Image(), [](int32_t, uint8_t* row) { std::memset(row, 1, 20); });
        VQBitmap marking;
        TileRect region;
        EXPECT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, 0, 0, {}, marking, region));
        // Set after the marking and right before the write, so the random draws for the cells
        // start from a known point.
        TSarvikRandom::SetSeed(seed);
        const FillAirbrush air {nozzle, density};
        DrawPen pen;
        pen.Color = 0x01000009u;
        EXPECT_EQ(WriteFillRegion(canvas.Canvas(), pen, marking, region, &air), 0u);
        return drawtest::pixels(canvas.Image());
    };
    const drawtest::Bytes full = sprayed(2, 5, 1);
    // The whole 20 by 20 canvas is one region, hence 400 pixels.
    EXPECT_EQ(std::count(full.begin(), full.end(), 9), 400) << "density 5 fills every cell";
    const drawtest::Bytes some = sprayed(2, 2, 7);
    int cells = 0;
    // A nozzle of 2 divides the canvas into 10 by 10 cells of 2 by 2 pixels.
    for (int32_t cy = 0; cy < 10; ++cy)
        for (int32_t cx = 0; cx < 10; ++cx) {
            const uint8_t v = some[size_t(cy * 2) * 20 + size_t(cx * 2)];
            // d = 1, 2, 3 stands for the offsets (1, 0), (0, 1) and (1, 1) from the cell's top
            // left pixel.
            for (int32_t d = 1; d < 4; ++d)
                ASSERT_EQ(some[size_t(cy * 2 + d / 2) * 20 + size_t(cx * 2 + d % 2)], v) << "a cell is whole";
            cells += v == 9;
        }
    // Wide limits around a partial spray: they tell it from an empty or full one without fixing
    // the exact count.
    EXPECT_GT(cells, 15);
    EXPECT_LT(cells, 65);
    EXPECT_EQ(sprayed(2, 2, 7), some) << "the same seed sprays the same cells";
}

TEST_F(FillRegionTest, WithoutALayerMaskTheClickMarksWhatTheCoveredClickMarks)
{
    // 1100 pixels wide: runs cross the 480-pixel tile columns. Walls with
    // gaps make the region wind, so runs are entered from both sides.
    const int32_t width = 1100, height = 9;
    Picture wide(size_t(height), std::string(size_t(width), '.'));
    for (int32_t x = 0; x < width; ++x) {
        // Leaves gaps at columns 7, 307, 607 and 907 in the upper wall, and at 477 and 977 in the
        // lower one.
        wide[2][size_t(x)] = x % 300 == 7 ? '.' : '#';
        wide[5][size_t(x)] = x % 500 == 477 ? '.' : '#';
        if (x % 97 == 3)
            wide[7][size_t(x)] = 'o';
    }
    // The first two pixels meet at a corner on the tile border and cut rows 0 and 1 in two there.
    // The region gets across only by going down through the gaps of row 2 and along the rows
    // below. The third blocks row 8 at the next border.
    wide[0][479] = '#';
    wide[1][480] = '#';
    wide[8][960] = '#';
    struct Case {
        const char* name;
        Picture picture;
        int32_t x, y;
        FillSource source;
    };
    const std::vector<Case> cases {
        {"diagonals apart", {"..#.#.", "..##..", "###...", ".....#"}, 5, 1, {}},
        {"from the left edge", {"..#.#.", "..##..", "###...", ".....#"}, 0, 0, {}},
        {"all area", {"..#.#.", "..##..", "###...", ".....#"}, 2, 0, allArea()},
        {"winding across tiles from the right", wide, 1099, 0, {}},
        {"winding across tiles from the middle", wide, 600, 8, {}},
        {"a wall pixel across tiles", wide, 10, 2, {}},
        {"all area across tiles", wide, 100, 7, allArea()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, int32_t(c.picture[0].size()), int32_t(c.picture.size()));
        // No coverage picture is given, so the layer covers every pixel, and marking with its mask
        // must equal marking with none.
        draw(canvas, c.picture);
        VQBitmap covered, plain;
        TileRect coveredRegion, plainRegion;
        ASSERT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, c.x, c.y, c.source, covered, coveredRegion));
        ASSERT_TRUE(MarkFillRegion(canvas.Image(), nullptr, {}, c.x, c.y, c.source, plain, plainRegion));
        EXPECT_EQ(plainRegion.left, coveredRegion.left);
        EXPECT_EQ(plainRegion.top, coveredRegion.top);
        EXPECT_EQ(plainRegion.right, coveredRegion.right);
        EXPECT_EQ(plainRegion.bottom, coveredRegion.bottom);
        // Compares the raw rows, including any padding at their ends.
        const size_t bytes = size_t(covered.BytesPerLine) * size_t(covered.Height);
        EXPECT_EQ(std::memcmp(plain.Bits, covered.Bits, bytes), 0);
    }
}

TEST_F(FillRegionTest, OneClickIsOneUndoStep)
{
    TestCanvas canvas(8, 4, 2);
    draw(canvas, {"..#.", "..#."});
    const drawtest::Bytes before = drawtest::pixels(canvas.Image());
    // Has to come before the click, as it records the image that undo goes back to.
    ASSERT_TRUE(canvas.History->PushWhole(hkImage));
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    // Shows that the click did change the image; otherwise the comparison after undo would prove
    // nothing.
    EXPECT_NE(drawtest::pixels(canvas.Image()), before);
    ASSERT_TRUE(canvas.History->Undo(false));
    EXPECT_EQ(drawtest::pixels(canvas.Image()), before);
}

} // namespace
