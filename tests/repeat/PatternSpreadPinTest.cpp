// The spread pens over a design of several tiles, with random pixels, masks,
// protected and chosen colours, and random dabs of every size and both
// shapes, many over tile edges and the design's edges: each combination of
// depth, function, crayon, layer mask and guards leaves image and layer
// mask exactly as recorded (hashes of every byte), and undoing the stroke's
// step gives back the design it started from.
#include "PatternCanvas.h"

#include "imaging/SarvikRandom.h"
#include "imaging/UndoManager.h"
#include "pens/BrushStamps.h"
#include "repeat/PatternPaint.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <random>
#include <vector>

using namespace patterntest;

namespace spreadpin {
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
    if (b.BitsPerPixel == 1 && b.Width % 8 != 0)  // bits past the last pixel are not the design's
        for (size_t y = 0; y < size_t(b.Height); ++y)
            all[y * line + line - 1] &= uint8_t(0xFF00 >> (b.Width % 8));
    return all;
}

// From the start the recorded hashes were taken with.
uint64_t hashOf(const std::vector<uint8_t>& bytes, uint64_t h = 1469598103934665603ull)
{
    return lumora::test::Fnv1a(h, bytes.data(), bytes.size());
}

void fillRandom(TUnionBitmap& b, std::mt19937& random, uint32_t modulo)
{
    setPixels(b, [&](int32_t, int32_t) {
        const uint32_t v = random();
        return b.BitsPerPixel == 24 ? v & 0xFFFFFFu : v % modulo;
    });
}

struct PinCase {
    int depth;
    int function;
    bool crayon;
    bool layer;
    bool guards;  // mask area, and on palette designs protection and the colour selection
    uint64_t hash;
};

class PatternSpreadPin : public ::testing::TestWithParam<PinCase> {};

TEST_P(PatternSpreadPin, RandomDabsPaintAsRecordedAndTheStepUndoes)
{
    const PinCase c = GetParam();
    std::mt19937 random(54);
    const int maskBpp = c.depth == 8 ? 8 : 1;
    auto image = makePatternBitmap(Width, Height, c.depth);
    auto layer = makePatternBitmap(Width, Height, maskBpp);
    auto area = makePatternBitmap(Width, Height, maskBpp);
    fillRandom(*image, random, 12);  // few indices, so protection and the selection bite
    setPixels(*layer, [&](int32_t, int32_t) { return random() % 4 == 0 ? 0u : (maskBpp == 8 ? 255u : 1u); });
    setPixels(*area, [&](int32_t, int32_t) { return random() % 5 == 0 ? 1u : 0u; });
    std::array<uint8_t, 256> protect {}, chosen {};
    for (int i = 0; i < 256; ++i) {
        protect[size_t(i)] = random() % 4 == 0;
        chosen[size_t(i)] = random() % 3 != 0;
    }
    // A motif with a hole in its shape and index 0 in it.
    TPatternMotif motif = motifOf(c.depth, 37, 23, QPoint(333, 777), [&](int32_t x, int32_t y) {
        return c.depth == 8 ? uint32_t(x * 7 + y * 3) % 200 : (uint32_t(x) * 0x030507u + uint32_t(y) * 0x110D0Bu) & 0xFFFFFFu;
    });
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x)
            if ((x + y) % 11 == 0)
                motif.Mask.Row(y)[x] = 0;
    TPatternSource source;
    MakePatternSource(motif, c.function, pdNormal, source);
    TBrushStamps stamps;
    stamps.MakeBrushStamps();

    TPatternSurface surface;
    surface.Image = image.get();
    surface.LayerMask = c.layer ? layer.get() : nullptr;
    surface.MaskArea = c.guards ? area.get() : nullptr;
    surface.Protected = c.guards ? protect.data() : nullptr;
    surface.Chosen = c.guards ? chosen.data() : nullptr;

    const std::vector<uint8_t> imageBefore = bytesOf(*image), layerBefore = bytesOf(*layer);
    image->UndoManager->BeginStep(0);
    layer->UndoManager->BeginStep(0);
    TSarvikRandom::SetSeed(7);
    ASSERT_TRUE(image->BeginLineAccess());
    ASSERT_TRUE(layer->BeginLineAccess());
    for (int i = 0; i < 600; ++i) {
        TPatternDab dab;
        dab.Size = int32_t(1 + random() % 50);
        dab.Shape = int32_t(random() % 2);
        // A third of the dabs on a tile edge (x 480, 960; y 480), some over the design's edges.
        dab.X = i % 3 == 0 ? (i % 2 ? 480 : 960) + int32_t(random() % 41) - 20 : int32_t(random() % (Width + 60)) - 30;
        dab.Y = i % 4 == 0 ? 480 + int32_t(random() % 41) - 20 : int32_t(random() % (Height + 60)) - 30;
        dab.CrayonThreshold = c.crayon ? int32_t(random() % 32768) : -1;
        ASSERT_TRUE(PatternSpreadDab(surface, source, c.function, stamps, dab));
    }
    layer->EndLineAccess();
    image->EndLineAccess();

    const std::vector<uint8_t> imagePainted = bytesOf(*image), layerPainted = bytesOf(*layer);
    EXPECT_NE(imagePainted, imageBefore);
    EXPECT_EQ(layerPainted != layerBefore, c.layer);
    EXPECT_EQ(hashOf(layerPainted, hashOf(imagePainted)), c.hash)
        << std::hex << "0x" << hashOf(layerPainted, hashOf(imagePainted));

    ASSERT_TRUE(image->UndoManager->Undo());
    ASSERT_TRUE(layer->UndoManager->Undo());
    EXPECT_EQ(bytesOf(*image), imageBefore);
    EXPECT_EQ(bytesOf(*layer), layerBefore);
}

// Hashes recorded on the line-buffer painters these replaced.
INSTANTIATE_TEST_SUITE_P(Combinations, PatternSpreadPin,
    ::testing::Values(
        PinCase { 8, pfRegular, false, false, false, 0xcfd9fa859453411f },
        PinCase { 8, pfRegular, false, true, false, 0xb583e9a8a0dfee84 },
        PinCase { 8, pfRegular, true, true, false, 0xe3951b901f501fbf },
        PinCase { 8, pfRegular, false, true, true, 0x7d816327a71d3f06 },
        PinCase { 8, pfRegular, true, false, true, 0xabef3bdb0fb90588 },
        PinCase { 8, pfIrregular, false, true, false, 0x71a53d34289bb548 },
        PinCase { 8, pfIrregular, true, true, true, 0x991a024d12264773 },
        PinCase { 24, pfRegular, false, false, false, 0x3e1ae5b5e10d4f04 },
        PinCase { 24, pfRegular, false, true, false, 0x606e19795e999b3a },
        PinCase { 24, pfRegular, true, true, true, 0xdfdbdc703bd113c1 },
        PinCase { 24, pfIrregular, false, true, false, 0xd504966faac5d4ee },
        PinCase { 24, pfIrregular, true, false, true, 0x3d75a64e2fe51038 }));

} // namespace
} // namespace spreadpin
