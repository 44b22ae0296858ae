// Cells that end exactly on a tile's first column (x = 480) or one past it:
// the whole-canvas run reads those rows across the tile edge to their last
// pixel, so its picture is the one the core gives over the same pixels in
// memory, with no one-pixel column of wrong colours at the edge.
#include "Mapping3DFixtures.h"

#include "mapping3d/SimulationRun.h"
#include "platform/kit/KitColor.h"

#include <gtest/gtest.h>

using namespace m3d;

namespace {

constexpr int32_t Width = 700, Height = 260;
constexpr int32_t TileEdge = 480;

std::vector<uint8_t> toBgr(std::vector<uint8_t> rows, int32_t stride)
{
    for (int32_t y = 0; y < Height; ++y)
        kit::ConvertColorSpace(&rows[size_t(y) * size_t(stride)], &rows[size_t(y) * size_t(stride)], Width,
            kit::ColorSpaceHls, kit::ColorSpaceBgr);
    return rows;
}

TEST(SimulationTileEdge, CellsEndingOnTheTileEdgeReadTheirLastColumn)
{
    const int32_t stride = (Width * 3 + 3) / 4 * 4, maskStride = (Width + 31) / 32 * 4;
    uint32_t seed = 11;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 24; };
    std::vector<uint8_t> photo(size_t(stride) * Height);
    for (uint8_t& b : photo)
        b = uint8_t(next());
    // The mask marks pixels on both sides of the edge.
    std::vector<uint8_t> mask(size_t(maskStride) * Height, 0);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t i = TileEdge / 8 - 2; i < TileEdge / 8 + 2; ++i)
            mask[size_t(y) * size_t(maskStride) + size_t(i)] = uint8_t(next()) & 0x11;
    auto base = makeImage(Width, Height, 0);
    base->PutRect(photo.data(), stride, 0, 0, Width, Height);
    ASSERT_EQ(base->TileSize, TileEdge);
    auto maskImage = makeImage(Width, Height, 0, 1);
    maskImage->PutRect(mask.data(), maskStride, 0, 0, Width, Height);

    TData3D d;
    // Slot 0: the last column of cells ends at x = 480; slot 1: at x = 481.
    addGrid(d, makeGrid(7, 3, 80, 60, 0, 5), 0);
    addGrid(d, makeGrid(4, 3, 80, 60, TileEdge + 1 - 3 * 80, 130), 1);
    ASSERT_EQ(d.Grids[0].At(0, 6).X, TileEdge);
    ASSERT_EQ(d.Grids[1].At(0, 3).X, TileEdge + 1);
    for (int s = 0; s < 2; ++s) {
        d.Fabrics.push_back(makeFabric(31 + s, 23, [&](int x, int y) {
            return std::array<int, 3> { (x * 7 + s * 40) & 255, (y * 9 + 60) & 255, (x + y) * 3 & 255 };
        }));
        d.Slots[size_t(s)].FabricNo = s + 1;
        d.ResolveSlot(s);
    }

    for (const bool masked : { false, true }) {
        SCOPED_TRACE(masked ? "with a mask" : "without a mask");
        std::vector<uint8_t> target = photo;
        TSimulationContext context;
        context.Source = { photo.data(), Width, Height, stride };
        context.Target = { target.data(), Width, Height, stride };
        if (masked)
            context.Mask = { mask.data(), maskStride };
        context.SeeThroughMode = stGauze;
        TFabricSimulation core(d);
        ASSERT_TRUE(core.Run(context, d.Grids, false));
        const std::vector<uint8_t> expected = toBgr(target, stride);

        TSimulationRun run(d, *base, masked ? maskImage.get() : nullptr);
        run.SeeThroughMode = stGauze;
        ASSERT_EQ(run.Simulate(false), NoError);
        ASSERT_EQ(run.Target.size(), expected.size());
        // The columns either side of the edge, where a short read shows.
        int wrong = 0;
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = TileEdge - 2; x <= TileEdge + 2; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t at = size_t(y) * size_t(stride) + size_t(x) * 3 + size_t(k);
                    wrong += run.Target[at] != expected[at];
                }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(run.Target == expected);
        EXPECT_NE(run.Target, photo);
    }
}

} // namespace
