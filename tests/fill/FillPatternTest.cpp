// The Fill pattern: placement, turning, the see-through preview, repeats,
// and several colours to several, on small real canvases.
#include "fill/FillPattern.h"
#include "fill/FillRegion.h"

#include "pens/DrawTestCanvas.h"
#include "imaging/VQBitmap.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using drawtest::TestCanvas;
using Picture = std::vector<std::string>;

// Placement and AngleFromPoint take radians, while RotatePattern takes whole degrees, so a quarter
// turn is Quarter in one call and 90 in the other.
constexpr double Quarter = std::numbers::pi / 2;

// '.' index 1, '0' index 0, 'A'.. index 2..
uint8_t patternIndexOf(char c)
{
    // Letters start at 2 because 0 and 1 have their own signs: 'A' gives 2 and 'D' gives 5. The
    // tests below pass 0 as the transparent corner value and use 1 as the background.
    return c == '.' ? 1 : c == '0' ? 0 : uint8_t(c - 'A' + 2);
}

// Inverse of patternIndexOf, so expected and read pictures compare as text. Only indices 0 to 27
// come out as '0', '.' or a capital letter.
char patternCharOf(uint32_t v)
{
    return v == 1 ? '.' : v == 0 ? '0' : char('A' + int(v) - 2);
}

// Joins the rows without padding, one byte a pixel. The width is lost here, so callers hand it to
// RotatePattern themselves; {"ABC", "DEF"} becomes 2 to 7 with width 3.
std::vector<uint8_t> patternPixels(const Picture& p)
{
    std::vector<uint8_t> out;
    for (const std::string& row : p)
        for (char c : row)
            out.push_back(patternIndexOf(c));
    return out;
}

Picture readPicture(TestCanvas& canvas)
{
    // The '?' is only a placeholder: the loops below overwrite each cell with the pixel read from
    // the canvas.
    Picture out(size_t(canvas.Height), std::string(size_t(canvas.Width), '?'));
    for (int32_t y = 0; y < canvas.Height; ++y)
        for (int32_t x = 0; x < canvas.Width; ++x)
            out[size_t(y)][size_t(x)] = patternCharOf(canvas.Pixel(x, y));
    return out;
}

TEST(FillPatternPlacement, AnchoredTopLeftTiesTheChosenCornerToTheClick)
{
    struct Case {
        int anchor;
        double angle;
        int32_t x, y;
        QPoint expected;
    };
    // A 4 x 2 pattern on a 20 x 20 image; a quarter turn (counter-clockwise)
    // places it 2 x 4 and moves each corner one place round.
    const std::vector<Case> cases {
        {AnchorTopLeft, 0, 10, 10, {10, 10}},
        {AnchorTopRight, 0, 10, 10, {6, 10}},
        {AnchorBottomLeft, 0, 10, 10, {10, 8}},
        {AnchorBottomRight, 0, 10, 10, {6, 8}},
        {AnchorCentre, 0, 10, 10, {8, 9}},
        {AnchorTopLeft, Quarter, 10, 10, {10, 6}},  // the corner turned to the bottom left
        {AnchorTopRight, Quarter, 10, 10, {10, 10}},
        {AnchorBottomLeft, Quarter, 10, 10, {8, 6}},
        {AnchorBottomRight, Quarter, 10, 10, {8, 10}},
        {AnchorCentre, Quarter, 10, 10, {9, 8}},
        // Pushed back inside the image.
        {AnchorTopLeft, 0, 18, 19, {16, 18}},
        {AnchorBottomRight, 0, 1, 1, {0, 0}},
    };
    // Without a turn the corner is the click less the placed size: bottom right at (10, 10) gives
    // (10 - 4, 10 - 2) = (6, 8). Turned, the placed size is 2 x 4 and the top left corner has
    // become the bottom left one, so only y moves: 10 - 4 = 6. The last two cases are clamped: x
    // 18 is cut to 20 - 4 = 16, and (-3, -1) is raised to (0, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " angle " << c.angle << " at " << c.x);
        const bool turned = c.angle != 0;
        // Both sizes are passed: 4 x 2 as the pattern was before turning, then the size it takes
        // on the image, swapped for the quarter turn.
        EXPECT_EQ(AnchoredTopLeft(c.x, c.y, c.angle, c.anchor, 4, 2, turned ? 2 : 4, turned ? 4 : 2, 20, 20),
            c.expected);
    }
    // With width 0 the click comes back unchanged.
    EXPECT_EQ(AnchoredTopLeft(7, 8, 0, AnchorTopLeft, 0, 2, 0, 0, 20, 20), QPoint(7, 8)) << "an empty pattern";
}

TEST(FillPatternPlacement, PreviewQuartersPickTheAnchorAndThePointerGivesTheAngle)
{
    // 80 x 60: the middle half is the centre, middle lines count left and up.
    EXPECT_EQ(AnchorFromPreviewPoint(40, 30, 80, 60), AnchorCentre);
    // The centre starts just past a quarter of each side, 80 / 4 = 20 and 60 / 4 = 15. Both
    // coordinates must be beyond it: (21, 16) is centre, while (21, 15) still belongs to the top
    // left.
    EXPECT_EQ(AnchorFromPreviewPoint(20, 15, 80, 60), AnchorTopLeft);
    EXPECT_EQ(AnchorFromPreviewPoint(21, 16, 80, 60), AnchorCentre);
    EXPECT_EQ(AnchorFromPreviewPoint(21, 15, 80, 60), AnchorTopLeft);
    EXPECT_EQ(AnchorFromPreviewPoint(40, 10, 80, 60), AnchorTopLeft);
    EXPECT_EQ(AnchorFromPreviewPoint(41, 10, 80, 60), AnchorTopRight);
    EXPECT_EQ(AnchorFromPreviewPoint(5, 55, 80, 60), AnchorBottomLeft);
    EXPECT_EQ(AnchorFromPreviewPoint(75, 55, 80, 60), AnchorBottomRight);

    // About (10, 10): up 0, left a quarter, down a half, right three quarters.
    EXPECT_DOUBLE_EQ(AngleFromPoint(10, 10, 10, 0), 0.0);
    // Angles grow counter-clockwise on a screen whose y runs downwards, so the point to the left
    // is a quarter and the one to the right three quarters. This matches the turning direction of
    // RotatePattern.
    EXPECT_DOUBLE_EQ(AngleFromPoint(10, 10, 0, 10), Quarter);
    EXPECT_DOUBLE_EQ(AngleFromPoint(10, 10, 10, 20), 2 * Quarter);
    EXPECT_DOUBLE_EQ(AngleFromPoint(10, 10, 20, 10), 3 * Quarter);
    EXPECT_NEAR(AngleFromPoint(10, 10, 0, 0), Quarter / 2, 1e-12);
    EXPECT_NEAR(AngleFromPoint(10, 10, 20, 0), 7 * Quarter / 2, 1e-12);
}

TEST(FillPatternImage, QuarterTurnsKeepEveryPixel)
{
    const Picture source {"ABC", "DEF"};
    // Arguments after the pixels are width, height, bytes per pixel, degrees and the value for
    // uncovered corners. Counter-clockwise, the right column C, F becomes the top row and 3 x 2
    // becomes 2 x 3.
    const FillPattern turned = RotatePattern(patternPixels(source), 3, 2, 1, 90, 0);
    ASSERT_EQ(turned.Width, 2);
    ASSERT_EQ(turned.Height, 3);
    EXPECT_EQ(std::vector<uint8_t>(turned.Pixels.begin(), turned.Pixels.end()), patternPixels({"CF", "BE", "AD"}));
    const FillPattern half = RotatePattern(patternPixels(source), 3, 2, 1, 180, 0);
    EXPECT_EQ(half.Pixels, patternPixels({"FED", "CBA"}));
    const FillPattern whole = RotatePattern(patternPixels(source), 3, 2, 1, 360, 0);
    EXPECT_EQ(whole.Pixels, patternPixels(source)) << "a full turn leaves the pattern as it was";
    // Corners no pixel reaches at 45 degrees take the fill value.
    const FillPattern slanted = RotatePattern(std::vector<uint8_t>(16, 9), 4, 4, 1, 45, 3);
    // A 4 x 4 square at 45 degrees needs a box of about 5.7 a side, so the result grows and its
    // corners lie outside the source. The index further down uses the new width as row length to
    // reach the middle pixel, which must still be 9.
    EXPECT_GT(slanted.Width, 4);
    EXPECT_EQ(slanted.Pixels.front(), 3);
    EXPECT_EQ(slanted.Pixels[size_t(slanted.Width / 2) * size_t(slanted.Width) + size_t(slanted.Width / 2)], 9);
}

TEST(FillPatternImage, SearchFillColorFindsAColourThePatternNeverHolds)
{
    // Pixels are stored blue, green, red, while the colour returned has red in the low byte. The
    // second list pairs each green with the same red.
    std::vector<uint8_t> reds, redsAndGreens, few;
    for (int i = 0; i < 256; ++i) {
        reds.insert(reds.end(), {0, 0, uint8_t(i)});
        redsAndGreens.insert(redsAndGreens.end(), {0, uint8_t(i), uint8_t(i)});
    }
    for (int i = 0; i < 5; ++i)
        few.insert(few.end(), {7, 7, uint8_t(i)});
    EXPECT_EQ(SearchFillColor(reds.data(), 256), 0x000100u) << "all reds: the first free green";
    // The search goes by channel values, not whole colours: 0x000100 is absent from this list too,
    // yet green 1 occurs in it, so the answer moves on to blue 1.
    EXPECT_EQ(SearchFillColor(redsAndGreens.data(), 256), 0x010000u) << "all reds and greens: the first free blue";
    // Reds 0 to 4 are in use, so red 5 is the first free value, with green and blue left at 0.
    EXPECT_EQ(SearchFillColor(few.data(), 5), 5u);
}

// Mask bytes of the see-through preview: kept pixels 0, the rest 255.
drawtest::Bytes previewMask(const FillPattern& pattern)
{
    // An all-black palette is enough, since only the mask is looked at.
    RGBQUAD palette[256] {};
    TUnionBitmap image, mask;
    EXPECT_TRUE(MakeFillImage(pattern, palette, image, mask));
    drawtest::Bytes all = drawtest::pixels(mask);
    drawtest::Bytes out;
    const size_t row = drawtest::rowBytes(mask);
    // Copies just the used bytes of each row, because bitmap rows may be padded. An 8-bit pattern
    // has one mask byte a pixel; otherwise the mask has one bit a pixel and a single byte is
    // taken, which covers patterns up to 8 pixels wide.
    for (int32_t y = 0; y < pattern.Height; ++y)
        out.insert(out.end(), all.begin() + ptrdiff_t(size_t(y) * row),
            all.begin() + ptrdiff_t(size_t(y) * row + (pattern.BytesPerPixel == 1 ? size_t(pattern.Width) : 1)));
    return out;
}

TEST(FillPatternImage, EveryThirdDiagonalIsSeeThroughAndTheShowModeDecidesTheBackground)
{
    // 8 bits: 5 and the background 1; (x + y) % 3 == 0 at (0, 0) and (2, 1).
    FillPattern p = RotatePattern(patternPixels({"D.D", "D.D"}), 3, 2, 1, 0, 0);
    // The second argument is the show mode. In mode 0 only the transparent value 0 is left out, so
    // '.' stays opaque and the see-through pixels are just those on the diagonals.
    MarkPatternOpaque(p, 0, 0, 0);
    EXPECT_EQ(previewMask(p), (drawtest::Bytes {255, 0, 0, 0, 0, 255})) << "floating display off";
    MarkPatternOpaque(p, 2, 0, 0);
    EXPECT_EQ(previewMask(p), (drawtest::Bytes {255, 255, 0, 0, 255, 255})) << "other modes: background clear";
    // The fill writes every opaque pixel; the lines are preview only.
    EXPECT_TRUE(p.IsOpaque(0, 0));
    // (2, 1) is see-through in the mask but still opaque for the fill, whereas the background at
    // (1, 0) is really left out in mode 2.
    EXPECT_TRUE(p.IsOpaque(2, 1));
    EXPECT_FALSE(p.IsOpaque(1, 0));

    // 24 bits, one row: the corner colour, the background, another; 1-bit mask.
    const uint32_t fill = 0x000005, background = 0xFFFFFF;
    // Four pixels in blue, green, red order: the first is 0x000005, the corner colour, and the
    // second is the white background.
    const std::vector<uint8_t> row {0, 0, 5, 255, 255, 255, 10, 20, 30, 10, 20, 30};
    FillPattern q = RotatePattern(row, 4, 1, 3, 0, fill);
    MarkPatternOpaque(q, 0, fill, background);
    // The leftmost pixel is the highest bit, so 0x80 is x 0 and 0x10 is x 3. Mode 1 then adds 0x40
    // for the background at x 1.
    EXPECT_EQ(previewMask(q), (drawtest::Bytes {0x80 | 0x10})) << "the corner colour and (3, 0) see-through";
    MarkPatternOpaque(q, 1, fill, background);
    EXPECT_EQ(previewMask(q), (drawtest::Bytes {0x80 | 0x40 | 0x10}));
}

// Runs the same two steps as a click: mark the connected region from (0, 0), then write the
// pattern through that marking. The helper returns void because ASSERT_TRUE requires it; a failure
// there leaves only the helper, not the test.
class FillPatternWrite : public ::testing::Test {
protected:
    // The whole '.' canvas taken by a click, written with the pattern.
    static void fill(TestCanvas& canvas, const FillPattern& pattern, const FillPlacement& placement)
    {
        VQBitmap marking;
        TileRect region;
        ASSERT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, 0, 0, {}, marking, region));
        EXPECT_EQ(WriteFillPattern(canvas.Canvas(), marking, region, pattern, placement), 0u);
    }
};

TEST_F(FillPatternWrite, PatternPerAnchorAndRepeatTypeAtAQuarterTurn)
{
    // "ABC/DEF" with E transparent, turned a quarter: "CF/B0/AD" (2 x 3).
    FillPattern turned = RotatePattern(patternPixels({"ABC", "D0F"}), 3, 2, 1, 90, 0);
    MarkPatternOpaque(turned, 0, 0, 0);
    struct Case {
        const char* name;
        int anchor;
        int repeat;
        int32_t drop;
        Picture after;
    };
    // The placed corners are (1, 1), (2, 0) and (0, 1), the last two after clamping y from -1 to 0
    // and from 2 to 1. In the second case the tile right of the corner sits one lower, so row 0
    // ends in A from the pattern's last row, and the tile to the left sits one higher and shows
    // "B.". In the third, the tile row above is shifted one to the left, which turns "AD" into
    // "DADAD".
    const std::vector<Case> cases {
        {"centre on the click, plain grid", AnchorCentre, 0, 0, {"DADAD", "FCFCF", ".B.B.", "DADAD"}},
        {"top left, each column dropped one more", AnchorTopLeft, 1, 1, {"B.CFA", "ADB.C", "CFADB", "B.CFA"}},
        {"bottom right, each row shifted one more", AnchorBottomRight, 2, 1,
            {"DADAD", "CFCFC", "B.B.B", "ADADA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, 5, 4);
        // The history step must be taken before the fill, as Undo below goes back to this state.
        ASSERT_TRUE(canvas.History->PushWhole(hkImage));
        const drawtest::Bytes before = drawtest::pixels(canvas.Image());
        // Takes the unturned 3 x 2 size along with the turned one, and an angle that must agree
        // with the 90 degrees given to RotatePattern.
        const QPoint corner = AnchoredTopLeft(2, 2, Quarter, c.anchor, 3, 2, turned.Width, turned.Height, 5, 4);
        fill(canvas, turned, FillPlacement {corner.x(), corner.y(), c.repeat, c.drop});
        EXPECT_EQ(readPicture(canvas), c.after);
        ASSERT_TRUE(canvas.History->Undo(false));
        EXPECT_EQ(drawtest::pixels(canvas.Image()), before) << "undo restores";
    }
}

TEST_F(FillPatternWrite, FullColourPatternWritesItsOpaquePixels)
{
    TestCanvas canvas(24, 3, 1);
    // Blue, the corner colour (see-through), red.
    const std::vector<uint8_t> row {255, 0, 0, 0, 0, 1, 0, 0, 255};
    // The corner colour 0x000001 equals the middle pixel {0, 0, 1}, so that pixel counts as
    // transparent and the canvas keeps its white there. Pixel (0, 0) is written although the
    // preview's diagonal passes through it.
    FillPattern p = RotatePattern(row, 3, 1, 3, 0, 0x000001);
    MarkPatternOpaque(p, 0, 0x000001, 0xFFFFFF);
    fill(canvas, p, FillPlacement {});
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(2, 0), 0x0000FFu);
}

TEST(FillMultiColour, EachChosenColourGetsAShiftedEntryAndTheRegionTakesIt)
{
    TestCanvas canvas(8, 4, 2);
    TPalette& palette = canvas.Palette;
    palette.SetRGB(5, 255, 0, 0);  // red
    palette.SetRGB(7, 128, 0, 0);  // dark red
    palette.SetRGB(9, 0, 255, 0);  // the target: green
    palette.SetUseColor(20);
    drawtest::paint(canvas.Image(), [](int32_t y, uint8_t* r) {
        const uint8_t rows[2][4] {{5, 7, 1, 5}, {7, 7, 1, 9}};
        std::copy_n(rows[y], 4, r);
    });
    std::array<uint8_t, 256> map {};
    // New entries follow the use colour in the order of the chosen list: 20 + 1 for index 5 and 20
    // + 2 for index 7. Indices not chosen map to themselves, which lets WriteFillMapped use the
    // map for any pixel.
    ASSERT_TRUE(MakeMultiColourMap(palette, {5, 7}, 9, map));
    EXPECT_EQ(map[5], 21);
    EXPECT_EQ(map[7], 22);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(palette.GetUseColor(), 22);
    EXPECT_EQ(palette.GetColorRef(21), 0x00FF00u) << "red shifted as red is to green";
    // Dark red is half as bright as red, so its shifted entry is about half of green, 128. The
    // tolerance of 1 allows for rounding in the colour conversion.
    const uint32_t dark = palette.GetColorRef(22);
    EXPECT_LE(dark & 0xFF, 1u);
    EXPECT_NEAR(int((dark >> 8) & 0xFF), 128, 1);
    EXPECT_LE(dark >> 16, 1u);

    ASSERT_TRUE(canvas.History->PushWhole(hkImage));
    const drawtest::Bytes before = drawtest::pixels(canvas.Image());
    FillSource source;
    // With chosen colours the region spreads over 5 and 7 alike, so the click on 5 at (0, 0) also
    // reaches the 7s beside and below it.
    source.Chosen = true;
    source.ChosenIndex[5] = source.ChosenIndex[7] = true;
    VQBitmap marking;
    TileRect region;
    ASSERT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, 0, 0, source, marking, region));
    EXPECT_EQ(WriteFillMapped(canvas.Canvas(), marking, region, map), 0u);
    const std::vector<uint32_t> expected {21, 22, 1, 5, 22, 22, 1, 9};  // (3, 0) is not connected
    std::vector<uint32_t> got;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            got.push_back(canvas.Pixel(x, y));
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(canvas.History->Undo(false));
    EXPECT_EQ(drawtest::pixels(canvas.Image()), before);
}

TEST(FillMultiColour, NoRoomForTheEntriesChangesNothing)
{
    TPalette palette;
    palette.SetUseColor(250);
    // Entry 251 is the first one a partly done job would overwrite, so it is kept to show that the
    // refusal comes before any change.
    const uint32_t last = palette.GetColorRef(251);
    std::array<uint8_t, 256> map {};
    // 250 + 3 would need entry 253 and is refused, while 252 is still accepted below.
    EXPECT_FALSE(MakeMultiColourMap(palette, {3, 4, 5}, 9, map));
    EXPECT_EQ(palette.GetUseColor(), 250);
    EXPECT_EQ(palette.GetColorRef(251), last);
    EXPECT_TRUE(MakeMultiColourMap(palette, {3, 4}, 9, map)) << "250 + 2 still fits";
}

TEST(FillLibraryPiece, ColoursJoinTheCanvasPaletteOrThePieceIsRefused)
{
    TPalette item;
    item.SetRGB(1, 10, 20, 30);
    item.SetRGB(2, 40, 50, 60);
    struct Case {
        const char* name;
        int canvasUse;
        int itemUse;
        std::vector<uint8_t> pixels;
        TMessageCode code;
        std::vector<uint8_t> after;
    };
    // Piece colours count from 1, so index n becomes use colour + n and 0 stays 0: with 30 in use,
    // 2 becomes 32. The highest entry accepted is 250, lower than the 252 MakeMultiColourMap
    // reaches. Pixel 3 is refused because the piece has only 2 colours, and 300 is more than a
    // 256-entry palette can hold.
    const std::vector<Case> cases {
        {"joined after the use colour", 30, 2, {0, 1, 2, 1}, 0, {0, 31, 32, 31}},
        {"249 + 2 reaches 251: refused", 249, 2, {0, 1, 2, 1}, 0xC0000001u, {0, 1, 2, 1}},
        {"248 + 2 fits", 248, 2, {2}, 0, {250}},
        {"a pixel beyond the piece's colours", 30, 2, {0, 3}, ErrReadFile, {0, 3}},
        {"a hostile use colour", 30, 300, {0, 1}, ErrReadFile, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPalette canvas;
        canvas.SetUseColor(uint16_t(c.canvasUse));
        const uint32_t next = canvas.GetColorRef(c.canvasUse + 1);
        // The merge rewrites the pixels in place, so it gets a copy; on refusal the copy must come
        // back as it was.
        std::vector<uint8_t> pixels = c.pixels;
        EXPECT_EQ(MergeLibraryPiece(canvas, item, c.itemUse, pixels), c.code);
        EXPECT_EQ(pixels, c.after);
        if (c.code == 0) {
            EXPECT_EQ(canvas.GetUseColor(), c.canvasUse + c.itemUse);
            EXPECT_EQ(canvas.GetColorRef(c.canvasUse + 1), item.GetColorRef(1));
        } else {
            // A refused piece must leave both the use colour and the next free entry alone, so the
            // canvas palette shows no trace of it.
            EXPECT_EQ(canvas.GetUseColor(), c.canvasUse);
            EXPECT_EQ(canvas.GetColorRef(c.canvasUse + 1), next);
        }
    }
}

} // namespace
