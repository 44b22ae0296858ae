// The layer list of the layered view: which composites are borrowed, owned
// or absent for every current layer, their pixels against a reference
// compose, and the list operations checked on pixels.
#include "ViewTestSupport.h"

#include "platform/kit/KitRegion.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <set>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Both sides are longer than one tile, so the pixel comparisons cross a tile edge in each
// direction.
constexpr int32_t ListW = 600;  // 2 x 2 tiles with partial edge tiles
constexpr int32_t ListH = 500;

// Holds just the redirected folders and the palette. The tests build their own views as locals,
// because depth, size and layer count differ between them, and so the views go before the folder
// does.
class VQLayerListTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // The value a composite has where no layer covers: palette index 1 at 8 bits, white at 24
    // bits.
    static uint32_t background(int bpp) { return bpp == 8 ? 1u : 0xFFFFFFu; }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
};

// Stops at the first difference, so a wrong composite gives one message and not one for each of
// 300,000 pixels. Values run row by row: with a width of 600, k = 601 is pixel 1,1. The expected
// picture must have at least as many values as the image.
bool samePixels(TUnionBitmap& image, const Pixels& expected)
{
    const Pixels actual = readAll(image);
    for (size_t k = 0; k < actual.values.size(); ++k)
        if (actual.values[k] != expected.values[k]) {
            ADD_FAILURE() << "pixel " << k % size_t(actual.width) << "," << k / size_t(actual.width) << ": "
                          << actual.values[k] << " instead of " << expected.values[k];
            return false;
        }
    return true;
}

// Compares addresses, not pixels, to tell a borrowed composite from an owned one. Callers rule out
// null first, because a null pointer would match the missing mask of the bottom layer.
bool isLayerImage(VQLayerImage& view, const TUnionBitmap* bitmap)
{
    for (auto& layer : view.Layers)
        if (layer->Image.get() == bitmap || layer->Mask.get() == bitmap)
            return true;
    return false;
}

// The after mask covers where any visible layer above covers.
Pixels andOfMasks(VQLayerImage& view, int first, int last, uint32_t transparent)
{
    // Layer 0 only lends its size here. The result starts out transparent, so a range without
    // visible layers stays transparent everywhere.
    const TUnionBitmap& shape = *view.Layers[0]->Image;
    Pixels out {shape.Width, shape.Height, std::vector<uint32_t>(size_t(shape.Width) * size_t(shape.Height), transparent)};
    for (int i = first; i <= last; ++i)
        if (view.Layers[size_t(i)]->Visible) {
            // Each visible layer in the range must have a mask, so callers begin at index 1 or
            // above.
            const Pixels mask = readAll(*view.Layers[size_t(i)]->Mask);
            // Zero means covering, so one covering layer is enough: 255 & 0 is 0, and 255 stays
            // only where each mask has 255. With 1-bit masks the same holds for 1 and 0.
            for (size_t k = 0; k < out.values.size(); ++k)
                out.values[k] &= mask.values[k];
        }
    return out;
}

TEST_F(VQLayerListTest, CompositesForEveryLayerCountAndCurrentIndex)
{
    for (int bpp : {8, 24})
        for (int n : {2, 3, 4})
            for (int c = 0; c < n; ++c) {
                // The nested loops reach each combination of nothing, one layer or several layers
                // below and above the current one. The trace names the combination that failed.
                SCOPED_TRACE(testing::Message() << bpp << " bits, " << n << " layers, current " << c);
                VQLayerImage view;
                makeLayers(view, n, ListW, ListH, bpp, palette);
                view.SetIndex(c);
                ASSERT_EQ(view.CurrentIndex, c);
                ASSERT_EQ(view.CurrentBitmap, view.Layers[size_t(c)]->Image.get());
                if (c == 0) {
                    EXPECT_EQ(view.BeforeBitmap, nullptr);
                } else if (c == 1) {
                    EXPECT_TRUE(view.BeforeBorrowed);
                    EXPECT_EQ(view.BeforeBitmap, view.Layers[0]->Image.get());
                } else {
                    // Two or more layers below need a bitmap of the view's own. With four layers
                    // and index 2, layers 0 and 1 are composed into it.
                    ASSERT_NE(view.BeforeBitmap, nullptr);
                    EXPECT_FALSE(view.BeforeBorrowed);
                    EXPECT_FALSE(isLayerImage(view, view.BeforeBitmap));
                    EXPECT_TRUE(samePixels(*view.BeforeBitmap, referenceCompose(view, 0, c - 1, background(bpp))));
                }
                if (c == n - 1) {
                    EXPECT_EQ(view.AfterBitmap, nullptr);
                    EXPECT_EQ(view.AfterMask, nullptr);
                } else if (c == n - 2) {
                    EXPECT_TRUE(view.AfterBorrowed);
                    EXPECT_EQ(view.AfterBitmap, view.Layers.back()->Image.get());
                    EXPECT_EQ(view.AfterMask, view.Layers.back()->Mask.get());
                } else {
                    // With three layers and index 0, layers 1 and 2 go into one owned pair. The
                    // bitmap has the background where neither covers, and only the mask tells that
                    // such a pixel is to be left alone.
                    ASSERT_NE(view.AfterBitmap, nullptr);
                    EXPECT_FALSE(view.AfterBorrowed);
                    EXPECT_FALSE(isLayerImage(view, view.AfterBitmap));
                    EXPECT_TRUE(samePixels(*view.AfterBitmap, referenceCompose(view, c + 1, n - 1, background(bpp))));
                    // The transparent value follows the mask depth: 255 in the 8-bit masks, 1 in
                    // the 1-bit masks that go with 24-bit images.
                    EXPECT_TRUE(samePixels(*view.AfterMask, andOfMasks(view, c + 1, n - 1, bpp == 8 ? 255 : 1)));
                }
            }
}

TEST_F(VQLayerListTest, HiddenLayersStayOutOfTheComposites)
{
    VQLayerImage view;
    makeLayers(view, 4, ListW, ListH, 8, palette);
    view.SetIndex(1);
    view.Layers[0]->Visible = 0;
    // Setting Visible alone does not touch the composites; this call brings them up to date. A
    // null BeforeBitmap therefore does not prove that the current layer is the bottom one.
    view.LayerVisibleChange(0, false);
    EXPECT_EQ(view.BeforeBitmap, nullptr);  // the only layer below is hidden
    EXPECT_TRUE(view.FullViewDirty);

    view.Layers[0]->Visible = 1;
    view.Layers[1]->Visible = 0;
    view.SetIndex(3);
    view.LayerVisibleChange(1, false);
    // Index 3 has layers 0 and 2 visible below it and layer 1 hidden between them, so two layers
    // are left to compose and the composite is an owned one.
    ASSERT_NE(view.BeforeBitmap, nullptr);
    EXPECT_TRUE(samePixels(*view.BeforeBitmap, referenceCompose(view, 0, 2, 1)));

    // A hidden bottom layer leaves the design background below the others.
    view.Layers[0]->Visible = 0;
    view.Layers[1]->Visible = 1;
    view.LayerVisibleChange(0, false);
    EXPECT_TRUE(samePixels(*view.BeforeBitmap, referenceCompose(view, 0, 2, 1)));
}

TEST_F(VQLayerListTest, EndOfVisibleChangeMakesTheLayerCurrent)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    // The change comes in two steps: the start sets the layer's flag and returns the layer but
    // leaves index 2 current, and only the end moves the view to layer 1. The hidden layer becomes
    // current all the same, with CurrentVisible false.
    VQLayer* layer = view.StartLayerVisibleChange(1, false);
    ASSERT_EQ(layer, view.Layers[1].get());
    EXPECT_EQ(layer->Visible, 0);
    EXPECT_EQ(view.CurrentIndex, 2);
    EXPECT_TRUE(view.EndOfLayerVisibleChange(1, false));
    EXPECT_EQ(view.CurrentIndex, 1);
    EXPECT_EQ(view.CurrentBitmap, layer->Image.get());
    EXPECT_FALSE(view.CurrentVisible);
    // An index outside the list gives null, which a caller has to check before using the layer.
    EXPECT_EQ(view.StartLayerVisibleChange(7, true), nullptr);
}

TEST_F(VQLayerListTest, NinetyNineLayersAtMost)
{
    VQLayerImage view;
    ASSERT_TRUE(view.Create(8, 4, 8, 0x01000001, palette.data()));
    // Create has already made the bottom layer, so the loop starts at 1 and adds 98 more to reach
    // 99. After that, adding, inserting and copying must each refuse and leave the count as it is.
    for (int i = 1; i < VQLayerImage::MaxLayers; ++i)
        ASSERT_TRUE(view.AddLayer(QStringLiteral("L%1").arg(i), 8, 4, 8, 0x01000001, palette.data())) << i;
    ASSERT_EQ(view.LayerCount(), 99);
    EXPECT_FALSE(view.AddLayer(QStringLiteral("one too many"), 8, 4, 8, 0x01000001, palette.data()));
    EXPECT_FALSE(view.InsertLayer(QStringLiteral("one too many"), 8, 4, 8, 0x01000001, palette.data()));
    EXPECT_FALSE(view.CopyLayer(QStringLiteral("one too many")));
    EXPECT_EQ(view.LayerCount(), 99);
}

TEST_F(VQLayerListTest, AddedFullColourLayersAreWhiteWhateverColourIsAsked)
{
    VQLayerImage view;
    ASSERT_TRUE(view.Create(16, 8, 24, 0xFFFFFF, nullptr));
    ASSERT_TRUE(view.AddLayer(QStringLiteral("Top"), 16, 8, 24, 0x123456, nullptr));
    VQLayer& top = *view.Layers[1];
    EXPECT_EQ(top.Image->BitsPerPixel, 24);
    EXPECT_EQ(top.Mask->BitsPerPixel, 1);
    // The colour asked for, 0x123456, is not used. The new layer is white and its mask is 1
    // throughout, so it hides nothing until something is drawn on it.
    EXPECT_EQ(pixel(*top.Image, 3, 3), 0xFFFFFFu);
    EXPECT_EQ(pixel(*top.Mask, 3, 3), 1u);  // transparent
}

TEST_F(VQLayerListTest, InsertGoesBelowTheCurrentLayerAndBecomesCurrent)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    VQLayer* former = view.Layers[2].get();
    // The new layer takes index 2 and pushes the former top layer up to 3. Its key is 3, the next
    // unused one, so a key is no index into the list.
    ASSERT_TRUE(view.InsertLayer(QStringLiteral("New"), ListW, ListH, 8, 0x01000001, palette.data()));
    ASSERT_EQ(view.LayerCount(), 4);
    EXPECT_EQ(view.CurrentIndex, 2);
    EXPECT_EQ(view.Layers[2]->Name, "New");
    EXPECT_EQ(view.Layers[3].get(), former);
    EXPECT_EQ(view.CurrentBitmap, view.Layers[2]->Image.get());
    EXPECT_EQ(view.Layers[2]->Image->LayerKey, 3);
    EXPECT_EQ(pixel(*view.Layers[2]->Mask, 10, 10), 255u);
    // The composites follow: the former top layer is the one above.
    EXPECT_EQ(view.AfterBitmap, former->Image.get());

    view.SetIndex(0);
    // Nothing may go below the bottom layer, so inserting fails while layer 0 is current.
    EXPECT_FALSE(view.InsertLayer(QStringLiteral("Below the bottom"), ListW, ListH, 8, 0x01000001, palette.data()));
    EXPECT_EQ(view.LayerCount(), 4);
}

TEST_F(VQLayerListTest, CopyTakesPixelsAndMaskAndANewLayerId)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    view.SetIndex(1);
    // The pixels are read before the copy is made, so they are a reference that CopyLayer cannot
    // alter.
    const Pixels image = readAll(*view.Layers[1]->Image);
    const Pixels mask = readAll(*view.Layers[1]->Mask);
    ASSERT_TRUE(view.CopyLayer(QStringLiteral("Copy")));
    ASSERT_EQ(view.LayerCount(), 4);
    // The copy goes on top of the list and not next to its source: layer 1 of three is copied to
    // index 3 and made current.
    VQLayer& copy = *view.Layers[3];
    EXPECT_EQ(view.CurrentIndex, 3);
    EXPECT_EQ(copy.Name, "Copy");
    EXPECT_TRUE(samePixels(*copy.Image, image));
    EXPECT_TRUE(samePixels(*copy.Mask, mask));
    // A set drops duplicates, so four entries for four layers mean that no key is used twice.
    std::set<int32_t> keys;
    for (auto& layer : view.Layers)
        keys.insert(layer->Image->LayerKey);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(copy.Image->LayerKey, 3);

    // The bottom layer has no mask: its copy covers everywhere.
    view.SetIndex(0);
    ASSERT_TRUE(view.CopyLayer(QStringLiteral("Bottom copy")));
    const Pixels covering = readAll(*view.Layers[4]->Mask);
    EXPECT_TRUE(std::all_of(covering.values.begin(), covering.values.end(), [](uint32_t v) { return v == 0; }));
    EXPECT_EQ(view.Layers[4]->Image->LayerKey, 4);
}

TEST_F(VQLayerListTest, DeleteMakesTheLayerBelowCurrentAndResetsABottomMask)
{
    VQLayerImage view;
    makeLayers(view, 4, ListW, ListH, 8, palette);
    // The layer below takes over as current, and its bitmap must be the one the view points at,
    // since the former one is gone with its layer.
    EXPECT_TRUE(view.DeleteLayer());  // current 3 -> 2
    EXPECT_EQ(view.LayerCount(), 3);
    EXPECT_EQ(view.CurrentIndex, 2);
    EXPECT_EQ(view.CurrentBitmap, view.Layers[2]->Image.get());
    EXPECT_TRUE(view.FullViewDirty);

    // After an exchange the bottom layer has a mask; deleting the layer
    // above makes it current and covering.
    ASSERT_TRUE(view.ExchangeLayer(0, 1));
    ASSERT_TRUE(view.Layers[0]->Mask);
    view.SetIndex(1);
    EXPECT_TRUE(view.DeleteLayer());
    EXPECT_EQ(view.CurrentIndex, 0);
    const Pixels mask = readAll(*view.Layers[0]->Mask);
    EXPECT_TRUE(std::all_of(mask.values.begin(), mask.values.end(), [](uint32_t v) { return v == 0; }));

    // Two layers are left, but the current one is at index 0, and that one cannot be deleted
    // whatever lies above it.
    EXPECT_FALSE(view.DeleteLayer());  // never the bottom layer
    EXPECT_EQ(view.LayerCount(), 2);
}

TEST_F(VQLayerListTest, ExchangeKeepsTheSameLayerCurrentUnderItsNewIndex)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    VQLayer* current = view.Layers[2].get();
    // The index follows the layer and not the place: the current layer goes from 2 to 0, then from
    // 0 to 1, while its address and its bitmap stay the same.
    ASSERT_TRUE(view.ExchangeLayer(2, 0));
    EXPECT_EQ(view.CurrentIndex, 0);
    EXPECT_EQ(view.Layers[0].get(), current);
    EXPECT_EQ(view.CurrentBitmap, current->Image.get());
    ASSERT_TRUE(view.ExchangeLayer(1, 0));
    EXPECT_EQ(view.CurrentIndex, 1);
    EXPECT_EQ(view.Layers[1].get(), current);
    // Three layers have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(view.ExchangeLayer(0, 3));
}

TEST_F(VQLayerListTest, MergeVisibleComposesIntoTheLowestVisibleLayer)
{
    VQLayerImage view;
    makeLayers(view, 4, ListW, ListH, 8, palette);
    VQLayer* hiddenBottom = view.Layers[0].get();
    // Kept to show later that the hidden bottom layer takes no part in the merge and keeps its
    // pixels.
    const Pixels bottom = readAll(*hiddenBottom->Image);
    hiddenBottom->Visible = 0;
    view.LayerVisibleChange(0, false);
    // Layer 1 keeps its pixels and the layers above go over them through their masks.
    const Pixels two = readAll(*view.Layers[2]->Image), twoMask = readAll(*view.Layers[2]->Mask);
    const Pixels three = readAll(*view.Layers[3]->Image), threeMask = readAll(*view.Layers[3]->Mask);
    Pixels reference = readAll(*view.Layers[1]->Image);
    // The reference is composed from below upwards, layer 2 before layer 3, so where both cover a
    // pixel layer 3 wins. It has to be built before the merge, which removes both layers from the
    // list.
    for (size_t k = 0; k < reference.values.size(); ++k) {
        reference.values[k] = composeOver(reference.values[k], two.values[k], twoMask.values[k], 8);
        reference.values[k] = composeOver(reference.values[k], three.values[k], threeMask.values[k], 8);
    }
    // The range starts at 1 because the mask of the layer merged into counts too: the result
    // covers wherever one of the three did.
    const Pixels masks = andOfMasks(view, 1, 3, 255);

    ASSERT_TRUE(view.MergeVisibleLayer());
    // Layers 1 to 3 become one and the hidden bottom layer remains, which makes two. The merged
    // layer is current at index 1.
    ASSERT_EQ(view.LayerCount(), 2);
    EXPECT_EQ(view.Layers[0].get(), hiddenBottom);
    EXPECT_TRUE(samePixels(*hiddenBottom->Image, bottom));
    EXPECT_EQ(view.CurrentIndex, 1);
    EXPECT_TRUE(samePixels(*view.Layers[1]->Image, reference));
    EXPECT_TRUE(samePixels(*view.Layers[1]->Mask, masks));

    // One visible layer: nothing to do.
    ASSERT_TRUE(view.MergeVisibleLayer());
    EXPECT_EQ(view.LayerCount(), 2);
}

TEST_F(VQLayerListTest, AMergeThatFailsDestroysNoLayer)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    // The top layer's image no longer fits the others: the merge cannot take it.
    ASSERT_TRUE(view.Layers[2]->Image->Create(ListW / 2, ListH, palette.data(), 8));
    // The addresses are noted before the attempt. Afterwards the same objects must stand at the
    // same indices, and the view must still point at the bitmap of its current layer.
    std::vector<VQLayer*> before;
    for (auto& layer : view.Layers)
        before.push_back(layer.get());
    const int current = view.CurrentIndex;

    EXPECT_FALSE(view.MergeVisibleLayer());
    ASSERT_EQ(view.LayerCount(), 3);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(view.Layers[i].get(), before[i]) << i;
    EXPECT_EQ(view.CurrentIndex, current);
    EXPECT_EQ(view.CurrentBitmap, view.Layers[size_t(current)]->Image.get());
}

TEST_F(VQLayerListTest, FlattenWithAHiddenBottomLayer)
{
    // One way of flattening and what it does with hidden layers: whether the hidden bottom layer
    // still gives its pixels, and whether the hidden layer 2 is merged in.
    struct Case {
        const char* name;
        std::function<bool(VQLayerImage&)> flatten;
        bool keepsBottomPixels;
        bool mergesHidden;
    };
    const Case cases[] = {
        {"FlattenLayer visible only", [](VQLayerImage& v) { return v.FlattenLayer(true); }, false, false},
        {"FlattenVisibleLayer", [](VQLayerImage& v) { return v.FlattenVisibleLayer(); }, true, false},
        {"FlattenLayer all", [](VQLayerImage& v) { return v.FlattenLayer(false); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQLayerImage view;
        makeLayers(view, 4, ListW, ListH, 8, palette);
        // Layers 0 and 2 are hidden, so the three ways give three different pictures: background
        // with 1 and 3, bottom with 1 and 3, or bottom with 1, 2 and 3.
        view.Layers[0]->Visible = 0;
        view.Layers[2]->Visible = 0;
        view.LayerVisibleChange(0, false);
        // The expected picture: the bottom's own pixels or its background,
        // then the layers that take part.
        Pixels expected = c.keepsBottomPixels ? readAll(*view.Layers[0]->Image)
                                              : Pixels {ListW, ListH, std::vector<uint32_t>(size_t(ListW) * ListH, 1)};
        // Starts at 1, as the bottom has already been settled above. The masks are read here,
        // before flattening leaves a single layer.
        for (int i = 1; i < 4; ++i) {
            if (!c.mergesHidden && i == 2)
                continue;
            const Pixels image = readAll(*view.Layers[size_t(i)]->Image);
            const Pixels mask = readAll(*view.Layers[size_t(i)]->Mask);
            for (size_t k = 0; k < expected.values.size(); ++k)
                expected.values[k] = composeOver(expected.values[k], image.values[k], mask.values[k], 8);
        }
        ASSERT_TRUE(c.flatten(view));
        ASSERT_EQ(view.LayerCount(), 1);
        EXPECT_EQ(view.CurrentIndex, 0);
        // The remaining layer is visible although the bottom one was hidden before. With no
        // neighbours left, both composites are gone as well.
        EXPECT_EQ(view.Layers[0]->Visible, 1);
        EXPECT_EQ(view.CurrentBitmap, view.Layers[0]->Image.get());
        EXPECT_EQ(view.BeforeBitmap, nullptr);
        EXPECT_EQ(view.AfterBitmap, nullptr);
        EXPECT_TRUE(samePixels(*view.Layers[0]->Image, expected));
    }
}

TEST_F(VQLayerListTest, MergeAndFlattenKeepTheSelectionRegion)
{
    VQLayerImage view;
    makeLayers(view, 3, ListW, ListH, 8, palette);
    // The region is put on the top layer's bitmap, which does not outlast the flattening, so it
    // has to be carried over to the bitmap of the one layer that remains.
    view.CurrentBitmap->UseRegionBitmap()->SetRegionHandle(QRegion(10, 20, 30, 40), kit::RegionSet);
    ASSERT_TRUE(view.FlattenLayer(false));
    QRegion region;
    // The pointer is tested first, because a bitmap may have no region bitmap at all.
    ASSERT_TRUE(view.CurrentBitmap->RegionBitmap && view.CurrentBitmap->RegionBitmap->GetRegionHandle(region, false));
    EXPECT_EQ(region, QRegion(10, 20, 30, 40));
}

TEST_F(VQLayerListTest, ResizeKeepsContentAndMakesNewMaskAreaTransparent)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        VQLayerImage view;
        makeLayers(view, 3, ListW, ListH, bpp, palette);
        // Index 0 has two layers above it, which is what makes the composite an owned one.
        view.SetIndex(0);  // an owned after composite is resized too
        const Pixels before = readAll(*view.Layers[1]->Image);
        const Pixels mask = readAll(*view.Layers[1]->Mask);
        // At 8 bits the colour names palette index 7. At 24 bits the low byte is red, so
        // 0x00332211 is read back as the pixel value 0x112233.
        const uint32_t colour = bpp == 8 ? 0x01000007 : 0x00332211;
        view.ResizeLayer(ListW + 100, ListH + 60, colour);
        VQLayer& layer = *view.Layers[1];
        ASSERT_EQ(layer.Image->Width, ListW + 100);
        ASSERT_EQ(layer.Mask->Height, ListH + 60);
        ASSERT_EQ(view.AfterBitmap->Width, ListW + 100);
        EXPECT_TRUE(view.FullViewDirty);
        const Pixels grown = readAll(*layer.Image);
        const Pixels grownMask = readAll(*layer.Mask);
        // The points include the old last column 599 and last row 499, where a copy that is one
        // pixel short would show.
        for (int32_t y : {0, 250, ListH - 1})
            for (int32_t x : {0, 333, ListW - 1}) {
                EXPECT_EQ(grown.at(x, y), before.at(x, y));
                EXPECT_EQ(grownMask.at(x, y), mask.at(x, y));
            }
        const uint32_t newArea = bpp == 8 ? 7u : 0x112233u;  // B 0x33, G 0x22, R 0x11
        // The design grows from 600 x 500 to 700 x 560 with the old content at the top left. Pixel
        // 650,10 lies in the strip on the right, 10,530 in the one below, and 699,559 is the last
        // new mask pixel.
        EXPECT_EQ(grown.at(ListW + 50, 10), newArea);
        EXPECT_EQ(grown.at(10, ListH + 30), newArea);
        EXPECT_EQ(grownMask.at(ListW + 50, 10), bpp == 8 ? 255u : 1u);
        EXPECT_EQ(grownMask.at(ListW + 99, ListH + 59), bpp == 8 ? 255u : 1u);

        // Stretching sets image and mask to the new size together, here 300 x 250. The reference
        // to the layer stays good, because resizing does not replace the layer object.
        view.ResizeStretchLayer(ListW / 2, ListH / 2);
        EXPECT_EQ(layer.Image->Width, ListW / 2);
        EXPECT_EQ(layer.Mask->Height, ListH / 2);
    }
}

TEST(VQLayerTest, TheTemporaryFileGoesWithTheLayerAndSharedAutoBitmapsAreFreedOnce)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    QString name;
    {
        VQLayer layer(QStringLiteral("L"), MakeLayerTempName(), true);
        name = layer.TempFileName;
        // The test makes the file itself and closes it again, so no open handle can keep the layer
        // from removing it at the end of the block.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The auto copies may be the very bitmaps in place.
        layer.AutoImage.reset(layer.Image.get());
        // Two owning pointers now hold one address. The layer's destructor has to let one of them
        // go before its members are destroyed, or the bitmap would be deleted twice.
        layer.AutoMask.reset(layer.Mask.get());
    }
    EXPECT_FALSE(QFile::exists(name));
    // Only the part after the last slash is matched: VQL, five upper-case hex digits and .TMP.
    EXPECT_TRUE(name.section('/', -1).contains(QRegularExpression(QStringLiteral("^VQL[0-9A-F]{5}\\.TMP$"))));
    VQLayer never(false);  // no name, no file: destroying it touches nothing
    EXPECT_FALSE(never.Mask);
}

TEST(VQLayerTest, PreviewFollowsTheImageDepthAndThePalette)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQLayer eight(false);
    ASSERT_TRUE(eight.Image->Create(1000, 400, palette.data(), 8));
    // The two colours meet in the middle of the image, so they must meet in the middle of the
    // preview too, however it is scaled.
    fill(*eight.Image, [](int32_t x, int32_t) { return x < 500 ? 9u : 200u; });
    eight.MakeThumbnail(palette.data(), true);
    ASSERT_EQ(eight.Preview->Width, VQLayer::PreviewSide);
    ASSERT_EQ(eight.Preview->Height, VQLayer::PreviewSide);
    ASSERT_EQ(eight.Preview->BitsPerPixel, 8);
    // With a side of 500, column 10 comes from image column 20 and column 400 from 800. Row 250
    // would lie outside a preview that kept the 1000 x 400 proportions, which would be only 200
    // rows high.
    EXPECT_EQ(eight.Preview->KitHandle.row(250)[10], 9);  // stretched to a square
    EXPECT_EQ(eight.Preview->KitHandle.row(250)[400], 200);
    palette[9] = RGBQUAD {1, 2, 3, 0};
    // The pixels keep their indices when an entry changes, so the preview shows the new colour
    // only if its own copy of the palette is renewed, and that must happen with false as well.
    eight.MakeThumbnail(palette.data(), false);
    EXPECT_EQ(eight.Preview->KitHandle.palette[9], (RGBQUAD {1, 2, 3, 0}));

    VQLayer full(false);
    ASSERT_TRUE(full.Image->Create(100, 100, nullptr, 24));
    // A 24-bit image has no palette, so null is passed and the preview takes on the 24-bit depth.
    full.MakeThumbnail(nullptr, true);
    EXPECT_EQ(full.Preview->BitsPerPixel, 24);
}

} // namespace
