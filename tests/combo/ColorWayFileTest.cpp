// The colour-way strip's sizes and the colour-way file: round trips, the
// names a save takes, version rows and short or hostile bodies.
#include "combo/ColorWayBook.h"
#include "combo/ColorWayFile.h"
#include "combo/WayTileLayout.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WayTileLayoutTest, ThumbnailsChipRowsAndSnappedStrips)
{
    struct Size {
        int w, h, tw, th;
    };
    // The longer side sets the scale: 200 goes to 156 and 400 to 234. The other side follows and
    // is cut to a whole number, so 100 x 234 / 400 = 58.5 gives 58. The 77 of the first row is one
    // below the exact 78, so a change in how the product is rounded shows up here.
    for (const Size& s : { Size { 200, 100, 156, 77 }, Size { 100, 400, 58, 234 }, Size { 100, 100, 100, 100 } })
        EXPECT_EQ(waytile::ThumbSize(s.w, s.h), QSize(s.tw, s.th)) << s.w << "x" << s.h;
    // Small chips stand ten a row, so 12 colours need two rows and one colour needs one. The first
    // row costs 20 under the thumbnail and the second 15 more, which makes the 35.
    EXPECT_EQ(waytile::ImageTileHeight(77, 12), 77 + 35);
    // Large chips stand five a row, so 12 colours take three rows: 35 for the first and 30 for
    // each further one, 35 + 2 x 30 = 95.
    EXPECT_EQ(waytile::ChipTileHeight(12), 95);
    EXPECT_EQ(waytile::ImageTileHeight(77, 1), 77 + 20);
    EXPECT_EQ(waytile::ChipTileHeight(1), 35);
    // Chip numbers count from 0, so 10 is the eleventh small chip and the first of the second row;
    // x falls back to the left margin of 5.
    EXPECT_EQ(waytile::SmallChip(10, 77), QPoint(5, 77 + 20)) << "ten small chips a row";
    EXPECT_EQ(waytile::LargeChip(5), QPoint(5, 35)) << "five large chips a row";
    // The snapped widths are 185, 360 and 535, a step of 175 apart. A width between two of them
    // goes up, not to the nearest: 400 lies 40 above 360 and still becomes 535.
    for (auto [width, snapped] : { std::pair { 300, 360 }, std::pair { 400, 535 }, std::pair { 100, 185 } })
        EXPECT_EQ(waytile::SnapStripWidth(width), snapped) << width;
}

// A book of a 20 x 10 design in four colours with ways.
class ColorWayBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image = QImage(20, 10, QImage::Format_Indexed8);
        // Four upright stripes, each 5 pixels wide, hold the indices 2 to 5; x = 12 gives 2 + 12 /
        // 5 = 4.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                image.scanLine(y)[x] = uint8_t(2 + (x / 5));
        for (int i = 0; i < 256; ++i)
            book.BasePalette.SetRGB(i, uint8_t(i), uint8_t(255 - i), 9);
        for (int i = 2; i < 6; ++i)
            book.BaseColors.Add(book.BasePalette, i);
        // Runs once the base palette and the base colours are filled. The tests then change only
        // the work palette and still expect four work colours, which nothing in this fixture adds
        // by hand.
        book.Refresh();
    }
    void addWays(int n)
    {
        // Way k differs from the others in the red of entry 3, k * 7. With 30 ways the largest is
        // 29 * 7 = 203, so no value wraps in the byte and no two ways look alike.
        for (int k = 0; k < n; ++k) {
            book.WorkPalette.SetRGB(3, uint8_t(k * 7), 1, 2);
            // A failed assertion here leaves only this helper, not the calling test, so the
            // callers check the number of ways themselves where it matters.
            ASSERT_TRUE(book.AddWay(image));
        }
    }
    QImage image;
    TColorWayBook book;
    QTemporaryDir dir;
};

TEST_F(ColorWayBookTest, ThirtyWaysAtMostAndPicturesShowTheWayColours)
{
    addWays(30);
    EXPECT_FALSE(book.AddWay(image)) << "the 31st way is refused";
    EXPECT_EQ(book.Ways.size(), 30u);
    const TImageData& way = *book.Ways[4];
    EXPECT_EQ(way.palette.GetColorRef(3), book.Ways[4]->palette.GetColorRef(3));
    // The used indices are 2, 3, 4 and 5, so chip 1 shows entry 3, and way 4 set its red to 4 * 7
    // = 28. The offset of 3 pixels reads inside the chip and not on its corner.
    EXPECT_EQ(QColor(way.chipPicture.pixel(waytile::LargeChip(1) + QPoint(3, 3))).red(), 28) << "chip of entry 3";
    // A 20 x 10 design is small enough to keep its size as a thumbnail, and its four colours fit
    // one row of small chips, which adds 20 to the height.
    EXPECT_EQ(book.ThumbWidth, 20);
    EXPECT_EQ(book.ImageTileHeight, 10 + 20);
}

TEST_F(ColorWayBookTest, FilesReadBackWayForWayAndPixelForPixel)
{
    addWays(3);
    // Changed after the ways were added, so that the work palette holds (1, 2, 3) at entry 4 while
    // the base palette keeps (4, 251, 9). A reader that mixed up the two palettes would fail the
    // checks below.
    book.WorkPalette.SetRGB(4, 1, 2, 3);
    const QString path = dir.filePath(ComboFileName("ways", ".mcw"));
    CanvasSizeInfo size;
    SetCanvasSize(size, pkCustom, 20, 10);
    QImage preview(80, 100, QImage::Format_RGB888);
    preview.fill(Qt::white);
    ASSERT_EQ(SaveColorWayFile(path, size, 2, book, image, preview), 0u);

    TColorWayBook read;
    QImage readImage;
    ASSERT_EQ(ReadColorWayFile(path, read, readImage), 0u);
    ASSERT_EQ(read.Ways.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Ways[i]->imagePicture, book.Ways[i]->imagePicture) << i;
        EXPECT_EQ(read.Ways[i]->chipPicture, book.Ways[i]->chipPicture) << i;
        EXPECT_EQ(read.Ways[i]->palette.GetColorRef(3), book.Ways[i]->palette.GetColorRef(3)) << i;
        EXPECT_EQ(read.Ways[i]->colors.Count, 4);
    }
    EXPECT_EQ(read.WorkPalette.GetColorRef(4), book.WorkPalette.GetColorRef(4));
    EXPECT_EQ(read.BasePalette.GetColorRef(4), book.BasePalette.GetColorRef(4));
    EXPECT_EQ(read.WorkColors.Count, 4);
    // Compares the stored indices and not the colours they stand for, so a colour table set on the
    // read image plays no part.
    for (int y = 0; y < 10; ++y)
        ASSERT_EQ(memcmp(readImage.constScanLine(y), image.constScanLine(y), 20), 0) << "row " << y;
}

TEST_F(ColorWayBookTest, BodiesWithoutWaysAndHostileBodies)
{
    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    // Written before any way is added, so the tile sizes in the body are still unset. The reader
    // has to accept that when the way count is 0, although with two ways a thumbnail width of 0 is
    // refused below.
    ASSERT_TRUE(book.WriteBody(empty));
    // Writing left the position at the end of the buffer; without the seek the reader would find
    // no bytes.
    empty.seek(0);
    TColorWayBook none;
    EXPECT_EQ(TColorWayBook::ReadBody(empty, 2, none), 0u) << "a body of no ways, sizes still unset";

    addWays(2);
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    ASSERT_TRUE(book.WriteBody(body));
    const QByteArray good = body.data();
    // Returns a copy of the good body with four bytes at the given offset replaced, lowest byte
    // first: 5000 is 0x1388 and goes in as 88 13 00 00. The good bytes stay as they are for the
    // next case.
    auto patched = [&](int at, uint32_t value) {
        QByteArray bytes = good;
        for (int b = 0; b < 4; ++b)
            bytes[at + b] = char(value >> (8 * b));
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The offsets follow the head of the body: the way count at 0, the thumbnail width at 4, the
    // height of the image pictures at 12 and that of the chip pictures at 16. Each case spoils one
    // thing in an otherwise good body.
    for (const Case& c : { Case { "31 ways", patched(0, 31) }, Case { "a negative way count", patched(0, 0x80000000u) },
             Case { "thumbnail 0 wide", patched(4, 0) }, Case { "image pictures 5000 high", patched(12, 5000) },
             Case { "chip pictures 2^31 high", patched(16, 0x7FFFFFFF) }, Case { "cut short", good.left(good.size() / 2) },
             Case { "cut in the head", good.left(10) } }) {
        QBuffer in;
        // The data has to be set before the buffer is opened, since QBuffer ignores setData while
        // it is open.
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        TColorWayBook into;
        EXPECT_EQ(TColorWayBook::ReadBody(in, 2, into), ErrReadFile) << c.what;
    }
}

// However wide the strip was dragged, the body holds a width its reader takes.
TEST_F(ColorWayBookTest, TheStripWidthIsWrittenWithinTheReadersBound)
{
    constexpr int32_t FileLimit = 4096; // the largest strip width a file holds
    addWays(1);
    struct Case {
        int32_t width;
        int32_t read;
    };
    // The limit itself must pass unchanged, and 4097, the first width past it, must come back as
    // 4096. Clamping while writing keeps the ways readable, where a reader that met a larger width
    // would refuse the body.
    for (const Case& c : { Case { 185, 185 }, Case { FileLimit, FileLimit },
             Case { FileLimit + 1, FileLimit }, Case { 100000, FileLimit } }) {
        book.StripWidth = c.width;
        QBuffer body;
        body.open(QIODevice::ReadWrite);
        ASSERT_TRUE(book.WriteBody(body));
        body.seek(0);
        TColorWayBook into;
        EXPECT_EQ(TColorWayBook::ReadBody(body, 2, into), 0u) << c.width;
        EXPECT_EQ(into.StripWidth, c.read) << c.width;
        EXPECT_EQ(into.Ways.size(), 1u) << c.width;
    }
}

TEST_F(ColorWayBookTest, AFailedReadLeavesTheBookAsItWas)
{
    addWays(2);
    const QString path = dir.filePath("bad.mcw");
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(300, '\x07'));
    // Closed before the read so that all 300 bytes are on disk and not in the buffer of the file
    // object.
    junk.close();
    QImage readImage = image;
    // Any error will do here; only the missing file below is tied to one code. The book and the
    // image passed in already have content, so a reader that filled them before it had checked the
    // file would be caught.
    EXPECT_NE(ReadColorWayFile(path, book, readImage), 0u);
    EXPECT_EQ(book.Ways.size(), 2u);
    EXPECT_EQ(readImage, image);
    EXPECT_EQ(ReadColorWayFile(dir.filePath("missing.mcw"), book, readImage), ErrOpenFile);
}

TEST(ComboFileNameTest, ExtensionsAppendedUnlessPresentExactly)
{
    // The comparison is case-sensitive, so SPRING.CMB gets a second extension. A name that is
    // nothing but the extension counts as a bare name and gets one too.
    for (auto [name, expected] : { std::pair { "spring", "spring.cmb" }, std::pair { "spring.cmb", "spring.cmb" },
             std::pair { ".cmb", ".cmb.cmb" }, std::pair { "SPRING.CMB", "SPRING.CMB.cmb" } })
        EXPECT_EQ(ComboFileName(name, ".cmb"), QString(expected)) << name;
    struct Row {
        bool magic;
        uint16_t version;
        int mode;
    };
    // Without the magic the mode is 0 whatever the version says, as the 303 of the first row
    // shows. With it, 209 still gives 0, 250 and 301 give 1, and 303 gives 2.
    for (const Row& row : { Row { false, 303, 0 }, Row { true, 209, 0 }, Row { true, 250, 1 }, Row { true, 301, 1 },
             Row { true, 303, 2 } })
        EXPECT_EQ(ComboRecordMode(row.magic, row.version), row.mode) << row.version;
}

} // namespace
