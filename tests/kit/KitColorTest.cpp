/*
 * Checks region fills, colour depth changes and colour space conversion on small synthetic images.
 * A test builds a bitmap, runs a kit call on it and reads the pixels back as palette indices or as
 * packed colours with blue in the high byte. Many depth changes use one bitmap as both source and
 * target, so whatever must be compared afterwards is copied first. Indices are compared where the
 * mapping is fixed, colours where a reduction is free to renumber the palette.
 */
#include "KitTestUtil.h"

#include <set>
#include <tuple>

using namespace kittest;

namespace {

// Lays the colours out row by row and starts again when the list runs out, so the list must not be
// empty. They are packed as 0xBBGGRR: 0x0000FF is red.
kit::KitBitmap bgrImage(int w, int h, const std::vector<uint32_t>& colours)
{
    kit::KitBitmap b;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns a bitmap.
    EXPECT_EQ(kit::CreateBitmap(b, 1, w, h, 24), kit::Success);
    for (int i = 0; i < w * h; ++i) {
        const uint32_t c = colours[size_t(i) % colours.size()];
        setBgr(b, i % w, i / w, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    return b;
}

// The set drops repeats, so its size is the number of different palette entries the pixels really
// use, which can be lower than the palette's own count.
std::set<int> usedIndices(const kit::KitBitmap& b)
{
    const std::vector<int> v = values(b);
    return { v.begin(), v.end() };
}

} // namespace

struct RegionFillCase {
    const char* name;
    int mode;
    std::vector<int> expected;  // 4 x 4, 7 = filled
};

TEST(KitFill, FillsOnlyInsideTheRegionForEachCombineMode)
{
    const RegionFillCase cases[] = {
        { "no region", 0, { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 } },
        { "set", kit::RegionSet, { 0, 0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0 } },
        { "or", kit::RegionOr, { 7, 0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0 } },
        { "complement", kit::RegionSetNot, { 7, 7, 7, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7, 7, 7, 7 } },
    };
    for (int bpp : { 4, 8, 24 })
        for (const RegionFillCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << bpp << " bpp");
            kit::KitBitmap b = make(bpp, 4, 4, {});
            // An OR needs an earlier region to add to. Pixel (0,0) is set first, so the expected
            // table has one filled corner besides the 2 x 2 block in the middle.
            if (c.mode == kit::RegionOr) {
                ASSERT_EQ(kit::SetRegionRect(b, QRect(0, 0, 1, 1), kit::RegionSet), kit::Success);
            }
            // Mode 0 makes no region call at all, and the fill must then cover the whole image.
            if (c.mode) {
                ASSERT_EQ(kit::SetRegionRect(b, QRect(1, 1, 2, 2), c.mode), kit::Success);
            }
            // A 24-bit image has no palette to index, so it gets a packed colour with 21, 14 and 7
            // in its low, middle and high bytes. The expected tables hold 7 for it at all three
            // depths.
            const uint32_t colour = bpp == 24 ? (7u * 3) | (7u * 2) << 8 | 7u << 16 : kit::paletteIndexColor(7);
            ASSERT_EQ(kit::Fill(b, colour), kit::Success);
            EXPECT_EQ(values(b), c.expected);
        }
}

TEST(KitFill, OneBitSpansKeepTheirNeighbours)
{
    kit::KitBitmap b = make(1, 20, 1, {});
    // Pixels 3 to 13 begin inside the first byte and end inside the second, so both bytes are
    // partly covered. A fill that wrote whole bytes would change pixels 0 to 2 or 14 and 15.
    ASSERT_EQ(kit::SetRegionRect(b, QRect(3, 0, 11, 1), kit::RegionSet), kit::Success);
    ASSERT_EQ(kit::Fill(b, kit::paletteIndexColor(1)), kit::Success);
    std::vector<int> expected(20, 0);
    for (int x = 3; x < 14; ++x)
        expected[size_t(x)] = 1;
    EXPECT_EQ(values(b), expected);
}

TEST(KitFill, PlainColourOnPaletteImageTakesNearestEntry)
{
    kit::KitBitmap b = make(8, 2, 1, {});  // grey ramp palette
    // The colour is given without paletteIndexColor, so it has to be matched by value: 0x64 is
    // 100, and entry 100 of the grey ramp is exactly that grey.
    ASSERT_EQ(kit::Fill(b, 0x00646464), kit::Success);
    EXPECT_EQ(values(b), (std::vector<int> { 100, 100 }));
}

TEST(KitColorResolution, ReductionKeepsAnImageThatAlreadyFits)
{
    const std::vector<uint32_t> colours { 0x102030, 0xFFFFFF, 0x000000, 0x7F7F80, 0x0000FF };
    const kit::KitBitmap src = bgrImage(7, 3, colours);
    kit::KitBitmap eight;
    kit::RgbQuad palette[256] {};
    // The image holds exactly five colours and five are allowed, so nothing has to be merged and
    // the way back to 24 bits must restore the source exactly.
    ASSERT_EQ(kit::ChangeColorResolution(src, eight, 8, kit::ColorResOptimizedPalette, palette, 5), kit::Success);
    EXPECT_EQ(eight.bitsPerPixel, 8);
    EXPECT_LE(eight.colors, 5);
    EXPECT_EQ(usedIndices(eight).size(), 5u);
    EXPECT_EQ(palette[0], eight.palette[0]) << "the computed palette is handed back";
    kit::KitBitmap back;
    ASSERT_EQ(kit::ChangeColorResolution(eight, back, 24, kit::ColorResByteOrderBgr, nullptr, 0), kit::Success);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(bgrAt(back, x, y), bgrAt(src, x, y)) << x << "," << y;
}

TEST(KitColorResolution, ReductionOfManyColoursStaysWithinTheCount)
{
    std::vector<uint32_t> ramp;
    // All three channels depend on i modulo 256, so the 1024 pixels hold 256 different colours,
    // each four times. That is far above the 16 asked for.
    for (uint32_t i = 0; i < 1024; ++i)
        ramp.push_back((i * 37 % 256) << 16 | (i % 256) << 8 | (i * 7 % 256));
    kit::KitBitmap b = bgrImage(32, 32, ramp);
    // The reduction below overwrites b, so the error can only be measured against a copy made now.
    const kit::KitBitmap original = b;
    ASSERT_EQ(kit::ChangeColorResolution(b, b, 8, kit::ColorResOptimizedPalette, nullptr, 16), kit::Success);
    EXPECT_LE(b.colors, 16);
    EXPECT_LE(usedIndices(b).size(), 16u);
    for (int i : usedIndices(b))
        EXPECT_LT(i, b.colors);
    // Close on average: 16 colours over a 3-D spread give errors of tens of levels.
    double error = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t o = bgrAt(original, x, y);
            // Looks the pixel's colour up through its index, since the reduced image stores one
            // index byte per pixel.
            const kit::RgbQuad& q = b.palette[b.row(y)[x]];
            error += std::abs(int(o >> 16) - q.blue) + std::abs(int((o >> 8) & 255) - q.green)
                + std::abs(int(o & 255) - q.red);
        }
    // The sum runs over 1024 pixels and 3 channels, so this bounds the mean error per channel
    // value.
    EXPECT_LT(error / 1024 / 3, 48);
}

TEST(KitColorResolution, EightBitThatFitsKeepsIndicesAndPalette)
{
    kit::KitBitmap b = make(8, 4, 1, { 3, 200, 3, 17 });
    const kit::KitBitmap before = b;
    // The pixels use three entries, 3, 17 and 200, while the palette has 256. What counts against
    // the limit of 250 is therefore the entries in use, not the palette's size.
    ASSERT_EQ(kit::ChangeColorResolution(b, b, 8, kit::ColorResOptimizedPalette, nullptr, 250), kit::Success);
    EXPECT_EQ(values(b), values(before));
    EXPECT_TRUE(std::equal(b.palette, b.palette + 256, before.palette));
}

// An 8-bit image of more colours than asked keeps its own colours: the ones
// that give way are those whose pixels move least (few pixels, a near
// neighbour), and their pixels take that neighbour; the others stay exact.
TEST(KitColorResolution, EightBitOfMoreColoursKeepsTheColoursThatMatterMost)
{
    // Fourteen runs of ten pixels plus four single ones make 144 pixels.
    constexpr int Far = 14, Width = 10 * Far + 4;
    kit::KitBitmap b;
    ASSERT_EQ(kit::CreateBitmap(b, 1, Width, 1, 8), kit::Success);
    for (int i = 0; i < Far; ++i)
        b.palette[i] = { uint8_t(i * 18), uint8_t(250 - i * 17), uint8_t((i * 97) % 256), 0 };
    // Entry 14 lies next to entry 0 and entry 15 next to entry 1, each under
    // two pixels, the far colours under ten each.
    b.palette[14] = { uint8_t(b.palette[0].blue + 6), b.palette[0].green, b.palette[0].red, 0 };
    // Entry 1 has green 250 - 17 = 233, so this one gets 239 and does not wrap past 255.
    b.palette[15] = { b.palette[1].blue, uint8_t(b.palette[1].green + 6), b.palette[1].red, 0 };
    std::vector<int> pixels;
    for (int i = 0; i < Far; ++i)
        pixels.insert(pixels.end(), 10, i);
    pixels.insert(pixels.end(), { 14, 14, 15, 15 });
    for (int x = 0; x < Width; ++x)
        setValue(b, x, 0, pixels[size_t(x)]);
    const kit::KitBitmap before = b;
    // Sixteen colours are in use and fourteen allowed, so exactly two have to give way.
    ASSERT_EQ(kit::ChangeColorResolution(b, b, 8, kit::ColorResOptimizedPalette, nullptr, Far), kit::Success);
    // Compares colours instead of indices, so the test holds even if the reduction reorders the
    // palette.
    const auto colourAt = [](const kit::KitBitmap& image, int x) {
        const kit::RgbQuad& q = image.palette[value(image, x, 0)];
        return std::tuple(q.blue, q.green, q.red);
    };
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> shown;
    for (int x = 0; x < Width; ++x) {
        shown.insert(colourAt(b, x));
        const int own = pixels[size_t(x)];
        // Entry i starts at pixel i * 10, so a pixel of entry 15 is expected to show the colour
        // found at pixel 10 before the change.
        const int expected = own == 14 ? 0 : own == 15 ? 1 : own;
        // The first pixel of each far colour stands for its entry.
        EXPECT_EQ(colourAt(b, x), colourAt(before, expected * 10)) << "pixel " << x;
    }
    EXPECT_EQ(int(shown.size()), Far);
}

TEST(KitColorResolution, MapsOntoAGivenPaletteByNearestColour)
{
    // The entries after the first three stay black. Passing a count of 3 keeps them out of the
    // search, so black pixels must come back as index 0.
    kit::RgbQuad target[256] {};
    target[0] = { 0, 0, 0, 0 };
    target[1] = { 255, 255, 255, 0 };
    target[2] = { 0, 0, 255, 0 };  // red
    kit::KitBitmap b = bgrImage(4, 1, { 0x101010, 0xF0F0F0, 0x0000C0, 0x000000 });
    ASSERT_EQ(kit::ChangeColorResolution(b, b, 8, kit::ColorResUserPalette, target, 3), kit::Success);
    EXPECT_EQ(values(b), (std::vector<int> { 0, 1, 2, 0 }));
    EXPECT_EQ(b.palette[2], target[2]);

    // 8 bits onto a new palette: index 200 of the grey ramp is nearest white.
    kit::KitBitmap g = make(8, 2, 1, { 200, 10 });
    ASSERT_EQ(kit::ChangeColorResolution(g, g, 8, kit::ColorResUserPalette, target, 3), kit::Success);
    EXPECT_EQ(values(g), (std::vector<int> { 1, 0 }));
}

TEST(KitColorResolution, EveryDepthWidensToTwentyFourBits)
{
    struct Case {
        int bpp;
        std::vector<uint8_t> row;  // first bytes of row 0
        uint32_t expected;         // colour of pixel 1 as 0xBBGGRR read B,G,R
    };
    // Pixel 1 is checked rather than pixel 0, so its place within the row matters too: the second
    // highest bit at 1 bit, the low half of the byte at 4 bits. At 16 bits the bytes 1F 7C form
    // 0x7C1F, and 31 widens to 255. At 32 bits the fourth byte is dropped.
    const Case cases[] = {
        { 1, { 0x40 }, 0xFFFFFF },                  // pixel 1 set: white of the default palette
        { 4, { 0x0F }, 0xFFFFFF },                  // index 15 of the grey ramp
        { 8, { 0, 0x80 }, 0x808080 },
        { 16, { 0, 0, 0x1F, 0x7C }, 0xFF00FF },     // 5-5-5: red 31, blue 31
        { 32, { 0, 0, 0, 0, 1, 2, 3, 4 }, 0x010203 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        kit::KitBitmap b;
        ASSERT_EQ(kit::CreateBitmap(b, 1, 2, 1, c.bpp), kit::Success);
        std::copy(c.row.begin(), c.row.end(), b.row(0));
        ASSERT_EQ(kit::ChangeColorResolution(b, b, 24, kit::ColorResByteOrderBgr, nullptr, 0), kit::Success);
        EXPECT_EQ(b.bitsPerPixel, 24);
        // Two pixels take 6 bytes, and rows are padded to a multiple of four, which gives 8.
        EXPECT_EQ(b.bytesPerLine, 8);
        EXPECT_EQ(bgrAt(b, 1, 0), c.expected);
    }
}

TEST(KitColorSpace, SwapsAndConvertsRows)
{
    const uint8_t bgr[6] = { 1, 2, 3, 200, 100, 50 };
    uint8_t out[6];
    // The count is in pixels, so 2 stands for 6 bytes.
    ASSERT_EQ(kit::ConvertColorSpace(bgr, out, 2, kit::ColorSpaceBgr, kit::ColorSpaceRgb), kit::Success);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t> { 3, 2, 1, 50, 100, 200 }));

    const uint8_t red[3] = { 0, 0, 255 }, grey[3] = { 90, 90, 90 };
    uint8_t hls[3];
    kit::ConvertColorSpace(red, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    // The output order is hue, lightness, saturation. Pure red has lightness (0 + 255) / 2 =
    // 127.5, rounded up to 128. For the grey below hue is not checked, as a colour without
    // saturation has no meaningful one.
    EXPECT_EQ(hls[0], 0);
    EXPECT_EQ(hls[1], 128);
    EXPECT_EQ(hls[2], 255);
    kit::ConvertColorSpace(grey, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    EXPECT_EQ(hls[1], 90);
    EXPECT_EQ(hls[2], 0);

    // Walks 16 levels per channel, 0, 17, 34 up to 255, in all combinations. The way back runs in
    // place in buf, and a difference of 4 is allowed for rounding in the 8-bit steps.
    for (int c = 0; c < 4096; ++c) {
        const uint8_t px[3] = { uint8_t((c & 15) * 17), uint8_t(((c >> 4) & 15) * 17), uint8_t((c >> 8) * 17) };
        uint8_t buf[3];
        kit::ConvertColorSpace(px, buf, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        kit::ConvertColorSpace(buf, buf, 1, kit::ColorSpaceHls, kit::ColorSpaceBgr);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(buf[i], px[i], 4) << c;
    }
    EXPECT_LT(kit::ConvertColorSpace(bgr, out, 2, kit::ColorSpaceBgr, 9), 1);
}
