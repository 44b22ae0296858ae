// The full-colour shift preview over a design of several tiles with random
// pixels: with no mask, a layer mask, a work area over tile edges (1-bit and
// 8-bit) and one colour only, two previews with random offsets (beyond the
// byte range too) each leave the design exactly as recorded (hashes of every
// byte), the second read from the before-state, and undoing the step gives
// back the design; without a step open each preview moves the present
// pixels.
#include "imaging/SarvikBitmap.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/ColorChangeShift.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace shiftpin {
namespace {

constexpr int32_t Width = 1000;  // three tile columns, the last one narrow
constexpr int32_t Height = 600;  // two tile rows

std::vector<uint8_t> bytesOf(TUnionBitmap& b)
{
    const size_t line = (size_t(b.Width) * b.BitsPerPixel + 7) / 8;
    std::vector<uint8_t> all;
    EXPECT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        const uint8_t* row = b.ReadLine(y);
        all.insert(all.end(), row, row + line);
    }
    b.EndLineAccess();
    return all;
}

void writeBytes(TUnionBitmap& b, const std::vector<uint8_t>& all)
{
    const size_t line = (size_t(b.Width) * b.BitsPerPixel + 7) / 8;
    ASSERT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        std::memcpy(b.ReadLine(y), all.data() + size_t(y) * line, line);
        b.WriteLine(y);
    }
    b.EndLineAccess();
}

// From the start the recorded hashes were taken with.
uint64_t hashOf(const std::vector<uint8_t>& bytes)
{
    return lumora::test::Fnv1a(1469598103934665603ull, bytes.data(), bytes.size());
}

enum class Masks { None, Layer, Area1, Area8, LayerAndArea };

struct PinCase {
    Masks masks;
    bool oneColour;
    bool step;  // a history step open, the previews read its before-state
    uint64_t first;  // hashes after the first and the second preview
    uint64_t second;
};

class ShiftPreviewPin : public ::testing::TestWithParam<PinCase> {};

TEST_P(ShiftPreviewPin, RandomOffsetsMoveThePixelsAsRecorded)
{
    const PinCase c = GetParam();
    std::mt19937 random(54);
    TUnionBitmap image, layer;
    RGBQUAD palette[256] {};
    ASSERT_TRUE(image.Create(Width, Height, palette, 24));
    ASSERT_TRUE(layer.Create(Width, Height, palette, 1));
    // Few values a channel, so one colour finds matches.
    std::vector<uint8_t> design(size_t(Width) * Height * 3);
    for (uint8_t& b : design)
        b = uint8_t(random() % 4 * 70 + 10);
    writeBytes(image, design);
    std::vector<uint8_t> layerBits(size_t(Width) * Height / 8);
    for (uint8_t& b : layerBits)
        b = uint8_t(random());
    writeBytes(layer, layerBits);

    VQWorkArea area(nullptr);
    const bool withArea = c.masks == Masks::Area1 || c.masks == Masks::Area8 || c.masks == Masks::LayerAndArea;
    if (withArea) {
        const int depth = c.masks == Masks::Area8 ? 8 : 1;
        area.Bounds = QRect(420, 200, 640, 390);  // over both tile edges and out of the design at the right
        area.MaskDepth = uint32_t(depth);
        area.Mask = std::make_unique<TSarvikBitmap>();
        ASSERT_TRUE(area.Mask->Create(640, 390, nullptr, uint16_t(depth)));
        for (int32_t y = 0; y < 390; ++y) {
            uint8_t* row = area.Mask->KitHandle.row(y);
            for (int32_t x = 0; x < 640; ++x) {
                const bool in = random() % 3 != 0;
                if (depth == 8)
                    row[x] = in ? 255 : 0;
                else if (in)
                    row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
                else
                    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
            }
        }
    }
    ColorChangeTarget target;
    target.Image = &image;
    target.LayerMask = c.masks == Masks::Layer || c.masks == Masks::LayerAndArea ? &layer : nullptr;
    target.WorkArea = withArea ? &area : nullptr;
    ColorChangeShift shift(target);

    if (c.step)
        image.UndoManager->BeginStep(0);
    uint64_t hashes[2] {};
    for (int pass = 0; pass < 2; ++pass) {
        ShiftOffsets offsets;
        offsets.Red = int(random() % 601) - 300;
        offsets.Green = int(random() % 601) - 300;
        offsets.Blue = int(random() % 121) - 60;
        offsets.OneColour = c.oneColour;
        offsets.Only = { 80, 150, 10 };
        ASSERT_EQ(shift.Preview(offsets), NoError);
        hashes[pass] = hashOf(bytesOf(image));
    }
    EXPECT_EQ(hashes[0], c.first) << std::hex << "0x" << hashes[0];
    EXPECT_EQ(hashes[1], c.second) << std::hex << "0x" << hashes[1];
    if (c.step) {
        ASSERT_TRUE(image.UndoManager->Undo());
        EXPECT_EQ(bytesOf(image), design);
    }
}

// Hashes recorded on the line-buffer preview this replaced.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftPreviewPin,
    ::testing::Values(
        PinCase { Masks::None, false, true, 0xf3012293c1f8a68, 0x5c088e22cfeb0339 },
        PinCase { Masks::None, false, false, 0xf3012293c1f8a68, 0x3bd4e0752c8dae85 },
        PinCase { Masks::Layer, false, true, 0x5e8c6251c767ea02, 0x53dbdef63ec90cab },
        PinCase { Masks::Area1, false, true, 0xfb2482e1f615fd9, 0x8d2a654a8db9d079 },
        PinCase { Masks::Area8, true, true, 0x83043dd3d9f3d93f, 0x75ea9fd4f437b6ef },
        PinCase { Masks::LayerAndArea, false, true, 0xecfc4126bfa570cc, 0x25aa188449aa40b1 },
        PinCase { Masks::None, true, false, 0xd65b761c4b76c070, 0xd65b761c4b76c070 }));

} // namespace
} // namespace shiftpin
