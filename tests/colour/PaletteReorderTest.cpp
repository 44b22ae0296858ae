// Palette reordering by colour use, on small designs whose counts are worked
// out by hand. Images are 1000 x 20: three tile columns (480, 480, 40), so
// painted areas straddle tile edges and some tiles stay blank.
#include "colour/PaletteReorder.h"

#include "colour/DIB256Palette.h"
#include "colour/Palette.h"
#include "colour/PaletteForm.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

// At this width tile column 0 covers x 0 to 479, column 1 covers 480 to 959 and column 2 covers
// 960 to 999.
constexpr int32_t Width = 1000;
constexpr int32_t Height = 20;
// The top byte 1 marks the low byte as a palette index, the same form indexColor() builds. The
// reordering keeps index 1 in place, so unpainted pixels need no entry in the expected maps.
constexpr uint32_t BackgroundIndex1 = 0x01000001;

uint32_t indexColor(int index)
{
    return 0x01000000u | uint32_t(index);
}

// Every entry a colour of its own.
void fillPalette(TPalette& palette, uint16_t useColor)
{
    // Red equals the index, so no two entries share a colour, and merging of same colours plays no
    // part unless a test sets it up. Blue wraps at 256: entry 40 gets 280 - 256 = 24.
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    palette.SetUseColor(useColor);
}

std::array<RGBQUAD, 256> quadsOf(const TPalette& palette)
{
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i) {
        const TColorData& c = palette.GetColorData(i);
        quads[size_t(i)] = RGBQUAD {c.GetBlue(), c.GetGreen(), c.GetRed(), 0};
    }
    return quads;
}

// The result is row after row, so pixel (x, y) sits at y * Width + x. Reading through GetPixel
// also covers blank tiles, which answer with their background index.
std::vector<uint8_t> pixelsOf(TUnionBitmap& image)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(image.Width) * size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            pixels.push_back(uint8_t(image.GetPixel(x, y)));
    return pixels;
}

// Each pixel is looked up once by its old value, so moves do not chain: with 5 to 3 and 3 to 2, a
// 5 becomes 3 and not 2. Indices missing from the map keep their value.
std::vector<uint8_t> remapped(std::vector<uint8_t> pixels, const std::map<int, int>& moves)
{
    for (uint8_t& p : pixels)
        if (auto it = moves.find(p); it != moves.end())
            p = uint8_t(it->second);
    return pixels;
}

// A snapshot of the 256 colours alone; it does not hold the use colour, which the tests compare
// separately.
std::vector<uint32_t> coloursOf(const TPalette& palette)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(palette.GetColorRef(i));
    return colours;
}

// A typical design: 400 pixels of 3, 100 of 5 and 100 of 9, plus a few of
// 0 and 253 (which the grid cannot show).
void paintExample(TUnionBitmap& image)
{
    // Right and bottom are exclusive: 470 to 490 by 0 to 20 is 20 x 20 = 400 pixels, split at the
    // tile edge x = 480.
    image.FillRect(indexColor(3), 470, 0, 490, 20);  // 400, across tiles 0 and 1
    image.FillRect(indexColor(5), 950, 0, 960, 10);  // 100, in tile 2
    image.FillRect(indexColor(9), 10, 10, 20, 20);  // 100
    image.FillRect(indexColor(0), 100, 0, 105, 2);  // 10
    image.FillRect(indexColor(253), 600, 0, 602, 1);  // 2
}

// Index 3 leads with 400 pixels and takes entry 2; 5 and 9 tie at 100, so the lower index goes
// first, to 3 and then 4. 253 lies above the sorted range and falls to 0. Indices 0 and 1 stay and
// are not listed.
const std::map<int, int> ExampleMoves {{3, 2}, {5, 3}, {9, 4}, {253, 0}};

// Shows no dialog; remembers each request.
class MessageRecorder {
public:
    MessageRecorder()
    {
        // The handler keeps a pointer to this object, so the recorder must stay at its address
        // while the handler is installed. Answering mrOk lets the calling code run on without a
        // user.
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            return mrOk;
        });
    }
    // Puts back the handler found at construction; otherwise a later message would reach a
    // destroyed recorder.
    ~MessageRecorder() { SetMessageDialogHandler(previous_); }
    std::vector<TMessageRequest> Shown;

private:
    TMessageDialogHandler previous_;
};

// The failed-allocation message, with OK only.
void expectNoMemoryMessage(const std::vector<TMessageRequest>& shown)
{
    // An empty list passes without a single check, so the callers assert the number of messages
    // first.
    for (const TMessageRequest& request : shown) {
        EXPECT_EQ(request.Kind, mtError);
        EXPECT_EQ(request.Text, GetMessageText(ErrNoMemory));
        EXPECT_EQ(request.Buttons, TMsgDlgButtons(mbOK));
    }
}

// What a reordering must give, worked out apart from the code under test:
// indices 2 to 251 ranked by count (ties by index) go to 2, 3, ...; 0 and 1
// stay; everything else becomes 0.
std::vector<uint8_t> reorderedByHand(const std::vector<uint8_t>& pixels)
{
    std::array<uint64_t, 256> counts {};
    for (uint8_t p : pixels)
        ++counts[p];
    std::vector<int> used;
    // Indices are gathered in ascending order and stable_sort keeps that order among equal counts,
    // which gives ties to the lower index.
    for (int i = 2; i <= 251; ++i)
        if (counts[size_t(i)] > 0)
            used.push_back(i);
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
    // Zero-filled, so index 0 and 252 to 255 end at 0 without a case of their own. At most 250
    // indices are ranked, so the highest target is 2 + 249 = 251.
    std::array<uint8_t, 256> to {};
    to[1] = 1;
    for (size_t k = 0; k < used.size(); ++k)
        to[size_t(used[k])] = uint8_t(2 + k);
    std::vector<uint8_t> out = pixels;
    for (uint8_t& p : out)
        p = to[p];
    return out;
}

TEST(UsageInsertPositionTest, KeepsDescendingCountsAndInsertionOrderOfEqualCounts)
{
    // The last field is the count. A new count goes behind its equals: 50 passes 90 and both 50s
    // and lands at 3, while 60 stops in front of them at 1.
    const TUsageList list {{4, 0, 90}, {2, 0, 50}, {7, 0, 50}, {3, 0, 10}};
    struct Case {
        uint64_t count;
        size_t position;
    };
    for (const Case& c : {Case {100, 0}, Case {90, 1}, Case {60, 1}, Case {50, 3}, Case {10, 4}, Case {1, 4}})
        EXPECT_EQ(UsageInsertPosition(c.count, list), c.position) << "count " << c.count;
    EXPECT_EQ(UsageInsertPosition(5, TUsageList {}), 0u);
}

class PaletteReorderBitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        fillPalette(palette, 12);
        const auto quads = quadsOf(palette);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a
        // finished image.
        ASSERT_TRUE(image.Create(Width, Height, quads.data(), 8));
        image.SetBackgroundColor(BackgroundIndex1);
    }

    // Members are destroyed in reverse order: the image goes first, while the message recorder and
    // the scratch folder still exist.
    lumora::test::ScratchDir scratch;
    MessageRecorder messages;
    TPalette palette;
    TUnionBitmap image;
};

TEST_F(PaletteReorderBitmapTest, SortsByUseAndRewritesPixelsAndPalette)
{
    paintExample(image);
    // The call rewrites pixels and palette in place, so the expected values must come from copies
    // made before it.
    const std::vector<uint8_t> before = pixelsOf(image);
    const std::vector<uint32_t> oldColours = coloursOf(palette);

    ASSERT_TRUE(ArrangeBitmapPaletteByUsage(&image, &palette));

    EXPECT_EQ(pixelsOf(image), remapped(before, ExampleMoves));
    EXPECT_EQ(palette.GetColorRef(2), oldColours[3]);
    EXPECT_EQ(palette.GetColorRef(3), oldColours[5]);
    EXPECT_EQ(palette.GetColorRef(4), oldColours[9]);
    EXPECT_EQ(palette.GetColorRef(5), oldColours[5]);  // beyond the sorted entries nothing moves
    EXPECT_EQ(palette.GetColorRef(1), oldColours[1]);
    // The use colour is the index of the last sorted entry: three sorted colours starting at entry
    // 2 give 1 + 3 = 4.
    EXPECT_EQ(palette.GetUseColor(), 4);
    // The image's colour table is the new palette.
    ASSERT_TRUE(image.Palette);
    EXPECT_EQ(image.Palette[2], quadsOf(palette)[2]);
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(PaletteReorderBitmapTest, BlankTilesFollowTheirBackgroundIndex)
{
    // Background 255 lies outside the sorted range and turns into 0, also in
    // tiles never painted; background 1 stays, and so do its blank tiles.
    for (uint32_t background : {0x010000FFu, BackgroundIndex1}) {
        TUnionBitmap layer;
        // The palette carries over between the rounds: the second starts from the one the first
        // rearranged, so the colour table is taken anew.
        const auto quads = quadsOf(palette);
        ASSERT_TRUE(layer.Create(Width, Height, quads.data(), 8));
        layer.SetBackgroundColor(background);
        layer.FillRect(indexColor(6), 0, 0, 10, 10);
        // States are indexed by row, then column. The 10 x 10 square touches only column 0, so
        // columns 1 and 2 have nothing painted.
        ASSERT_TRUE(layer.TileStates[0][2].Blank);

        ASSERT_TRUE(ArrangeBitmapPaletteByUsage(&layer, &palette));
        const uint32_t expected = background == BackgroundIndex1 ? 1u : 0u;
        EXPECT_EQ(layer.GetPixel(999, 19), expected);
        EXPECT_EQ(layer.GetPixel(500, 0), expected);
        EXPECT_EQ(layer.GetPixel(5, 5), 2u);
        // A background index that changes ends the tile's blank state; one that stays leaves the
        // tile blank.
        EXPECT_EQ(layer.TileStates[0][2].Blank, background == BackgroundIndex1 ? 1 : 0);
    }
}

TEST_F(PaletteReorderBitmapTest, ImageWithoutSortedColoursGetsUseColorOne)
{
    // Only 0 and the background 1 occur, both outside the sorted range, so the use colour is 1 + 0
    // and no pixel changes.
    image.FillRect(indexColor(0), 0, 0, 500, 5);
    const std::vector<uint8_t> before = pixelsOf(image);
    ASSERT_TRUE(ArrangeBitmapPaletteByUsage(&image, &palette));
    EXPECT_EQ(palette.GetUseColor(), 1);
    EXPECT_EQ(pixelsOf(image), before);
}

TEST_F(PaletteReorderBitmapTest, RefusesImagesItCannotRewrite)
{
    TUnionBitmap unmade;
    TUnionBitmap fullColour;
    ASSERT_TRUE(fullColour.Create(40, 4, nullptr, 24));
    const std::vector<uint32_t> oldColours = coloursOf(palette);
    // The cast gives the braced list one element type, which a bare nullptr would prevent. A
    // missing image, one never created and one of 24 bits are each refused with their own message.
    for (TUnionBitmap* bitmap : {static_cast<TUnionBitmap*>(nullptr), &unmade, &fullColour})
        EXPECT_FALSE(ArrangeBitmapPaletteByUsage(bitmap, &palette));
    EXPECT_EQ(coloursOf(palette), oldColours);
    ASSERT_EQ(messages.Shown.size(), 3u);
    expectNoMemoryMessage(messages.Shown);
}

TEST_F(PaletteReorderBitmapTest, PermuteAndPortableRewritesGiveTheSameDesign)
{
    // Every index 0 to 255 in a noise of uneven counts; the tile widths (480,
    // 480, 40) leave partial 8- and 64-pixel blocks at each tile's end.
    std::mt19937 random(7);
    std::vector<uint8_t> design(size_t(Width) * size_t(Height));
    // The random bound favours low indices: 0 can come out under any bound, 255 only under 256.
    // That spreads the counts and so exercises the ranking.
    for (uint8_t& p : design)
        p = uint8_t(random() % (1 + random() % 256));
    // This relies on the distinct colours of fillPalette, because reorderedByHand ranks plain
    // indices and does not merge equal colours.
    const std::vector<uint8_t> expected = reorderedByHand(design);

    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "fastest");
        TUnionBitmap copy;
        const auto quads = quadsOf(palette);
        ASSERT_TRUE(copy.Create(Width, Height, quads.data(), 8));
        // Rows are filled between BeginLineAccess and EndLineAccess: ReadLine gives the buffer of
        // row y, and WriteLine stores it after the copy.
        ASSERT_TRUE(copy.BeginLineAccess());
        for (int32_t y = 0; y < Height; ++y) {
            std::copy_n(design.begin() + std::ptrdiff_t(y) * Width, Width, copy.ReadLine(y));
            copy.WriteLine(y);
        }
        copy.EndLineAccess();
        TPalette work;
        // Each round needs a fresh palette, since the run before has rewritten its own.
        fillPalette(work, 12);
        ForcePortablePixelRewrite(portable);
        const bool done = ArrangeBitmapPaletteByUsage(&copy, &work);
        // The switch outlasts the call, so it is reset before the ASSERT, which on failure would
        // leave the test with the portable path still forced.
        ForcePortablePixelRewrite(false);
        ASSERT_TRUE(done);
        EXPECT_EQ(pixelsOf(copy), expected);
    }
}

// A document window with its layered view, history and palette window.
class PaletteReorderDocumentTest : public ::testing::Test {
protected:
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
        // Choice 9 differs from the 2 that a successful call sets, so the tests can tell a reset
        // choice from an untouched one.
        paletteForm->DIB256Palette->SetChoiceIndex(9);
    }

    // TearDown runs before the members are destroyed, so the global pointer is cleared while the
    // palette window still exists.
    void TearDown() override { PaletteForm = nullptr; }

    // Layer 0 current, as the layer window leaves a fresh design.
    void makeLayers(int count, int lastLayerBitsPerPixel = 8)
    {
        const auto quads = quadsOf(*form->Palette);
        ASSERT_TRUE(view->Create(Width, Height, 8, BackgroundIndex1, quads.data()));
        for (int i = 1; i < count; ++i) {
            const int bpp = i == count - 1 ? lastLayerBitsPerPixel : 8;
            ASSERT_TRUE(view->AddLayer(QStringLiteral("Layer"), Width, Height, bpp, BackgroundIndex1,
                bpp == 8 ? quads.data() : nullptr));
        }
        view->SetIndex(0);
        // The reordering functions take no document argument, so this form is activated once its
        // layers are in place.
        form->FormActivate();
    }

    TUnionBitmap& layer(int i) { return *view->GetLayerBitmap(i); }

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
    // 77 is neither -1 nor an expected position, so any element the run failed to write would
    // show.
    map.fill(77);

    ArrangePaletteByUsage(true, &map);

    EXPECT_EQ(pixelsOf(layer(0)), remapped(before, ExampleMoves));
    EXPECT_EQ(form->Palette->GetUseColor(), 4);
    for (int v = 0; v < 256; ++v) {
        // The map holds the new entry less one: index 3 goes to entry 2 and reads 1. Indices
        // without a sorted place, including 0, 1 and 253, read -1.
        const int expected = v == 3 ? 1 : v == 5 ? 2 : v == 9 ? 3 : -1;
        EXPECT_EQ(map[size_t(v)], expected) << "index " << v;
    }
    EXPECT_EQ(paletteForm->DIB256Palette->GetChoiceIndex(), 2);
    ASSERT_EQ(form->Undo->Count(), 1);
    EXPECT_EQ(form->Undo->Entries[0]->Kind, hkAll);

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixelsOf(layer(0)), before);
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
}

TEST_F(PaletteReorderDocumentTest, UseColorTwoLeavesTheDesignButResetsTableAndChoice)
{
    makeLayers(1);
    form->Palette->SetUseColor(2);
    layer(0).FillRect(indexColor(7), 0, 0, 30, 5);
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    // An all-black table is put on the image so that the refresh from the document's palette
    // becomes visible although no pixel changes.
    std::array<RGBQUAD, 256> stale {};
    layer(0).SetPalette(0, 256, stale.data());
    TColorMap map;
    map.fill(77);

    EXPECT_TRUE(ArrangeImagePaletteByUsage(&map));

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
    // Entries 4 and 7 now share a colour, so their pixels count as one: 100 in each layer make
    // 200, enough to pass the 50 of index 3.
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

    ArrangePaletteByUsage(true, &map, &duplicates);

    // 6: 300, 4 and 7: 200, 3: 50.
    EXPECT_EQ(pixelsOf(layer(0)), remapped(before0, {{4, 3}, {3, 4}}));
    EXPECT_EQ(pixelsOf(layer(1)), remapped(before1, {{7, 3}, {6, 2}}));
    EXPECT_EQ(palette.GetUseColor(), 4);
    EXPECT_EQ(palette.GetColorRef(2), oldColours[6]);
    EXPECT_EQ(palette.GetColorRef(3), oldColours[4]);
    EXPECT_EQ(palette.GetColorRef(4), oldColours[3]);
    // A merged index names the entry that stands for it here and has no place of its own in the
    // map. Its pixels follow index 4 to entry 3, hence map[4] is 2.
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
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixelsOf(layer(1)), remapped(before1, {{7, 3}, {6, 2}}));
    EXPECT_EQ(palette.GetColorRef(2), oldColours[6]);
}

TEST_F(PaletteReorderDocumentTest, FailedRunLeavesEveryLayerAndThePaletteAndTakesItsStepBack)
{
    // The top layer cannot be rewritten as palette indices; the layer below
    // it, which comes first, must not be rewritten either.
    makeLayers(2, 24);
    layer(0).FillRect(indexColor(5), 0, 0, 10, 10);
    // 400 pixels of 8 against 100 of 5: a completed run would send 8 to 2 and 5 to 3, so a rewrite
    // of this layer could not go unnoticed.
    layer(0).FillRect(indexColor(8), 600, 0, 640, 10);
    const std::vector<uint8_t> before = pixelsOf(layer(0));
    const std::vector<uint32_t> oldColours = coloursOf(*form->Palette);
    TColorMap map;
    map.fill(77);

    ArrangePaletteByUsage(true, &map);

    EXPECT_EQ(pixelsOf(layer(0)), before);
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
    EXPECT_EQ(form->Palette->GetUseColor(), 12);
    EXPECT_EQ(map[5], 77);
    // The history step belongs to the run, so a failure must not leave one that undoes nothing.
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
    // With use colour 2 an indexed design succeeds without being sorted; a 24-bit design must be
    // refused even then.
    for (uint16_t useColor : {uint16_t(2), uint16_t(12)}) {
        SCOPED_TRACE(useColor);
        form->Palette->SetUseColor(useColor);
        messages.Shown.clear();
        EXPECT_FALSE(ArrangeImagePaletteByUsage());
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
    // Column 1, row 0. Paging the tile out moves its pixels to the page file, and cutting that
    // file to nothing makes them unreadable.
    ASSERT_TRUE(layer(0).PageOutTile(1, 0));
    ASSERT_TRUE(layer(0).PageFile);
    ASSERT_TRUE(layer(0).PageFile->resize(0));

    EXPECT_FALSE(ArrangeImagePaletteByUsage());

    const std::vector<uint8_t> after = pixelsOf(layer(0));
    // The lost tile cannot be compared, so x skips 480 to 959. The samples include the 9s at 10
    // and 15, the 0s at 100 and the 3s at 470 and 479.
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x : {0, 10, 15, 100, 470, 479, 960, 999})  // tiles 0 and 2
            ASSERT_EQ(after[size_t(y * Width + x)], before[size_t(y * Width + x)]) << x << "," << y;
    EXPECT_EQ(coloursOf(*form->Palette), oldColours);
    EXPECT_EQ(form->Palette->GetUseColor(), 12);
    ASSERT_EQ(messages.Shown.size(), 1u);
    expectNoMemoryMessage(messages.Shown);
}

} // namespace
