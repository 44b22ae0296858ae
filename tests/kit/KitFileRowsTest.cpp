// The row progress of loads: the row-wise readers report their rows a band
// at a time, in order, up to the last row; a load without one reports
// nothing, and a damaged file stops the reports where the rows stop. And
// full-colour loads into a row sink: the row-wise readers hand it each row
// once, as a whole load holds it, and keep no picture of their own.
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace kit;

namespace {

// 61 pixels of three bytes make 183, which is not a multiple of four, so row padding comes into
// play. 1500 rows are far more than the 257 reports allowed below, so reporting row by row would
// be caught.
constexpr int32_t Width = 61, Height = 1500;

// Makes the test pictures by saving a patterned bitmap at the given depth; a palette is passed for
// 8 bits alone. A failed ASSERT leaves this helper but not the test that called it.
void writeImage(const QString& path, FileFormat format, int bpp)
{
    KitBitmap bmp;
    RgbQuad palette[256] {};
    for (int i = 0; i < 256; ++i)
        palette[i] = RgbQuad { uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0 };
    ASSERT_EQ(CreateBitmap(bmp, MemoryConventional, Width, Height, bpp, bpp == 8 ? palette : nullptr), Success);
    // The fill covers the padding too. Neighbouring rows differ by one in every byte, so a row
    // delivered one place off cannot match.
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < bmp.bytesPerLine; ++x)
            bmp.row(y)[x] = uint8_t(x * 5 + y);
    ASSERT_EQ(SaveFile(path, bmp, format, bpp, 0), Success);
}

using Reports = std::vector<std::pair<int32_t, int32_t>>;

// The callback keeps a reference, so the list has to outlive the load that reports into it.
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
            // Strictly rising counts rule out a band that is reported twice or out of order.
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
    // Had the kit kept the earlier callback, these loads would add to the same list and the count
    // would grow.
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
    // The header stays in the first half, so the load can begin and then runs out of data part of
    // the way down.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    Reports reports;
    KitBitmap loaded;
    EXPECT_NE(LoadFile(path, loaded, 0, nullptr, recorder(reports)), Success);
    // The number of reports is left open, even none; what counts is that no report claims the last
    // row.
    for (const auto& report : reports)
        EXPECT_LT(report.first, Height);
}

// Keeps every row it is given, and how often each came.
class KeptRows final : public RowSink {
public:
    // Sizes the lists by height beforehand, so that rows may arrive in any order. The put count
    // and the order list are not reset, so use a new sink for each load.
    bool begin(int32_t width, int32_t height) override
    {
        ++begun;
        this->width = width;
        rows.assign(size_t(height), {});
        times.assign(size_t(height), 0);
        return true;
    }
    bool put(int32_t y, const uint8_t* row) override
    {
        // A row out of range is refused before it is counted. With refuseAfter at 10, ten rows are
        // kept and the eleventh is refused.
        if (y < 0 || y >= int32_t(rows.size()) || ++puts > refuseAfter)
            return false;
        ++times[size_t(y)];
        // Copies the pixels without padding, three bytes each, so nothing here depends on the
        // caller's row buffer after the call.
        rows[size_t(y)].assign(row, row + size_t(width) * 3);
        order.push_back(y);
        return true;
    }

    int begun = 0;
    int32_t width = 0;
    int puts = 0;
    // Far above the 1500 rows of a picture, so a sink refuses nothing for count unless a test
    // lowers it.
    int refuseAfter = 1 << 30;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<int> times;
    std::vector<int32_t> order;
};

TEST(KitFileRows, FullColourRowsGoToTheSinkOnceEachAsAWholeLoadHoldsThem)
{
    const lumora::test::ScratchDir scratch;
    const struct {
        const char* name;
        FileFormat format;
        bool bottomUp;
    } cases[] = {
        { "c.jpg", Jpeg, false }, { "c.png", Png, false }, { "c.tif", Tiff, false }, { "c.bmp", Bmp, false },
        { "c.tga", Tga, false }, { "up.tga", Tga, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.file(c.name);
        writeImage(path, c.format, 24);
        if (c.bottomUp) {
            // The descriptor's top-down bit cleared: the stored rows run from the bottom.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Byte 17 of a Targa header is the image descriptor. The pixel data is untouched, so
            // the picture now reads upside down; the whole load below uses the same changed file
            // and serves as a matching reference.
            ASSERT_TRUE(file.seek(17));
            ASSERT_TRUE(file.putChar(0));
        }
        KitBitmap whole;
        ASSERT_EQ(LoadFile(path, whole, 24, nullptr), Success);
        KeptRows sink;
        Reports reports;
        KitBitmap left;
        ASSERT_EQ(LoadFileRows(path, sink, left, recorder(reports)), Success);
        EXPECT_FALSE(left.allocated);
        EXPECT_EQ(sink.begun, 1);
        ASSERT_EQ(sink.rows.size(), size_t(Height));
        int wrong = 0;
        // Counts bad rows so that a fault gives one failure and not up to 1500. The comparison
        // runs when the row came exactly once, so there is data to compare.
        for (int32_t y = 0; y < Height; ++y)
            wrong += sink.times[size_t(y)] != 1
                || std::memcmp(sink.rows[size_t(y)].data(), whole.row(y), size_t(Width) * 3) != 0;
        EXPECT_EQ(wrong, 0);
        // y counts from the top of the picture while the rows come in file order, so a bottom-up
        // file delivers row 1499 first.
        EXPECT_EQ(sink.order.front(), c.bottomUp ? Height - 1 : 0);
        // The bar still follows the rows.
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().first, Height);
    }
}

TEST(KitFileRows, PalettePicturesLoadWholeAndTheSinkHearsNothing)
{
    const lumora::test::ScratchDir scratch;
    for (const auto& [name, format] : { std::pair { "p.png", Png }, std::pair { "p.gif", Gif } }) {
        SCOPED_TRACE(name);
        const QString path = scratch.file(name);
        writeImage(path, format, 8);
        KitBitmap expected, loaded;
        // Expected at 24 bits, because LoadFileRows hands back full colour even for a palette
        // picture.
        ASSERT_EQ(LoadFile(path, expected, 24, nullptr), Success);
        KeptRows sink;
        ASSERT_EQ(LoadFileRows(path, sink, loaded), Success);
        EXPECT_EQ(sink.begun, 0);
        ASSERT_TRUE(loaded.allocated);
        EXPECT_EQ(loaded.bitsPerPixel, 24);
        EXPECT_EQ(std::memcmp(loaded.pixels.data(), expected.pixels.data(), expected.pixels.size()), 0);
    }
}

TEST(KitFileRows, ACutFileOrARefusingSinkFailsTheLoad)
{
    const lumora::test::ScratchDir scratch;
    for (const auto& [name, format] : { std::pair { "cut.jpg", Jpeg }, std::pair { "cut.png", Png } }) {
        SCOPED_TRACE(name);
        const QString path = scratch.file(name);
        writeImage(path, format, 24);
        KeptRows refusing;
        refusing.refuseAfter = 10;
        KitBitmap left;
        // The file is still whole here, so the failure can come from the sink alone; a refused row
        // is reported as lack of memory.
        EXPECT_EQ(LoadFileRows(path, refusing, left), ErrorNoMemory);
        EXPECT_FALSE(left.allocated);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
        file.close();
        // A new sink with no limit, so that this time the cut file is what makes the load fail.
        KeptRows sink;
        EXPECT_NE(LoadFileRows(path, sink, left), Success);
        EXPECT_FALSE(left.allocated);
    }
}

} // namespace
