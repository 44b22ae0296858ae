// The pattern image and mask of a pattern-filled path: the tile repeated
// from the box's corner, offsets, scales, quarter turns, what lies outside,
// and the small cases (no width, a tile scaled below a pixel).
#include "VecPaintTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecPatternMask.h"
#include "vector/VecPainter.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace vecpaint;

using Rgb = std::array<int, 3>;  // blue, green, red bytes

// A 4 x 3 tile whose pixel (x, y) holds the bytes (x, y, 7).
std::unique_ptr<TSarvikBitmap> numberedTile()
{
    auto tile = std::make_unique<TSarvikBitmap>();
    EXPECT_TRUE(tile->Create(4, 3, nullptr, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = tile->KitHandle.row(y) + 3 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7;
        }
    return tile;
}

std::unique_ptr<TVecData> patterned(const std::vector<QPointF>& corners)
{
    auto object = polygonPath(corners, true);
    object->HasPattern = 1;
    object->PatternTile = numberedTile();
    return object;
}

Rgb imageAt(const TVecData& o, int x, int y)
{
    const uint8_t* p = o.PatternImage->KitHandle.row(y) + 3 * x;
    return { p[0], p[1], p[2] };
}

int maskAt(const TVecData& o, int x, int y)
{
    return (o.PatternMask->KitHandle.row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

int mod(int v, int n)
{
    return ((v % n) + n) % n;
}

struct TileCase {
    const char* name;
    int angle, offsetX, offsetY, scaleX, scaleY;
    // The tile pixel that image pixel (j, i) shows.
    Rgb (*expected)(int j, int i);
};

class PatternTiling : public testing::TestWithParam<TileCase> {};

TEST_P(PatternTiling, InsidePixelsShowTheTileAndOutsideIsBlack)
{
    const TileCase& c = GetParam();
    // A triangle over a 9 x 7 box at (10, 20): a corner of the box is outside.
    auto object = patterned({ { 10, 20 }, { 19, 20 }, { 10, 27 } });
    object->PatternAngle = c.angle;
    object->PatternOffsetX = c.offsetX;
    object->PatternOffsetY = c.offsetY;
    object->PatternScaleX = c.scaleX;
    object->PatternScaleY = c.scaleY;
    BuildObjectMask(*object);
    ASSERT_TRUE(object->PatternImage && object->PatternMask);
    ASSERT_EQ(object->PatternImage->Width, 9);
    ASSERT_EQ(object->PatternImage->Height, 7);
    ASSERT_EQ(object->PatternMask->Width, 9);
    int inside = 0;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j) {
            SCOPED_TRACE(testing::Message() << j << ", " << i);
            if (maskAt(*object, j, i) == 0) {
                ++inside;
                EXPECT_EQ(imageAt(*object, j, i), c.expected(j, i));
            } else {
                EXPECT_EQ(imageAt(*object, j, i), (Rgb { 0, 0, 0 }));
            }
        }
    EXPECT_EQ(maskAt(*object, 0, 0), 0);
    EXPECT_EQ(maskAt(*object, 8, 6), 1);
    EXPECT_GT(inside, 20);
    EXPECT_LT(inside, 45);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternTiling,
    testing::Values(
        TileCase { "RepeatsFromTheCorner", 0, 0, 0, 100, 100, [](int j, int i) { return Rgb { j % 4, i % 3, 7 }; } },
        TileCase { "Offsets", 0, 1, 2, 100, 100, [](int j, int i) { return Rgb { (j + 1) % 4, (i + 2) % 3, 7 }; } },
        TileCase { "NegativeOffsetsWrap", 0, -1, -4, 100, 100,
            [](int j, int i) { return Rgb { mod(j - 1, 4), mod(i - 4, 3), 7 }; } },
        TileCase { "QuarterTurn", 90, 0, 0, 100, 100, [](int j, int i) { return Rgb { i % 4, mod(-j, 3), 7 }; } }),
    [](const auto& info) { return std::string(info.param.name); });

// A tile shrunk is stretched half-tone: each pixel of the shrunk tile is
// about the mean of the tile pixels it covers. 50 % makes the 4 x 3 tile
// 2 x 1 (columns 0-1 and 2-3, all rows); 10 % would leave no pixel and keeps
// one, the mean of the whole tile.
TEST(BuildObjectMask, AShrunkTileShowsTheMeanOfThePixelsItCovers)
{
    struct Case {
        int scale;
        double x[2];  // the mean x of shrunk columns 0 and 1
    };
    for (const Case c : { Case { 50, { 0.5, 2.5 } }, Case { 10, { 1.5, 1.5 } } }) {
        SCOPED_TRACE(c.scale);
        auto object = patterned({ { 10, 20 }, { 19, 20 }, { 19, 27 }, { 10, 27 } });
        object->PatternScaleX = object->PatternScaleY = c.scale;
        BuildObjectMask(*object);
        ASSERT_TRUE(object->PatternImage && object->PatternMask);
        for (int j = 0; j < 4; ++j) {
            const Rgb p = imageAt(*object, j, 1);
            EXPECT_NEAR(p[0], c.x[size_t(j % 2)], 1.0) << j;
            EXPECT_NEAR(p[1], 1.0, 1.0) << j;
            EXPECT_EQ(p[2], 7) << j;
        }
    }
}

TEST(BuildObjectMask, ZeroWidthGivesAOnePixelMaskAndNoImagePixels)
{
    auto object = patterned({ { 5, 5 }, { 5, 30 } });
    BuildObjectMask(*object);
    ASSERT_TRUE(object->PatternMask && object->PatternImage);
    EXPECT_EQ(object->PatternMask->Width, 1);
    EXPECT_EQ(object->PatternMask->Height, 1);
    EXPECT_EQ(maskAt(*object, 0, 0), 1);
    EXPECT_EQ(object->PatternImage->Width, 0);
    EXPECT_TRUE(MaskedPatternImage(*object).isNull());
}

TEST(BuildObjectMask, RebuildsOnEveryCallAndNeedsATile)
{
    auto object = patterned({ { 0, 0 }, { 8, 0 }, { 8, 8 }, { 0, 8 } });
    BuildObjectMask(*object);
    EXPECT_EQ(imageAt(*object, 1, 0), (Rgb { 1, 0, 7 }));
    object->PatternAngle = 90;
    BuildObjectMask(*object);
    EXPECT_EQ(imageAt(*object, 1, 0), (Rgb { 0, 2, 7 }));
    auto bare = polygonPath({ { 0, 0 }, { 8, 0 }, { 8, 8 } }, true);
    BuildObjectMask(*bare);
    EXPECT_FALSE(bare->PatternImage);
}

TEST(BuildObjectMask, ThePainterDrawsTheTileInsideTheOutlineOnBothDepths)
{
    for (const int bpp : { 24, 8 }) {
        SCOPED_TRACE(bpp);
        auto object = patterned({ { 2, 2 }, { 22, 2 }, { 22, 22 }, { 2, 22 } });
        // A tile of red and blue columns.
        TSarvikBitmap& tile = *object->PatternTile;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t* p = tile.KitHandle.row(y) + 3 * x;
                p[0] = x < 2 ? 0 : 255, p[1] = 0, p[2] = x < 2 ? 255 : 0;
            }
        object->LineWidth = 0.5;
        object->LineColor = 0;
        BuildObjectMask(*object);
        kit::KitBitmap b = target(30, 30, bpp);
        gdi::DeviceContext dc(b);
        TVecPaintSettings s;
        if (bpp == 8)
            s.Palette = b.palette, s.PaletteCount = 5;
        TVecPainter(dc.painter(), s).Draw(*object);
        dc.endPaint();
        EXPECT_EQ(pixel(b, 6, 10), bpp == 8 ? 2u : 0x0000FFu);  // column 4 of the box: tile column 0
        EXPECT_EQ(pixel(b, 8, 10), bpp == 8 ? 3u : 0xFF0000u);
        EXPECT_TRUE(background(b, 26, 10));
    }
}

} // namespace
