// Nearest-neighbour rows read straight from the tiles: the pixels are those
// of the image at the sampled places, blank tiles give their background, and
// no tile the reader brought in stays in memory after it.
#include "imaging/SampledRows.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SampledRows, GiveThePixelsAtTheSampledPlacesAndLeaveNoTileBehind)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    for (const uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        SCOPED_TRACE(bpp);
        // 3 x 3 tiles: the right one of the top row and the middle one painted, the rest blank.
        TUnionBitmap image;
        RGBQUAD palette[256] {};
        ASSERT_TRUE(image.Create(1100, 1000, bpp == 8 ? palette : nullptr, bpp));
        const int bytes = bpp / 8;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < 960; ++y) {
            const int32_t left = y < 480 ? 960 : 480, right = y < 480 ? 1100 : 960;
            uint8_t* row = image.ReadLineSpan(y, left, right - left);
            ASSERT_NE(row, nullptr);
            for (int32_t x = left; x < right; ++x)
                for (int b = 0; b < bytes; ++b)
                    row[size_t(x) * bytes + b] = uint8_t(x * 7 + y * 3 + b);
            image.WriteLineSpan(y, left, right - left);
        }
        // The whole image as line access gives it, blank tiles filled.
        std::vector<uint8_t> whole(size_t(1100) * 1000 * bytes);
        for (int32_t y = 0; y < 1000; ++y)
            std::copy_n(image.ReadLine(y), 1100 * bytes, whole.begin() + ptrdiff_t(y) * 1100 * bytes);
        image.EndLineAccess();
        ASSERT_TRUE(image.PageOutAll());
        struct Size {
            int32_t width, height, columns;
        };
        for (const Size& size : { Size { 275, 250, -1 }, Size { 1100, 1000, 600 }, Size { 3300, 7, 50 } }) {
            SCOPED_TRACE(size.width);
            const int32_t columns = size.columns < 0 ? size.width : size.columns;
            {
                TSampledRows rows(image, size.width, size.height, size.columns);
                std::vector<uint8_t> row(size_t(columns) * bytes);
                for (int32_t y = 0; y < size.height; ++y) {
                    ASSERT_TRUE(rows.Read(y, row.data()));
                    const int32_t sy = int32_t(int64_t(y) * 1000 / size.height);
                    for (int32_t x = 0; x < columns; ++x) {
                        const int32_t sx = int32_t(int64_t(x) * 1100 / size.width);
                        for (int b = 0; b < bytes; ++b)
                            ASSERT_EQ(row[size_t(x) * bytes + b], whole[(size_t(sy) * 1100 + sx) * bytes + b])
                                << x << "," << y;
                    }
                }
            }
            for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile)
                EXPECT_FALSE(image.IsTileAllocated(tile, 0)) << tile;
        }
    }
}

} // namespace
