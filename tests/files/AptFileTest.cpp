// After-processing tables: the bytes of a written table and its round trip
// through the container reader, the name rule and the names a user may type,
// the repeated thumbnail, the replace-whole save, and hostile files.
#include "files/AptFile.h"

#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "platform/BinaryStream.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using designtest::Design;
using designtest::Folders;
using designtest::readAll;
using designtest::writeAll;

// Saves tables from designs built in memory and compares the bytes, the pixels read back and the
// result codes. A table is read both by the general container reader and by LoadAptPattern, and
// both must give the pixels of the chosen area. The fixture supplies the folders, the save source
// and a way to fill an image with known values; the remaining tests cover names, the repeated
// thumbnail, replacing a file and damaged input.
struct AptFileTest : ::testing::Test, Folders {
    // The source refers to the design's image and palette by pointer, so the design must outlive
    // the save.
    AptSource sourceOf(Design& d, const TileRect& area, bool masked)
    {
        AptSource s;
        s.Image = d.document.Image();
        s.Palette = &d.palette;
        s.CanvasSize = d.document.CanvasSize;
        s.Area = area;
        s.Masked = masked;
        return s;
    }
    // Fills the image by f(x, y).
    template <class F> static void fill(TUnionBitmap& image, F f)
    {
        // A failed assertion returns from this helper and not from the calling test. Rows are
        // changed between BeginLineAccess and EndLineAccess, and each changed row is handed back
        // with WriteLine.
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            // One byte is stored per pixel, so this suits 8-bit images, and results of f above 255
            // would wrap.
            for (int32_t x = 0; x < image.Width; ++x)
                row[x] = uint8_t(f(x, y));
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }
};

uint16_t u16At(const QByteArray& b, int at)
{
    // The low byte comes first: 2F 01 gives 47 + 256 = 303. The casts matter where char is signed,
    // since 150 would otherwise be read as -106.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
int32_t i32At(const QByteArray& b, int at)
{
    // The halves are joined as unsigned values so that a set top bit is not shifted into a signed
    // integer.
    return int32_t(uint32_t(u16At(b, at)) | uint32_t(u16At(b, at + 2)) << 16);
}

} // namespace

TEST_F(AptFileTest, HeadAndRoundTripOfTheWholeImageAndOfAWorkArea)
{
    Design d;
    d.create(30, 20, 8, 5);
    d.palette.SetUseColor(52);
    d.document.CanvasSize.DPI = 150;
    d.document.CanvasSize.Landscape = 1;
    struct Case {
        const char* name;
        TileRect area;
        bool masked;
    };
    // Right and bottom lie outside the area, so the second case is 20 x 12 pixels taken from (5,
    // 4).
    for (const Case& c : { Case { "whole", { 0, 0, 30, 20 }, false }, Case { "area", { 5, 4, 25, 16 }, true } }) {
        SCOPED_TRACE(c.name);
        const QString path = this->path(QStringLiteral("table.apt"));
        ASSERT_EQ(SaveAptFile(path, sourceOf(d, c.area, c.masked)), NoError);
        const QByteArray bytes = readAll(path);
        // The head is 32 bytes long; this assertion guards the fixed offsets read below.
        ASSERT_GE(bytes.size(), 32);
        EXPECT_EQ(bytes.left(2), QByteArray("QV"));
        EXPECT_EQ(u16At(bytes, 2), 303);
        EXPECT_EQ(uint8_t(bytes[4]), pkCustom);
        EXPECT_EQ(uint8_t(bytes[5]), 1);
        EXPECT_EQ(u16At(bytes, 6), 150);
        // The stored size is that of the area and not of the canvas, so the second case has 20 and
        // 12 here.
        EXPECT_EQ(i32At(bytes, 8), c.area.width());
        EXPECT_EQ(i32At(bytes, 12), c.area.height());
        EXPECT_EQ(u16At(bytes, 16), 8);
        EXPECT_EQ(uint8_t(bytes[18]), 2);
        EXPECT_EQ(bytes.mid(19, 13), QByteArray(13, '\0'));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TPalette palette;
        DesignFileHeader header;
        TSarvikBitmap image, thumbnail;
        TUnionBitmap body;
        ASSERT_EQ(LoadFromSarvikFile(file, palette, header, &body, ftApt, false, &thumbnail), NoError);
        // The reader must stop exactly at the end of the file, so a stray byte after the container
        // would show.
        EXPECT_EQ(file.pos(), file.size()) << "nothing after the container";
        EXPECT_EQ(palette.GetUseColor(), 52);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(palette.GetColorRef(i), d.palette.GetColorRef(i)) << i;
        EXPECT_EQ(thumbnail.BitsPerPixel, 8);
        EXPECT_EQ(thumbnail.Width, 80);
        EXPECT_EQ(thumbnail.Height, 100);
        TUnionBitmap& source = *d.document.Image();
        ASSERT_EQ(body.Width, c.area.width());
        ASSERT_EQ(body.Height, c.area.height());
        // Body pixel (0, 0) is source pixel (5, 4) in the area case. Asserting stops at the first
        // wrong pixel instead of reporting hundreds.
        for (int32_t y = 0; y < body.Height; ++y)
            for (int32_t x = 0; x < body.Width; ++x)
                ASSERT_EQ(designtest::pixel8(body, x, y), designtest::pixel8(source, c.area.left + x, c.area.top + y));

        TUnionBitmap pattern;
        ASSERT_EQ(LoadAptPattern(path, pattern), NoError);
        EXPECT_EQ(pattern.Width, c.area.width());
        // Unequal coordinates reveal swapped axes; in the area case this is source pixel (7, 7).
        EXPECT_EQ(designtest::pixel8(pattern, 2, 3), designtest::pixel8(source, c.area.left + 2, c.area.top + 3));
    }
}

TEST(AptName, AppendsTheExtensionUnlessTheNameEndsInExactlyIt)
{
    // The comparison respects letter case, so .APT gets a second extension. A bare .apt counts as
    // a name without an extension and becomes .apt.apt.
    const std::pair<const char*, const char*> cases[] = {
        { "pattern", "pattern.apt" },
        { "pattern.apt", "pattern.apt" },
        { "pattern.APT", "pattern.APT.apt" },
        { ".apt", ".apt.apt" },
        { "a.apt.bak", "a.apt.bak.apt" },
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(WithAptExtension(QString::fromLatin1(name)), QString::fromLatin1(want)) << name;
}

TEST_F(AptFileTest, OnlyBareNamesInsideTheFolderAreTaken)
{
    const QString folder = designs();
    // A backslash is refused like a slash, and two dots are refused anywhere, even in a..b.apt.
    // Something other than spaces must stand before the extension.
    const std::pair<QString, bool> cases[] = {
        { "pattern.apt", true },
        { "my table.apt", true },
        { "sub/pattern.apt", false },
        { "..\\pattern.apt", false },
        { "../pattern.apt", false },
        { "..", false },
        { "a..b.apt", false },
        { ".apt", false },
        { "   .apt", false },
        { QString("bad") + QChar(1) + ".apt", false },
        { "", false },
    };
    for (const auto& [name, ok] : cases) {
        QString path;
        EXPECT_EQ(AptPathInFolder(folder, name, path), ok) << name;
        // A refusal leaves the path empty, so it agrees with the returned false.
        EXPECT_EQ(path.isEmpty(), !ok) << name;
        if (ok) {
            EXPECT_EQ(path, folder + "/" + name);
        }
    }
    QString path;
    // A good name is still refused when the folder does not exist.
    EXPECT_FALSE(AptPathInFolder(scratch.file("missing"), QStringLiteral("a.apt"), path));
}

TEST_F(AptFileTest, ThumbnailShowsTheAreaOnceAlongItsFittingSideAndRepeatedAlongTheOther)
{
    {
        SCOPED_TRACE("20 x 200: 10 x 100 eight times across");
        Design d;
        d.create(20, 200, 8);
        fill(*d.document.Image(), [](int x, int) { return 2 + x; });
        TSarvikBitmap tag;
        ASSERT_EQ(MakeAptTag(tag, *d.document.Image(), 0, 0, 20, 200), NoError);
        // The scale is the smaller of 80/20 and 100/200, so 0.5, which makes a copy 10 pixels
        // wide. Its column x shows area column 2x, whose value is 2 + 2x; thumbnail column 13 is
        // column 3 of the second copy and holds 8.
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 80; ++x)
                ASSERT_EQ(tag.KitHandle.row(y)[x], 2 + 2 * (x % 10)) << x << "," << y;
    }
    {
        SCOPED_TRACE("200 x 20: 80 x 8 twelve times down, then 4 rows of the top half");
        Design d;
        d.create(200, 20, 8);
        fill(*d.document.Image(), [](int, int y) { return 2 + y; });
        TSarvikBitmap tag;
        ASSERT_EQ(MakeAptTag(tag, *d.document.Image(), 0, 0, 200, 20), NoError);
        const uint8_t copyRows[8] = { 2, 4, 7, 9, 12, 14, 17, 19 };  // area rows 0, 2.5, 5, ... truncated, + 2
        // The scale is 80/200 = 0.4, so a copy is 8 rows high. Thumbnail row 99 is row 3 of a
        // copy: 3 x 2.5 = 7.5 is cut to area row 7, whose value is 9.
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 80; ++x)
                ASSERT_EQ(tag.KitHandle.row(y)[x], copyRows[y % 8]) << x << "," << y;
    }
    {
        SCOPED_TRACE("one column of 300 rows: a copy side of at least one pixel");
        Design d;
        // Fitting 300 rows into 100 leaves a third of a pixel for the width. Cut to zero, it would
        // give the repetition no step across, so both edge columns are checked.
        d.create(1, 300, 8);
        fill(*d.document.Image(), [](int, int) { return 7; });
        TSarvikBitmap tag;
        ASSERT_EQ(MakeAptTag(tag, *d.document.Image(), 0, 0, 1, 300), NoError);
        EXPECT_EQ(tag.KitHandle.row(50)[0], 7);
        EXPECT_EQ(tag.KitHandle.row(50)[79], 7);
    }
}

TEST_F(AptFileTest, SavingReplacesTheWholeFileAndAFailedSaveKeepsTheOldOne)
{
    Design big;
    big.create(300, 200, 8, 1);
    Design small;
    small.create(12, 10, 8, 2);
    const QString path = this->path(QStringLiteral("t.apt"));
    const QString fresh = this->path(QStringLiteral("fresh.apt"));
    ASSERT_EQ(SaveAptFile(path, sourceOf(big, { 0, 0, 300, 200 }, false)), NoError);
    ASSERT_EQ(SaveAptFile(path, sourceOf(small, { 0, 0, 12, 10 }, false)), NoError);
    // The same small table is written to a new path as the reference for a save that had nothing
    // to replace.
    ASSERT_EQ(SaveAptFile(fresh, sourceOf(small, { 0, 0, 12, 10 }, false)), NoError);
    EXPECT_EQ(readAll(path), readAll(fresh)) << "no tail of the longer table";

    const QByteArray before = readAll(path);
    // The budget makes the write fail part way, after the big table has been started. It is set
    // back right after the save, since it is not part of the fixture and would otherwise cut later
    // saves too.
    SetAtomicWriteBudget(100);
    EXPECT_EQ(SaveAptFile(path, sourceOf(big, { 0, 0, 300, 200 }, false)), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    EXPECT_EQ(readAll(path), before);
    // The two files are t.apt and fresh.apt; a leftover from the failed save would be a third.
    EXPECT_EQ(QDir(designs()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    // With no folder to write into, the save fails on creating the file, which has a different
    // code from a failed write.
    EXPECT_EQ(SaveAptFile(scratch.file("missing/t.apt"), sourceOf(small, { 0, 0, 12, 10 }, false)), ErrCreateFile);
}

TEST_F(AptFileTest, HostileTablesGiveTheReadersCode)
{
    Design d;
    d.create(40, 30, 8);
    const QString good = this->path(QStringLiteral("good.apt"));
    ASSERT_EQ(SaveAptFile(good, sourceOf(d, { 0, 0, 40, 30 }, false)), NoError);
    const QByteArray bytes = readAll(good);

    QByteArray huge = bytes;
    // Bytes 8 and 12 hold width and height. The body still belongs to 40 x 30 pixels, while the
    // claimed 100000 x 100000 makes 10,000,000,000 pixels, more than 32 bits can count.
    huge.replace(8, 4, lumora::test::le32(100000));
    huge.replace(12, 4, lumora::test::le32(100000));
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    const QString pngPath = this->path(QStringLiteral("picture.png"));
    ASSERT_TRUE(png.save(pngPath));
    // Twenty bytes end inside the 32-byte head, while the first case keeps the head whole and
    // loses the end of the body.
    const std::pair<const char*, QByteArray> cases[] = {
        { "truncated in the body", bytes.left(bytes.size() - 20) },
        { "truncated in the head", bytes.left(20) },
        { "sizes the stream does not hold", huge },
        { "a picture renamed", readAll(pngPath) },
        { "empty", QByteArray() },
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const QString path = this->path(QStringLiteral("bad.apt"));
        ASSERT_TRUE(writeAll(path, content));
        TUnionBitmap pattern;
        const TMessageCode code = LoadAptPattern(path, pattern);
        EXPECT_NE(code, NoError);
        // The exact code is left open, but its kind must be an error, so a code of another kind
        // would not do.
        EXPECT_EQ(code & MessageKindMask, MessageKindError) << std::hex << code;
    }
}
