// The row progress of loads: the row-wise readers report their rows a band
// at a time, in order, up to the last row; a load without one reports
// nothing, and a damaged file stops the reports where the rows stop.
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kit;

namespace {

constexpr int32_t Width = 61, Height = 1500;

void writeImage(const QString& path, FileFormat format, int bpp)
{
    KitBitmap bmp;
    RgbQuad palette[256] {};
    for (int i = 0; i < 256; ++i)
        palette[i] = RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0 };
    ASSERT_EQ(CreateBitmap(bmp, MemoryConventional, Width, Height, bpp, bpp == 8 ? palette : nullptr), Success);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < bmp.bytesPerLine; ++x)
            bmp.row(y)[x] = uint8_t(x * 5 + y);
    ASSERT_EQ(SaveFile(path, bmp, format, bpp, 0), Success);
}

using Reports = std::vector<std::pair<int32_t, int32_t>>;

RowProgress recorder(Reports& reports)
{
    return [&reports](int32_t done, int32_t rows) { reports.emplace_back(done, rows); };
}

TEST(KitFileRows, RowWiseReadersReportTheirRowsInBandsUpToTheLast)
{
    const lumora::test::ScratchDir scratch;
    const struct {
        const char* name;
        FileFormat format;
        int bpp;
    } cases[] = {
        { "a.png", Png, 24 }, { "a8.png", Png, 8 }, { "a.tif", Tiff, 24 }, { "a.jpg", Jpeg, 24 },
        { "a.bmp", Bmp, 24 }, { "a.gif", Gif, 8 }, { "a.pcx", Pcx, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.file(c.name);
        writeImage(path, c.format, c.bpp);
        Reports reports;
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(path, loaded, 0, nullptr, recorder(reports)), Success);
        ASSERT_GT(reports.size(), 2u);
        // A band at a time, never a row at a time.
        EXPECT_LE(reports.size(), 257u);
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, Height);
            if (i > 0) {
                EXPECT_GT(reports[i].first, reports[i - 1].first);
            }
        }
        EXPECT_EQ(reports.back().first, Height);
    }
}

TEST(KitFileRows, ALoadWithoutProgressOrAfterOneReportsNothing)
{
    const lumora::test::ScratchDir scratch;
    const QString path = scratch.file("a.png");
    writeImage(path, Png, 24);
    Reports reports;
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(path, loaded, 0, nullptr, recorder(reports)), Success);
    const size_t first = reports.size();
    // The progress belonged to that load only.
    KitBitmap again, tile;
    ASSERT_EQ(LoadFile(path, again, 0, nullptr), Success);
    ASSERT_EQ(LoadFileTile(path, tile, 0, 0, 10, 10), Success);
    EXPECT_EQ(reports.size(), first);
}

TEST(KitFileRows, ADamagedFileStopsTheReportsShortOfTheLastRow)
{
    const lumora::test::ScratchDir scratch;
    const QString path = scratch.file("a.png");
    writeImage(path, Png, 24);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    Reports reports;
    KitBitmap loaded;
    EXPECT_NE(LoadFile(path, loaded, 0, nullptr, recorder(reports)), Success);
    for (const auto& report : reports)
        EXPECT_LT(report.first, Height);
}

} // namespace
