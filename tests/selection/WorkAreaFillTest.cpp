// The seeded fill and the mask builder against per-pixel references on
// small images made here.
#include "selection/WorkAreaFill.h"

#include "selection/PixelTests.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>

namespace {

// An image whose pixel (x, y) is value(x, y): an index, or 0x00BBGGRR.
std::unique_ptr<TUnionBitmap> makeImage(int bpp, int32_t w, int32_t h, const std::function<uint32_t(int, int)>& value)
{
    auto image = std::make_unique<TUnionBitmap>();
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
    EXPECT_TRUE(image->Create(w, h, bpp == 8 ? grey : nullptr, uint16_t(bpp)));
    EXPECT_TRUE(image->BeginLineAccess());
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = image->ReadLine(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            if (bpp == 8) {
                row[x] = uint8_t(v);
            } else {
                row[3 * x] = uint8_t(v >> 16);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v);
            }
        }
        image->WriteLine(y);
    }
    image->EndLineAccess();
    return image;
}

// The seed and every passing pixel 4-connected to it through passing pixels.
QRegion referenceFill(TUnionBitmap& image, const QRect& area, QPoint seed,
    const std::function<bool(const uint8_t*, int)>& test)
{
    std::vector<std::vector<uint8_t>> rows;
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        rows.emplace_back(row, row + image.GetBytesPerLine());
    }
    image.EndLineAccess();
    std::vector<bool> seen(size_t(image.Width) * size_t(image.Height));
    std::deque<QPoint> queue { seed };
    seen[size_t(seed.y()) * image.Width + size_t(seed.x())] = true;
    QRegion region;
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop_front();
        region += QRect(p, QSize(1, 1));
        for (const QPoint step : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
            const QPoint q = p + step;
            if (!area.contains(q) || seen[size_t(q.y()) * image.Width + size_t(q.x())])
                continue;
            if (!test(rows[size_t(q.y())].data(), q.x()))
                continue;
            seen[size_t(q.y()) * image.Width + size_t(q.x())] = true;
            queue.push_back(q);
        }
    }
    return region;
}

} // namespace

TEST(WorkAreaFillTest, FillEqualsTheConnectedReferenceOnRandomImages)
{
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int32_t w = 8 + int32_t(random() % 60), h = 5 + int32_t(random() % 40);
        const int colours = 2 + int(random() % 3);
        auto image = makeImage(8, w, h, [&](int, int) { return random() % colours; });
        const QPoint seed(int(random() % w), int(random() % h));
        const uint8_t index = uint8_t(image->GetPixel(seed.x(), seed.y()));
        TMessageCode error = 1;
        const TCoveredArea whole = WholeImageArea(*image);
        // Single: the seed's own colour.
        EXPECT_EQ(FillArea(*image, nullptr, whole, seed, IsSeedIndex { index }, error),
            referenceFill(*image, whole.Area, seed, [&](const uint8_t* row, int x) { return row[x] == index; }));
        EXPECT_EQ(error, NoError);
        // Border: bounded by another colour, the seed taken although it fails.
        const uint8_t bound = uint8_t((index + 1) % colours);
        EXPECT_EQ(FillArea(*image, nullptr, whole, seed, IsNotSeedIndex { index }, error),
            referenceFill(*image, whole.Area, seed, [&](const uint8_t* row, int x) { return row[x] != index; }));
        EXPECT_EQ(FillArea(*image, nullptr, whole, seed, IsNotSeedIndex { bound }, error),
            referenceFill(*image, whole.Area, seed, [&](const uint8_t* row, int x) { return row[x] != bound; }));
    }
}

TEST(WorkAreaFillTest, FillKeepsToItsAreaAndMovesItsResult)
{
    // Two blocks touching at a corner only are not joined.
    auto corner = makeImage(8, 10, 10, [](int x, int y) { return (x < 5) == (y < 5) ? 4u : 9u; });
    TMessageCode error = 1;
    EXPECT_EQ(FillArea(*corner, nullptr, WholeImageArea(*corner), QPoint(1, 1), IsSeedIndex { 4 }, error),
        QRegion(0, 0, 5, 5));
    // A fill confined by the image edges, of one colour, is one rectangle.
    auto solid = makeImage(24, 33, 21, [](int, int) { return 0x123456u; });
    const QRegion all = FillArea(*solid, nullptr, WholeImageArea(*solid), QPoint(20, 3), IsSeedColor { 0x123456u }, error);
    EXPECT_EQ(all, QRegion(0, 0, 33, 21));
    EXPECT_EQ(all.rectCount(), 1);
    // The right half as the covered area, moved 7 to the right: nothing
    // left of it is visited.
    const TCoveredArea half { QRect(16, 0, 17, 21), QPoint(7, 0) };
    EXPECT_EQ(FillArea(*solid, nullptr, half, QPoint(20, 3), IsSeedColor { 0x123456u }, error), QRegion(23, 0, 17, 21));
    // A seed outside the area builds nothing.
    EXPECT_TRUE(FillArea(*solid, nullptr, half, QPoint(3, 3), IsSeedColor { 0x123456u }, error).isEmpty());
    EXPECT_EQ(error, NoError);
}

TEST(WorkAreaFillTest, FillOnALayerSkipsMaskedPixels)
{
    auto image = makeImage(24, 16, 4, [](int, int) { return 0x00FF00u; });
    // The layer mask keeps column 8 out on every row.
    TUnionBitmap mask;
    ASSERT_TRUE(mask.Create(16, 4, nullptr, 1));
    ASSERT_TRUE(mask.BeginLineAccess());
    for (int32_t y = 0; y < 4; ++y) {
        uint8_t* row = mask.ReadLine(y);
        row[0] = 0;
        row[1] = 0x80;
        mask.WriteLine(y);
    }
    mask.EndLineAccess();
    TMessageCode error = 1;
    const OnLayer<IsSeedColor> test { IsSeedColor { 0x00FF00u } };
    EXPECT_EQ(FillArea(*image, &mask, WholeImageArea(*image), QPoint(2, 2), test, error), QRegion(0, 0, 8, 4));
}

TEST(WorkAreaFillTest, CombsAndCheckerboardsFillByTheirRuns)
{
    // A comb: the top row and every other column. Its many one-pixel runs
    // join into one rectangle per tooth.
    auto comb = makeImage(8, 400, 300, [](int x, int y) { return y == 0 || x % 2 == 0 ? 5u : 6u; });
    TMessageCode error = 1;
    QRegion teeth(0, 0, 400, 1);
    for (int x = 0; x < 400; x += 2)
        teeth += QRect(x, 0, 1, 300);
    EXPECT_EQ(FillArea(*comb, nullptr, WholeImageArea(*comb), QPoint(398, 299), IsSeedIndex { 5 }, error), teeth);
    // Diagonal neighbours do not join: on a checkerboard the seed is alone.
    auto board = makeImage(8, 60, 60, [](int x, int y) { return uint32_t((x + y) & 1); });
    EXPECT_EQ(FillArea(*board, nullptr, WholeImageArea(*board), QPoint(0, 0), IsSeedIndex { 0 }, error),
        QRegion(0, 0, 1, 1));
}

TEST(WorkAreaFillTest, MaskBuilderMarksEveryPassingPixelOfItsArea)
{
    std::mt19937 random(9);
    auto image = makeImage(24, 45, 17, [&](int, int) { return (random() % 2) ? 0x808080u : uint32_t(random() & 0xFFFFFF); });
    const InRGBRange test { RGBBoundsFor(0x808080u, 20) };
    struct Case {
        QRect area;
        QPoint offset;
    };
    // The whole image, and a half moved into a wider mask at an odd column.
    const Case cases[] = { { QRect(0, 0, 45, 17), QPoint(0, 0) }, { QRect(20, 0, 25, 17), QPoint(-17, 3) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x());
        TSarvikBitmap row;
        ASSERT_TRUE(row.Create(50, 1, nullptr, 1));
        QRegion region;
        ASSERT_TRUE(MaskRegion(*image, TCoveredArea { c.area, c.offset }, row, test, region));
        QRegion expected;
        for (int32_t y = c.area.top(); y <= c.area.bottom(); ++y)
            for (int32_t x = c.area.left(); x <= c.area.right(); ++x) {
                const uint32_t v = image->GetPixel(x, y);
                const int r = int(v & 0xFF), g = int((v >> 8) & 0xFF), b = int(v >> 16);
                if (std::abs(r - 128) <= 25 && std::abs(g - 128) <= 25 && std::abs(b - 128) <= 25)
                    expected += QRect(QPoint(x, y) + c.offset, QSize(1, 1));
            }
        EXPECT_TRUE(region.xored(expected).isEmpty());
    }
}
