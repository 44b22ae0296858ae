/*
 * Checks how fabrics for the 3D mapping are made from a single colour or a picture file, assigned
 * to slots, deleted, and listed for choosing. A file first goes through LoadFabricPicture into a
 * TUnionBitmap, and MakeFabricFromImage turns that into a TFabricData with HLS pixels. Slots refer
 * to fabrics by number, so deleting one changes the numbers in the slots. Expected colours are
 * computed with the kit's own conversion, and the files are written to temporary directories.
 */
#include "Mapping3DFixtures.h"

#include "colour/Palette.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "mapping3d/FabricSource.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/PatternListing.h"
#include "platform/kit/KitColor.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace m3d;

namespace {

// Takes the channels in the order blue, green, red, the reverse of QColor's, so QColor(10, 20, 30)
// is checked as hlsOf(30, 20, 10).
std::array<uint8_t, 3> hlsOf(uint8_t b, uint8_t g, uint8_t r)
{
    const uint8_t bgr[3] = { b, g, r };
    std::array<uint8_t, 3> out {};
    kit::ConvertColorSpace(bgr, out.data(), 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    return out;
}

// Rows are stepped by BytesPerLine, since a row may be longer than three bytes per pixel: a width
// of 3 uses 9 bytes before any padding.
std::array<uint8_t, 3> fabricPixel(const TFabricData& f, int x, int y)
{
    const uint8_t* p = f.Bitmap->Bits + size_t(y) * size_t(f.Bitmap->BytesPerLine) + size_t(x) * 3;
    return { p[0], p[1], p[2] };
}

} // namespace

// A ratio may be 1 to 1000 and otherwise becomes 100; a shadow may be 1 to 160 and otherwise
// becomes 80. Values are replaced, not clamped: 161 as a shadow gives 80, not 160. Empty text and
// text that is no number count as out of range.
TEST(FabricSource, EditValuesOutOfRangeStoreTheirDefaults)
{
    struct Case {
        const char* text;
        int32_t ratio;
        int32_t shadow;
    };
    for (const Case& c : { Case { "0", 100, 80 }, Case { "1001", 100, 80 }, Case { "1000", 1000, 80 },
             Case { "161", 161, 80 }, Case { "160", 160, 160 }, Case { "1", 1, 1 }, Case { "", 100, 80 },
             Case { "x", 100, 80 }, Case { "-5", 100, 80 } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TFabric3DForm::RatioOf(QString::fromLatin1(c.text)), c.ratio);
        EXPECT_EQ(TFabric3DForm::ShadowOf(QString::fromLatin1(c.text)), c.shadow);
    }
}

TEST(FabricSource, OneColourFabricIsUniformAndFindsItsPaletteEntry)
{
    TFabricData f;
    ASSERT_TRUE(MakeOneColorFabric(0xFF0000 /* red: blue low byte 0 */, f));
    EXPECT_EQ(f.Width, 1248);
    EXPECT_EQ(f.Height, 1760);
    const auto red = hlsOf(0, 0, 255);
    EXPECT_EQ(fabricPixel(f, 0, 0), red);
    EXPECT_EQ(fabricPixel(f, 1247, 1759), red);
    EXPECT_EQ(f.Mean, red[0]);
    // Red stands at entries 1 and 7 among green ones, so the result 7 shows that the search starts
    // at 2.
    std::vector<uint32_t> colours(256, 0x00FF00);
    colours[7] = 0xFF0000;
    colours[1] = 0xFF0000;  // entries below 2 are not searched
    EXPECT_EQ(FindFabricPaletteEntry(f, colours.data()), 7);
    // Changes the lowest bit in the first byte of pixel 500 in the top row. A fabric has a palette
    // entry only while all its pixels are equal, so the search now gives -1.
    f.Bitmap->Bits[3 * 500] ^= 1;
    EXPECT_EQ(FindFabricPaletteEntry(f, colours.data()), -1) << "one different pixel";
}

TEST(FabricSource, FabricsFromBmpPngAndVazFiles)
{
    lumora::test::ScratchDir dir;
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(QColor(10, 20, 30));
    // The one different pixel is in the bottom right corner, so rows read upside down or columns
    // read in reverse would show.
    picture.setPixelColor(2, 1, QColor(200, 100, 50));
    ASSERT_TRUE(picture.save(dir.file("cloth.bmp")));
    ASSERT_TRUE(picture.save(dir.file("cloth.png")));
    // A 256-colour design of index 5 with one pixel of index 6.
    {
        TPalette palette;
        palette.GetColorData(5).SetRGB(10, 20, 30);
        palette.GetColorData(6).SetRGB(200, 100, 50);
        TUnionBitmap image;
        image.PageFileOnDemand = true;
        // RGBQUAD holds blue, green, red, so the numbers stand in the reverse order of the
        // palette's SetRGB calls above. Both describe the same two colours.
        std::array<RGBQUAD, 256> quads {};
        quads[5] = { 30, 20, 10, 0 };
        quads[6] = { 50, 100, 200, 0 };
        ASSERT_TRUE(image.Create(3, 2, quads.data(), 8));
        image.FillRect(kit::paletteIndexColor(5), 0, 0, 3, 2);
        // The right and bottom limits are exclusive: 2, 1, 3, 2 fills the single pixel (2, 1).
        image.FillRect(kit::paletteIndexColor(6), 2, 1, 3, 2);
        DesignFileHeader header;
        header.SetVersion(DesignVersionCurrent);
        header.CanvasSize.Width = 3;
        header.CanvasSize.Height = 2;
        header.BitsPerPixel = 8;
        TSarvikBitmap tag;
        tag.Create(80, 100, nullptr, 24);
        // The QFile lives inside this block, so it is closed and its data written out before the
        // loop below reads the file.
        QFile file(dir.file("cloth.vaz"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(SaveToSarvikFile(file, palette, header, nullptr, &image, tag));
    }
    for (const char* name : { "cloth.bmp", "cloth.png", "cloth.vaz" }) {
        SCOPED_TRACE(name);
        TUnionBitmap image;
        ASSERT_EQ(LoadFabricPicture(dir.file(QString::fromLatin1(name)), image), 0u);
        TFabricData f;
        ASSERT_EQ(MakeFabricFromImage(image, f), 0u);
        EXPECT_EQ(f.Width, 3);
        EXPECT_EQ(f.Height, 2);
        EXPECT_EQ(fabricPixel(f, 0, 0), hlsOf(30, 20, 10));
        EXPECT_EQ(fabricPixel(f, 2, 1), hlsOf(50, 100, 200));
    }
    TUnionBitmap missing;
    EXPECT_NE(LoadFabricPicture(dir.file("none.png"), missing), 0u);
    lumora::test::writeFile(dir.file("plan.dxf"), "0\nSECTION\n");
    TUnionBitmap drawing;
    EXPECT_NE(LoadFabricPicture(dir.file("plan.dxf"), drawing), 0u) << "a drawing is no fabric";
}

TEST(FabricSource, DeletingAFabricEmptiesItsGroupsAndRenumbersLaterOnes)
{
    TData3D d;
    for (int i = 0; i < 3; ++i)
        d.Fabrics.push_back(makeFabric(1, 1, [i](int, int) { return std::array<int, 3> { i, 0, 0 }; }));
    ASSERT_TRUE(d.SetSlotFabric(0, 1));
    ASSERT_TRUE(d.SetSlotFabric(1, 2));
    ASSERT_TRUE(d.SetSlotFabric(2, 3));
    EXPECT_FALSE(d.SetSlotFabric(3, 4)) << "no fabric D";
    d.Slots[0].RatioX = 300;
    // The argument is an index from 0, while slots count fabrics from 1. Deleting index 0 empties
    // slot 0, which used fabric 1, and lowers numbers 2 and 3 by one.
    d.DeleteFabric(0);
    EXPECT_EQ(d.Slots[0].FabricNo, 0);
    EXPECT_EQ(d.Slots[0].Bitmap, nullptr);
    EXPECT_EQ(d.Slots[1].FabricNo, 1);
    EXPECT_EQ(d.Slots[1].Bitmap, d.Fabrics[0].Bitmap.get());
    EXPECT_EQ(d.Slots[2].FabricNo, 2);
    // Each fabric's first byte is its original index, so 2 proves that slot 2 still shows the same
    // cloth under its new number.
    EXPECT_EQ(d.Slots[2].Bitmap->Bits[0], 2);
    ASSERT_TRUE(d.SetSlotFabric(2, 0));
    EXPECT_EQ(d.Slots[2].RatioX, 100);
    EXPECT_EQ(d.Slots[2].SmoothRatio, 0.8);
}

TEST(FabricSource, PatternListColumnsAndUnreadableFilesLeftOut)
{
    struct Size {
        int64_t bytes;
        const char* text;
    };
    // The size is bytes / 1024 written with as many decimals as it needs: 1000 / 1024 is
    // 0.9765625.
    for (const Size& c : { Size { 0, "0KB" }, Size { 1024, "1KB" }, Size { 1536, "1.5KB" },
             Size { 1000, "0.9765625KB" }, Size { 1234567, "1205.6318359375KB" } })
        EXPECT_EQ(PatternSizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    const QDateTime written(QDate(2011, 2, 3), QTime(9, 5, 59));
    // Month, day, hour and minute have no leading zeros and the seconds are dropped, so 9:05:59
    // shows as 9:5.
    EXPECT_EQ(PatternDateText(written.toSecsSinceEpoch()), QStringLiteral("2011-2-3  9:5"));
    EXPECT_EQ(PatternDateText(-1), QString());

    // A 160 x 40 picture, a file of that type the kit cannot read, and a
    // picture of another type: only the first is listed, its thumbnail
    // scaled into the top-left corner by half.
    QTemporaryDir dir;
    QImage wide(160, 40, QImage::Format_RGB888);
    wide.fill(QColor(10, 200, 30));
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png"))));
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    // Closing writes the buffered text to disk, so the listing finds a file with unreadable
    // content and not an empty one.
    junk.close();
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("other.bmp"))));
    std::vector<int> progress;
    const std::vector<TPatternFile> files
        = ListPatternFiles(dir.path(), QStringLiteral("*.png"), [&progress](int p) { progress.push_back(p); });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Name, QStringLiteral("wide.png"));
    EXPECT_EQ(files[0].Size, QFileInfo(dir.filePath(QStringLiteral("wide.png"))).size());
    EXPECT_GT(files[0].ModifiedSeconds, 0);
    // Progress is reported per matching file as a percentage of files already done: two PNG files
    // give 0 and 50. The unreadable one counts too, though it is not listed, and no 100 is sent.
    EXPECT_EQ(progress, (std::vector<int> { 0, 50 }));
    ASSERT_EQ(files[0].Tag.size(), QSize(PatternTagWidth, PatternTagHeight));
    // 160 x 40 halved is 80 x 20, so (79, 19) is the picture's last pixel and row 20 is already
    // white background.
    EXPECT_EQ(files[0].Tag.pixelColor(79, 19), QColor(10, 200, 30));
    EXPECT_EQ(files[0].Tag.pixelColor(79, 20), QColor(Qt::white));
}
