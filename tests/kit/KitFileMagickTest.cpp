// GraphicsMagick is opened when a picture first needs it. Without it (not
// installed, or a file of its name that is no library) the program still
// starts, its formats are refused as unknown, and the kit's own formats work.
#include "platform/kit/KitFile.h"
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"
#include "support/TestSupport.h"
#include "support/WithoutLibrary.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace kit;

namespace {

const char* const PictureFolderVariable = "LUMORA_TEST_MAGICK_PICTURES";

KitBitmap smallBitmap(int bpp)
{
    KitBitmap bmp;
    EXPECT_EQ(detail::allocate(bmp, 17, 5, bpp), Success);
    for (int32_t y = 0; y < bmp.height; ++y)
        for (int32_t x = 0; x < bmp.bytesPerLine; ++x)
            bmp.row(y)[x] = uint8_t(x * 13 + y * 7);
    if (bpp <= 8) {
        for (int i = 0; i < (1 << bpp); ++i)
            bmp.palette[i] = RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0 };
        bmp.colors = 1 << bpp;
    }
    return bmp;
}

// In the child: everything GraphicsMagick would do fails as an unknown
// format, every time it is asked, and leaves no file behind.
void checkWithoutMagick(const QString& folder)
{
    const QString pict = folder + QStringLiteral("/picture.pct");
    const QString png = folder + QStringLiteral("/picture.png");
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileInfo info;
        EXPECT_EQ(GetFileInfo(pict, info), ErrorFormat);
        KitBitmap loaded;
        EXPECT_EQ(LoadFile(pict, loaded, 0, nullptr), ErrorFormat);
        EXPECT_FALSE(loaded.allocated);
        const QString written = folder + QStringLiteral("/written%1").arg(attempt);
        EXPECT_EQ(SaveFile(written, smallBitmap(24), Pict, 24, 0), ErrorFormat);
        EXPECT_EQ(SaveFile(written, smallBitmap(8), Eps, 8, 0), ErrorFormat);
        EXPECT_FALSE(QFile::exists(written));
    }
    FileInfo info;
    ASSERT_EQ(GetFileInfo(png, info), Success);
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(png, loaded, 0, &info), Success);
    EXPECT_EQ(loaded.width, 17);
    EXPECT_EQ(SaveFile(folder + QStringLiteral("/again.tif"), loaded, Tiff, loaded.bitsPerPixel, 0), Success);
}

} // namespace

TEST(KitFileMagickMissing, ItsFormatsAreRefusedAndTheKitsOwnStillWork)
{
    if (lumora::test::InChildWithoutLibrary()) {
        checkWithoutMagick(QString::fromLocal8Bit(std::getenv(PictureFolderVariable)));
        return;
    }
    // The pictures are written while GraphicsMagick is there.
    lumora::test::ScratchDir dir;
    ASSERT_EQ(SaveFile(dir.file(QStringLiteral("picture.pct")), smallBitmap(24), Pict, 24, 0), Success);
    ASSERT_EQ(SaveFile(dir.file(QStringLiteral("picture.png")), smallBitmap(8), Png, 8, 0), Success);
    FileInfo info;
    ASSERT_EQ(GetFileInfo(dir.file(QStringLiteral("picture.pct")), info), Success);
    ASSERT_EQ(info.format, Pict);

    qputenv(PictureFolderVariable, QFile::encodeName(dir.path()));
    lumora::test::RunCurrentTestWithoutLibrary(LUMORA_MAGICK_LIBRARY);
    qunsetenv(PictureFolderVariable);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // the two pictures and the TIFF
}
