// Rasterising random scenes tile by tile gives the very pixels recorded from
// a known-good build: any change to how tiles are set up, which objects a
// tile draws or how outlines are built must leave every byte alone.
#include "VecPaintTestSupport.h"

#include "support/PinHash.h"
#include "vector/VecPainter.h"
#include "vector/VecRasterize.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace vecpaint;

// A closed four-segment curve, handles bowed outward, or an open zigzag.
std::unique_ptr<TVecData> randomPath(std::mt19937& random, int width, int height)
{
    // Centres and open anchors may lie up to 20 pixels outside the picture, so some shapes are cut
    // by its edges. The recorded hashes depend on the order of the draws from the generator: a
    // draw added, dropped or moved shifts the values of what follows.
    std::uniform_real_distribution<double> x(-20, width + 20), y(-20, height + 20), radius(3, 60), jitter(0.6, 1.4);
    std::uniform_int_distribution<int> coin(0, 1), dash(0, 5), segments(1, 5);
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    const bool closed = coin(random);
    const int n = closed ? 4 : segments(random);
    object->Count = n;
    // Neighbouring segments share an anchor, so n cubic segments need 3n + 1 points: a closed
    // curve of 4 segments has 13.
    object->ResizePoints(3 * n + 1);
    const QPointF centre(x(random), y(random));
    const double r = radius(random);
    std::vector<QPointF> anchors;
    for (int i = 0; i <= n; ++i) {
        // The last anchor is a copy of the first, so the curve ends exactly where it began; a
        // newly jittered radius here would leave a gap.
        if (closed && i == n) {
            anchors.push_back(anchors.front());
            break;
        }
        const double a = 2 * std::numbers::pi * i / n;
        anchors.push_back(closed ? centre + QPointF(std::cos(a), std::sin(a)) * r * jitter(random)
                                 : QPointF(x(random), y(random)));
    }
    for (int i = 0; i < n; ++i) {
        const QPointF a = anchors[size_t(i)], b = anchors[size_t(i + 1)];
        // A closed curve bows along the line from the centre to the middle of the chord: with the
        // centre at (0, 0) and anchors (10, 0) and (0, 10) the middle is (5, 5) and the bow (2,
        // 2). An open path shifts both handles alike, by up to 16 pixels on either axis.
        const QPointF bow = closed ? ((a + b) / 2 - centre) * 0.4 : QPointF(jitter(random) - 1, 1 - jitter(random)) * 40;
        object->Points[size_t(3 * i)] = a;
        object->Points[size_t(3 * i + 1)] = a + (b - a) / 3 + bow;
        object->Points[size_t(3 * i + 2)] = a + (b - a) * 2 / 3 + bow;
    }
    // The loop writes the start of a segment and its two handles, so the final anchor, point 3n,
    // is still unset here.
    object->Points.back() = anchors.back();
    object->Closed = closed ? 1 : 0;
    // The coin is tossed for closed curves alone, so an open path takes one draw fewer from the
    // generator.
    object->Filled = closed && coin(random) ? 1 : 0;
    object->WindingFill = coin(random);
    // About one path in six is dashed, with a style from 1 to 4: a second draw of 3 gives 1 + 3 =
    // 4, one of 5 gives 1 + 1 = 2. Style 5 does not come up here; withCustomDashes sets it.
    object->DashStyle = dash(random) == 5 ? 1 + dash(random) % 4 : 0;
    object->RoundCaps = coin(random);
    if (!closed && dash(random) == 0) {
        // The flag comes first because the next line dereferences ArrowCap, which an object
        // without this flag may not have.
        object->SetArrowFlag(0, 1);
        object->ArrowCap->Both = coin(random);
    }
    return object;
}

std::unique_ptr<TVecData> randomBox(std::mt19937& random, int width, int height)
{
    std::uniform_int_distribution<int> x(-20, width + 20), y(-20, height + 20), side(1, 80), coin(0, 1);
    auto object = std::make_unique<TVecData>(0);
    object->Kind = coin(random) ? VecRectangle : VecEllipse;
    const int left = x(random), top = y(random);
    // Right and bottom are the corner plus a side of at least 1, so the box is never empty.
    object->Bounds = { left, top, left + side(random), top + side(random) };
    object->Filled = coin(random);
    object->RoundCaps = coin(random);
    return object;
}

TVecList randomScene(unsigned seed, int width, int height, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lineWidth(0.3, 14);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    std::uniform_int_distribution<int> kind(0, 3), coin(0, 1);
    TVecList list;
    for (int i = 0; i < count; ++i) {
        auto object = kind(random) == 0 ? randomBox(random, width, height) : randomPath(random, width, height);
        object->LineWidth = lineWidth(random);
        object->LineColor = colour(random);
        object->FillColor = colour(random);
        object->AntiAlias = coin(random);
        // A box had its Bounds set outright; a curve has only its points so far.
        if (object->Kind == VecBezier)
            object->UpdateBounds();
        list.push_back(std::move(object));
    }
    return list;
}

uint64_t fnv1a(const kit::KitBitmap& b)
{
    // From the start the recorded hashes were taken with.
    return lumora::test::Fnv1a(1469598103934665603ull, b.pixels.data(), b.pixels.size());
}

kit::KitBitmap rasterisedInTiles(TVecList& list, int width, int height, int bpp, int tile)
{
    kit::KitBitmap picture = target(width, height, bpp);
    const int bytes = bpp / 8;
    for (int top = 0; top < height; top += tile)
        for (int left = 0; left < width; left += tile) {
            // The last column and row of tiles shrink to what is left: 260 pixels in tiles of 37
            // make seven full columns and one a single pixel wide.
            const int w = std::min(tile, width - left), h = std::min(tile, height - top);
            kit::KitBitmap part = target(w, h, bpp);
            // Remove keeps its default, so the list stays whole for the next tile.
            TVecRasterJob job;
            job.OriginX = left;
            job.OriginY = top;
            {
                gdi::DeviceContext dc(part);
                EXPECT_TRUE(RasterizeObjects(dc, list, job));
            }
            // Just the bytes of the w pixels are copied, row by row, because the lines of a tile
            // and of the picture can differ in length.
            for (int y = 0; y < h; ++y)
                std::copy_n(part.row(y), w * bytes, picture.row(top + y) + left * bytes);
        }
    return picture;
}

struct PinnedScene {
    unsigned Seed;
    int Bpp;
    int Tile;
    uint64_t Hash;  // FNV-1a of the picture's bytes
};

class RasterizePinned : public ::testing::TestWithParam<PinnedScene> {};

TEST_P(RasterizePinned, TilesGiveTheRecordedPixels)
{
    constexpr int Width = 260, Height = 190, Objects = 60;
    const PinnedScene scene = GetParam();
    TVecList list = randomScene(scene.Seed, Width, Height, Objects);
    const kit::KitBitmap picture = rasterisedInTiles(list, Width, Height, scene.Bpp, scene.Tile);
    EXPECT_EQ(fnv1a(picture), scene.Hash) << "seed " << scene.Seed << ", " << scene.Bpp << " bits, tile " << scene.Tile;
    // A picture left almost blank would hold fewer values, so a hash recorded from one could not
    // pass unnoticed.
    EXPECT_GT(values(picture).size(), 3u);
}

// Seed 1 stands here twice with one hash: a tile of 480 takes the whole 260 x 190 picture at once,
// a tile of 37 cuts it into 8 x 6 pieces, and both must give the same bytes.
INSTANTIATE_TEST_SUITE_P(Scenes, RasterizePinned,
    ::testing::Values(PinnedScene { 1, 24, 480, 6392665041723060962ull },
        PinnedScene { 1, 24, 37, 6392665041723060962ull }, PinnedScene { 2, 24, 64, 16825075948966424970ull },
        PinnedScene { 3, 24, 23, 9875435501827691537ull }, PinnedScene { 4, 8, 41, 1221309963114888160ull },
        PinnedScene { 5, 8, 480, 17442121102776455053ull }));

// The scenes with their dashed objects left out draw as recorded, tile by
// tile and on the screen's speed road; a custom dash keeps its pixel runs on
// the speed road, and with flat ends tile by tile too.
TVecList withoutDashes(TVecList list)
{
    // The list holds unique pointers and cannot be copied, so it is moved in and handed back.
    // Erasing keeps the order of the remaining objects, and with it which one is painted over
    // which.
    std::erase_if(list, [](const std::unique_ptr<TVecData>& object) { return object->DashStyle != 0; });
    return list;
}

// The dashed objects given custom dashes of 2, 4 or 6 entries (with flat
// ends when asked).
TVecList withCustomDashes(TVecList list, unsigned seed, bool flat = false)
{
    // This generator is separate from the scene's own. Asking for flat ends takes no draw from it,
    // so both variants of a seed get the same dash lengths.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pairs(1, 3);
    std::uniform_real_distribution<double> length(0.3, 5);
    for (auto& object : list) {
        if (object->DashStyle == 0)
            continue;
        object->DashStyle = 5;
        if (flat)
            object->RoundCaps = 0;
        object->DashCount = 2 * pairs(random);
        // All entries are filled, not just the first DashCount, so an object takes the same number
        // of draws whatever its count.
        for (double& entry : object->DashLengths)
            entry = length(random);
    }
    return list;
}

kit::KitBitmap paintedOnSpeedRoad(const TVecList& list, int width, int height, int bpp)
{
    kit::KitBitmap picture = target(width, height, bpp);
    TVecPaintSettings settings;
    settings.SpeedRoad = true;
    // Pixels of an 8-bit picture are palette indexes, so the painter is given the picture's
    // palette to work with.
    if (bpp == 8) {
        settings.Palette = picture.palette;
        settings.PaletteCount = 256;
    }
    gdi::DeviceContext dc(picture);
    TVecPainter painter(dc.painter(), settings);
    for (const auto& object : list)
        painter.Draw(*object);
    // The context is still in scope at the return, so painting is ended by hand; the tile loop
    // closes a block instead.
    dc.endPaint();
    return picture;
}

struct UndashedScene {
    unsigned Seed;
    int Bpp;
    uint64_t Tiles;  // rasterised in tiles of 41
    uint64_t Speed;  // on the speed road
    uint64_t SpeedCustom;  // on the speed road, its dashes custom
    uint64_t TilesFlatCustom;  // in tiles, its dashes custom with flat ends
};

class UndashedPinned : public ::testing::TestWithParam<UndashedScene> {};

TEST_P(UndashedPinned, SolidStrokesAndSpeedRoadCustomDashesGiveTheRecordedPixels)
{
    constexpr int Width = 260, Height = 190, Objects = 60;
    const UndashedScene scene = GetParam();
    // Each variant starts from a newly built scene of the same seed, because the helpers change
    // the objects they are given.
    TVecList solid = withoutDashes(randomScene(scene.Seed, Width, Height, Objects));
    EXPECT_EQ(fnv1a(rasterisedInTiles(solid, Width, Height, scene.Bpp, 41)), scene.Tiles) << scene.Seed;
    EXPECT_EQ(fnv1a(paintedOnSpeedRoad(solid, Width, Height, scene.Bpp)), scene.Speed) << scene.Seed;
    const TVecList custom = withCustomDashes(randomScene(scene.Seed, Width, Height, Objects), scene.Seed);
    EXPECT_EQ(fnv1a(paintedOnSpeedRoad(custom, Width, Height, scene.Bpp)), scene.SpeedCustom) << scene.Seed;
    TVecList flat = withCustomDashes(randomScene(scene.Seed, Width, Height, Objects), scene.Seed, true);
    EXPECT_EQ(fnv1a(rasterisedInTiles(flat, Width, Height, scene.Bpp, 41)), scene.TilesFlatCustom) << scene.Seed;
}

// The hashes stand in the order of the struct's fields. The checks do not stop at a failure, so
// the ones that fail together show which way of drawing has changed.
INSTANTIATE_TEST_SUITE_P(Scenes, UndashedPinned,
    ::testing::Values(UndashedScene { 1, 24, 1767814445405144183ull, 16358019931997207444ull, 11687960709939425854ull,
            897313286933886385ull },
        UndashedScene { 2, 24, 13078301392214371580ull, 8136936770666007087ull, 124284271513293486ull,
            17802696229997659050ull },
        UndashedScene { 3, 8, 13450879030104841269ull, 12843292145506073187ull, 4494714748148318798ull,
            4600028032314222209ull },
        UndashedScene { 4, 8, 12111744148680196130ull, 3535475440922681565ull, 3042932507006495056ull,
            857906705661890445ull }));

} // namespace
