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

#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

using designtest::Design;
using designtest::pixels;

// Draws a small picture to disk, opens it as a design through LoadByType and compares pixels and
// document fields with what was drawn. The drawing is a fixed function of position: kindAt picks
// one of six colours for a pixel and colourOf gives its value, so writer and checker share no
// buffer. writeFile saves the picture through the kit, palettePng assembles PNG bytes by hand, and
// expectColours recomputes the drawing and looks pixels up in the palette or reads them directly.
// A file has to be written before open is called on its name.
constexpr int32_t W = 32, H = 16;

// Six colours, stored at palette indices spread over the table.
constexpr int Used[] = { 0, 1, 5, 100, 254, 255 };
// The table lists red, green, blue, but the initialiser takes blue first, hence the indices 2, 1,
// 0. Kind 1 becomes blue 40, green 40, red 200. k must be 0 to 5.
kit::RgbQuad colourOf(int k)
{
    const uint8_t v[][3] = { { 10, 20, 30 }, { 200, 40, 40 }, { 0, 130, 60 }, { 90, 90, 250 }, { 250, 250, 0 },
        { 30, 160, 160 } };
    return kit::RgbQuad { v[k][2], v[k][1], v[k][0], 0 };
}

// Blocks of 4 by 3 pixels step through the six kinds, so x from 0 to 23 in the first row already
// shows them all. Pixel (31, 15) gives 7 + 5 = 12, which is kind 0 again.
int kindAt(int32_t x, int32_t y)
{
    return (x / 4 + y / 3) % 6;
}

// A palette PNG as other programs write it: a PLTE of only the colours used,
// indices packed at the given depth, optionally a tRNS chunk.
QByteArray palettePng(int depth, const QByteArray& plte, const QByteArray& trns, const std::vector<uint8_t>& indices)
{
    const auto put32 = [](QByteArray& b, uint32_t v) {
        // Most significant byte first, as PNG stores its integers: 32 comes out as 0, 0, 0, 32.
        for (int s = 24; s >= 0; s -= 8)
            b.append(char(v >> s));
    };
    // The checksum covers the type and the body but not the length, so it starts four bytes into c
    // and runs over body.size() + 4 bytes.
    const auto chunk = [&](QByteArray& out, const char* type, const QByteArray& body) {
        QByteArray c;
        put32(c, uint32_t(body.size()));
        c.append(type, 4).append(body);
        put32(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.constData() + 4), uInt(body.size() + 4))));
        out.append(c);
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8), ihdr;
    put32(ihdr, W);
    put32(ihdr, H);
    // Colour type 3 means palette indices. The three zero bytes select the standard compression
    // and filters and no interlacing, so the rows can be written plainly from top to bottom.
    ihdr.append(char(depth)).append(char(3)).append(3, '\0');
    chunk(png, "IHDR", ihdr);
    chunk(png, "PLTE", plte);
    // tRNS has to stand after PLTE and before IDAT. Without transparency the chunk is left out,
    // not written empty.
    if (!trns.isEmpty())
        chunk(png, "tRNS", trns);
    QByteArray rows;
    for (int32_t y = 0; y < H; ++y) {
        // The filter byte of the row; 0 means the packed bytes follow unfiltered.
        rows.append('\0');
        // Rounded up because a row starts on a byte boundary: 32 pixels take 4 bytes at depth 1
        // and 16 at depth 4.
        QByteArray row((W * depth + 7) / 8, '\0');
        for (int32_t x = 0; x < W; ++x) {
            const int bit = x * depth;
            // The leftmost pixel goes into the high bits. At depth 4, x = 0 shifts by 4 and x = 1
            // by 0, both in byte 0. An index must fit the depth, or it spills into its neighbour's
            // bits.
            row[bit / 8] = char(uint8_t(row[bit / 8]) | indices[size_t(y * W + x)] << (8 - depth - bit % 8));
        }
        rows.append(row);
    }
    chunk(png, "IDAT", qCompress(rows).mid(4));  // zlib stream without Qt's length prefix
    chunk(png, "IEND", QByteArray());
    return png;
}

struct ForeignImages : ::testing::Test, designtest::Folders {
    // Draws in 8 bits and lets the kit store the result at bpp, so one drawing yields a palette
    // file or a full-colour one. A failing ASSERT ends only this helper; the calling test goes on
    // to its next line.
    void writeFile(const QString& name, int format, int bpp, int32_t dpi = 300)
    {
        kit::KitBitmap bmp;
        kit::RgbQuad palette[256] {};
        // The other 250 slots stay black. Slots 0, 1, 254 and 255 lie outside the design's 2 to
        // 251, so indices carried over unchanged would fail in expectColours.
        for (int k = 0; k < 6; ++k)
            palette[Used[k]] = colourOf(k);
        ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, W, H, 8, palette), kit::Success);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                bmp.row(y)[x] = uint8_t(Used[kindAt(x, y)]);
        bmp.xResolution = bmp.yResolution = dpi;
        ASSERT_EQ(kit::SaveFile(path(name), bmp, kit::FileFormat(format), bpp, 0), kit::Success);
    }

    // ASSERT cannot stand in a function that returns a value, so a failed load is only recorded
    // and the Design is still handed back. depth is the canvas depth asked for, not that of the
    // file.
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
        // The offsets below rely on rows of exactly W pixels with no padding between them.
        const QByteArray bytes = pixels(image);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const kit::RgbQuad want = colourOf(kindAt(x, y));
                uint32_t got;
                if (image.BitsPerPixel == 8) {
                    // The range is checked as well as the colour: the right colour in slot 0, 1 or
                    // 252 to 255 still fails.
                    const uint8_t index = uint8_t(bytes[y * W + x]);
                    ASSERT_GE(index, 2) << x << "," << y;
                    ASSERT_LE(index, 251) << x << "," << y;
                    got = d.palette.GetColorRef(index);
                } else {
                    const qsizetype at = (qsizetype(y) * W + x) * 3;
                    // The bytes lie blue, green, red, while a colour reference keeps red in its
                    // low byte. Kind 1, stored as 40, 40, 200, becomes 0x2828C8, the same form
                    // GetColorRef gives.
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
        // Both ends of the table are black and white although the file had its own colours there:
        // 10, 20, 30 at index 0 and 30, 160, 160 at index 255.
        EXPECT_EQ(d->palette.GetColorRef(0), 0u);
        EXPECT_EQ(d->palette.GetColorRef(255), 0xFFFFFFu);
        EXPECT_LE(d->palette.GetColorCount(), 251);
        EXPECT_EQ(d->document.CanvasSize.PaperKind, pkCustom);
        EXPECT_EQ(d->document.CanvasSize.Width, W);
        // The name takes the design extension for the canvas depth, so it no longer names the
        // picture that was opened.
        EXPECT_EQ(d->document.FileName, "eight.vaz");
        EXPECT_EQ(d->document.FileType, ftVaz);
        // The document's table and the palette must agree. The cast takes red, the low byte of the
        // reference.
        EXPECT_EQ(d->document.ColorTable[3].red, uint8_t(d->palette.GetColorRef(3)));
    }
    EXPECT_EQ(open("eight.bmp", 8)->document.CanvasSize.DPI, 300);
}

TEST_F(ForeignImages, FullColourFilesAreReducedForAPaletteCanvas)
{
    // At 24 bits the file holds colours instead of the slots in Used, so the palette has to be
    // found from the pixels.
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
        // section keeps the text before the first dot: full.png becomes full.tfc and eight.bmp
        // becomes eight.tfc. The extension follows the canvas, not the depth of the file.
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
    // Blue equals the index, so no two entries are alike and 256 colours compete for 250 slots.
    // That is why only the index range is checked below. Adding 2 to each index would wrap 254 to
    // 0 and fail.
    for (int i = 0; i < 256; ++i)
        palette[i] = kit::RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 5), 0 };
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 64, 64, 8, palette), kit::Success);
    // The cast wraps every four rows: rows 0 to 3 run through 0 to 255, so each index occurs 16
    // times.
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
    // These cases have to run before the palette file is saved further down, since they expect the
    // built-in table.
    const std::pair<const char*, uint16_t> cases[] = { { "full.png", 24 }, { "full.png", 8 }, { "eight.bmp", 8 },
        { "eight.bmp", 24 } };
    for (const auto& [name, depth] : cases) {
        SCOPED_TRACE(testing::Message() << name << " at " << depth);
        const auto d = open(name, depth);
        expectColours(*d);
        EXPECT_EQ(d->palette.GetColorRef(1), 0xFFFFFFu);
        // On an 8-bit canvas the background is held as palette entry 1, marked by 0x01 in the top
        // byte; on a 24-bit canvas it is the colour itself.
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
    // Has to follow the loop, which set entry 1 to 1, 7, 254; the last check expects a white
    // background.
    file.SetRGB(1, 255, 255, 255);
    ASSERT_TRUE(file.SaveToFile(ColorFolder + "/Dezudez.fcr"));
    const auto d = open("full.png", 24);
    for (int i : { 1, 2, 100, 254 })
        EXPECT_EQ(d->palette.GetColorRef(i), file.GetColorRef(i)) << i;
    EXPECT_EQ(d->document.BackgroundColor, 0xFFFFFFu);
}

// Palette PNGs of every depth with only their used colours in the PLTE, as
// other programs write them, with or without transparent entries: each
// pixel keeps its colour, or its colour laid on white where its entry is
// transparent, on a palette or full-colour canvas.
TEST_F(ForeignImages, PalettePngsOfEveryDepthKeepTheirColours)
{
    // colours is both the PLTE length and the modulus for the indices, so it must not exceed what
    // depth bits can number. With 4 colours, kinds 4 and 5 fold back onto 0 and 1.
    struct Case {
        int depth;
        int colours;
        bool transparent;
    };
    const Case cases[] = { { 1, 2, false }, { 2, 4, false }, { 4, 6, false }, { 8, 6, false }, { 4, 6, true },
        { 8, 6, true } };
    // Entry 1 is transparent and entry 2 half so: they lie on white paper.
    const auto shown = [&](int k, bool transparent) {
        kit::RgbQuad q = colourOf(k);
        const unsigned alpha = !transparent || (k != 1 && k != 2) ? 255u : k == 1 ? 0u : 0x80u;
        // Lays the sample over white, rounded. Green of entry 2 gives (130 * 128 + 255 * 127 +
        // 127) / 255 = 192. Alpha 255 returns the sample unchanged and alpha 0 gives 255.
        for (uint8_t* sample : { &q.red, &q.green, &q.blue })
            *sample = uint8_t((*sample * alpha + 255u * (255u - alpha) + 127u) / 255u);
        return q;
    };
    for (const Case& c : cases) {
        QByteArray plte;
        for (int k = 0; k < c.colours; ++k) {
            const kit::RgbQuad q = colourOf(k);
            plte.append(char(q.red)).append(char(q.green)).append(char(q.blue));
        }
        std::vector<uint8_t> indices(size_t(W * H));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                indices[size_t(y * W + x)] = uint8_t(kindAt(x, y) % c.colours);
        // Entries past the end of tRNS count as opaque, which shown relies on for entries 3 to 5.
        // The length is passed because the zero byte would end a plain string early.
        const QByteArray trns = c.transparent ? QByteArray("\xff\x00\x80", 3) : QByteArray();
        const QString name = QString("indexed%1%2.png").arg(c.depth).arg(c.transparent ? "t" : "");
        ASSERT_TRUE(designtest::writeAll(path(name), palettePng(c.depth, plte, trns, indices)));
        for (uint16_t canvas : { uint16_t(8), uint16_t(24) }) {
            SCOPED_TRACE(testing::Message() << name << " at " << canvas);
            const auto d = open(name, canvas);
            TUnionBitmap& image = *d->document.Image();
            ASSERT_EQ(image.BitsPerPixel, canvas);
            ASSERT_EQ(image.Width, W);
            ASSERT_EQ(image.Height, H);
            const QByteArray bytes = pixels(image);
            // Mismatches are counted and reported once per canvas, so a wrong palette gives one
            // failure instead of up to 512.
            int wrong = 0;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    const kit::RgbQuad want = shown(kindAt(x, y) % c.colours, c.transparent);
                    uint32_t got;
                    if (canvas == 8) {
                        got = d->palette.GetColorRef(uint8_t(bytes[y * W + x]));
                    } else {
                        const qsizetype at = (qsizetype(y) * W + x) * 3;
                        got = uint8_t(bytes[at + 2]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at]) << 16;
                    }
                    wrong += got != uint32_t(want.red | want.green << 8 | want.blue << 16);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(ForeignImages, PicturesKeepAnyResolutionTheirHeaderGivesAndNoneReadsAs160)
{
    // A stored 0 falls back to 160. 65535 is the largest value of an unsigned 16-bit number and
    // has to come through unclipped.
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
    // Green wraps from i = 86 on, but blue equals i, so the 250 colours stay distinct. Entries 250
    // to 255 stay black and no pixel uses them.
    for (int i = 0; i < 250; ++i)
        palette[i] = kit::RgbQuad { uint8_t(i), uint8_t(3 * i), uint8_t(250 - i), 0 };
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 50, 20, 8, palette), kit::Success);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 50; ++x)
            bmp.row(y)[x] = uint8_t((x + y * 50) % 250);
    ASSERT_EQ(kit::SaveFile(path("many.bmp"), bmp, kit::Bmp, 8, 0), kit::Success);
    const auto d = open("many.bmp", 8);
    // 250 colours from slot 2 on end at 2 + 249 = 251. The count is 252, for entries 0 to 251.
    EXPECT_EQ(d->palette.GetUseColor(), 251);
    EXPECT_EQ(d->palette.GetColorCount(), 252);
    EXPECT_EQ(d->palette.GetColorRef(251), 1u | (3u * 249 % 256) << 8 | 249u << 16);  // red 1, green 235, blue 249
}

TEST_F(ForeignImages, UnreadableFilesFailAsReads)
{
    // The signature is right, but the 40 bytes after it form no valid chunk.
    ASSERT_TRUE(designtest::writeAll(path("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x')));
    // A photograph cut, and damaged, in its pixels: the rows before the
    // damage decode, the picture does not.
    kit::KitBitmap photo;
    // The cut and the damage both fall at half the file size, which has to lie within the pixel
    // data; a much smaller picture could put that point in the headers.
    ASSERT_EQ(kit::CreateBitmap(photo, kit::MemoryConventional, 640, 480, 24), kit::Success);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640 * 3; ++x)
            photo.row(y)[x] = uint8_t(x / 5 + y / 3);
    ASSERT_EQ(kit::SaveFile(path("whole.jpg"), photo, kit::Jpeg, 24, 2), kit::Success);
    QFile whole(path("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpeg = whole.readAll();
    ASSERT_TRUE(designtest::writeAll(path("cut.jpg"), jpeg.left(jpeg.size() / 2)));
    // replace changes the array it is called on, hence the copy. 64 bytes are exchanged for 64, so
    // the file keeps its length.
    ASSERT_TRUE(designtest::writeAll(path("damaged.jpg"), QByteArray(jpeg).replace(jpeg.size() / 2, 64, QByteArray(64, '\xFF'))));
    for (const char* name : {"broken.png", "cut.jpg", "damaged.jpg"})
        for (uint16_t depth : {uint16_t(24), uint16_t(8)}) {
            SCOPED_TRACE(testing::Message() << name << " at " << depth);
            // open expects success, so the load is called directly. A new Design for each load
            // means FileName shows the effect of this failure alone.
            Design d;
            EXPECT_EQ(LoadByType(d.document, designs(), name, ftByExtension, depth, true), ErrReadFile);
            EXPECT_EQ(d.document.FileName, "");
        }
}

} // namespace
