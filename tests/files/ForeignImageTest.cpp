// Foreign raster images opened as designs: 8-bit files move into the design
// colours 2 to 251, full-colour files are reduced for a palette canvas or
// kept, palette files are widened for a full-colour canvas.
#include "colour/Palette.h"
#include "files/DesignLoad.h"
#include "foundation/Configuration.h"
#include "files/FileType.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"

#include "DesignTestSupport.h"

#include <gtest/gtest.h>

namespace {

using designtest::Design;
using designtest::pixels;

constexpr int32_t W = 32, H = 16;

// Six colours, stored at palette indices spread over the table.
constexpr int Used[] = { 0, 1, 5, 100, 254, 255 };
kit::RgbQuad colourOf(int k)
{
    const uint8_t v[][3] = { { 10, 20, 30 }, { 200, 40, 40 }, { 0, 130, 60 }, { 90, 90, 250 }, { 250, 250, 0 },
        { 30, 160, 160 } };
    return kit::RgbQuad { v[k][2], v[k][1], v[k][0], 0 };
}

int kindAt(int32_t x, int32_t y)
{
    return (x / 4 + y / 3) % 6;
}

struct ForeignImages : ::testing::Test, designtest::Folders {
    void writeFile(const QString& name, int format, int bpp, int32_t dpi = 300)
    {
        kit::KitBitmap bmp;
        kit::RgbQuad palette[256] {};
        for (int k = 0; k < 6; ++k)
            palette[Used[k]] = colourOf(k);
        ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, W, H, 8, palette), kit::Success);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                bmp.row(y)[x] = uint8_t(Used[kindAt(x, y)]);
        bmp.xResolution = bmp.yResolution = dpi;
        ASSERT_EQ(kit::SaveFile(path(name), bmp, kit::FileFormat(format), bpp, 0), kit::Success);
    }

    std::unique_ptr<Design> open(const QString& name, uint16_t depth)
    {
        auto d = std::make_unique<Design>();
        EXPECT_EQ(LoadByType(d->document, designs(), name, ftByExtension, depth, true), 0u) << name;
        return d;
    }

    // Every pixel shows its original colour.
    static void expectColours(Design& d)
    {
        TUnionBitmap& image = *d.document.Image();
        ASSERT_EQ(image.Width, W);
        ASSERT_EQ(image.Height, H);
        const QByteArray bytes = pixels(image);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const kit::RgbQuad want = colourOf(kindAt(x, y));
                uint32_t got;
                if (image.BitsPerPixel == 8) {
                    const uint8_t index = uint8_t(bytes[y * W + x]);
                    ASSERT_GE(index, 2) << x << "," << y;
                    ASSERT_LE(index, 251) << x << "," << y;
                    got = d.palette.GetColorRef(index);
                } else {
                    const qsizetype at = (qsizetype(y) * W + x) * 3;
                    got = uint8_t(bytes[at + 2]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at]) << 16;
                }
                ASSERT_EQ(got, uint32_t(want.red | want.green << 8 | want.blue << 16)) << x << "," << y;
            }
    }
};

TEST_F(ForeignImages, PaletteFilesMoveIntoTheDesignColours)
{
    writeFile("eight.bmp", kit::Bmp, 8);
    writeFile("eight.png", kit::Png, 8);
    for (const char* name : { "eight.bmp", "eight.png" }) {
        const auto d = open(name, 8);
        ASSERT_EQ(d->document.Image()->BitsPerPixel, 8);
        expectColours(*d);
        EXPECT_EQ(d->palette.GetColorRef(0), 0u);
        EXPECT_EQ(d->palette.GetColorRef(255), 0xFFFFFFu);
        EXPECT_LE(d->palette.GetColorCount(), 251);
        EXPECT_EQ(d->document.CanvasSize.PaperKind, pkCustom);
        EXPECT_EQ(d->document.CanvasSize.Width, W);
        EXPECT_EQ(d->document.FileName, "eight.vaz");
        EXPECT_EQ(d->document.FileType, ftVaz);
        EXPECT_EQ(d->document.ColorTable[3].red, uint8_t(d->palette.GetColorRef(3)));
    }
    EXPECT_EQ(open("eight.bmp", 8)->document.CanvasSize.DPI, 300);
}

TEST_F(ForeignImages, FullColourFilesAreReducedForAPaletteCanvas)
{
    writeFile("full.png", kit::Png, 24);
    writeFile("full.bmp", kit::Bmp, 24);
    for (const char* name : { "full.png", "full.bmp" }) {
        const auto d = open(name, 8);
        ASSERT_EQ(d->document.Image()->BitsPerPixel, 8);
        expectColours(*d);  // six colours survive a reduction to 250 exactly
    }
}

TEST_F(ForeignImages, FullColourCanvasesKeepOrWidenThePixels)
{
    writeFile("full.png", kit::Png, 24);
    writeFile("eight.bmp", kit::Bmp, 8);
    for (const char* name : { "full.png", "eight.bmp" }) {
        const auto d = open(name, 24);
        ASSERT_EQ(d->document.Image()->BitsPerPixel, 24);
        expectColours(*d);
        EXPECT_EQ(d->document.FileName, QString(name).section('.', 0, 0) + ".tfc");
        EXPECT_EQ(d->document.FileType, ftTfc);
        EXPECT_EQ(d->document.PaletteWindowFile, ColorFolder + "/Dezudez.fcr");
        EXPECT_EQ(d->document.MaskPaintValue, 128);
    }
}

TEST_F(ForeignImages, FilesUsingEveryPaletteSlotAreReducedNotWrapped)
{
    kit::KitBitmap bmp;
    kit::RgbQuad palette[256] {};
    for (int i = 0; i < 256; ++i)
        palette[i] = kit::RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 5), 0 };
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 64, 64, 8, palette), kit::Success);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            bmp.row(y)[x] = uint8_t(x + y * 64);
    ASSERT_EQ(kit::SaveFile(path("all.bmp"), bmp, kit::Bmp, 8, 0), kit::Success);
    const auto d = open("all.bmp", 8);
    const QByteArray bytes = pixels(*d->document.Image());
    for (char c : bytes) {
        ASSERT_GE(uint8_t(c), 2);
        ASSERT_LE(uint8_t(c), 251);
    }
}

// A picture brings no design palette: the design's own lies under its
// colours, so entry 1 and with it the background are white.
TEST_F(ForeignImages, PicturesTakeTheDesignPaletteAndAWhiteBackground)
{
    writeFile("full.png", kit::Png, 24);
    writeFile("eight.bmp", kit::Bmp, 8);
    const std::pair<const char*, uint16_t> cases[] = { { "full.png", 24 }, { "full.png", 8 }, { "eight.bmp", 8 },
        { "eight.bmp", 24 } };
    for (const auto& [name, depth] : cases) {
        SCOPED_TRACE(testing::Message() << name << " at " << depth);
        const auto d = open(name, depth);
        expectColours(*d);
        EXPECT_EQ(d->palette.GetColorRef(1), 0xFFFFFFu);
        EXPECT_EQ(d->document.BackgroundColor, depth == 8 ? 0x01000001u : 0xFFFFFFu);
        EXPECT_EQ(d->document.Image()->BackgroundColor, d->document.BackgroundColor);
        if (QString(name) == "full.png") {  // the built-in table, there being no palette file
            EXPECT_NE(d->palette.GetColorRef(252), d->palette.GetColorRef(253));
        }
    }
    // With the default palette file, its colours.
    TPalette file;
    for (int i = 0; i < 256; ++i)
        file.SetRGB(i, uint8_t(i), 7, uint8_t(255 - i));
    file.SetRGB(1, 255, 255, 255);
    ASSERT_TRUE(file.SaveToFile(ColorFolder + "/Dezudez.fcr"));
    const auto d = open("full.png", 24);
    for (int i : { 1, 2, 100, 254 })
        EXPECT_EQ(d->palette.GetColorRef(i), file.GetColorRef(i)) << i;
    EXPECT_EQ(d->document.BackgroundColor, 0xFFFFFFu);
}

TEST_F(ForeignImages, PicturesKeepAnyResolutionTheirHeaderGivesAndNoneReadsAs160)
{
    const std::pair<int32_t, int> cases[] = { { 0, 160 }, { 72, 72 }, { 1200, 1200 }, { 2400, 2400 },
        { 65535, 65535 } };
    for (const auto& [dpi, expected] : cases) {
        SCOPED_TRACE(dpi);
        writeFile("scan.tif", kit::Tiff, 24, dpi);
        EXPECT_EQ(open("scan.tif", 24)->document.CanvasSize.DPI, expected);
    }
}

// Every colour of a picture of 250 lies in the palette's counted entries,
// the last one (design colour 251) too: entries past the count are free.
TEST_F(ForeignImages, ThePaletteCountsEveryColourInUse)
{
    kit::KitBitmap bmp;
    kit::RgbQuad palette[256] {};
    for (int i = 0; i < 250; ++i)
        palette[i] = kit::RgbQuad { uint8_t(i), uint8_t(3 * i), uint8_t(250 - i), 0 };
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 50, 20, 8, palette), kit::Success);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 50; ++x)
            bmp.row(y)[x] = uint8_t((x + y * 50) % 250);
    ASSERT_EQ(kit::SaveFile(path("many.bmp"), bmp, kit::Bmp, 8, 0), kit::Success);
    const auto d = open("many.bmp", 8);
    EXPECT_EQ(d->palette.GetUseColor(), 251);
    EXPECT_EQ(d->palette.GetColorCount(), 252);
    EXPECT_EQ(d->palette.GetColorRef(251), 1u | (3u * 249 % 256) << 8 | 249u << 16);  // red 1, green 235, blue 249
}

TEST_F(ForeignImages, UnreadableFilesFailAsReads)
{
    ASSERT_TRUE(designtest::writeAll(path("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x')));
    Design d;
    EXPECT_EQ(LoadByType(d.document, designs(), "broken.png", ftPng, 24, true), ErrReadFile);
    EXPECT_EQ(d.document.FileName, "");
}

} // namespace
