// Design files of the older layout, built byte by byte: every marker and
// old version the readers know, raw and LZW pixels, the legacy colour table.
#include "files/AptFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using designtest::pixels;

QByteArray fixture(const QString& name)
{
    // Each fixture comes as a pair, name.lzw with the coded pixels and name.raw with the same
    // pixels decoded, both under lzw/ in the test data.
    return designtest::readAll(lumora::test::dataFile("lzw/" + name));
}

// 225 legacy records of 8 bytes: kind 0, red, green, blue in 6 bits.
QByteArray legacyBlock()
{
    // The block is 225 x 8 = 1800 bytes. The remainders keep each component within 6 bits: record
    // 100 holds red 36, green 300 mod 64 = 44 and blue 700 mod 64 = 60.
    QByteArray block;
    for (int i = 0; i < 225; ++i) {
        const char record[8] = { 0, char(i % 64), char((i * 3) % 64), char((i * 7) % 64), 0, 0, 0, 0 };
        block.append(record, 8);
    }
    return block;
}

// 256 records of record mode 0: colour i is (i, 2i, 255 - i).
QByteArray modeZeroPalette()
{
    // Each record takes 10 bytes, so the stream is 2560 bytes long. Green wraps past 255: colour
    // 200 gets 400 - 256 = 144.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    for (int i = 0; i < 256; ++i) {
        out.u16(0);
        out.u16(0);
        out.u8(0);
        out.u8(0);
        out.u8(uint8_t(255 - i));  // blue
        out.u8(uint8_t(2 * i));
        out.u8(uint8_t(i));
        out.u8(0);
    }
    return bytes;
}

// The type of each argument decides how many bytes it takes, which is why callers cast:
// uint16_t(200) gives two bytes, a bare 200 would give four. Anything that is not one or two bytes
// wide goes out as 32 bits. The comma fold writes the values from left to right, so the argument
// order is the file order.
template <typename... T>
QByteArray le(T... values)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    (
        [&] {
            if constexpr (sizeof(T) == 1)
                out.u8(uint8_t(values));
            else if constexpr (sizeof(T) == 2)
                out.u16(uint16_t(values));
            else
                out.u32(uint32_t(values));
        }(),
        ...);
    return bytes;
}

// The common start of all these files, 4 + 8000 + 2 = 8006 bytes. What follows the colour count
// depends on the marker and, for marker 0x54, on the old version, so each test appends that
// itself.
QByteArray head(uint8_t first, uint8_t marker, uint16_t oldVersion, uint16_t useColor)
{
    return le(first, marker, oldVersion) + QByteArray(8000, char(0x33)) + le(useColor);
}

// Rows of w x h with value (x + 3y) mod 200, unpadded or padded to 4.
QByteArray rows(int32_t width, int32_t height, bool padded)
{
    QByteArray bytes;
    // Padding rounds up to a multiple of 4, so a width of 6 gives rows of 8 bytes, the last two
    // zero. A width already divisible by 4 would look the same either way, so tests of padding
    // need another one.
    const int32_t stride = padded ? (width + 3) / 4 * 4 : width;
    for (int32_t y = 0; y < height; ++y) {
        QByteArray row(stride, 0);
        for (int32_t x = 0; x < width; ++x)
            row[x] = char((x + 3 * y) % 200);
        bytes += row;
    }
    return bytes;
}

// Expected pixels of a file with the legacy table, whose indices move up by one. The argument is a
// copy, so the caller's rows stay as written. The sum is cut back to a byte: 255 would become 0,
// though rows() stays at 199 or below.
QByteArray shifted(QByteArray bytes)
{
    for (char& c : bytes)
        c = char(uint8_t(c) + 1);
    return bytes;
}

// Expects rows without padding, since row y is taken from byte y * width.
QByteArray upsideDown(const QByteArray& packed, int32_t width, int32_t height)
{
    QByteArray out;
    for (int32_t y = height - 1; y >= 0; --y)
        out += packed.mid(y * width, width);
    return out;
}

struct Read {
    TMessageCode code = 0;
    TPalette palette;
    DesignFileHeader header;
    TUnionBitmap image;
    // Stream position after the reader returns. Tests put a few bytes behind the design and check
    // that they are left unread.
    qint64 end = 0;
};

// Loads from memory into a union bitmap and keeps the message code, so tests of damaged files can
// use it too. The image must not be looked at before the code is known to be 0.
std::unique_ptr<Read> read(const QByteArray& bytes, bool rowOrder = true)
{
    auto r = std::make_unique<Read>();
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    r->code = LoadFromSarvikFile(file, r->palette, r->header, &r->image, ftVaz, rowOrder);
    r->end = file.pos();
    return r;
}

// Folders supplies the scratch directory that the last test writes into; the other tests work in
// memory.
class OldLayout : public ::testing::Test, public designtest::Folders {};

TEST_F(OldLayout, VersionedHeadBefore200HasTheLegacyTableAndShiftsIndices)
{
    // Seven columns are not a multiple of 4, so a reader that wrongly expected padding would take
    // 8 bytes a row and slant the picture.
    const QByteArray pixelsIn = rows(7, 5, false);
    // After the table come the 32-bit flags, the 16-bit resolution and then width and height in 16
    // bits each. Flags of 0 mean raw rows without padding.
    const QByteArray bytes = head('X', 0x54, 150, 30) + legacyBlock() + le(uint32_t(0), uint16_t(200))
        + le(int16_t(7), int16_t(5)) + pixelsIn + "trailer";
    const auto r = read(bytes);
    ASSERT_EQ(r->code, 0u);
    EXPECT_EQ(r->image.Width, 7);
    EXPECT_EQ(r->image.Height, 5);
    EXPECT_EQ(r->image.BitsPerPixel, 8);
    EXPECT_EQ(r->header.CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(r->header.CanvasSize.DPI, 200);
    EXPECT_EQ(r->header.Storage, 0);
    EXPECT_EQ(pixels(r->image), shifted(pixelsIn));  // old index i is entry i + 1
    // The count grows with the index shift: 30 in the file becomes 31.
    EXPECT_EQ(r->palette.GetUseColor(), 31);
    TPalette expected;
    const QByteArray block = legacyBlock();
    expected.SetOldEntries(reinterpret_cast<const uint8_t*>(block.constData()), 225);
    // Records 0 to 224 land in entries 1 to 225, so the indices checked sit on both sides of each
    // end of that range, plus the last entry of the palette.
    for (int i : { 0, 1, 2, 225, 226, 255 })
        EXPECT_EQ(r->palette.GetColorRef(i), expected.GetColorRef(i)) << i;
    EXPECT_EQ(r->end, bytes.size() - 7);
}

TEST_F(OldLayout, Version200HasAPaletteStreamAndPaddedRowsWithFlag0x10)
{
    const QByteArray padded = rows(6, 4, true);
    // From version 200 on, the legacy block gives way to the palette stream and width and height
    // take 32 bits each. The flags 0x11 set the padding bit 0x10 together with the LZW bit 0x01.
    const QByteArray bytes = head('X', 0x54, 200, 12) + modeZeroPalette() + le(uint32_t(0x11), uint16_t(96))
        + le(int32_t(6), int32_t(4)) + padded;
    const auto r = read(bytes);
    ASSERT_EQ(r->code, 0u);
    EXPECT_EQ(pixels(r->image), rows(6, 4, false));  // padded raw rows win over the LZW bits
    EXPECT_EQ(r->header.CanvasSize.DPI, 96);
    EXPECT_EQ(r->header.CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(r->palette.GetColorRef(10), 0xF5140Au);  // (10, 20, 245): no legacy shift
    // The colour count stays at 12, as nothing is shifted without the legacy table.
    EXPECT_EQ(r->palette.GetUseColor(), 12);
}

TEST_F(OldLayout, Version201CarriesTheWholeSizeRecord)
{
    // Here the resolution no longer stands alone: paper kind, landscape, resolution, width and
    // height form one record of 1 + 1 + 2 + 4 + 4 = 12 bytes after the flags.
    const QByteArray bytes = head('X', 0x54, 230, 12) + modeZeroPalette() + le(uint32_t(0))
        + le(uint8_t(pkA3), uint8_t(1), uint16_t(300), int32_t(9), int32_t(2)) + rows(9, 2, false);
    const auto r = read(bytes);
    ASSERT_EQ(r->code, 0u);
    EXPECT_EQ(r->header.CanvasSize.PaperKind, pkA3);
    EXPECT_EQ(r->header.CanvasSize.Landscape, 1);
    EXPECT_EQ(r->header.CanvasSize.DPI, 300);
    EXPECT_EQ(r->image.Width, 9);
    EXPECT_EQ(pixels(r->image), rows(9, 2, false));
}

TEST_F(OldLayout, OtherMarkersHaveNoFlagsAndDpi160)
{
    // Marker 0x43: LZW without a length word.
    const QByteArray lzw = fixture("design.lzw");
    const QByteArray raw = fixture("design.raw");
    ASSERT_FALSE(lzw.isEmpty());
    // The size follows the table directly, with no flags or resolution between them, so the marker
    // alone selects LZW and the resolution falls back to 160.
    const QByteArray coded = head('X', 0x43, 0, 20) + legacyBlock() + le(int16_t(256), int16_t(96)) + lzw + "end";
    const auto r = read(coded);
    ASSERT_EQ(r->code, 0u);
    EXPECT_EQ(r->header.CanvasSize.DPI, 160);
    EXPECT_EQ(r->header.CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(r->header.Storage, 1);
    EXPECT_EQ(pixels(r->image), shifted(raw));
    EXPECT_EQ(r->end, coded.size() - 3);  // the decoder's read-ahead is undone

    // Any other marker: raw rows. "QV" with version 209 is such a file.
    const QByteArray plain = head('Q', 'V', 209, 5) + legacyBlock() + le(int16_t(4), int16_t(3)) + rows(4, 3, false);
    const auto p = read(plain);
    ASSERT_EQ(p->code, 0u);
    EXPECT_EQ(p->header.Storage, 0);
    // Version 209 would mean a palette stream under marker 0x54. The shifted pixels show that here
    // it is ignored and the legacy table is still used.
    EXPECT_EQ(pixels(p->image), shifted(rows(4, 3, false)));
}

TEST_F(OldLayout, LengthWordComesWithVersionsAbove100)
{
    const QByteArray lzw = fixture("flat.lzw");
    const QByteArray raw = fixture("flat.raw");
    // Flag 0x01 selects LZW. At version 100 the code starts right after the size; at 101, below, a
    // 32-bit byte count comes first. Reading either file by the other's rule would misplace the
    // start of the code.
    const QByteArray v100 = head('X', 0x54, 100, 20) + legacyBlock() + le(uint32_t(1), uint16_t(160))
        + le(int16_t(256), int16_t(64)) + lzw;
    const auto a = read(v100);
    ASSERT_EQ(a->code, 0u);
    EXPECT_EQ(pixels(a->image), shifted(raw));

    const QByteArray v101 = head('X', 0x54, 101, 20) + legacyBlock() + le(uint32_t(1), uint16_t(160))
        + le(int16_t(256), int16_t(64)) + le(uint32_t(lzw.size())) + lzw + "tail";
    const auto b = read(v101);
    ASSERT_EQ(b->code, 0u);
    EXPECT_EQ(pixels(b->image), shifted(raw));
    // Only the four bytes of "tail" remain, so reading stops at the end of the counted block.
    EXPECT_EQ(b->end, v101.size() - 4);

    // A block whose decoded count is not width x height.
    const QByteArray tall = head('X', 0x54, 101, 20) + legacyBlock() + le(uint32_t(1), uint16_t(160))
        + le(int16_t(256), int16_t(65)) + le(uint32_t(lzw.size())) + lzw;
    // The block decodes to 256 x 64 = 16384 pixels, while the header asks for 256 x 65 = 16640,
    // and the shortfall must be reported.
    EXPECT_EQ(read(tall)->code, ErrReadFile);
}

TEST_F(OldLayout, RowOrderFlagClearReadsBottomUp)
{
    const QByteArray bytes = head('X', 0x56, 0, 5) + legacyBlock() + le(int16_t(4), int16_t(3)) + rows(4, 3, false);
    const auto r = read(bytes, false);
    ASSERT_EQ(r->code, 0u);
    // The first row in the file becomes the bottom one. The file's rows start with 0, 3 and 6; the
    // image's, from the top, with 7, 4 and 1 after the index shift.
    EXPECT_EQ(pixels(r->image), shifted(upsideDown(rows(4, 3, false), 4, 3)));
}

TEST_F(OldLayout, WithoutAnImageOnlyTheColoursAreRead)
{
    // Marker 0x56: 8 bytes, then use colour x 8 bytes of legacy records.
    const QByteArray block = legacyBlock();
    const QByteArray legacy = head('X', 0x56, 0, 3) + QByteArray(8, 0) + block.left(24) + "rest";
    QBuffer file;
    file.setData(legacy);
    file.open(QIODevice::ReadOnly);
    TPalette palette;
    DesignFileHeader header;
    // The cast says which kind of bitmap is left out, because a plain nullptr has no bitmap type.
    ASSERT_EQ(LoadFromSarvikFile(file, palette, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), 0u);
    // Three records of 8 bytes are consumed, not the full table of 225, and "rest" stays unread.
    EXPECT_EQ(file.pos(), legacy.size() - 4);
    TPalette expected;
    expected.SetOldEntries(reinterpret_cast<const uint8_t*>(block.constData()), 3);
    // Entries 1 and 3 come from the first and last record read; 4 and 200 lie beyond them.
    for (int i : { 1, 3, 4, 200 })
        EXPECT_EQ(palette.GetColorRef(i), expected.GetColorRef(i)) << i;

    // More records than the legacy table holds is a damaged file.
    QBuffer big;
    // The 3600 bytes supplied are more than the 226 x 8 = 1808 asked for, so the error comes from
    // the count and not from running out of data.
    big.setData(head('X', 0x56, 0, 226) + QByteArray(8, 0) + block + block);
    big.open(QIODevice::ReadOnly);
    EXPECT_EQ(LoadFromSarvikFile(big, palette, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), ErrReadFile);

    // Other markers: a palette stream in layout 0 and 6 bytes.
    const QByteArray versioned = head('X', 0x54, 230, 3) + modeZeroPalette() + QByteArray(6, 0) + "rest";
    QBuffer other;
    other.setData(versioned);
    other.open(QIODevice::ReadOnly);
    TUnionBitmap untouched;
    ASSERT_EQ(LoadFromSarvikFile(other, palette, header, static_cast<TUnionBitmap*>(nullptr), ftVaz, true), 0u);
    // The palette stream is read in full, all 256 records, although the colour count says 3.
    EXPECT_EQ(other.pos(), versioned.size() - 4);
}

TEST_F(OldLayout, TheBitmapReaderTakesTheSameFiles)
{
    const QByteArray bytes = head('X', 0x54, 150, 30) + legacyBlock() + le(uint32_t(0x10), uint16_t(200))
        + le(int16_t(5), int16_t(2)) + rows(5, 2, true);
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    TPalette palette;
    DesignFileHeader header;
    TSarvikBitmap image;
    ASSERT_EQ(LoadFromSarvikFile(file, palette, header, &image, ftVaz, true), 0u);
    ASSERT_EQ(image.Width, 5);
    const QByteArray expected = shifted(rows(5, 2, false));
    // The second row should be 4 to 8. Without skipping the three padding bytes of the first row,
    // it would begin with zeros. Only the five real pixels are compared.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.KitHandle.row(1)), 5), expected.mid(5, 5));
}

// An 8-bit design of the older layouts, which the bitmap reader takes, named
// as a shading table: only a container is a table.
TEST_F(OldLayout, NoOldLayoutFileLoadsAsATable)
{
    const std::pair<const char*, QByteArray> files[] = {
        { "versioned head, legacy table", head('X', 0x54, 150, 30) + legacyBlock() + le(uint32_t(0x10), uint16_t(200))
                + le(int16_t(5), int16_t(2)) + rows(5, 2, true) },
        { "version 201 with a palette stream", head('X', 0x54, 230, 12) + modeZeroPalette() + le(uint32_t(0))
                + le(uint8_t(pkCustom), uint8_t(0), uint16_t(160), int32_t(9), int32_t(2)) + rows(9, 2, false) },
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = scratch.file(QStringLiteral("old.apt"));
        ASSERT_TRUE(designtest::writeAll(path, bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TPalette palette;
        DesignFileHeader header;
        TSarvikBitmap image;
        // First the file must load as a proper 8-bit design. That way the refusal below is due to
        // its layout and not to a broken file.
        ASSERT_EQ(LoadFromSarvikFile(file, palette, header, &image, ftApt, false), 0u);
        ASSERT_EQ(image.BitsPerPixel, 8);
        TUnionBitmap pattern;
        EXPECT_EQ(LoadAptPattern(path, pattern), ErrReadFile);
    }
}

} // namespace
