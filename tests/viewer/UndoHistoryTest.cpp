// The image history: what each kind records and restores, the depth limit in
// step with the tile undo, dropping entries, pen-undo mode, and the entries
// an image re-creation invalidates.
#include "imaging/Undo.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitColor.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int32_t W = 520, H = 24;  // two tiles across

using Bytes = std::vector<uint8_t>;

// Fills whole rows [top, bottom) with a byte value through line access, so
// the tiles are captured into the bitmap's open undo step.
void paintRows(TUnionBitmap& bitmap, int32_t top, int32_t bottom, uint8_t value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        std::memset(line, value, size_t(bitmap.GetBytesPerLine()));
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

Bytes pixels(TUnionBitmap& bitmap)
{
    const size_t rowBytes = (size_t(bitmap.Width) * bitmap.BitsPerPixel + 7) / 8;
    Bytes out;
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* line = bitmap.ReadLine(y);
        out.insert(out.end(), line, line + rowBytes);
    }
    bitmap.EndLineAccess();
    return out;
}

// A document window that records the calls the history makes back into it.
class RecordingForm : public TMainImageForm {
public:
    void CloseAutoRepView() override
    {
        ++closedRepeatView;
        TMainImageForm::CloseAutoRepView();
    }
    void InitFullView() override { ++fullViews; }
    void EnableTools(bool full) override { fullTools = full; }
    int closedRepeatView = 0;
    int fullViews = 0;
    bool fullTools = false;
};

// Everything of the document a history step may touch.
struct DocumentState {
    Bytes image, layerMask, bottomLayer, viewMask;
    QRegion region;
    std::vector<uint32_t> palette;
};

class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // A two-layer design (the top layer current, with its mask), a view mask
    // and a selection.
    void makeDocument(int bpp)
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        view = std::make_unique<VQLayerImage>();
        ASSERT_TRUE(view->Create(W, H, bpp, bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF, colors));
        ASSERT_TRUE(view->AddLayer(QStringLiteral("Top"), W, H, bpp, kit::paletteIndexColor(1), colors));
        auto mask = std::make_unique<TUnionBitmap>();
        ASSERT_TRUE(mask->Create(W, H, colors, 8));
        view->SetMask(mask.release());
        form = std::make_unique<RecordingForm>();
        form->iMainImage = view.get();
        ASSERT_TRUE(form->FormCreate());
        for (int i = 0; i < 256; ++i)
            form->Palette->SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        form->FormActivate();
        form->WorkArea->SetRect(QRect(2, 2, 8, 8));
    }

    TUndo& history() { return *form->Undo; }
    std::vector<uint32_t> paletteColors()
    {
        std::vector<uint32_t> colors(256);
        form->Palette->GetRGBQuads(colors.data(), 256);
        return colors;
    }
    TUnionBitmap& image() { return *view->CurrentBitmap; }
    TUnionBitmap& bottomLayer() { return *view->Layers[0]->Image; }

    DocumentState state()
    {
        DocumentState s;
        s.image = pixels(image());
        s.layerMask = pixels(*view->CurrentMask);
        s.bottomLayer = pixels(bottomLayer());
        s.viewMask = pixels(*view->Mask);
        if (image().RegionBitmap)
            image().RegionBitmap->GetRegionHandle(s.region, false);
        s.palette = paletteColors();
        return s;
    }

    // Changes every part; the bottom layer only when its tile undo has a
    // step open for it (a rearrangement step).
    void changeEverything(bool bottomToo)
    {
        paintRows(image(), 0, H, 0x21);
        paintRows(*view->CurrentMask, 4, 10, 0x00);
        if (bottomToo)
            paintRows(bottomLayer(), 0, H, 0x31);
        paintRows(*view->Mask, 0, 5, 0x41);
        form->WorkArea->SetRect(QRect(20, 4, 60, 20));
        form->Palette->SetRGB(7, 200, 10, 30);
    }

    lumora::test::ScratchDir scratch;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<RecordingForm> form;
};

// Which parts a kind takes back.
struct KindCase {
    THistoryKind kind;
    int bpp;
    bool image, layerMask, bottomLayer, region, viewMask, palette;
};

const KindCase kindCases[] = {
    // kind bpp  image  lmask  bottom region vmask  palette
    { hkImage, 8, true, true, false, false, false, true },
    { hkRegion, 8, false, false, false, true, false, false },
    { hkViewMask, 8, false, false, false, false, true, false },
    { hkRepeat, 8, true, true, false, true, true, true },
    { hkPalette, 8, false, false, false, false, false, true },
    { hkRearrange, 8, true, true, true, false, false, true },
    { hkAll, 8, true, true, false, true, true, true },
    // Full colour: the palette goes with the palette kinds only, and a
    // rearrangement is a step of everything.
    { hkImage, 24, true, true, false, false, false, false },
    { hkPalette, 24, false, false, false, false, false, true },
    { hkRearrange, 24, true, true, false, true, true, true },
    { hkAll, 24, true, true, false, true, true, true },
};

class UndoKindTest : public UndoHistoryTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(UndoKindTest, UndoAndRedoChangeExactlyTheKindsParts)
{
    const KindCase c = GetParam();
    makeDocument(c.bpp);
    const DocumentState before = state();
    ASSERT_TRUE(form->SaveUndoAll(c.kind));
    EXPECT_TRUE(form->Modified);
    const bool bottomToo = c.bottomLayer;
    changeEverything(bottomToo);
    const DocumentState after = state();
    ASSERT_NE(before.region, after.region);

    ASSERT_TRUE(form->UndoStep());
    const DocumentState undone = state();
    EXPECT_EQ(undone.image, c.image ? before.image : after.image);
    EXPECT_EQ(undone.layerMask, c.layerMask ? before.layerMask : after.layerMask);
    EXPECT_EQ(undone.bottomLayer, c.bottomLayer ? before.bottomLayer : after.bottomLayer);
    EXPECT_EQ(undone.region, c.region ? before.region : after.region);
    EXPECT_EQ(undone.viewMask, c.viewMask ? before.viewMask : after.viewMask);
    EXPECT_EQ(undone.palette, c.palette ? before.palette : after.palette);
    if (c.region) {
        EXPECT_EQ(form->WorkArea->Bounds, QRect(2, 2, 8, 8));
    }

    ASSERT_TRUE(form->RedoStep());
    const DocumentState redone = state();
    EXPECT_EQ(redone.image, after.image);
    EXPECT_EQ(redone.layerMask, after.layerMask);
    EXPECT_EQ(redone.bottomLayer, after.bottomLayer);
    EXPECT_EQ(redone.region, after.region);
    EXPECT_EQ(redone.viewMask, after.viewMask);
    EXPECT_EQ(redone.palette, after.palette);
    EXPECT_FALSE(form->RedoStep());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndoKindTest, ::testing::ValuesIn(kindCases), [](const auto& info) {
    return "Kind" + std::to_string(info.param.kind) + "_" + std::to_string(info.param.bpp) + "bit";
});

// Each push paints its own value; the history then walks back through them.
class UndoStepsTest : public UndoHistoryTest {
protected:
    void SetUp() override
    {
        UndoHistoryTest::SetUp();
        makeDocument(8);
    }
    void pushAndPaint(uint8_t value, THistoryKind kind = hkImage)
    {
        ASSERT_TRUE(form->SaveUndo(kind, TileRect { 0, 0, W, H }));
        paintRows(image(), 0, H, value);
    }
    uint8_t firstPixel() { return pixels(image())[0]; }
    size_t imageSteps() { return image().UndoManager->Steps.size(); }
};

TEST_F(UndoStepsTest, DepthLimitTrimsTheOldestStepInStepWithTheTileUndo)
{
    history().SetDepth(3);
    const uint8_t start = firstPixel();
    for (uint8_t value : { 11, 22, 33, 44 })
        pushAndPaint(value);
    EXPECT_EQ(history().Count(), 3);
    EXPECT_EQ(imageSteps(), 3u);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 33);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 22);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 11);
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 11);
    EXPECT_NE(start, 11);
}

// A failed operation's entry is taken back with what it wrote; the entries
// below then undo and redo their own pixels, and a later step reuses the
// freed place in the tile undo.
TEST_F(UndoStepsTest, CancellingTheNewestEntryRestoresItsPixelsAndKeepsTheRestInStep)
{
    const uint8_t start = firstPixel();
    pushAndPaint(11);
    pushAndPaint(22);
    history().CancelNewest();
    EXPECT_EQ(history().Count(), 1);
    EXPECT_EQ(firstPixel(), 11);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), start);
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(firstPixel(), 11);
    EXPECT_FALSE(form->RedoStep());
    EXPECT_EQ(firstPixel(), 11);

    pushAndPaint(33);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 11);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), start);

    // An entry already undone is only dropped: its pixels stay as they are.
    history().CancelNewest();
    EXPECT_EQ(history().Count(), 1);
    EXPECT_EQ(firstPixel(), start);
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(firstPixel(), 11);
}

TEST_F(UndoStepsTest, DepthBelowTwoKeepsOneEntry)
{
    for (int32_t depth : { 0, 1 }) {
        history().SetDepth(depth);
        EXPECT_EQ(history().GetDepth(), 1);
        pushAndPaint(11);
        pushAndPaint(22);
        EXPECT_EQ(history().Count(), 1);
    }
}

TEST_F(UndoStepsTest, TrimmingARearrangementDropsTheStepOfEveryLayer)
{
    history().SetDepth(2);
    pushAndPaint(11, hkRearrange);
    ASSERT_EQ(bottomLayer().UndoManager->Steps.size(), 1u);
    pushAndPaint(22);
    pushAndPaint(33);
    EXPECT_EQ(history().Count(), 2);
    EXPECT_EQ(bottomLayer().UndoManager->Steps.size(), 0u);
    EXPECT_EQ(view->CurrentMask->UndoManager->Steps.size(), 2u);
}

TEST_F(UndoStepsTest, PushAfterUndoDropsTheRedoEntries)
{
    pushAndPaint(11);
    pushAndPaint(22);
    ASSERT_TRUE(form->UndoStep());
    ASSERT_TRUE(form->UndoStep());
    pushAndPaint(33);
    EXPECT_EQ(history().Count(), 1);
    const std::vector<uint32_t> palette = state().palette;
    EXPECT_FALSE(form->RedoStep());
    EXPECT_EQ(firstPixel(), 33);
    // Redo at the newest entry leaves the palette alone: that entry has no
    // after-state yet.
    EXPECT_EQ(state().palette, palette);
}

TEST_F(UndoStepsTest, EmptyRectangleOpensStepsButCapturesNothing)
{
    const size_t steps = imageSteps();
    ASSERT_TRUE(form->SaveUndo(hkImage, TileRect { 5, 5, 5, 20 }));
    EXPECT_EQ(imageSteps(), steps + 1);
    EXPECT_TRUE(image().UndoManager->Steps.back()->BeforeList.empty());
    EXPECT_TRUE(view->CurrentMask->UndoManager->Steps.back()->BeforeList.empty());
    ASSERT_TRUE(form->SaveUndo(hkImage, TileRect { 0, 0, 10, 10 }));
    EXPECT_EQ(image().UndoManager->Steps.back()->BeforeList.size(), 1u);
}

TEST_F(UndoStepsTest, UndoWithDropTakesARegionEntryAndTheImageEntryBelow)
{
    const DocumentState before = state();
    pushAndPaint(11);
    ASSERT_TRUE(form->SaveUndoAll(hkRegion));
    form->WorkArea->SetRect(QRect(30, 1, 40, 9));
    ASSERT_TRUE(history().Undo(true));
    EXPECT_EQ(history().Count(), 0);
    EXPECT_EQ(history().Current, -1);
    EXPECT_EQ(state().image, before.image);
    EXPECT_EQ(state().region, before.region);
}

TEST_F(UndoStepsTest, EntryOfADeletedLayerRestoresOnlyItsPaletteAndGoesOn)
{
    view->SetIndex(0);
    history().Bind(view.get(), form->Palette.get(), form->WorkArea.get());
    const Bytes bottomBefore = pixels(bottomLayer());
    const std::vector<uint32_t> paletteBefore = paletteColors();
    pushAndPaint(11);  // bottom layer
    view->SetIndex(1);
    pushAndPaint(22);  // top layer, then a palette change
    form->Palette->SetRGB(9, 1, 2, 3);
    view->SetIndex(0);
    view->Layers.pop_back();  // the top layer goes without its entries
    view->MakeBeforeBitmap();

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(history().Current, -1);
    EXPECT_EQ(pixels(bottomLayer()), bottomBefore);
    EXPECT_EQ(paletteColors(), paletteBefore);
}

// The modified mark follows the history: off exactly at the state that was
// saved (SetModified(false)), however entries leave the history meanwhile.
// Each case ends with the marks seen after each undo, then each redo.
TEST_F(UndoStepsTest, TheMarkIsOffOnlyAtTheSavedState)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<bool> afterUndos, afterRedos;
    };
    const Case cases[] = {
        // The oldest step leaves at the depth limit: the saved state before
        // it is gone for good.
        { "SavedBelowADroppedOldestStep",
            [this] {
                history().SetDepth(2);
                form->SetModified(false);
                for (uint8_t value : { 11, 22, 33 })
                    pushAndPaint(value);
            },
            { true, true }, { true, true } },
        { "SavedAboveADroppedOldestStep",
            [this] {
                history().SetDepth(2);
                pushAndPaint(11);
                pushAndPaint(22);
                form->SetModified(false);
                pushAndPaint(33);
            },
            { false, true }, { false, true } },
        // The saved step leaves while in effect: its pixels stay, and the
        // step below now leaves the saved state.
        { "SavedStepOfADeletedLayer",
            [this] {
                view->SetIndex(0);
                pushAndPaint(11);
                view->SetIndex(1);
                const uint32_t topKey = uint32_t(image().LayerKey);
                pushAndPaint(22);
                form->SetModified(false);
                view->SetIndex(0);
                pushAndPaint(33);
                ASSERT_TRUE(form->UndoStep());
                ASSERT_FALSE(form->Modified);
                history().DropLayerEntries(topKey);
                ASSERT_FALSE(form->Modified);
            },
            { true }, { false, true } },
        // A change outside the history keeps the mark until a save.
        { "AChangeOutsideTheHistory",
            [this] {
                pushAndPaint(11);
                form->SetModified(false);
                form->SetModified(true);
                pushAndPaint(22);
            },
            { true, true }, { true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();  // before the view it shows
        makeDocument(8);
        ASSERT_FALSE(form->Modified);
        c.build();
        std::vector<bool> undos, redos;
        while (form->UndoStep())
            undos.push_back(form->Modified);
        while (form->RedoStep())
            redos.push_back(form->Modified);
        EXPECT_EQ(undos, c.afterUndos);
        EXPECT_EQ(redos, c.afterRedos);
    }
}

TEST_F(UndoStepsTest, DroppingALayersEntriesKeepsTheOthersInEffect)
{
    view->SetIndex(0);
    pushAndPaint(11);  // A: bottom layer
    view->SetIndex(1);
    const uint32_t topKey = uint32_t(image().LayerKey);
    pushAndPaint(22);  // B: top layer
    view->SetIndex(0);
    pushAndPaint(33);  // C: bottom layer
    ASSERT_TRUE(form->UndoStep());  // C undone: B in effect
    EXPECT_EQ(pixels(bottomLayer())[0], 11);
    history().DropLayerEntries(topKey);
    EXPECT_EQ(history().Count(), 2);
    EXPECT_EQ(history().Current, 0);  // A in effect, C still a redo entry
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixels(bottomLayer())[0], 33);
    EXPECT_FALSE(form->RedoStep());
}

TEST_F(UndoStepsTest, UndoingTheRepeatLeavesTheRepeatViewAndDropsNewerEntries)
{
    pushAndPaint(11, hkRepeat);
    pushAndPaint(22);
    ASSERT_TRUE(form->UndoStep());
    form->IsRepeat = true;
    form->AutoRepeatIndex = 2;
    form->sbAutoRepView->setChecked(true);
    view->OnPaintRange = [](VQImage*, HDC, int, int) {};
    view->OnPaintDirectly = [](HDC, int, int, int, int) {};
    ASSERT_TRUE(form->UndoStep());
    EXPECT_FALSE(form->IsRepeat);
    EXPECT_FALSE(form->sbAutoRepView->isChecked());
    EXPECT_EQ(form->closedRepeatView, 1);
    EXPECT_EQ(form->fullViews, 1);
    EXPECT_TRUE(form->fullTools);
    EXPECT_FALSE(view->OnPaintRange);
    EXPECT_TRUE(view->OnPaintDirectly);  // the window's own overlays stay
    EXPECT_EQ(view->CurrentIndex, 1);
    EXPECT_EQ(history().Count(), 1);
    EXPECT_EQ(history().Current, -1);
}

TEST_F(UndoStepsTest, CanUndoLooksPastRegionAndPaletteEntries)
{
    pushAndPaint(11, hkRegion);
    pushAndPaint(12, hkPalette);
    history().BeginPenUndo();
    EXPECT_FALSE(history().CanUndo());
    history().EndPenUndo();

    pushAndPaint(13);
    pushAndPaint(14, hkRegion);
    history().BeginPenUndo();
    EXPECT_TRUE(history().CanUndo());
    EXPECT_EQ(history().UndoCount(), 4);
    EXPECT_TRUE(history().PenStepBack());  // passes the region entry, selects the image entry
    EXPECT_EQ(history().PendingPenEntry, history().Entries[2].get());
    EXPECT_EQ(history().UndoCount(), 2);
    history().EndPenUndo();
    EXPECT_EQ(history().UndoCount(), history().Current);
    EXPECT_EQ(image().UndoManager->LowPenMarker, -1);
    EXPECT_EQ(image().UndoManager->HighPenMarker, -1);
}

TEST_F(UndoStepsTest, PenUndoModeNeitherTrimsNorUndoesBelowItsStart)
{
    history().SetDepth(2);
    pushAndPaint(11);
    pushAndPaint(22);
    history().BeginPenUndo();
    pushAndPaint(33);
    EXPECT_EQ(history().Count(), 3);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 22);
    history().EndPenUndo();
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 11);
}

TEST_F(UndoStepsTest, CurrentLayerEntryPrefersPixelKindsOfTheCurrentLayer)
{
    EXPECT_EQ(history().CurrentLayerEntry(), nullptr);
    pushAndPaint(11, hkViewMask);
    pushAndPaint(12, hkRegion);
    EXPECT_EQ(history().CurrentLayerEntry(), history().Entries[0].get());
    view->SetIndex(0);
    EXPECT_EQ(history().CurrentLayerEntry(), history().Entries[1].get());
    EXPECT_EQ(history().CountActiveLayerEntries(), 0);
}

// An operation that re-creates the image starts its tile undo afresh: the
// entries that named its old steps must go, or undo would replay the new
// steps for them.
TEST_F(UndoStepsTest, ResizingTheCanvasDropsTheEntriesOfTheOldImage)
{
    pushAndPaint(11);
    pushAndPaint(22);
    ASSERT_TRUE(image().ResizeCanvas(W + 40, H, kit::paletteIndexColor(1)));
    const Bytes resized = pixels(image());
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(pixels(image()), resized);
    EXPECT_EQ(history().Count(), 0);

    history().SetDepth(2);
    pushAndPaint(33);
    pushAndPaint(44);
    pushAndPaint(55);
    ASSERT_TRUE(form->UndoStep());
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 33);
    EXPECT_FALSE(form->UndoStep());
}

TEST_F(UndoStepsTest, RecreatingTheImageDropsItsRedoEntriesToo)
{
    pushAndPaint(11);
    pushAndPaint(22);
    ASSERT_TRUE(form->UndoStep());
    RGBQUAD colors[256] {};
    ASSERT_TRUE(image().Create(W, H, colors, 8));
    paintRows(image(), 0, H, 66);
    EXPECT_FALSE(form->RedoStep());
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(firstPixel(), 66);
    EXPECT_EQ(history().Count(), 0);
}

// Each operation that re-creates the current image: every entry of that
// image goes, whatever its kind, and the steps those entries held in the
// layer mask and the view mask leave with them, so the depth stays in step.
struct RecreateCase {
    const char* name;
    int bpp;
    std::function<bool(TUnionBitmap& image, TUnionBitmap& other)> operation;
};

const RecreateCase recreateCases[] = {
    { "ResizeCanvas", 8, [](TUnionBitmap& i, TUnionBitmap&) { return i.ResizeCanvas(W + 40, H + 8, kit::paletteIndexColor(1)); } },
    { "Resize", 8, [](TUnionBitmap& i, TUnionBitmap&) { return i.Resize(W / 2, H * 2, false); } },
    { "ResizeResampled", 24, [](TUnionBitmap& i, TUnionBitmap&) { return i.Resize(W / 2, H * 2, true); } },
    { "RotateQuarter", 8, [](TUnionBitmap& i, TUnionBitmap&) { return i.Rotate(9000, 0); } },
    { "RotateSmallAngle", 24, [](TUnionBitmap& i, TUnionBitmap&) { return i.Rotate(1000, 0xFFFFFF); } },
    { "ToFullColour", 8, [](TUnionBitmap& i, TUnionBitmap&) { return i.ChangeColorResolution(24, 0, 0, nullptr); } },
    { "ToEightBit", 24, [](TUnionBitmap& i, TUnionBitmap&) {
         return i.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 256, nullptr);
     } },
    { "CreateResizedCopy", 8, [](TUnionBitmap& i, TUnionBitmap& other) {
         return i.CreateResizedCopy(other, W + 10, H + 5, kit::paletteIndexColor(1));
     } },
};

class UndoRecreateTest : public UndoHistoryTest, public ::testing::WithParamInterface<RecreateCase> {};

TEST_P(UndoRecreateTest, UndoNeverWritesTilesOfTheOldImageIntoTheNewOne)
{
    const RecreateCase& c = GetParam();
    makeDocument(c.bpp);
    ASSERT_TRUE(form->SaveUndoAll(hkAll));
    paintRows(image(), 0, H, 0x11);
    paintRows(*view->Mask, 0, H, 0x12);
    ASSERT_TRUE(form->SaveUndoAll(hkRegion));
    form->WorkArea->SetRect(QRect(20, 4, 60, 20));
    ASSERT_TRUE(form->SaveUndoAll(hkPalette));
    form->Palette->SetRGB(7, 200, 10, 30);
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    paintRows(image(), 0, H, 0x22);

    ASSERT_TRUE(c.operation(image(), bottomLayer()));
    const Bytes recreated = pixels(image());
    const std::vector<uint32_t> palette = paletteColors();

    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(form->UndoStep()) << i;
        EXPECT_EQ(pixels(image()), recreated) << i;
    }
    EXPECT_FALSE(form->RedoStep());
    EXPECT_EQ(pixels(image()), recreated);
    EXPECT_EQ(paletteColors(), palette);
    EXPECT_EQ(history().Count(), 0);
    EXPECT_TRUE(image().UndoManager->Steps.empty());
    EXPECT_TRUE(view->CurrentMask->UndoManager->Steps.empty());
    EXPECT_TRUE(view->Mask->UndoManager->Steps.empty());

    // The history goes on with the new image.
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    paintRows(image(), 0, image().Height, 0x33);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), recreated);
    EXPECT_FALSE(form->UndoStep());
}

INSTANTIATE_TEST_SUITE_P(Operations, UndoRecreateTest, ::testing::ValuesIn(recreateCases),
    [](const auto& info) { return std::string(info.param.name); });

// A dropped entry's view-mask step goes to the view-mask entry below it: that
// entry then takes the view mask back to before itself, not only to before
// the dropped one.
TEST_F(UndoStepsTest, ViewMaskStepsOfADroppedEntryGoToTheEntryBelow)
{
    const Bytes original = pixels(*view->Mask);
    ASSERT_TRUE(form->SaveUndoAll(hkViewMask));
    paintRows(*view->Mask, 0, H, 0x51);
    ASSERT_TRUE(form->SaveUndoAll(hkAll));
    paintRows(image(), 0, H, 0x11);
    paintRows(*view->Mask, 0, H, 0x52);
    const Bytes latest = pixels(*view->Mask);
    ASSERT_TRUE(image().ResizeCanvas(W + 40, H, kit::paletteIndexColor(1)));

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(*view->Mask), original);
    EXPECT_EQ(history().Count(), 1);
    EXPECT_TRUE(view->CurrentMask->UndoManager->Steps.empty());
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixels(*view->Mask), latest);

    // Trimming that entry takes both of its view-mask steps.
    history().SetDepth(1);
    ASSERT_TRUE(form->SaveUndoAll(hkViewMask));
    EXPECT_EQ(history().Count(), 1);
    EXPECT_EQ(view->Mask->UndoManager->Steps.size(), 1u);
}

// Undone entries: the dropped entry's step goes to the redo entry above it,
// whose redo then brings back both changes in order.
TEST_F(UndoStepsTest, ViewMaskStepsOfADroppedRedoEntryGoToTheEntryAbove)
{
    const Bytes original = pixels(*view->Mask);
    ASSERT_TRUE(form->SaveUndoAll(hkAll));
    paintRows(*view->Mask, 0, H, 0x51);
    ASSERT_TRUE(form->SaveUndoAll(hkViewMask));
    paintRows(*view->Mask, 0, 6, 0x52);
    const Bytes latest = pixels(*view->Mask);
    ASSERT_TRUE(form->UndoStep());
    ASSERT_TRUE(form->UndoStep());
    ASSERT_EQ(pixels(*view->Mask), original);
    ASSERT_TRUE(image().Rotate(18000, 0));

    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixels(*view->Mask), latest);
    EXPECT_FALSE(form->RedoStep());
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(*view->Mask), original);
    EXPECT_FALSE(form->UndoStep());
}

} // namespace
