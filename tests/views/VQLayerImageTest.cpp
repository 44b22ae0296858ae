// The layered view, as far as the image model uses it: layers, composites,
// the view mask and the auto-repeat exchange.
#include "views/VQLayerImage.h"

#include "platform/kit/KitRegion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Entry i holds the value i in blue, green and red alike, so a palette index and its grey level
// are the same number: index 3 is {3, 3, 3, 0}.
std::array<RGBQUAD, 256> greys()
{
    std::array<RGBQUAD, 256> palette {};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return palette;
}

// Each test begins with an 8 x 4 view at 8 bits that has just its bottom layer. The view is
// declared last, so it is destroyed before the palette and the scratch folder.
class VQLayerImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        // The colour 0x01000001 names palette index 1 and is not an RGB value: the high byte 01
        // marks an index.
        ASSERT_TRUE(view.Create(8, 4, 8, 0x01000001, palette.data()));
    }

    // Each added layer becomes current, so after addLayers(2) the current index is 2. A failed
    // assertion in here ends the helper alone, not the test that called it.
    void addLayers(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(view.AddLayer(QStringLiteral("L%1").arg(i), 8, 4, 8, 0x01000001, palette.data()));
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = greys();
    VQLayerImage view;
};

TEST_F(VQLayerImageTest, StartsWithOneBottomLayerWithoutMask)
{
    ASSERT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.Layers[0]->Name, "Background");
    EXPECT_EQ(view.CurrentIndex, 0);
    EXPECT_EQ(view.CurrentBitmap, view.Layers[0]->Image.get());
    EXPECT_EQ(view.CurrentMask, nullptr);
    EXPECT_EQ(view.Bitmap, view.CurrentBitmap);
    EXPECT_EQ(view.CurrentBitmap->Width, 8);
}

// An index past the end, here 7 with three layers, gives a null bitmap instead of reaching outside
// the list.
TEST_F(VQLayerImageTest, AddedLayersHaveMasksKeysAndBecomeCurrent)
{
    addLayers(2);
    ASSERT_EQ(view.LayerCount(), 3);
    EXPECT_EQ(view.CurrentIndex, 2);
    TUnionBitmap* mask = nullptr;
    TUnionBitmap* image = view.GetLayerBitmap(1, &mask);
    EXPECT_EQ(image, view.Layers[1]->Image.get());
    EXPECT_EQ(mask, view.Layers[1]->Mask.get());
    EXPECT_EQ(view.Layers[2]->Image->LayerKey, 2);
    EXPECT_EQ(view.GetLayerBitmap(7), nullptr);
}

// With one layer on a side there is nothing to compose, so the view points straight at that
// layer's bitmaps and must not free them. With layer 1 of three current, this holds on both sides.
TEST_F(VQLayerImageTest, SingleNeighbourLayersAreBorrowedAsComposites)
{
    addLayers(2);
    view.SetIndex(1);
    EXPECT_TRUE(view.BeforeBorrowed);
    EXPECT_EQ(view.BeforeBitmap, view.Layers[0]->Image.get());
    EXPECT_TRUE(view.AfterBorrowed);
    EXPECT_EQ(view.AfterBitmap, view.Layers[2]->Image.get());
    EXPECT_EQ(view.AfterMask, view.Layers[2]->Mask.get());

    view.SetIndex(0);  // two layers above: an owned composite
    EXPECT_EQ(view.BeforeBitmap, nullptr);
    ASSERT_NE(view.AfterBitmap, nullptr);
    EXPECT_FALSE(view.AfterBorrowed);
}

TEST_F(VQLayerImageTest, SetIndexCarriesTheSelectionRegion)
{
    addLayers(1);
    // The region is set on the upper layer alone, so finding it on layer 0 afterwards shows that
    // SetIndex took it along.
    kit::KitBitmap* upper = view.CurrentBitmap->UseRegionBitmap()->GetHandle();
    kit::SetRegionRect(*upper, QRect(1, 1, 3, 2), kit::RegionSet);
    view.SetIndex(0);
    QRegion lower;
    ASSERT_TRUE(view.CurrentBitmap->RegionBitmap);
    kit::GetRegionHandle(*view.CurrentBitmap->RegionBitmap->GetHandle(), lower);
    EXPECT_EQ(lower, QRegion(1, 1, 3, 2));
}

TEST_F(VQLayerImageTest, BackgroundCompositeIsCountedByReasons)
{
    // Reasons are bits, and the bitmap lives while one is set and a layer lies below the current
    // one. Bit 4 is only noted at first, and adding a layer then makes the bitmap. Adding 2 gives
    // 6, leaving 2 gives 4 and the bitmap stays, leaving 4 gives 0 and it goes.
    EXPECT_TRUE(view.InitBackGround(4));  // bottom layer current: only the bit
    EXPECT_FALSE(view.BackBitmap);
    addLayers(1);
    EXPECT_TRUE(view.BackBitmap);
    EXPECT_TRUE(view.InitBackGround(2));
    view.ExitBackGround(2);
    EXPECT_TRUE(view.BackBitmap);
    view.ExitBackGround(4);
    EXPECT_FALSE(view.BackBitmap);
}

TEST_F(VQLayerImageTest, MaskOwnershipAndReplacement)
{
    auto spare = std::make_unique<TUnionBitmap>();
    // Without a mask in place ReplaceMask refuses the new one, so the spare still belongs to the
    // test and is freed by its own pointer.
    EXPECT_EQ(view.ReplaceMask(spare.get()), nullptr);  // not taken
    EXPECT_FALSE(view.Mask);
    view.SetMaskEnabled(true);
    EXPECT_FALSE(view.MaskEnabled);

    auto* first = new TUnionBitmap;
    view.SetMask(first);
    auto* second = new TUnionBitmap;
    // With a mask in place the view takes over the second one and hands the first back. The caller
    // owns what it gets back, hence the unique_ptr.
    std::unique_ptr<TUnionBitmap> old(view.ReplaceMask(second));
    EXPECT_EQ(old.get(), first);
    EXPECT_EQ(view.Mask.get(), second);
    view.SetMask(nullptr);
    EXPECT_FALSE(view.Mask);
}

TEST_F(VQLayerImageTest, ReplaceAutoBitmapBringsTheSetAsideImagesBack)
{
    addLayers(1);
    VQLayer& layer = *view.Layers[1];
    TUnionBitmap* original = layer.Image.get();
    // Moving the pointer does not move the bitmap, so the address kept in original still
    // identifies it after the exchange.
    layer.AutoImage = std::move(layer.Image);
    layer.Image = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(layer.Image->Create(16, 8, palette.data(), 8));
    view.ReplaceAutoBitmap(1);
    EXPECT_EQ(layer.Image.get(), original);
    EXPECT_EQ(view.CurrentBitmap, original);
    view.EndAutoRepeat();
    EXPECT_FALSE(layer.AutoImage);
}

TEST_F(VQLayerImageTest, EndingAutoRepeatNeverLeavesTheViewOnAFreedBitmap)
{
    addLayers(1);
    VQLayer& layer = *view.Layers[1];
    // The work copy stands in the layer and is shown; the repeat is put back
    // without naming a layer to show.
    layer.AutoImage = std::move(layer.Image);
    layer.Image = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(layer.Image->Create(8, 4, palette.data(), 8));
    // Both the layer and the view now refer to the work copy. Once EndAutoRepeat has freed it,
    // CurrentBitmap and Bitmap must have been turned back to the image in the layer, although
    // index -1 named none.
    view.ChangeBitmap(layer);
    view.ReplaceAutoBitmap(-1);
    view.EndAutoRepeat();
    EXPECT_EQ(view.CurrentBitmap, layer.Image.get());
    EXPECT_EQ(view.Bitmap, layer.Image.get());
}

TEST_F(VQLayerImageTest, RearrangeColorsReachesEveryLayer)
{
    addLayers(1);
    uint32_t colors[256] {};
    // The table has red in the high colour byte, while RGBQUAD starts with blue. An image and a
    // mask of different layers are checked, since each bitmap carries its own palette.
    colors[3] = 0x00102030;  // blue 0x30, green 0x20, red 0x10
    view.RearrangeColors(colors);
    RGBQUAD entries[256] {};
    view.Layers[0]->Image->GetPalette(0, 256, entries);
    EXPECT_EQ(entries[3], (RGBQUAD {0x30, 0x20, 0x10, 0}));
    view.Layers[1]->Mask->GetPalette(0, 256, entries);
    EXPECT_EQ(entries[3], (RGBQUAD {0x30, 0x20, 0x10, 0}));
}

} // namespace
