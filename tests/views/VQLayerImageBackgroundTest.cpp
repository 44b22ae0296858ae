// The background composite by reasons, the flattened compositions and the
// auto-repeat work copies of the layered view.
#include "views/VQLayerImage.h"

#include "support/TestSupport.h"
#include "views/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace viewtest {

inline bool operator==(const Pixels& a, const Pixels& b)
{
    return a.width == b.width && a.height == b.height && a.values == b.values;
}

} // namespace viewtest

namespace {

using namespace viewtest;

class LayerBackgroundTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    int bpp() const { return GetParam(); }

    // A view mask selecting a rectangle (non-zero / set bits selected).
    void selectRect(const QRect& rect)
    {
        auto mask = std::make_unique<TUnionBitmap>();
        const TUnionBitmap& image = *view.CurrentBitmap;
        ASSERT_TRUE(mask->Create(image.Width, image.Height, palette.data(), bpp() == 8 ? 8 : 1));
        fill(*mask, [&](int32_t x, int32_t y) { return rect.contains(x, y) ? (bpp() == 8 ? 15u : 1u) : 0u; });
        view.SetMask(mask.release());
    }

    struct LayerState {
        Pixels image;
        Pixels mask;
    };
    std::vector<LayerState> layerStates()
    {
        std::vector<LayerState> out;
        for (auto& layer : view.Layers)
            out.push_back({ readAll(*layer->Image), layer->Mask ? readAll(*layer->Mask) : Pixels {} });
        return out;
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQLayerImage view;
};

TEST_P(LayerBackgroundTest, TheCompositeHoldsEverythingUpToTheCurrentLayerWhileAnyReasonLasts)
{
    makeLayers(view, 3, 700, 520, bpp(), palette);
    view.SetIndex(1);
    EXPECT_TRUE(view.InitBackGround(2));
    EXPECT_TRUE(view.InitBackGround(8));
    ASSERT_TRUE(view.BackBitmap);
    EXPECT_EQ(readAll(*view.BackBitmap), referenceCompose(view, 0, 1, 0));
    view.ExitBackGround(2);
    ASSERT_TRUE(view.BackBitmap);
    view.ExitBackGround(2);  // a reason given back twice counts once
    ASSERT_TRUE(view.BackBitmap);
    view.ExitBackGround(8);
    EXPECT_FALSE(view.BackBitmap);
    EXPECT_EQ(view.BackReasons, 0);

    // With the bottom layer current the reason is kept without a composite;
    // choosing an upper layer and rebuilding makes one.
    view.SetIndex(0);
    EXPECT_TRUE(view.InitBackGround(4));
    EXPECT_FALSE(view.BackBitmap);
    EXPECT_EQ(view.BackReasons, 4);
    view.SetIndex(2);
    EXPECT_TRUE(view.InitBackGround());
    ASSERT_TRUE(view.BackBitmap);
    EXPECT_EQ(readAll(*view.BackBitmap), referenceCompose(view, 0, 2, 0));
}

TEST_P(LayerBackgroundTest, CompositionsFlattenTheVisibleLayers)
{
    makeLayers(view, 4, 700, 520, bpp(), palette);
    view.SetIndex(1);
    std::unique_ptr<TUnionBitmap> whole(view.Composition());
    ASSERT_TRUE(whole);
    const Pixels expected = referenceCompose(view, 0, 3, 0);
    EXPECT_EQ(readAll(*whole), expected);

    const QRect rect(450, 100, 200, 410);  // across tile edges
    std::unique_ptr<TUnionBitmap> part(view.Composition(rect));
    ASSERT_TRUE(part);
    const Pixels cut = readAll(*part);
    ASSERT_EQ(cut.width, 200);
    ASSERT_EQ(cut.height, 410);
    for (int32_t y = 0; y < cut.height; y += 7)
        for (int32_t x = 0; x < cut.width; ++x)
            ASSERT_EQ(cut.at(x, y), expected.at(rect.left() + x, rect.top() + y)) << x << "," << y;
}

TEST_P(LayerBackgroundTest, AHiddenLoneBottomLayerComposesToWhite)
{
    makeLayers(view, 1, 40, 30, bpp(), palette);
    view.Layers[0]->Visible = 0;
    view.CurrentVisible = false;
    std::unique_ptr<TUnionBitmap> whole(view.Composition());
    ASSERT_TRUE(whole);
    const uint32_t white = bpp() == 8 ? 0xFF : 0xFFFFFF;
    for (uint32_t v : readAll(*whole).values)
        ASSERT_EQ(v, white);
}

TEST_P(LayerBackgroundTest, AutoRepeatCopiesGiveTheOriginalLayersBackBitExactly)
{
    makeLayers(view, 3, 500, 500, bpp(), palette);
    view.SetIndex(1);
    selectRect(QRect(120, 60, 300, 200));
    const std::vector<LayerState> before = layerStates();
    const Pixels maskBefore = readAll(*view.Mask);

    // A 300 x 200 unit on a 500 x 500 canvas: the work canvas is 600 x 400
    // and the unit is centred at (150, 100).
    const QRect unit(120, 60, 300, 200);
    view.InitAutoRepeat(1, unit, bpp() == 8 ? 0x01000001 : 0xFFFFFF);
    EXPECT_EQ(view.CurrentBitmap, view.Layers[1]->Image.get());
    for (auto& layer : view.Layers) {
        EXPECT_EQ(layer->Image->Width, 600);
        EXPECT_EQ(layer->Image->Height, 400);
    }
    const Pixels work = readAll(*view.Layers[1]->Image);
    for (int32_t y = 0; y < 200; y += 13)
        for (int32_t x = 0; x < 300; x += 11)
            ASSERT_EQ(work.at(150 + x, 100 + y), before[1].image.at(120 + x, 60 + y));
    // The selection follows the unit.
    const Pixels workMask = readAll(*view.Mask);
    EXPECT_NE(workMask.at(150, 100), 0u);
    EXPECT_EQ(workMask.at(149, 100), 0u);
    EXPECT_EQ(view.Layers[2]->Image->LayerKey, view.Layers[2]->AutoImage->LayerKey);

    view.ReplaceAutoBitmap(1);
    view.EndAutoRepeat();
    const std::vector<LayerState> after = layerStates();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].image, before[i].image) << "layer " << i;
        EXPECT_EQ(after[i].mask, before[i].mask) << "layer " << i;
        EXPECT_FALSE(view.Layers[i]->AutoImage);
    }
    EXPECT_EQ(readAll(*view.Mask), maskBefore);
    EXPECT_FALSE(view.SavedMask);
}

TEST_P(LayerBackgroundTest, EndingAutoRepeatAloneKeepsTheWorkCopies)
{
    makeLayers(view, 2, 1000, 1000, bpp(), palette);
    selectRect(QRect(10, 10, 100, 100));
    const Pixels top = readAll(*view.Layers[1]->Image);
    // Less than half a unit of margin: the unit moves to the middle of the
    // unchanged canvas.
    view.InitAutoRepeat(1, QRect(10, 10, 100, 100), bpp() == 8 ? 0x01000001 : 0xFFFFFF);
    view.EndAutoRepeat();
    ASSERT_EQ(view.CurrentBitmap->Width, 1000);
    const Pixels work = readAll(*view.CurrentBitmap);
    EXPECT_EQ(work.at(450, 450), top.at(10, 10));
    EXPECT_EQ(work.at(549, 549), top.at(109, 109));
    const Pixels mask = readAll(*view.Mask);
    EXPECT_NE(mask.at(450, 450), 0u);
    EXPECT_EQ(mask.at(10, 10), 0u);
    // The bottom layer was not touched: no growth.
    EXPECT_FALSE(view.Layers[0]->AutoImage);
}

// An odd unit needs the larger half of its margin on the left and on top:
// with one column fewer there its window would leave the canvas, so it is
// centred instead.
TEST_P(LayerBackgroundTest, AnOddUnitWithoutRoomForItsWholeWindowIsCentred)
{
    makeLayers(view, 2, 200, 200, bpp(), palette);
    const Pixels top = readAll(*view.Layers[1]->Image);
    view.InitAutoRepeat(1, QRect(2, 50, 5, 3), bpp() == 8 ? 0x01000001 : 0xFFFFFF);
    const Pixels work = readAll(*view.CurrentBitmap);
    EXPECT_EQ(work.at(98, 99), top.at(2, 50));
    EXPECT_EQ(work.at(102, 101), top.at(6, 52));
    EXPECT_EQ(work.at(2, 50), bpp() == 8 ? 1u : 0xFFFFFFu) << "the unit left its old place";
    view.EndAutoRepeat();
}

// A selection made while auto repeat runs belongs to the work bitmaps: when
// the set-aside bitmaps come back, the view mask is one of their size that
// masks nothing.
TEST_P(LayerBackgroundTest, BringingTheBitmapsBackWithoutASavedMaskClearsTheSelection)
{
    makeLayers(view, 2, 500, 500, bpp(), palette);
    view.InitAutoRepeat(1, QRect(120, 60, 300, 200), bpp() == 8 ? 0x01000001 : 0xFFFFFF);
    ASSERT_FALSE(view.Mask);
    ASSERT_EQ(view.CurrentBitmap->Width, 600);
    selectRect(QRect(10, 10, 50, 50));
    TUnionBitmap* workMask = view.Mask.get();

    view.ReplaceAutoBitmap(1);
    ASSERT_TRUE(view.Mask);
    EXPECT_NE(view.Mask.get(), workMask);
    EXPECT_EQ(view.SavedMask.get(), workMask);
    view.EndAutoRepeat();
    ASSERT_TRUE(view.Mask);
    EXPECT_EQ(view.Mask->Width, 500);
    EXPECT_EQ(view.Mask->Height, 500);
    EXPECT_EQ(view.Mask->BitsPerPixel, bpp() == 8 ? 8 : 1);
    for (uint32_t v : readAll(*view.Mask).values)
        ASSERT_EQ(v, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, LayerBackgroundTest, ::testing::Values(8, 24),
    [](const ::testing::TestParamInfo<int>& info) { return info.param == 8 ? "Palette" : "FullColour"; });

} // namespace
