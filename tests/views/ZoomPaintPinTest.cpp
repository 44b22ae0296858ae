// Pins of what the view shows at every key zoom from 16:1 to 1:16 and what
// the overview holds, on designs of 1301 x 957 (short right and bottom tiles
// that do not shrink evenly on the preview levels) of random pixels: 8 and
// 24 bits, one layer, and two layers with the upper one current through its
// mask. Each zoom is shown at the origin and scrolled into the middle; the
// design is then edited across a tile edge and shown again at every zoom out
// (the preview levels rebuilt), and the overview is rebuilt at three scales.
// The values were recorded on the paints before the zoom step was made
// faster.
#include "ViewTestSupport.h"

#include "support/PinHash.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace viewtest;
using lumora::test::PinHash;

namespace {

constexpr int32_t PinWidth = 1301;
constexpr int32_t PinHeight = 957;

struct ZoomCode {
    int in, out;
};

// The key zooms, as the A and S keys step through them.
constexpr ZoomCode KeyZooms[] = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1}, {3, 2},
    {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}, {12, 1}, {16, 1}};

uint32_t randomPixel(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

class ZoomPaintPinTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    void makeDesign(int bpp, int layers)
    {
        view.resize(400, 300);
        const uint32_t background = bpp == 8 ? 0x01000001 : 0xFFFFFF;
        ASSERT_TRUE(view.Create(PinWidth, PinHeight, bpp, background, palette.data()));
        view.CurrentBitmap->SetBackgroundColor(background);
        for (int i = 1; i < layers; ++i)
            ASSERT_TRUE(view.AddLayer(QStringLiteral("Layer %1").arg(i), PinWidth, PinHeight, bpp, background,
                palette.data()));
        uint32_t state = 0x2545F491u + uint32_t(bpp * 7 + layers);
        for (int i = 0; i < layers; ++i) {
            VQLayer& layer = *view.Layers[size_t(i)];
            // Runs of one value with specks, as photographs and designs have.
            uint32_t run = 0, value = 0;
            fill(*layer.Image, [&](int32_t, int32_t) {
                if (run == 0) {
                    run = 1 + randomPixel(state) % 40;
                    value = randomPixel(state) & (bpp == 8 ? 0xFFu : 0xFFFFFFu);
                }
                --run;
                return randomPixel(state) % 16 == 0 ? randomPixel(state) & (bpp == 8 ? 0xFFu : 0xFFFFFFu) : value;
            });
            if (layer.Mask)
                fill(*layer.Mask, [&, i](int32_t x, int32_t y) { return maskValue(*layer.Mask, i, x, y); });
        }
        view.SetIndex(layers - 1);
        ASSERT_TRUE(view.MakeBeforeBitmap());
    }

    uint64_t shown()
    {
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        PinHash hash;
        hash.mix(uint64_t(view.PositionX) << 32 | uint32_t(view.PositionY));
        for (int y = 0; y < image.height(); ++y)
            hash.mixWords(image.constScanLine(y), size_t(image.width()) * 4);
        return hash.value;
    }

    uint64_t overview()
    {
        const kit::KitBitmap& bitmap = view.FullViewBitmap->KitHandle;
        PinHash hash;
        hash.mix(uint64_t(bitmap.width) << 32 | uint32_t(bitmap.height));
        for (int32_t y = 0; y < bitmap.height; ++y)
            hash.mixWords(bitmap.row(y), size_t(bitmap.width) * size_t(bitmap.bitsPerPixel / 8));
        return hash.value;
    }

    // A band of one value across the tile edge at x = 480, on the current
    // layer (and its mask opened there).
    void edit(int bpp)
    {
        const size_t bytes = size_t(bpp / 8);
        band(*view.CurrentBitmap, bytes, bpp == 8 ? 17 : 0xAA);
        if (view.CurrentMask)
            band(*view.CurrentMask, size_t(view.CurrentMask->BitsPerPixel / 8), 0);
    }

    static void band(TUnionBitmap& image, size_t bytes, uint8_t value)
    {
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 100; y < 700; ++y) {
            uint8_t* line = image.ReadLineSpan(y, 430, 100);
            std::memset(line + 430 * bytes, value, 100 * bytes);
            image.WriteLineSpan(y, 430, 100);
        }
        image.EndLineAccess();
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQLayerImage view;
};

TEST_P(ZoomPaintPinTest, EveryKeyZoomAndTheOverview)
{
    const auto [bpp, layers] = GetParam();
    makeDesign(bpp, layers);
    PinHash all;
    for (const ZoomCode z : KeyZooms) {
        view.SetZoom(z.in, z.out);
        view.SetPosition(0, 0);
        all.mix(shown());
        view.SetPosition(613, 411);
        all.mix(shown());
    }
    edit(bpp);
    for (int i = 8; i >= 0; --i) {
        view.SetZoom(KeyZooms[i].in, KeyZooms[i].out);
        view.SetPosition(0, 0);
        all.mix(shown());
    }
    for (int out : {3, 8, 16}) {
        view.CurrentBitmap->MarkAllChanged();
        view.InitbmFullView(1, out, 0x01000000, palette.data());
        view.FullViewUpdate(true);
        all.mix(overview());
    }
    const uint64_t pinned[2][2] = {
        {0x115abeae6fa07f00ull, 0xe5a0ecb11509e252ull}, {0x9708808a3ac7d1baull, 0x6cdc9c8f520f0410ull}};
    EXPECT_EQ(all.value, pinned[bpp == 8 ? 0 : 1][layers - 1]) << std::hex << "0x" << all.value;
}

INSTANTIATE_TEST_SUITE_P(Designs, ZoomPaintPinTest, ::testing::Combine(::testing::Values(8, 24), ::testing::Values(1, 2)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == 8 ? "Palette" : "FullColour")
            + (std::get<1>(info.param) == 1 ? "OneLayer" : "TwoLayers");
    });

} // namespace
