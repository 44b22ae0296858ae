// The palette window's "arrange by use" commands on a document window with
// its layered view and history: the design, the history step, the message on
// failure and the grid's choice.
#include "palette/PaletteArrange.h"

#include "colour_controls/DIB256Palette.h"
#include "colour_controls/PaletteReorderTestSupport.h"
#include "imaging/Undo.h"
#include "palette/PaletteForm.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A document window with its layered view, history and palette window.
class PaletteReorderDocumentTest : public ::testing::Test {
protected:
    // The user folders are redirected before any form exists, so settings read or written while
    // the forms are built land in the scratch directory. The view is handed to the form before
    // FormCreate runs, and the palette window comes last because it is given the design's palette.
    void SetUp() override
    {
        scratch.redirectUserFolders();
        form = std::make_unique<TMainImageForm>();
        view = new VQLayerImage(form.get());
        form->iMainImage = view;
        ASSERT_TRUE(form->FormCreate());
        fillPalette(*form->Palette, 12);
        paletteForm = std::make_unique<TPaletteForm>();
        PaletteForm = paletteForm.get();
        paletteForm->DIB256Palette->SetPalette(form->Palette.get());
        // The choice starts at 9 so that the tests can tell the outcomes apart: an accepted
        // command moves it to 2, a refused or failed one leaves it at 9.
        paletteForm->DIB256Palette->SetChoiceIndex(9);
    }

    // The global is a plain pointer to an object the fixture owns. It is cleared here because
    // TearDown runs before the fixture's members are destroyed.
    void TearDown() override { PaletteForm = nullptr; }

    // Layer 0 current, as the layer window leaves a fresh design.
    void makeLayers(int count, int lastLayerBitsPerPixel = 8)
    {
        // Each 8-bit layer starts with the design palette's own colour table, so a later mismatch
        // between a layer and the palette comes from the command under test.
        const auto quads = quadsOf(*form->Palette);
        ASSERT_TRUE(view->Create(Width, Height, 8, BackgroundIndex1, quads.data()));
        for (int i = 1; i < count; ++i) {
            // Only the topmost added layer takes the requested depth. With a count of 1 the loop
            // does not run, and lastLayerBitsPerPixel has no effect.
            const int bpp = i == count - 1 ? lastLayerBitsPerPixel : 8;
            ASSERT_TRUE(view->AddLayer(QStringLiteral("Layer"), Width, Height, bpp, BackgroundIndex1,
                bpp == 8 ? quads.data() : nullptr));
        }
        view->SetIndex(0);
        form->FormActivate();
    }

    TUnionBitmap& layer(int i) { return *view->GetLayerBitmap(i); }

    // Members are destroyed in reverse order: the palette window goes before the form whose
    // palette it was given, and the scratch directory goes last.
    lumora::test::ScratchDir scratch;
    MessageRecorder messages;
    std::unique_ptr<TMainImageForm> form;
    VQLayerImage* view = nullptr;  // owned by the form
    std::unique_ptr<TPaletteForm> paletteForm;
};

TEST_F(PaletteReorderDocumentTest, SingleImageStepGivesTheExampleMapAndUndoes)
{
    makeLayers(1);
    paintExample(layer(0));
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    TColorMap map;
    // 77 is a value the run does not produce here, so the loop below shows that all 256 entries
    // were written, the unused ones with -1.
    map.fill(77);

    PaletteArrangeByUsage(true, &map);

    EXPECT_EQ(pixelsOf(layer(0)), remapped(before, ExampleMoves));
    EXPECT_EQ(form->Palette->GetUseColor(), 4);
    for (int v = 0; v < 256; ++v) {
        // The map holds the new index less one: the most used colour moves to entry 2 and is
        // reported as 1. Three used colours fill entries 2 to 4, which is why the use colour
        // becomes 4.
        const int expected = v == 3 ? 1 : v == 5 ? 2 : v == 9 ? 3 : -1;
        EXPECT_EQ(map[size_t(v)], expected) << "index " << v;
    }
    EXPECT_EQ(paletteForm->DIB256Palette->GetChoiceIndex(), 2);
    ASSERT_EQ(form->Undo->Count(), 1);
    // A design with one layer is recorded as hkAll, while the two-layer test below expects
    // hkRearrange.
    EXPECT_EQ(form->Undo->Entries[0]->Kind, hkAll);

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixelsOf(layer(0)), before);
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
}

// With a use colour of 2 there is nothing to sort, so the command reports success without moving a
// pixel or a palette entry. It still gives the layer the palette's colour table and sets the
// choice to 2.
TEST_F(PaletteReorderDocumentTest, UseColorTwoLeavesTheDesignButResetsTableAndChoice)
{
    makeLayers(1);
    form->Palette->SetUseColor(2);
    layer(0).FillRect(indexColor(7), 0, 0, 30, 5);
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    // The layer's table is blanked first, so the comparison with the palette below can hold only
    // if the command wrote the table again.
    std::array<RGBQUAD, 256> stale {};
    layer(0).SetPalette(0, 256, stale.data());
    TColorMap map;
    map.fill(77);

    EXPECT_TRUE(PaletteArrangeImageByUsage(&map));

    EXPECT_EQ(pixelsOf(layer(0)), before);
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
    EXPECT_EQ(map[7], 77);  // not a run: the caller's map is left alone
    EXPECT_EQ(layer(0).Palette[7], quadsOf(*form->Palette)[7]);
    EXPECT_EQ(paletteForm->DIB256Palette->GetChoiceIndex(), 2);
}

TEST_F(PaletteReorderDocumentTest, LayersAreCountedTogetherAndSameColoursMerge)
{
    makeLayers(2);
    TPalette& palette = *form->Palette;
    // Entries 7 and 4 get the same RGB, which makes them one colour for the count. The lower index
    // stands for both.
    palette.SetRGB(7, 10, 20, 30);
    palette.SetRGB(4, 10, 20, 30);
    const std::vector<uint32_t> oldColours = coloursOf(palette);
    layer(0).FillRect(indexColor(4), 0, 0, 10, 10);  // 100
    layer(0).FillRect(indexColor(3), 500, 0, 505, 10);  // 50
    layer(1).FillRect(indexColor(7), 470, 10, 480, 20);  // 100, counted as 4
    layer(1).FillRect(indexColor(6), 900, 0, 915, 20);  // 300
    const std::vector<uint8_t> before0 = pixelsOf(layer(0));
    const std::vector<uint8_t> before1 = pixelsOf(layer(1));
    TColorMap map {};
    TColorMap duplicates {};

    PaletteArrangeByUsage(true, &map, &duplicates);

    // 6: 300, 4 and 7: 200, 3: 50.
    EXPECT_EQ(pixelsOf(layer(0)), remapped(before0, {{4, 3}, {3, 4}}));
    EXPECT_EQ(pixelsOf(layer(1)), remapped(before1, {{7, 3}, {6, 2}}));
    EXPECT_EQ(palette.GetUseColor(), 4);
    EXPECT_EQ(palette.GetColorRef(2), oldColours[6]);
    EXPECT_EQ(palette.GetColorRef(3), oldColours[4]);
    EXPECT_EQ(palette.GetColorRef(4), oldColours[3]);
    // The duplicates map names the entry that 7 was merged into, while the move map gives 7 as
    // unused. A caller needs both to follow an old index: 7 leads to 4, and map[4] is 2, meaning
    // new entry 3.
    EXPECT_EQ(duplicates[7], 4);
    EXPECT_EQ(map[7], -1);
    EXPECT_EQ(map[4], 2);
    // Every layer's image carries the new colour table.
    EXPECT_EQ(layer(1).Palette[2], quadsOf(palette)[2]);
    ASSERT_EQ(form->Undo->Count(), 1);
    EXPECT_EQ(form->Undo->Entries[0]->Kind, hkRearrange);

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixelsOf(layer(0)), before0);
    EXPECT_EQ(pixelsOf(layer(1)), before1);
    EXPECT_EQ(coloursOf(palette), oldColours);
    // Redo has to bring back the pixels and the palette together, since either one alone would
    // show wrong colours.
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixelsOf(layer(1)), remapped(before1, {{7, 3}, {6, 2}}));
    EXPECT_EQ(palette.GetColorRef(2), oldColours[6]);
}

TEST_F(PaletteReorderDocumentTest, FailedRunLeavesEveryLayerAndThePaletteAndTakesItsStepBack)
{
    // The top layer cannot be rewritten as palette indices; the layer below
    // it, which comes first, must not be rewritten either.
    makeLayers(2, 24);
    // Index 5 covers 100 pixels and index 8 covers 400, so a run that reached this layer would
    // reorder them and the pixel comparison would notice.
    layer(0).FillRect(indexColor(5), 0, 0, 10, 10);
    layer(0).FillRect(indexColor(8), 600, 0, 640, 10);
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    TColorMap map;
    map.fill(77);

    PaletteArrangeByUsage(true, &map);

    EXPECT_EQ(pixelsOf(layer(0)), before);
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
    EXPECT_EQ(form->Palette->GetUseColor(), 12);
    EXPECT_EQ(map[5], 77);
    // The step recorded for this run must be gone again, otherwise the user could undo a change
    // that did not happen.
    EXPECT_EQ(form->Undo->Count(), 0);
    ASSERT_EQ(messages.Shown.size(), 1u);
    expectNoMemoryMessage(messages.Shown);
    EXPECT_EQ(paletteForm->DIB256Palette->GetChoiceIndex(), 9);
}

TEST_F(PaletteReorderDocumentTest, FullColourDesignIsRefusedWhateverItsUseColor)
{
    const auto quads = quadsOf(*form->Palette);
    ASSERT_TRUE(view->Create(Width, Height, 24, 0x00FFFFFF, quads.data()));
    form->FormActivate();
    // On an 8-bit design a use colour of 2 returns true early. Trying 2 as well as 12 shows that
    // the depth is checked before that shortcut.
    for (uint16_t useColor : {uint16_t(2), uint16_t(12)}) {
        SCOPED_TRACE(useColor);
        form->Palette->SetUseColor(useColor);
        messages.Shown.clear();
        EXPECT_FALSE(PaletteArrangeImageByUsage());
        ASSERT_EQ(messages.Shown.size(), 1u);
        expectNoMemoryMessage(messages.Shown);
        EXPECT_EQ(paletteForm->DIB256Palette->GetChoiceIndex(), 9);
    }
}

TEST_F(PaletteReorderDocumentTest, TileThatCannotBeReadStopsTheRunBeforeAnyWrite)
{
    // The middle tile's page is lost after the first tile was counted:
    // nothing may be rewritten. (Without a history step: recording one
    // would read the tile first.)
    makeLayers(1);
    paintExample(layer(0));
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    // The tile is moved out to the page file and the file is then cut to zero length, so reading
    // the tile back fails.
    ASSERT_TRUE(layer(0).PageOutTile(1, 0));
    ASSERT_TRUE(layer(0).PageFile);
    ASSERT_TRUE(layer(0).PageFile->resize(0));

    EXPECT_FALSE(PaletteArrangeImageByUsage());

    // The comparison leaves out the middle tile, whose contents are lost with the page file.
    const std::vector<uint8_t> after = pixelsOf(layer(0));
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x : {0, 10, 15, 100, 470, 479, 960, 999})  // tiles 0 and 2
            ASSERT_EQ(after[size_t(y * Width + x)], before[size_t(y * Width + x)]) << x << "," << y;
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
    EXPECT_EQ(form->Palette->GetUseColor(), 12);
    ASSERT_EQ(messages.Shown.size(), 1u);
    expectNoMemoryMessage(messages.Shown);
}

} // namespace
