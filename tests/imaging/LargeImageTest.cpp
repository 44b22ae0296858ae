// A design of the largest size designers work at: 20000 x 20000 pixels at 24
// bits (1.2 GB of level-0 pixels) must be made, written line by line, shown
// at fit zoom and undone on an ordinary machine.
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int32_t Side = 20000;
constexpr int FitView = 1080;

// Pixel (x, y) is B = x & 0xFF, G = x >> 8, R = y >> 7: the column exactly,
// the row to 128 pixels. White (never written) decodes to column 65535.
void decode(QRgb p, int32_t& x, int32_t& yBand)
{
    x = qBlue(p) | qGreen(p) << 8;
    yBand = qRed(p);
}

// One row per band of 128 rows, built once per band; rows are then copies.
void fillRow(std::vector<uint8_t>& band, int32_t y)
{
    if (y % 128 != 0 && !band.empty())
        return;
    band.resize(size_t(Side) * 3);
    for (int32_t x = 0; x < Side; ++x) {
        band[3 * size_t(x)] = uint8_t(x & 0xFF);
        band[3 * size_t(x) + 1] = uint8_t(x >> 8);
        band[3 * size_t(x) + 2] = uint8_t(y >> 7);
    }
}

class LargeImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Shadow memory for 1.6 GB of tiles and an unoptimised fill take
        // minutes under the address sanitizer; the same paths run there on
        // small images in the union bitmap tests.
        GTEST_SKIP() << "too slow and large under the address sanitizer";
#endif
        scratch.redirectUserFolders();
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(LargeImageTest, FullSizeDesignIsFilledPaintedAtFitZoomAndUndone)
{
    TUnionBitmap design;
    ASSERT_TRUE(design.Create(Side, Side, nullptr, 24));
    ASSERT_TRUE(design.UndoManager);

    // Before-state: a black square in one tile, in its own undo step.
    design.UndoManager->BeginStep(0);
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 6789; y < 6799; ++y) {
        std::memset(design.ReadLineSpan(y, 12345, 10) + 3 * 12345, 0, 30);
        design.WriteLineSpan(y, 12345, 10);
    }
    design.EndLineAccess();

    // The whole image, line by line, in one step.
    design.UndoManager->BeginStep(0);
    ASSERT_TRUE(design.BeginLineAccess());
    std::vector<uint8_t> band;
    for (int32_t y = 0; y < Side; ++y) {
        fillRow(band, y);
        uint8_t* line = design.ReadLine(y);
        ASSERT_NE(line, nullptr) << y;
        std::memcpy(line, band.data(), band.size());
        design.WriteLine(y);
    }
    design.EndLineAccess();
    EXPECT_EQ(design.GetPixel(19999, 19999), 0x1F4E9Cu);  // B 31, G 78, R 156 as 0x00BBGGRR
    EXPECT_EQ(design.GetPixel(12345, 6790), uint32_t(6790 >> 7) | 0x30u << 8 | 0x39u << 16);

    // Fit zoom reads level 3; every view pixel shows the image near its
    // centre, so there is no gap, seam or stray blank tile.
    QImage view(FitView, FitView, QImage::Format_RGB32);
    view.fill(Qt::magenta);
    gdi::DeviceContext dc(view);
    ASSERT_EQ(design.PaintRect(&dc, FitView, FitView, 0, 0, Side, Side, true, nullptr, false), 1);
    EXPECT_EQ(design.PaintLevel, 3);
    const double perPixel = double(Side) / FitView;
    const double slack = perPixel + 8 + 1;
    int bad = 0;
    for (int Y = 0; Y < FitView && bad < 5; ++Y)
        for (int X = 0; X < FitView && bad < 5; ++X) {
            int32_t x = 0, band = 0;
            decode(view.pixel(X, Y), x, band);
            const double cx = (X + 0.5) * perPixel, cy = (Y + 0.5) * perPixel;
            if (std::abs(x - cx) > slack || band < int((cy - slack) / 128) || band > int((cy + slack) / 128)) {
                ADD_FAILURE() << "view " << X << "," << Y << " shows column " << x << ", band " << band;
                ++bad;
            }
        }

    // Undo brings back the before-state: blank but for the black square.
    ASSERT_TRUE(design.UndoManager->Undo());
    EXPECT_EQ(design.GetPixel(12345, 6789), 0u);
    EXPECT_EQ(design.GetPixel(12354, 6798), 0u);
    EXPECT_EQ(design.GetPixel(12355, 6798), 0xFFFFFFu);
    EXPECT_EQ(design.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(design.GetPixel(19999, 19999), 0xFFFFFFu);
    ASSERT_EQ(design.PaintRect(&dc, FitView, FitView, 0, 0, Side, Side, true, nullptr, false), 1);
    int notWhite = 0;
    for (int Y = 0; Y < FitView; ++Y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(view.constScanLine(Y));
        for (int X = 0; X < FitView; ++X)
            notWhite += row[X] != qRgb(255, 255, 255);
    }
    // The 10 x 10 square covers at most one view pixel at 1/18.5.
    EXPECT_LE(notWhite, 1);
}

} // namespace
