// The 80 x 100 thumbnails: the fit and sampling of made thumbnails, the
// vector objects drawn over them, the drop of design colours in mode 1, and
// reading them back from containers
// and older files in the right row order and colours.
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "imaging/SarvikBitmap.h"
#include "platform/BinaryStream.h"
#include "vector/VecData.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using designtest::fillPalette;

// Reads one byte of a pixel straight from the row. At 8 bits that byte is the palette index; at 24
// bits byte 0 is blue and byte 2 red.
uint8_t at(const TSarvikBitmap& bitmap, int32_t x, int32_t y, int byte = 0)
{
    return bitmap.KitHandle.row(y)[x * (bitmap.BitsPerPixel / 8) + byte];
}

TEST(ThumbnailFit, KeepsProportionsInTheTopLeftCorner)
{
    struct Case {
        int32_t w, h, tw, th;
    };
    // The smaller of 80/w and 100/h scales both sides, and fractions are cut off: 3 x 7 grows by
    // 100/7, which makes 42.86 wide and so 42. For 81 x 1 the height would come to 0 and is raised
    // to 1.
    const Case cases[] = {
        { 800, 400, 80, 40 }, { 40, 50, 80, 100 }, { 80, 100, 80, 100 }, { 400, 800, 50, 100 },
        { 81, 1, 80, 1 }, { 1, 2000, 1, 100 },  // never thinner than one pixel
        { 3, 7, 42, 100 },
    };
    for (const Case& c : cases) {
        const TagFit fit = FitTag(c.w, c.h);
        EXPECT_EQ(fit.Width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(fit.Height, c.th) << c.w << "x" << c.h;
    }
    // An empty region stays empty; the minimum of one pixel does not apply to it.
    EXPECT_EQ(FitTag(0, 10).Width, 0);
}

// The same palette is kept in two forms: as TPalette for writing files and looking up colours, and
// as RGBQUAD entries for creating 8-bit bitmaps.
struct Thumbnails : ::testing::Test, designtest::Folders {
    Thumbnails()
    {
        fillPalette(palette);
        colours = designfile::PaletteQuads(palette);
    }
    TPalette palette;
    std::array<RGBQUAD, 256> colours {};
};

TEST_F(Thumbnails, SmallRegionsAreEnlargedPixelForPixel)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(40, 50, colours.data(), 8));
    designtest::paint(image, 5);
    TSarvikBitmap whole;
    ASSERT_TRUE(whole.Create(40, 50, colours.data(), 8));
    // The flat copy serves as the reference for both calls, since at() reads only a TSarvikBitmap.
    ASSERT_TRUE(image.CopyToSarvik(whole, 0, 0, 0, 0, 40, 50, gdi::SRCCOPY));

    TSarvikBitmap fromUnion, fromBitmap;
    ASSERT_EQ(MakeSarvikTag(fromUnion, image, 0, 0, 40, 50), 0u);
    ASSERT_EQ(MakeSarvikTag(fromBitmap, whole, 0, 0, 0, 40, 50), 0u);
    for (TSarvikBitmap* tag : { &fromUnion, &fromBitmap }) {
        ASSERT_EQ(tag->BitsPerPixel, 8);
        ASSERT_EQ(tag->Width, 80);
        ASSERT_EQ(tag->Height, 100);
        // The region fits exactly at a factor of 2, so each source pixel becomes a 2 x 2 block and
        // (79, 99) comes from (39, 49). Palette indices must be copied and not blended, because a
        // value between two indices is an unrelated colour.
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 80; ++x)
                ASSERT_EQ(at(*tag, x, y), at(whole, x / 2, y / 2)) << x << "," << y;
    }
}

TEST_F(Thumbnails, WideRegionsLeaveTheRowsBelowWhite)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(800, 400, nullptr, 24));
    image.FillRect(0x123456, 0, 0, 800, 400);
    TSarvikBitmap tag;
    ASSERT_EQ(MakeSarvikTag(tag, image, 0, 0, 0, 800, 400), 0u);
    ASSERT_EQ(tag.BitsPerPixel, 24);
    // The picture takes 80 x 40, so rows 39 and 40 lie on either side of its lower edge. The fill
    // colour has red in its low byte: 0x123456 is stored as blue 0x12 and red 0x56.
    for (int32_t y : { 0, 39, 40, 99 })
        for (int32_t x : { 0, 79 }) {
            const bool inside = y < 40;
            EXPECT_EQ(at(tag, x, y, 0), inside ? 0x12 : 0xFF) << x << "," << y;  // blue first
            EXPECT_EQ(at(tag, x, y, 2), inside ? 0x56 : 0xFF) << x << "," << y;
        }
}

// A straight path of one segment from a to b on layer 0.
std::unique_ptr<TVecData> straightLine(QPointF a, QPointF b, uint32_t colour)
{
    auto line = std::make_unique<TVecData>(0);
    line->Kind = VecBezier;
    line->Count = 1;
    // Kind and Count come first, because the number of points is worked out from the object's
    // state.
    line->ResizePoints(line->PointCountForKind());
    // Control points at one and two thirds of the way make the cubic curve a straight line.
    line->Points = { a, a + (b - a) / 3, a + (b - a) * 2 / 3, b };
    line->LineWidth = 5.0;
    line->LineColor = colour;
    // The bounds are derived from the points, so they are updated after the points are set.
    line->UpdateBounds();
    return line;
}

TEST_F(Thumbnails, VectorObjectsAreDrawnAtTheFitAndOnlyInsideIt)
{
    // Palette entry 100 is (100, 155, 44): an 8-bit thumbnail holds its
    // index, a full-colour one the colour (blue first).
    const uint32_t colour = 100 | 155 << 8 | 44 << 16;
    for (const uint16_t depth : { 24, 8 }) {
        SCOPED_TRACE(depth);
        const bool eight = depth == 8;
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(400, 200, eight ? colours.data() : nullptr, depth));
        // The high byte 1 marks the low byte as a palette index, so the 8-bit image is filled with
        // entry 255 rather than with a colour to be matched.
        image.FillRect(eight ? 0x010000FF : 0xFFFFFF, 0, 0, 400, 200);
        // A region twice as wide as high fills 80 x 40 at 0.4.
        const TileRect region { 100, 0, 300, 100 };
        TSarvikBitmap tag;
        ASSERT_EQ(MakeSarvikTag(tag, image, 0, region.left, region.top, region.right, region.bottom), 0u);
        ASSERT_EQ(tag.BitsPerPixel, depth);
        TVectorObjectStore store;
        // At 0.4 the height 50 lands on 20 and the width 5 becomes 2 pixels, hence rows 19 and 20.
        // The line runs on to x = 400, past the region's right edge at 300, and has to be cut
        // there.
        store.Objects.push_back(straightLine({ 100, 50 }, { 400, 50 }, colour));  // rows 19 and 20
        // Its height 150 would land on row 60, which exists in the bitmap but lies below the 80 x
        // 40 picture. Only clipping to the fit keeps it out.
        store.Objects.push_back(straightLine({ 100, 150 }, { 300, 150 }, colour));  // below the region
        store.DrawObjectsToBitmap(tag, 303, region);
        for (int32_t x : { 1, 40, 78 })
            for (int32_t y : { 19, 20 }) {
                if (eight) {
                    EXPECT_EQ(at(tag, x, y), 100) << x << "," << y;
                } else {
                    EXPECT_EQ(at(tag, x, y, 0), 44) << x << "," << y;
                    EXPECT_EQ(at(tag, x, y, 2), 100) << x << "," << y;
                }
            }
        // Row 21 is left unchecked; from row 22 on, nothing of either line may show, inside the
        // picture or below it.
        for (int32_t y = 22; y < 100; ++y)
            for (int32_t x : { 1, 40, 78 })
                ASSERT_EQ(at(tag, x, y), eight ? 255 : 0xFF) << x << "," << y;
    }
}

TEST_F(Thumbnails, ModeOneDropsDesignColoursByWholeSteps)
{
    TSarvikBitmap source;
    ASSERT_TRUE(source.Create(160, 100, colours.data(), 8));
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x)
            source.KitHandle.row(y)[x] = uint8_t(2 + (x * 3 + y) % 200);
    // Column 7 holds only background values: its pixels are skipped.
    for (int32_t y = 0; y < 100; ++y)
        source.KitHandle.row(y)[7] = uint8_t(y % 2);

    TSarvikBitmap tag;
    ASSERT_EQ(MakeSarvikTag(tag, source, 1, 0, 0, 160, 100), 0u);
    // The corner lies outside the 80 x 50 picture, so it shows which index the thumbnail uses for
    // white.
    const uint8_t white = at(tag, 79, 99);
    EXPECT_EQ(palette.GetColorRef(white), 0xFFFFFFu);
    // 80 x 50 with steps of 2: the last of each 2 x 2 block in row order.
    EXPECT_EQ(at(tag, 0, 0), source.KitHandle.row(1)[1]);
    // Thumbnail pixel (10, 20) covers columns 20 and 21 and rows 40 and 41; the last one in row
    // order is column 21 of row 41.
    EXPECT_EQ(at(tag, 10, 20), source.KitHandle.row(41)[21]);
    // The block covers columns 6 and 7 and rows 10 and 11. Its last pixel is background, so the
    // one before it, column 6 of row 11, is used.
    EXPECT_EQ(at(tag, 3, 5), source.KitHandle.row(11)[6]);  // column 7 skipped, 6 stays
    // Row 50 is the first one below the picture.
    EXPECT_EQ(at(tag, 10, 50), white);

    TSarvikBitmap blank;
    ASSERT_TRUE(blank.Create(30, 30, colours.data(), 8));
    // With no design colour in the source, the whole thumbnail stays white. The tag is reused, so
    // nothing of the earlier picture may remain either.
    ASSERT_EQ(MakeSarvikTag(tag, blank, 1, 0, 0, 30, 30), 0u);
    for (int32_t y = 0; y < 100; y += 9)
        EXPECT_EQ(at(tag, y % 80, y), white);
}

// A container head with an 8-bit thumbnail whose stored row i is filled
// with the value i.
QByteArray containerWithTag(uint16_t version, const TPalette& palette, uint16_t depth = 8)
{
    // Writes the parts in the order they are read back: header, number of used colours, palette,
    // thumbnail depth and 100 rows. With a plain palette at version 303 the rows start at byte
    // 13612.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileHeader header;
    header.SetVersion(version);
    header.CanvasSize.Width = 10;
    header.CanvasSize.Height = 10;
    header.BitsPerPixel = 8;
    header.Write(buffer);
    platform::BinaryWriter out(buffer);
    out.u16(palette.GetUseColor());
    // The palette layout depends on the version, so the header and the palette must be given the
    // same one.
    palette.WriteToStream(buffer, PaletteLayoutWritten(version));
    out.u16(depth);
    // A row is 80 pixels of one or three bytes.
    const int rowBytes = depth == 8 ? 80 : 240;
    for (int i = 0; i < 100; ++i)
        out.bytes(QByteArray(rowBytes, char(i)));
    return bytes;
}

QByteArray oldWithTag(uint8_t marker, uint16_t oldVersion)
{
    // The older layout has no container header: a four-byte head with the version low byte first,
    // then the rows straight away, two bytes, and the palette last.
    QByteArray bytes;
    bytes.append(char('X'));
    bytes.append(char(marker));
    bytes.append(char(oldVersion & 0xFF));
    bytes.append(char(oldVersion >> 8));
    for (int i = 0; i < 100; ++i)
        bytes += QByteArray(80, char(i));
    bytes += QByteArray(2, 0);
    for (int i = 0; i < 256; ++i) {  // palette layout 0: colour i is grey i
        // Each record is 10 bytes long, with the colour in bytes 6 to 8.
        const char record[10] = { 0, 0, 0, 0, 0, 0, char(i), char(i), char(i), 0 };
        bytes.append(record, 10);
    }
    return bytes;
}

// Holds all that one read gives back: the result code, the head reported through the pointer, and
// the entry that receives the thumbnail.
struct TagRead {
    TMessageCode code = 0;
    uint32_t head = 0;
    TFileInfor entry;
};

std::unique_ptr<TagRead> readList(const QByteArray& bytes, uint8_t type = ftVaz)
{
    auto r = std::make_unique<TagRead>();
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    r->code = LoadFromSarvikTag(file, r->entry, type, &r->head);
    return r;
}

std::unique_ptr<TagRead> readStyle(const QByteArray& bytes, uint8_t type = ftVaz)
{
    auto r = std::make_unique<TagRead>();
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    // The style reader's result is used only as failed or not, and is mapped to a code so that
    // both readers can be checked alike.
    r->code = LoadFromSarvikStyleTag(file, r->entry, type, &r->head) ? ErrReadFile : 0;
    return r;
}

// The test files fill stored row i with the value i, so the first byte of a row tells which stored
// row ended up there.
uint8_t listRow(const TagRead& r, int y)
{
    return r.entry.Thumbnail->scanLine(y)[0];
}

// The counterpart for the style reader, which fills the entry's Bitmap where the list reader fills
// its Thumbnail.
uint8_t styleRow(const TagRead& r, int y)
{
    return r.entry.Bitmap->KitHandle.row(y)[0];
}

TEST_F(Thumbnails, ContainersBelow222AreTurnedUpright)
{
    // 221 and 222 are the two sides of the limit. Below it the rows are stored bottom first, so
    // row 37 of the result must show stored row 62.
    for (uint16_t version : { uint16_t(221), uint16_t(222), uint16_t(303) }) {
        const QByteArray bytes = containerWithTag(version, palette);
        const bool turned = version <= 221;
        const auto list = readList(bytes);
        const auto style = readStyle(bytes);
        ASSERT_EQ(list->code, 0u);
        ASSERT_EQ(style->code, 0u);
        for (int y : { 0, 37, 99 }) {
            EXPECT_EQ(listRow(*list, y), turned ? 99 - y : y) << version;
            EXPECT_EQ(styleRow(*style, y), turned ? 99 - y : y) << version;
        }
        EXPECT_EQ(list->entry.Thumbnail->color(20), QColor(20, 235, 60).rgb());
        // The low half of the head holds the first two bytes of the file and the high half the
        // version: 303 is 0x12F, which gives 0x012F5651.
        EXPECT_EQ(list->head, 0x5651u | uint32_t(version) << 16);
    }
    const auto colour = readList(containerWithTag(303, palette, 24));
    ASSERT_EQ(colour->code, 0u);
    // The full-colour rows keep their stored byte order, blue first, so the image needs a BGR
    // format.
    EXPECT_EQ(colour->entry.Thumbnail->format(), QImage::Format_BGR888);
}

TEST_F(Thumbnails, OlderFilesGetTheirOwnRowOrderAndColours)
{
    const auto cube = readList(oldWithTag(0x43, 0));
    ASSERT_EQ(cube->code, 0u);
    EXPECT_EQ(listRow(*cube, 5), 5);  // top row first
    // This kind does not use the greys stored in the file. It gets a fixed table: white at 0, a 6
    // x 6 x 6 colour cube from 1 to 216, and white again at 217.
    EXPECT_EQ(cube->entry.Thumbnail->color(0), qRgb(255, 255, 255));
    // Index 189 stands for red step 5, green step 1 and blue step 2; at 51 a step that is (255,
    // 51, 102).
    EXPECT_EQ(cube->entry.Thumbnail->color(1 + 36 * 5 + 6 * 1 + 2), qRgb(255, 51, 102));
    EXPECT_EQ(cube->entry.Thumbnail->color(217), qRgb(255, 255, 255));
    const auto two = readStyle(oldWithTag(0x43, 0));
    ASSERT_EQ(two->code, 0u);
    EXPECT_EQ(styleRow(*two, 5), 5);
    RGBQUAD entries[3];
    two->entry.Bitmap->GetPalette(0, 3, entries);
    // The style reader gives the same file another fixed table, in which only entry 1 of these
    // three is white. From the stored greys, entry 1 would be (1, 1, 1).
    EXPECT_EQ(entries[0], (RGBQUAD { 0, 0, 0, 0 }));
    EXPECT_EQ(entries[1], (RGBQUAD { 255, 255, 255, 0 }));
    EXPECT_EQ(entries[2], (RGBQUAD { 0, 0, 0, 0 }));

    const auto versioned = readList(oldWithTag(0x54, 200));
    ASSERT_EQ(versioned->code, 0u);
    // The marker 0x54 brings both differences: the rows are stored bottom first, and the colours
    // come from the palette in the file.
    EXPECT_EQ(listRow(*versioned, 0), 99);  // bottom row first
    EXPECT_EQ(versioned->entry.Thumbnail->color(77), qRgb(77, 77, 77));
    EXPECT_TRUE(IsVersionedOldHead(versioned->head));
    EXPECT_FALSE(IsVersionedOldHead(cube->head));
    // Version 230 is above the containers' limit of 221, yet the rows are still turned: that limit
    // does not apply to the older layout.
    const auto versionedStyle = readStyle(oldWithTag(0x54, 230));
    ASSERT_EQ(versionedStyle->code, 0u);
    EXPECT_EQ(styleRow(*versionedStyle, 0), 99);
}

// The start of a file is read ahead in one go: colour names long enough to
// carry the palette past it, and full-colour rows that run past it, read the
// same as a short palette; one byte missing at the end is still an error.
TEST_F(Thumbnails, LongPalettesAndRowsPastTheFirstReadReadTheSame)
{
    TPalette named;
    fillPalette(named);
    for (int i = 0; i < 256; ++i) {
        TColorData& colour = named.GetColorData(i);
        // 256 names of 150 characters make 38400 characters, enough to push the palette past the
        // part read ahead.
        colour.ColorName = QString(150, QChar(u'a' + i % 26));
        colour.Flags |= ColorFlagColorName;
    }
    struct Case {
        const TPalette* palette;
        uint16_t depth;
    };
    const Case cases[] = { { &palette, 8 }, { &palette, 24 }, { &named, 8 }, { &named, 24 } };
    for (const Case& c : cases) {
        const QByteArray bytes = containerWithTag(303, *c.palette, c.depth);
        const bool longPalette = c.palette == &named;
        // Makes sure the cases really lie on both sides of 64 KiB; otherwise the long ones would
        // test nothing new.
        ASSERT_EQ(bytes.size() > 64 * 1024, longPalette);
        const auto r = readList(bytes);
        ASSERT_EQ(r->code, 0u) << longPalette << " " << c.depth;
        const QImage& tag = *r->entry.Thumbnail;
        const int rowBytes = c.depth == 8 ? 80 : 240;
        // The first and last byte of each row are checked, so a row that is shifted or only partly
        // filled is noticed.
        for (int y : { 0, 50, 99 })
            for (int x : { 0, rowBytes - 1 })
                ASSERT_EQ(tag.constScanLine(y)[x], y) << longPalette << " " << c.depth << " " << x << "," << y;
        if (c.depth == 8)
            EXPECT_EQ(tag.color(20), QColor(20, 235, 60).rgb()) << longPalette;
        EXPECT_EQ(readList(bytes.left(bytes.size() - 1))->code, ErrReadFile) << longPalette << " " << c.depth;
    }
}

// Read by path with the size taken beforehand, a thumbnail is what the
// reader of an open file gives: plain and named palettes, both depths, both
// row orders, older layouts, files cut anywhere, and a size that is no
// longer the file's.
TEST_F(Thumbnails, ReadByPathIsWhatTheOpenFileGives)
{
    TPalette named;
    fillPalette(named);
    for (int i = 0; i < 256; i += 3) {
        // The lengths run from 0 to 87 in steps of 3, so some colours are flagged as named but
        // have an empty name.
        named.GetColorData(i).ColorName = QString(i % 90, QChar(u'n'));
        named.GetColorData(i).Flags |= ColorFlagColorName;
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        uint8_t type;
    };
    std::vector<Case> cases = {
        { "8-bit", containerWithTag(303, palette), ftVaz },
        { "24-bit", containerWithTag(303, palette, 24), ftVaz },
        { "named 8-bit", containerWithTag(303, named), ftVaz },
        { "named 24-bit", containerWithTag(303, named, 24), ftVaz },
        { "upside down", containerWithTag(221, palette), ftVaz },
        { "mode 1 palette", containerWithTag(300, named), ftVaz },
        { "too new", containerWithTag(271, palette), ftWea },
        { "old cube", oldWithTag(0x43, 0), ftVaz },
        { "old versioned", oldWithTag(0x54, 200), ftVaz },
    };
    // An older file whose rows, read as a container's, would give a palette
    // of zeros, depth 8 and rows: it is still read as the older layout.
    QByteArray lookalike = oldWithTag(0x43, 0);
    lookalike.replace(4, 8000, QByteArray(8000, '\0'));
    // Taken for a container with a 32-byte header, a two-byte count and 9 bytes a colour, the file
    // would have its depth at byte 2338. The 8 placed there makes that wrong reading look
    // plausible.
    lookalike[32 + 2 + 256 * 9] = 8;
    cases.push_back({ "old lookalike", lookalike, ftVaz });
    // An upside-down file whose older palette ends where a plain one would.
    TPalette filling;
    fillPalette(filling);
    TColorData& user = filling.GetColorData(0);
    user.Flags |= ColorFlagUser;
    user.FileName = QString(5636, QChar(u'f'));
    user.ColorName = QString(5632, QChar(u'c'));
    const QByteArray upsideDown = containerWithTag(221, filling);
    // The two long names bring the file to the exact size of a plain 8-bit one at version 303, so
    // the size alone cannot tell the layouts apart.
    ASSERT_EQ(upsideDown.size(), 21612);
    cases.push_back({ "upside down, plain size", upsideDown, ftVaz });
    const QByteArray whole = containerWithTag(303, palette);
    const QByteArray wholeColour = containerWithTag(303, palette, 24);
    // The cuts fall around the borders of the parts: the header ends at 32 and the rows start at
    // 13612, while 21611 lacks just the last byte.
    for (const qsizetype cut : { 0, 3, 31, 32, 40, 5000, 13611, 13612, 21611 })
        cases.push_back({ "cut 8-bit", whole.left(cut), ftVaz });
    // At 21612 the full-colour file is as long as a complete 8-bit one but holds only 8000 of its
    // 24000 row bytes.
    for (const qsizetype cut : { 21612, 37611 })
        cases.push_back({ "cut 24-bit", wholeColour.left(cut), ftVaz });
    ASSERT_EQ(whole.size(), 21612) << "header, plain palette and 8-bit rows";

    for (const Case& c : cases) {
        const QString path = this->path("t.vaz");
        QFile::remove(path);
        lumora::test::writeFile(path, c.bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TagRead expected;
        // The reader of the open file sets the expected result, including the error code for cut
        // files.
        expected.code = LoadFromSarvikTag(file, expected.entry, c.type, &expected.head);
        const qint64 size = c.bytes.size();
        // The size told may be out of date because the file grew or shrank since; the result must
        // still follow the file's real content. Short files are told 0, not a negative size.
        for (const qint64 told : { size, size + 4000, std::max<qint64>(0, size - 4000) }) {
            TagRead byPath;
            byPath.code = LoadFromSarvikTag(path, told, byPath.entry, c.type, &byPath.head);
            const std::string where = std::string(c.what) + ", " + std::to_string(size) + " bytes, told "
                + std::to_string(told);
            EXPECT_EQ(byPath.code, expected.code) << where;
            EXPECT_EQ(byPath.head, expected.head) << where;
            if (expected.code == 0) {
                ASSERT_TRUE(byPath.entry.Thumbnail) << where;
                EXPECT_EQ(*byPath.entry.Thumbnail, *expected.entry.Thumbnail) << where;
                // Comparing images compares the colours of their pixels, and the rows use only
                // indices 0 to 99. The tables are compared separately to cover the other entries.
                EXPECT_EQ(byPath.entry.Thumbnail->colorTable(), expected.entry.Thumbnail->colorTable()) << where;
            }
        }
    }
    TagRead missing;
    // The size passed in does not hide a missing file: opening it fails with its own code.
    EXPECT_EQ(LoadFromSarvikTag(path("gone.vaz"), 100, missing.entry, ftVaz, &missing.head), ErrOpenFile);
}

TEST_F(Thumbnails, TooNewFilesReportTheirHeadAndNothingElse)
{
    const auto r = readList(containerWithTag(271, palette), ftWea);
    EXPECT_EQ(r->code, InfoNewerFileVersion);
    EXPECT_EQ(r->head >> 16, 271u);
    // The same bytes are accepted for another type, so the newest readable version depends on the
    // file type.
    EXPECT_EQ(readList(containerWithTag(271, palette), ftKnt)->code, 0u);
    // 5000 bytes end inside the palette, so both readers have to fail before they reach the rows.
    const QByteArray cut = containerWithTag(303, palette).left(5000);
    EXPECT_EQ(readList(cut)->code, ErrReadFile);
    EXPECT_EQ(readStyle(cut)->code, ErrReadFile);
}

} // namespace
