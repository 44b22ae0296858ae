// The whole-canvas run reads the photograph and its mask where they lie, a
// row span at a time across the union bitmaps' tiles: its picture is the
// one the core gives over the same pixels held in memory.
#include "Mapping3DFixtures.h"

#include "mapping3d/SimulationRun.h"
#include "platform/kit/KitColor.h"

#include <gtest/gtest.h>

using namespace m3d;

namespace {

// Wider and taller than one tile, with cells across the tile edges.
constexpr int32_t WideWidth = 1000, WideHeight = 520;

// Holds the same pixels twice: as plain vectors for the core and as union bitmaps for the run.
// Both copies must stay equal, or the comparison means nothing.
struct WideDesign {
    TData3D d;
    // Rows are rounded up to four bytes: 3000 bytes for the pixels, and 128 for the mask, whose
    // 1000 bits need 125.
    int32_t stride = (WideWidth * 3 + 3) / 4 * 4;
    int32_t maskStride = (WideWidth + 31) / 32 * 4;
    std::vector<uint8_t> photo, mask;
    std::unique_ptr<TUnionBitmap> base, maskImage;

    WideDesign()
    {
        uint32_t seed = 7;
        // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each run. The top
        // byte of the state is returned.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 24; };
        photo.resize(size_t(stride) * WideHeight);
        for (uint8_t& b : photo)
            b = uint8_t(next());
        mask.assign(size_t(maskStride) * WideHeight, 0);
        // Bytes 40 to 79 of a mask row cover columns 320 to 639, so the random protection lies in
        // the middle of the canvas.
        for (int32_t y = 300; y < 340; ++y)
            for (int32_t i = 40; i < 80; ++i)
                mask[size_t(y) * size_t(maskStride) + size_t(i)] = uint8_t(next());
        base = makeImage(WideWidth, WideHeight, 0);
        base->PutRect(photo.data(), stride, 0, 0, WideWidth, WideHeight);
        maskImage = makeImage(WideWidth, WideHeight, 0, 1);
        maskImage->PutRect(mask.data(), maskStride, 0, 0, WideWidth, WideHeight);
        TGridData grid = makeGrid(13, 7, 75, 80, 10, -20);
        // Each corner moves by -10 to 10 pixels. The remainder is cast to int32_t before 10 is
        // taken off, since unsigned arithmetic would wrap below zero.
        for (TCoordi& p : grid.Points)
            p.X += int32_t(next() % 21) - 10, p.Y += int32_t(next() % 21) - 10;
        addGrid(d, grid, 0);
        // This grid spans x 600 to 870 and y 300 to 480 and so lies partly over the first one,
        // with the other slot's fabric.
        addGrid(d, makeGrid(4, 4, 90, 60, 600, 300), 1);
        for (int s = 0; s < 2; ++s) {
            d.Fabrics.push_back(makeFabric(37 + s, 29, [&](int x, int y) {
                return std::array<int, 3> { (x * 7 + s * 40) & 255, (y * 9 + 60) & 255, (x + y) * 3 & 255 };
            }));
            d.Slots[size_t(s)].FabricNo = s + 1;
            d.ResolveSlot(s);
        }
        d.Slots[0].Average |= AverageEffectOff;
    }
};

// Takes the rows by value, so the caller's HLS pixels survive, and converts the copy in place.
std::vector<uint8_t> wideToBgr(std::vector<uint8_t> rows, int32_t stride)
{
    for (int32_t y = 0; y < WideHeight; ++y)
        kit::ConvertColorSpace(&rows[size_t(y) * size_t(stride)], &rows[size_t(y) * size_t(stride)], WideWidth,
            kit::ColorSpaceHls, kit::ColorSpaceBgr);
    return rows;
}

} // namespace

TEST(SimulationRun, ReadsPhotographAndMaskRowByRowAsTheCoreReadsMemory)
{
    WideDesign design;
    const std::array<uint8_t, 3> background { 0x30, 0x20, 0x10 };  // blue, green, red
    for (int mode : { int(stOff), int(stGauze), int(stOverlap) }) {
        SCOPED_TRACE(mode);
        // The target starts as the photograph, so pixels the core does not paint keep their value.
        std::vector<uint8_t> target = design.photo;
        TSimulationContext context;
        context.Source = { design.photo.data(), WideWidth, WideHeight, design.stride };
        context.Target = { target.data(), WideWidth, WideHeight, design.stride };
        context.Mask = { design.mask.data(), design.maskStride };
        context.SeeThroughMode = mode;
        kit::ConvertColorSpace(background.data(), context.Background.data(), 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        TFabricSimulation core(design.d);
        ASSERT_TRUE(core.Run(context, design.d.Grids, false));
        std::vector<uint8_t> expected = wideToBgr(target, design.stride);
        // The core's Run does not blend for overlap. That step works on BGR pixels, so both
        // pictures are converted first; its 20 must match run.OverlapValue below.
        if (mode == stOverlap) {
            const std::vector<uint8_t> photo = wideToBgr(design.photo, design.stride);
            TFabricSimulation::ApplyOverlap({ const_cast<uint8_t*>(photo.data()), WideWidth, WideHeight, design.stride },
                { expected.data(), WideWidth, WideHeight, design.stride }, context.Mask, background, 20);
        }

        TSimulationRun run(design.d, *design.base, design.maskImage.get());
        run.SeeThroughMode = mode;
        run.OverlapValue = 20;
        // Red goes into the low byte: { 0x30, 0x20, 0x10 } becomes 0x302010.
        run.Background = uint32_t(background[2]) | uint32_t(background[1]) << 8 | uint32_t(background[0]) << 16;
        ASSERT_EQ(run.Simulate(false), NoError);
        // The strides must agree before the two buffers can be compared byte for byte.
        ASSERT_EQ(run.Stride, design.stride);
        EXPECT_TRUE(run.Target == expected);
        EXPECT_NE(run.Target, design.photo);
    }
}
