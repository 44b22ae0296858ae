// Colour change by work area on a real two-layer canvas: what changes (only
// eligible pixels), what is recorded, and what undo and take-back restore.
#include "palette/ColorChangeArea.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t W = 40, H = 30;

// Ten colours in COLORREF order for the full-colour design.
uint32_t colorOf(int i)
{
    // Red is in the low byte and blue in the high one: colorOf(3) has red 0x13, green 0x49 and
    // blue 0x8D, so it is 0x8D4913. All three channels change with i, so the ten colours are
    // distinct.
    return uint32_t(0x10 + i) | uint32_t(0x40 + 3 * i) << 8 | uint32_t(0x90 - i) << 16;
}

int patternAt(int32_t x, int32_t y)
{
    return (x + y) % 10;
}

// Runs each test once at 8 and once at 24 bits per pixel. SetUp paints a known pattern, protects
// some columns by the layer mask and selects two rectangles; a test then runs a change through
// target() and compares values(), the pixels read back, with expected(), worked out from the
// pattern alone. Both speak in the units of value(): palette indexes at 8 bits, colours at 24.
class ColorChangeAreaTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        bpp = GetParam();
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 0 };
            palette.SetRGB(i, colors[i].red, colors[i].green, colors[i].blue);
        }
        view = std::make_unique<VQLayerImage>();
        const uint32_t background = bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF;
        ASSERT_TRUE(view->Create(W, H, bpp, background, colors));
        ASSERT_TRUE(view->AddLayer(QStringLiteral("Top"), W, H, bpp, background, colors));
        // The work area gets the address of the view's pointer, not the bitmap, and is made after
        // AddLayer has put the second layer in place.
        workArea = std::make_unique<VQWorkArea>(&view->CurrentBitmap);
        // The mask depth follows the design's, a byte per pixel at 8 bits and a bit per pixel at
        // 24, and is set before SetRegionHandle makes the mask.
        workArea->MaskDepth = bpp == 8 ? 8 : 1;
        history = std::make_unique<TUndo>();
        history->Bind(view.get(), &palette, workArea.get());
        history->SetDepth(100);
        // Painted directly, with no step pushed, so a test starts with an empty history and can
        // count its steps from 0.
        paintImage();
        // Columns 20 to 24 of the layer belong to the layers below.
        paint(*view->CurrentMask, [&](int32_t, uint8_t* row) {
            std::memset(row, 0, rowBytes(*view->CurrentMask));
            for (int32_t x = 20; x <= 24; ++x)
                maskOn(row, x);
        });
        // The first rectangle covers columns 5 to 24, so it overlaps the protected columns 20 to
        // 24: the overlap is selected and still must not change. The second lies clear of them.
        QRegion region(QRect(5, 5, 20, 15));
        region += QRect(30, 20, 5, 5);
        ASSERT_TRUE(workArea->SetRegionHandle(region));
        ASSERT_TRUE(workArea->Mask);
        // The tests' own copy, read by eligible(). A test that selects something else and then
        // uses expected() has to update this too.
        selection = region;
    }
    void TearDown() override
    {
        // The history holds raw pointers to the work area and the view, so it is released before
        // them.
        history.reset();
        workArea.reset();
    }

    // Rounded up to whole bytes: 40 pixels take 5 bytes in a one-bit mask and 40 in an 8-bit one.
    static size_t rowBytes(const TUnionBitmap& b) { return (size_t(b.Width) * b.BitsPerPixel + 7) / 8; }

    template <typename Fill> void paint(TUnionBitmap& b, Fill fill)
    {
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            uint8_t* line = b.ReadLine(y);
            fill(y, line);
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }
    void maskOn(uint8_t* row, int32_t x)
    {
        // At one bit per pixel the leftmost pixel is the high bit: column 20 is byte 2, bit 0x80
        // >> 4 = 0x08. The bit is added with OR because eight columns share a byte.
        if (bpp == 8)
            row[x] = 0xFF;
        else
            row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
    }

    // The colour of pattern entry i: an index (3 + i) or colorOf(i).
    uint32_t value(int i) const { return bpp == 8 ? uint32_t(3 + i) : colorOf(i); }

    void paintImage()
    {
        paint(image(), [&](int32_t y, uint8_t* row) {
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t v = value(patternAt(x, y));
                if (bpp == 8) {
                    row[x] = uint8_t(v);
                } else {
                    row[3 * x] = uint8_t(v >> 16);
                    row[3 * x + 1] = uint8_t(v >> 8);
                    row[3 * x + 2] = uint8_t(v);
                }
            }
        });
    }

    TUnionBitmap& image() { return *view->CurrentBitmap; }

    // The reverse of paintImage: the three bytes, blue first, are put together as in colorOf, so
    // the results can be compared with value() directly.
    std::vector<uint32_t> values()
    {
        std::vector<uint32_t> out;
        TUnionBitmap& b = image();
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < H; ++y) {
            const uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < W; ++x)
                out.push_back(bpp == 8 ? row[x]
                                       : uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2]);
        }
        b.EndLineAccess();
        return out;
    }

    bool eligible(int32_t x, int32_t y) const { return selection.contains(QPoint(x, y)) && !(x >= 20 && x <= 24); }

    // The image as the pattern with `change` applied to eligible pixels.
    template <typename Change> std::vector<uint32_t> expected(Change change) const
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t v = value(patternAt(x, y));
                out.push_back(eligible(x, y) ? change(v) : v);
            }
        return out;
    }

    ColorChangeTarget target()
    {
        ColorChangeTarget t;
        t.Image = &image();
        t.LayerMask = view->CurrentMask;
        t.WorkArea = workArea.get();
        t.History = history.get();
        t.Palette = &palette;
        t.View = view.get();
        return t;
    }

    int bpp = 8;
    lumora::test::ScratchDir scratch;
    TPalette palette;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<VQWorkArea> workArea;
    std::unique_ptr<TUndo> history;
    QRegion selection;
};

} // namespace

TEST_P(ColorChangeAreaTest, SwapOnlyInsideTheSelectionAndOutsideTheLayerMask)
{
    const std::vector<uint32_t> before = values();
    ColorChangeArea change(target());
    const uint32_t a = value(0), b = value(4);
    ASSERT_EQ(change.RunWindowSwap(a, b), 0u);
    EXPECT_TRUE(change.Changed());
    EXPECT_FALSE(change.PreviewPending()) << "Swap never waits for a target";
    EXPECT_EQ(values(), expected([&](uint32_t v) { return v == a ? b : v == b ? a : v; }));
    EXPECT_EQ(history->Count(), 1);
    EXPECT_EQ(history->Entries.back()->Kind, hkImage);
    // The rectangle spans both parts of the selection, with right and bottom exclusive: 30 + 5 =
    // 35 and 20 + 5 = 25. The protected columns do not make it smaller.
    EXPECT_EQ(history->Entries.back()->Rect, (TileRect { 5, 5, 35, 25 }));

    ASSERT_TRUE(history->Undo(false));
    EXPECT_EQ(values(), before);
    ASSERT_TRUE(history->Redo());
    EXPECT_NE(values(), before);
}

TEST_P(ColorChangeAreaTest, EqualColoursRecordNoStep)
{
    ColorChangeArea change(target());
    ASSERT_EQ(change.RunWindowSwap(value(2), value(2)), 0u);
    EXPECT_FALSE(change.Changed());
    EXPECT_EQ(history->Count(), 0);
    if (bpp == 8) {
        // Only the index counts on a 256-colour design.
        ASSERT_EQ(change.RunWindowSwap(kit::paletteIndexColor(5), 5), 0u);
        EXPECT_EQ(history->Count(), 0);
    }
}

// The change comes in two calls. At 8 bits the first moves the source pixels to entry 254, which
// takes on the source's colour, so the picture looks the same; the second turns entry 254 into the
// goal. At 24 bits the first only records the step. One undo then takes back both calls.
TEST_P(ColorChangeAreaTest, SingleToSinglePreparesThenCarriesOut)
{
    const std::vector<uint32_t> before = values();
    ColorChangeArea change(target());
    const uint32_t source = value(3), goal = bpp == 8 ? 200u : 0x00ABCDEFu;
    ASSERT_EQ(change.RunWindowSingle(source), 0u);
    EXPECT_TRUE(change.PreviewPending());
    ASSERT_EQ(history->Count(), 1);
    EXPECT_EQ(history->Entries.back()->Kind, hkAll);
    if (bpp == 8) {
        EXPECT_EQ(values(), expected([&](uint32_t v) { return v == source ? 254u : v; }));
        EXPECT_EQ(palette.GetColorRef(254), palette.GetColorRef(int(source)));
    } else {
        EXPECT_EQ(values(), before) << "full colour: the source pick changes no pixel";
    }

    ASSERT_EQ(change.RunWindowTarget(ColorChangeOption::SingleToSingle, source, goal, {}), 0u);
    EXPECT_FALSE(change.PreviewPending());
    EXPECT_EQ(history->Count(), 1) << "carrying out records no step of its own";
    EXPECT_EQ(values(), expected([&](uint32_t v) { return v == source ? goal : v; }));

    ASSERT_TRUE(history->Undo(false));
    EXPECT_EQ(values(), before);
}

TEST_P(ColorChangeAreaTest, MultiToSingle)
{
    const std::vector<uint32_t> before = values();
    ColorChangeArea change(target());
    ColorChangeSelection chosen;
    std::vector<uint8_t> colorSet(ColorChangeArea::ColorSetBytes, 0);
    for (const int i : { 1, 6, 8 }) {
        const uint32_t v = value(i);
        chosen.Indexes[v & 0xFF] = 1;
        // One bit per colour, lowest value in the high bit: index 9 is byte 1, bit 0x80 >> 1 =
        // 0x40. At 24 bits the same sum runs over the whole colour value, which is why the set is
        // a separate buffer; chosen only points to it, so colorSet must outlive it.
        colorSet[v >> 3] = uint8_t(colorSet[v >> 3] | (0x80u >> (v & 7)));
        ++chosen.Count;
    }
    chosen.ColorSet = colorSet.data();
    const auto inChoice = [&](uint32_t v) { return v == value(1) || v == value(6) || v == value(8); };
    ASSERT_EQ(change.RunWindowMulti(chosen), 0u);
    EXPECT_TRUE(change.PreviewPending());
    EXPECT_EQ(history->Count(), 1);
    if (bpp == 8)
        EXPECT_EQ(values(), expected([&](uint32_t v) { return inChoice(v) ? 254u : v; }));
    else
        EXPECT_EQ(values(), before);

    // Index 9 is value(6), itself one of the chosen. Its pixels pass through entry 254 as well and
    // must end where they began.
    const uint32_t goal = bpp == 8 ? 9u : 0x00010203u;
    ASSERT_EQ(change.RunWindowTarget(ColorChangeOption::MultiToSingle, 0, goal, chosen), 0u);
    EXPECT_EQ(values(), expected([&](uint32_t v) { return inChoice(v) ? goal : v; }));
    ASSERT_TRUE(history->Undo(false));
    EXPECT_EQ(values(), before);
}

TEST_P(ColorChangeAreaTest, EmptyMultiSelectionRecordsNothing)
{
    ColorChangeArea change(target());
    ASSERT_EQ(change.RunWindowMulti(ColorChangeSelection {}), 0u);
    EXPECT_FALSE(change.PreviewPending());
    EXPECT_EQ(history->Count(), 0);
}

TEST_P(ColorChangeAreaTest, TakeBackRestoresThePreparationAndCannotBeRedone)
{
    const std::vector<uint32_t> before = values();
    ColorChangeArea change(target());
    ASSERT_EQ(change.RunWindowSingle(value(5)), 0u);
    // Taking back removes the step altogether instead of undoing it, so the count falls to 0 and
    // Redo finds nothing.
    ASSERT_TRUE(change.TakeBack());
    EXPECT_EQ(values(), before);
    EXPECT_FALSE(change.PreviewPending());
    EXPECT_EQ(history->Count(), 0);
    EXPECT_FALSE(history->Redo());
    EXPECT_FALSE(change.TakeBack()) << "nothing pending";
}

TEST_P(ColorChangeAreaTest, TakeBackLeavesANewerStepAlone)
{
    ColorChangeArea change(target());
    ASSERT_EQ(change.RunWindowSingle(value(5)), 0u);
    const std::vector<uint32_t> prepared = values();
    // The palette window records a colour step meanwhile.
    ASSERT_TRUE(history->Push(hkPalette, TileRect {}));
    // The preparation is no longer the newest step, and removing it would disturb the one above.
    // The call therefore declines and changes neither pixels nor history.
    EXPECT_FALSE(change.TakeBack());
    EXPECT_EQ(history->Count(), 2);
    EXPECT_EQ(values(), prepared);
    EXPECT_TRUE(change.PreviewPending()) << "the target can still finish the change";
}

// Line access that cannot begin on the layer mask: the step recorded for the
// change goes again and no pixel changes; the history still works after it.
TEST_P(ColorChangeAreaTest, FailedLineAccessDropsTheStep)
{
    const std::vector<uint32_t> before = values();
    TUnionBitmap broken;
    ASSERT_TRUE(broken.Create(W, H, nullptr, bpp == 8 ? 8 : 1));
    // The mask keeps its size but has no pixels to hand out, so the failure comes only once line
    // access begins, after the step was recorded.
    broken.FreeImage();  // same size, no tiles
    ColorChangeTarget t = target();
    t.LayerMask = &broken;
    ColorChangeArea failing(t);
    EXPECT_EQ(failing.RunWindowSwap(value(0), value(1)), ErrNoMemory);
    EXPECT_EQ(failing.RunWindowSingle(value(0)), ErrNoMemory);
    EXPECT_FALSE(failing.PreviewPending());
    EXPECT_EQ(history->Count(), 0);
    EXPECT_EQ(values(), before);

    ColorChangeArea working(target());
    ASSERT_EQ(working.RunWindowSwap(value(0), value(1)), 0u);
    ASSERT_EQ(history->Count(), 1);
    ASSERT_TRUE(history->Undo(false));
    // If the failed runs had left tiles recorded without a matching step, this undo would restore
    // the wrong ones.
    EXPECT_EQ(values(), before) << "the tile undo stayed in step with the history";
}

TEST_P(ColorChangeAreaTest, TargetWithoutPreparationGetsItsOwnStep)
{
    const std::vector<uint32_t> before = values();
    ColorChangeArea change(target());
    const uint32_t source = value(2), goal = value(7);
    // At 8 bits the second call looks for entry 254, not for the source, so without a preparation
    // it finds no pixel. At 24 bits it compares with the source colour itself and can do the whole
    // change alone.
    ASSERT_EQ(change.RunWindowTarget(ColorChangeOption::SingleToSingle, source, goal, {}), 0u);
    if (bpp == 8) {
        EXPECT_EQ(values(), before) << "no pixel carries the working entry";
        EXPECT_EQ(history->Count(), 0) << "a step that changed nothing is not kept";
        return;
    }
    EXPECT_EQ(values(), expected([&](uint32_t v) { return v == source ? goal : v; }));
    ASSERT_EQ(history->Count(), 1);
    ASSERT_TRUE(history->Undo(false));
    EXPECT_EQ(values(), before);
}

TEST_P(ColorChangeAreaTest, WholeImageWithoutSelectionAndRepeatGrowsTheStep)
{
    workArea->Clear(true);
    ASSERT_FALSE(workArea->Mask);
    // Without a mask the whole image counts as selected, and eligible() must agree; columns 20 to
    // 24 are still kept out by the layer mask.
    selection = QRegion(0, 0, W, H);
    ColorChangeArea whole(target());
    ASSERT_EQ(whole.RunWindowSwap(value(0), value(9)), 0u);
    EXPECT_EQ(values(), expected([&](uint32_t v) { return v == value(0) ? value(9) : v == value(9) ? value(0) : v; }));
    EXPECT_EQ(history->Entries.back()->Rect, (TileRect { 0, 0, W, H }));

    ASSERT_TRUE(workArea->SetRegionHandle(QRegion(10, 10, 4, 4)));
    ColorChangeTarget t = target();
    // The selection 10, 10, 14, 14 grows to 7, -10, 17, 16, and the negative top is then cut to 0.
    t.RepeatUpdateRect = [](const TileRect& r) { return TileRect { r.left - 3, r.top - 20, r.right + 3, r.bottom + 2 }; };
    ColorChangeArea repeating(t);
    ASSERT_EQ(repeating.RunWindowSwap(value(1), value(2)), 0u);
    EXPECT_EQ(history->Entries.back()->Rect, (TileRect { 7, 0, 17, 16 })) << "grown, then kept inside the image";
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorChangeAreaTest, ::testing::Values(8, 24),
    [](const auto& info) { return info.param == 8 ? std::string("Palette") : std::string("FullColour"); });
