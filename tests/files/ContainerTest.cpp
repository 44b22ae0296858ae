// The design-file container: header bytes, version tables, round trips of
// both image kinds in every layout the program writes, region saves, files
// without an image, and the older bodies that are only read.
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "platform/BinaryStream.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using designtest::fillPalette;
using designtest::paint;
using designtest::pixels;

// Fills a header in memory only. Paper kind and resolution are fixed here, which is why the round
// trip can expect 160 dpi back. The caller must pass the size and depth of the image or region it
// means to save, since nothing here takes them from an image.
DesignFileHeader headerOf(uint16_t version, int32_t width, int32_t height, uint16_t bpp, uint8_t storage)
{
    DesignFileHeader header;
    header.SetVersion(version);
    header.CanvasSize.PaperKind = pkCustom;
    header.CanvasSize.DPI = 160;
    header.CanvasSize.Width = width;
    header.CanvasSize.Height = height;
    header.BitsPerPixel = bpp;
    header.Storage = storage;
    return header;
}

// Shares one palette, its colour table and one thumbnail among the container tests. The palette
// has to be filled before the table is made from it, because 8-bit images are created with the
// table while the saves write the palette itself.
struct Container : ::testing::Test, designtest::Folders {
    Container()
    {
        fillPalette(palette);
        colours = designfile::PaletteQuads(palette);
    }

    // A painted image of the size and depth and its thumbnail.
    void makeImage(TUnionBitmap& image, int32_t width, int32_t height, uint16_t bpp)
    {
        // Only 8-bit images get a colour table. GoogleTest's fatal assertions need a function that
        // returns void, so the image goes out through a reference; a failure leaves this function,
        // not the calling test.
        ASSERT_TRUE(image.Create(width, height, bpp == 8 ? colours.data() : nullptr, bpp));
        paint(image, 3);
        MakeSarvikTag(tag, image, 0, 0, width, height);
    }

    QByteArray save(const DesignFileHeader& header, TUnionBitmap* image, const TileRect* region = nullptr)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The thumbnail is written even when image is null, so makeImage has to run before any
        // save. A null region saves the whole image. A function that returns a value cannot use
        // ASSERT_TRUE, hence EXPECT_TRUE.
        EXPECT_TRUE(SaveToSarvikFile(buffer, palette, header, region, image, tag));
        return bytes;
    }

    TPalette palette;
    std::array<RGBQUAD, 256> colours {};
    TSarvikBitmap tag;
};

// Values are stored low byte first: version 303 is 0x012F and gives 2f 01, height 300 gives 2c 01
// 00 00. The width 0x12345 does not fit 16 bits, so a shortened field would show. With the 13 zero
// bytes the header takes 32 bytes in all.
TEST_F(Container, HeaderHasItsGoldenBytes)
{
    DesignFileHeader header = headerOf(303, 0x12345, 300, 24, 2);
    header.CanvasSize.PaperKind = pkA3;
    header.CanvasSize.Landscape = 1;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(header.Write(buffer));
    const QByteArray golden = QByteArray::fromHex("51562f01" "0101a000" "45230100" "2c010000" "1800" "02")
        + QByteArray(13, 0);
    EXPECT_EQ(bytes, golden);

    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    DesignFileHeader read;
    ASSERT_TRUE(read.Read(buffer));
    EXPECT_TRUE(read.IsContainer());
    EXPECT_EQ(read.Version, 303);
    EXPECT_EQ(read.CanvasSize.Width, 0x12345);
    EXPECT_EQ(read.BitsPerPixel, 24);
    // Head joins the first four bytes into one number: 51 56 2f 01 reads as 0x012F5651, with
    // version 303 in the upper half.
    EXPECT_EQ(read.Head(), 0x012F5651u);
}

// Each type has its own newest version and its own version from which palettes use layout 2. The
// pairs 302/301 and 270/269 test both sides of that step: the layout changes exactly at the value
// GetPaletteStreamVersion gives for the type.
TEST(ContainerVersions, LimitsAndPaletteLayoutsFollowTheType)
{
    EXPECT_EQ(GetMaxFileVersion(ftWea), 270);
    EXPECT_EQ(GetMaxFileVersion(ftWav), 270);
    EXPECT_EQ(GetMaxFileVersion(ftKnt), 280);
    EXPECT_EQ(GetMaxFileVersion(ftPil), 303);
    EXPECT_EQ(GetMaxFileVersion(ftVaz), 303);
    EXPECT_EQ(GetPaletteStreamVersion(ftWea), 270);
    EXPECT_EQ(GetPaletteStreamVersion(ftKnt), 280);
    EXPECT_EQ(GetPaletteStreamVersion(ftTfc), 302);
    EXPECT_EQ(PaletteLayoutFor(302, ftVaz), 2);
    EXPECT_EQ(PaletteLayoutFor(301, ftVaz), 1);
    EXPECT_EQ(PaletteLayoutFor(270, ftWea), 2);
    EXPECT_EQ(PaletteLayoutFor(269, ftWea), 1);
}

struct RoundTripCase {
    uint16_t version;
    uint16_t bpp;
    uint8_t storage;
};

class ContainerRoundTrip : public Container, public ::testing::WithParamInterface<RoundTripCase> {};

// Both readers take what either writer wrote: the tiled body (300 and
// later) and the whole-bitmap body of version 240.
TEST_P(ContainerRoundTrip, PixelsPaletteSizeAndThumbnailComeBack)
{
    const RoundTripCase c = GetParam();
    TUnionBitmap image;
    makeImage(image, 530, 490, c.bpp);  // more than one tile each way
    const DesignFileHeader header = headerOf(c.version, 530, 490, c.bpp, c.storage);
    QByteArray bytes;
    // The body of version 240 is written from a TSarvikBitmap, so the painted image is copied into
    // one first. The versions from 300 on are written from the TUnionBitmap directly.
    if (c.version == 240) {
        TSarvikBitmap whole;
        ASSERT_TRUE(whole.Create(530, 490, c.bpp == 8 ? colours.data() : nullptr, c.bpp));
        ASSERT_TRUE(image.CopyToSarvik(whole, 0, 0, 0, 0, 530, 490, gdi::SRCCOPY));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(SaveToSarvikFile(buffer, palette, header, nullptr, &whole, tag));
    } else {
        bytes = save(header, &image);
    }
    const QByteArray expected = pixels(image);

    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    TPalette readPalette;
    DesignFileHeader readHeader;
    TUnionBitmap read;
    TSarvikBitmap thumbnail;
    ASSERT_EQ(LoadFromSarvikFile(file, readPalette, readHeader, &read, ftVaz, true, &thumbnail), 0u);
    // Being at the end shows that the reader took exactly the bytes the writer made. In a design
    // file more sections follow the container, and they would be read from the wrong place if the
    // body length were misjudged.
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(readHeader.Version, c.version);
    EXPECT_EQ(readHeader.CanvasSize.DPI, 160);
    EXPECT_EQ(read.Width, 530);
    EXPECT_EQ(read.Height, 490);
    EXPECT_EQ(read.BitsPerPixel, c.bpp);
    EXPECT_EQ(pixels(read), expected);
    EXPECT_EQ(readPalette.GetUseColor(), 40);
    for (int i : { 0, 1, 2, 100, 251, 255 })
        EXPECT_EQ(readPalette.GetColorRef(i), palette.GetColorRef(i)) << i;
    EXPECT_EQ(thumbnail.KitHandle.pixels, tag.KitHandle.pixels);

    // The same bytes go through the reader for the other image kind. Its result is copied back
    // into a TUnionBitmap so that both readers are compared with one and the same expected pixel
    // array.
    file.seek(0);
    TSarvikBitmap whole;
    ASSERT_EQ(LoadFromSarvikFile(file, readPalette, readHeader, &whole, ftVaz, true), 0u);
    TUnionBitmap again;
    ASSERT_TRUE(again.Create(530, 490, c.bpp == 8 ? colours.data() : nullptr, c.bpp));
    ASSERT_TRUE(again.AssignFromSarvik(whole, gdi::SRCCOPY));
    EXPECT_EQ(pixels(again), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ContainerRoundTrip,
    ::testing::Values(RoundTripCase { 303, 8, 2 }, RoundTripCase { 303, 24, 2 }, RoundTripCase { 303, 8, 0 },
        RoundTripCase { 300, 24, 0 }, RoundTripCase { 300, 8, 2 }, RoundTripCase { 240, 8, 2 },
        RoundTripCase { 240, 24, 0 }, RoundTripCase { 240, 24, 2 }));

TEST_F(Container, PaletteLayoutTwoFromVersion302)
{
    TUnionBitmap image;
    makeImage(image, 8, 4, 8);
    palette.SetColorCount(77);
    for (uint16_t version : { uint16_t(301), uint16_t(302) }) {
        // The palette starts at byte 34 in both files, behind the 32 header bytes and the u16 use
        // colour, so the four bytes there tell the layouts apart. Only layout 2 brings the count
        // of 77 back; from the 301 file the reader gives 256.
        const QByteArray bytes = save(headerOf(version, 8, 4, 8, 0), nullptr);
        // Layout 2 puts u32 112, use colour and colour count before the records.
        const bool layoutTwo = bytes.mid(34, 4) == QByteArray::fromHex("70000000");
        EXPECT_EQ(layoutTwo, version == 302) << version;
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        TPalette read;
        DesignFileHeader header;
        // The cast picks the overload, because a bare nullptr would fit both the TUnionBitmap and
        // the TSarvikBitmap reader.
        ASSERT_EQ(LoadFromSarvikFile(file, read, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), 0u);
        EXPECT_EQ(read.GetColorCount(), version == 302 ? 77 : 256);
        EXPECT_EQ(read.GetColorRef(9), palette.GetColorRef(9));
        EXPECT_TRUE(file.atEnd());
    }
}

TEST_F(Container, WithoutAnImageOnlyTheHeadIsWrittenAndRead)
{
    TUnionBitmap image;
    makeImage(image, 40, 30, 24);
    // Header, palette and thumbnail are the same in both saves, so the longer file must begin with
    // the shorter one. The length of the shorter one is then the position where a reader without
    // an image has to stop.
    const QByteArray head = save(headerOf(303, 40, 30, 24, 2), nullptr);
    const QByteArray whole = save(headerOf(303, 40, 30, 24, 2), &image);
    ASSERT_TRUE(whole.startsWith(head));
    // A reader given no image stops behind the thumbnail, also where a body follows.
    QBuffer file;
    file.setData(whole);
    file.open(QIODevice::ReadOnly);
    TPalette read;
    DesignFileHeader header;
    ASSERT_EQ(LoadFromSarvikFile(file, read, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), 0u);
    EXPECT_EQ(file.pos(), head.size());
}

TEST_F(Container, RegionSaveHoldsTheRegionAlone)
{
    TUnionBitmap image;
    makeImage(image, 600, 500, 8);
    const TileRect region { 470, 20, 570, 70 };
    // The header carries the size of the region, not of the image: 570 - 470 = 100 wide and 70 -
    // 20 = 50 high, with the right and bottom edges excluded. The expected pixels are cut from the
    // same corner, (470, 20).
    DesignFileHeader header = headerOf(303, 100, 50, 8, 2);
    const QByteArray bytes = save(header, &image, &region);
    TUnionBitmap expected;
    ASSERT_TRUE(expected.Create(100, 50, colours.data(), 8));
    ASSERT_TRUE(expected.CopyRect(0, 0, 100, 50, image, 470, 20, gdi::SRCCOPY));

    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    TPalette read;
    TUnionBitmap back;
    ASSERT_EQ(LoadFromSarvikFile(file, read, header, &back, ftVaz, true), 0u);
    EXPECT_EQ(back.Width, 100);
    EXPECT_EQ(back.Height, 50);
    EXPECT_EQ(pixels(back), pixels(expected));
}

TEST_F(Container, VersionLimitsDependOnTheType)
{
    TUnionBitmap image;
    makeImage(image, 4, 4, 8);
    const QByteArray bytes = save(headerOf(303, 4, 4, 8, 0), nullptr);
    const QByteArray weave = save(headerOf(271, 4, 4, 8, 0), nullptr);
    const std::tuple<QByteArray, uint8_t, TMessageCode> cases[] = {
        { bytes, ftWea, InfoNewerFileVersion }, { bytes, ftKnt, InfoNewerFileVersion }, { bytes, ftVaz, 0 },
        { bytes, ftPil, 0 }, { weave, ftWea, InfoNewerFileVersion }, { weave, ftKnt, 0 },
    };
    // Files without a body are enough here, since only the version decides. 303 is above the
    // limits 270 and 280 of ftWea and ftKnt but equal to that of ftVaz and ftPil; 271 is one too
    // new for ftWea and still within 280 for ftKnt.
    for (const auto& [data, type, code] : cases) {
        QBuffer file;
        file.setData(data);
        file.open(QIODevice::ReadOnly);
        TPalette read;
        DesignFileHeader header;
        EXPECT_EQ(LoadFromSarvikFile(file, read, header, static_cast<TUnionBitmap*>(nullptr), type, true), code)
            << int(type);
    }
}

// Builds the head of a container by hand, up to the image body.
QByteArray handHead(uint16_t version, int32_t width, int32_t height, uint16_t bpp, uint8_t storage,
    uint16_t tagDepth, const TPalette& palette, int layout = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    headerOf(version, width, height, bpp, storage).Write(buffer);
    platform::BinaryWriter out(buffer);
    out.u16(palette.GetUseColor());
    // With layout -1 the palette is written as the version alone demands. A caller whose file type
    // switches layouts at another version has to name the layout itself.
    palette.WriteToStream(buffer, layout >= 0 ? layout : PaletteLayoutWritten(version));
    out.u16(tagDepth);
    // A blank thumbnail of the exact size is needed, or the body would start at the wrong byte.
    // Every depth other than 8 takes 24000 bytes.
    out.zeros(tagDepth == 8 ? 8000 : 24000);
    return bytes;
}

TMessageCode readInto(const QByteArray& bytes, TUnionBitmap& image, uint8_t type = ftVaz)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    TPalette palette;
    DesignFileHeader header;
    return LoadFromSarvikFile(file, palette, header, &image, type, true);
}

// Rows of a 5 x 3 image, 1 or 3 bytes a pixel.
QByteArray sampleRows(int bytes, int32_t stride)
{
    // Values run from 10 to at most 10 + 80 + 14 = 104, and no two cells share one, so a shifted
    // or swapped row shows. The padding is 0, a value no pixel has, so padding taken for pixels
    // shows as well.
    QByteArray rows;
    for (int y = 0; y < 3; ++y) {
        QByteArray row(stride, 0);
        for (int i = 0; i < 5 * bytes; ++i)
            row[i] = char(10 + y * 40 + i);
        rows += row;
    }
    return rows;
}

QByteArray packedRows(const QByteArray& rows, int32_t stride, int32_t rowBytes)
{
    QByteArray packed;
    for (int y = 0; y < 3; ++y)
        packed += rows.mid(y * stride, rowBytes);
    return packed;
}

TEST_F(Container, OlderBodiesAreReadRowForRow)
{
    for (int bytes : { 1, 3 }) {
        const uint16_t bpp = uint16_t(bytes * 8);
        // Rounds a row up to a multiple of four bytes: 5 bytes become 8, and 15 bytes become 16.
        // Both depths therefore have padding that the reader must drop.
        const int32_t stride = (5 * bytes + 3) / 4 * 4;
        const QByteArray rows = sampleRows(bytes, stride);
        const QByteArray expected = packedRows(rows, stride, 5 * bytes);

        // 210 to 219: padded rows, raw.
        TUnionBitmap a;
        ASSERT_EQ(readInto(handHead(215, 5, 3, bpp, 0, 8, palette) + rows, a), 0u);
        EXPECT_EQ(pixels(a), expected) << bytes;

        // 220 and 221: one block of unpadded rows.
        QByteArray block;
        QBuffer out(&block);
        out.open(QIODevice::WriteOnly);
        // The block is made from the packed rows, 15 bytes at depth 8 and not the 24 with padding,
        // because versions 220 and 221 hold no padding inside the block.
        ASSERT_TRUE(WriteCompressedBlock(out, expected.constData(), size_t(expected.size()), 2));
        TUnionBitmap b;
        ASSERT_EQ(readInto(handHead(220, 5, 3, bpp, 2, 8, palette) + block, b), 0u);
        EXPECT_EQ(pixels(b), expected) << bytes;

        // 222 to 299: padded rows as one block; with a thumbnail of depth 16,
        // which takes 24000 bytes.
        TUnionBitmap c;
        ASSERT_EQ(readInto(handHead(250, 5, 3, bpp, 0, 16, palette) + rows, c), 0u);
        EXPECT_EQ(pixels(c), expected) << bytes;
    }
}

TEST_F(Container, WeaveAndKnitBodiesAreBitmapBlocksAtAnyVersion)
{
    const int32_t stride = 8;
    const QByteArray rows = sampleRows(1, stride);
    TUnionBitmap image;
    // Layout 2 is named by hand: ftWea reads it from version 270 on, while design containers turn
    // to it only at 302. The body is padded raw rows, 8 bytes for 5 pixels.
    ASSERT_EQ(readInto(handHead(270, 5, 3, 8, 0, 8, palette, 2) + rows, image, ftWea), 0u);
    EXPECT_EQ(pixels(image), packedRows(rows, stride, 5));
}

TEST_F(Container, SizesAndDepthsTheBodyCannotHoldAreRefused)
{
    const std::pair<QByteArray, const char*> cases[] = {
        { handHead(215, 5, 3, 16, 0, 8, palette) + QByteArray(64, 0), "16 bits in a padded-row body" },
        { handHead(303, 5, 3, 12, 2, 8, palette) + QByteArray(64, 0), "12 bits" },
        { handHead(303, -5, 3, 8, 2, 8, palette), "negative width" },
        { handHead(303, 0, 3, 8, 2, 8, palette), "zero width" },
        { handHead(215, 100000, 100000, 8, 0, 8, palette) + QByteArray(64, 0), "rows past the end" },
        { handHead(250, 60000, 60000, 24, 2, 8, palette) + QByteArray(64, 0), "a block larger than zlib makes" },
        { handHead(303, 40000, 40000, 8, 2, 8, palette) + QByteArray(64, 0), "fewer blank flags than tiles" },
        { handHead(250, 4, 4, 8, 1, 8, palette) + QByteArray(64, 0), "storage mode 1" },
    };
    // Each head is well formed apart from the one fault named beside it. The 64 extra bytes would
    // be enough for the small images, for example 3 rows of 12 bytes at 16 bits, so those fail for
    // their depth or storage mode and not for lack of data.
    for (const auto& [bytes, what] : cases) {
        TUnionBitmap image;
        EXPECT_EQ(readInto(bytes, image), ErrReadFile) << what;
    }
    // A negative size fails also where no image is read.
    QBuffer file;
    file.setData(handHead(303, -5, 3, 8, 2, 8, palette));
    file.open(QIODevice::ReadOnly);
    TPalette read;
    DesignFileHeader header;
    EXPECT_EQ(LoadFromSarvikFile(file, read, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), ErrReadFile);
}

} // namespace
