// Painting iterators: what Put, Copy and IsBlocked do per variant and depth,
// with protected colours, the view mask and the layer mask.
#include "ItrTestSupport.h"
#include "WorkAreaTestSupport.h"

#include "imaging/LineItr.h"

namespace {

using namespace lumora::test;

// Runs four painting iterators over the same small row and compares the image, the layer mask and
// the blocked flags with truth tables. make picks the iterator for a Variant, build lays out the
// document with its view mask and, when asked, an upper layer, and paint walks four pixels through
// it. The walk has a fixed order: SetProtect, Begin, SetRow, the pen value, the pixels, WriteRow
// and End. Further tests cover Copy, reading a pixel, colour values by depth, and line access
// counts that return to zero after a walk, a refused Begin or destruction.
enum class Variant { Plain, Mask, Layer, LayerMask };

const char* nameOf(Variant v)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a variant is added.
    switch (v) {
    case Variant::Plain: return "LineItr";
    case Variant::Mask: return "LineItr_Mask";
    case Variant::Layer: return "LineItr_Layer";
    case Variant::LayerMask: return "LineItr_Layer_Mask";
    }
    return "";
}

// The iterator is deleted through LineItr, which therefore needs a virtual destructor. It does not
// own the view, so it has to go before the view does.
std::unique_ptr<LineItr> make(Variant v, VQLayerImage* view)
{
    switch (v) {
    case Variant::Plain: return std::make_unique<LineItr>(view);
    case Variant::Mask: return std::make_unique<LineItr_Mask>(view);
    case Variant::Layer: return std::make_unique<LineItr_Layer>(view);
    case Variant::LayerMask: return std::make_unique<LineItr_Layer_Mask>(view);
    }
    return nullptr;
}

// These variants need the upper layer from build, because the bottom layer has no mask and their
// Begin would fail.
bool usesLayer(Variant v)
{
    return v == Variant::Layer || v == Variant::LayerMask;
}

// Four pixels in every case: x0 plain, x1 protected colour, x2 under the
// view mask, x3 protected and under the view mask. The layer mask starts
// transparent everywhere.
class LineItrTest : public DocumentFixture {
protected:
    // Eight pixels make a 1-bit mask row exactly one byte; paint touches the first four.
    static constexpr int W = 8;

    void build(int bpp, bool withLayer)
    {
        makeDocument(W, 2, bpp);
        // Colour 5 is the protected one, which is why x1 and x3 hold 5 in the 8-bit row below.
        form->Palette->GetColorData(5).SetProtect(true);
        const auto palette = greyPalette();
        if (withLayer) {
            ASSERT_TRUE(view->AddLayer("Upper", W, 2, bpp, bpp == 8 ? 0x01000001 : 0xFFFFFF, palette.data()));
            ASSERT_NE(view->CurrentMask, nullptr);
            // The layer variants open BackBitmap in Begin while protecting, so it has to exist
            // before such a walk.
            ASSERT_TRUE(view->InitBackGround(16));
            ASSERT_TRUE(view->BackBitmap);
        }
        auto mask = std::make_unique<TUnionBitmap>();
        ASSERT_TRUE(mask->Create(W, 2, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp == 8 ? 8 : 1)));
        // The view takes over the mask; release keeps the local pointer from deleting it a second
        // time.
        view->SetMask(mask.release());
        if (bpp == 8) {
            putBytes(*view->CurrentBitmap, 0, {3, 5, 3, 5, 0, 0, 0, 0});
            // x2 has 200 and x3 has 1, and both block: the view mask does not need 255.
            putBytes(*view->Mask, 0, {0, 0, 200, 1, 0, 0, 0, 0});
            if (withLayer)
                putBytes(*view->CurrentMask, 0, std::vector<uint8_t>(W, 255));
        } else {
            putBytes(*view->CurrentBitmap, 0, std::vector<uint8_t>(3 * W, 0x40));
            // The bits 0011 at the left of the byte, 0x30, block x2 and x3.
            putBytes(*view->Mask, 0, bitRow({0, 0, 1, 1}));
            if (withLayer)
                putBytes(*view->CurrentMask, 0, bitRow({1, 1, 1, 1, 1, 1, 1, 1}));
        }
    }

    // Runs Put on x0..x3 with the pen value and returns IsBlocked before it.
    std::vector<int> paint(LineItr& itr, bool protect, int32_t value)
    {
        std::vector<int> blocked;
        // Comes before Begin, because Begin decides from it whether to open the background
        // composite.
        itr.SetProtect(protect);
        EXPECT_TRUE(itr.Begin());
        itr.SetRow(0, 0, 4);
        itr.SetPenValue(value);
        for (int x = 0; x < 4; ++x) {
            // Asked before Put, so the answer belongs to the pixel as it was and not to the colour
            // just painted.
            blocked.push_back(itr.IsBlocked(x) ? 1 : 0);
            itr.Put(x);
        }
        itr.WriteRow(0, 0, 4);
        itr.End();
        return blocked;
    }
};

struct Case8 {
    Variant variant;
    bool protect;
    std::vector<uint8_t> image;
    std::vector<uint8_t> layerMask;  // empty: no layer
    std::vector<int> blocked;
};

TEST_F(LineItrTest, EightBitTruthTable)
{
    // Protection keeps x1 and x3 at 5, and the view mask keeps x2 and x3. With both, as in the
    // third row, x0 alone takes the pen value 9. On a layer a painted pixel's mask goes from 255
    // to 0, so the zeros stand where the 9s are.
    const Case8 cases[] = {
        {Variant::Plain, true, {9, 5, 9, 5}, {}, {0, 1, 0, 1}},
        {Variant::Plain, false, {9, 9, 9, 9}, {}, {0, 0, 0, 0}},
        {Variant::Mask, true, {9, 5, 3, 5}, {}, {0, 1, 1, 1}},
        {Variant::Mask, false, {9, 9, 3, 5}, {}, {0, 0, 1, 1}},
        {Variant::Layer, true, {9, 5, 9, 5}, {0, 255, 0, 255}, {0, 1, 0, 1}},
        {Variant::Layer, false, {9, 9, 9, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {Variant::LayerMask, true, {9, 5, 3, 5}, {0, 255, 255, 255}, {0, 1, 1, 1}},
        {Variant::LayerMask, false, {9, 9, 3, 5}, {0, 0, 255, 255}, {0, 0, 1, 1}},
    };
    for (const Case8& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.variant)) + (c.protect ? " protect" : ""));
        build(8, usesLayer(c.variant));
        auto itr = make(c.variant, view.get());
        ASSERT_TRUE(itr->HasPens());
        EXPECT_EQ(paint(*itr, c.protect, 9), c.blocked);
        EXPECT_EQ(getBytes(*view->CurrentBitmap, 0, 4), c.image);
        if (!c.layerMask.empty()) {
            EXPECT_EQ(getBytes(*view->CurrentMask, 0, 4), c.layerMask);
        }
        EXPECT_EQ(getBytes(*view->Mask, 0, 4), (std::vector<uint8_t> {0, 0, 200, 1}));  // never written
        // Every bitmap's line access is closed again.
        EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
        if (view->BackBitmap) {
            EXPECT_EQ(view->BackBitmap->LineAccessCount, 0);
        }
    }
}

struct Case24 {
    Variant variant;
    std::vector<int> written;    // per pixel: took the pen colour
    std::vector<int> layerMask;  // bits after; empty: no layer
};

TEST_F(LineItrTest, FullColourTruthTable)
{
    // Full colour has 1-bit layer masks: a painted pixel clears its bit, an untouched one keeps 1.
    const Case24 cases[] = {
        {Variant::Plain, {1, 1, 1, 1}, {}},
        {Variant::Mask, {1, 1, 0, 0}, {}},
        {Variant::Layer, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {Variant::LayerMask, {1, 1, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case24& c : cases) {
        SCOPED_TRACE(nameOf(c.variant));
        build(24, usesLayer(c.variant));
        auto itr = make(c.variant, view.get());
        // No protect check on full colour: only the view mask blocks.
        const std::vector<int> blocked = paint(*itr, true, 0x112233);
        const std::vector<uint8_t> image = getBytes(*view->CurrentBitmap, 0, 12);
        for (int x = 0; x < 4; ++x) {
            const bool masked = c.variant == Variant::Mask || c.variant == Variant::LayerMask;
            EXPECT_EQ(blocked[size_t(x)], masked && x >= 2 ? 1 : 0) << x;
            const std::vector<uint8_t> pixel(image.begin() + 3 * x, image.begin() + 3 * x + 3);
            // The highest byte of the pen value lands first in memory, so 0x112233 becomes 11 22
            // 33.
            EXPECT_EQ(pixel, c.written[size_t(x)] ? std::vector<uint8_t>({0x11, 0x22, 0x33})
                                                  : std::vector<uint8_t>({0x40, 0x40, 0x40}))
                << x;
        }
        if (!c.layerMask.empty()) {
            EXPECT_EQ(getBits(*view->CurrentMask, 0, 4), c.layerMask);
        }
    }
}

TEST_F(LineItrTest, CopyIgnoresTheViewMaskButNotProtection)
{
    build(8, true);
    LineItr_Layer_Mask itr(view.get());
    itr.SetProtect(true);
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(0, 0, 4);
    const uint8_t source = 7;
    for (int x = 0; x < 4; ++x)
        itr.Copy(x, &source);
    itr.WriteRow(0, 0, 4);
    itr.End();
    // x2 lies under the view mask and still takes 7. x1 and x3 keep the protected 5, and their
    // layer mask stays at 255.
    EXPECT_EQ(getBytes(*view->CurrentBitmap, 0, 4), (std::vector<uint8_t> {7, 5, 7, 5}));
    EXPECT_EQ(getBytes(*view->CurrentMask, 0, 4), (std::vector<uint8_t> {0, 255, 0, 255}));
}

TEST_F(LineItrTest, PixelValueReadsTheReferenceRow)
{
    build(24, false);
    putBytes(*view->CurrentBitmap, 1, {0x01, 0x02, 0x03, 0xAA, 0xBB, 0xCC});
    LineItr itr(view.get());
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(1, 0, 2);
    // Pixel 1 starts at byte 3, and its first byte becomes the highest: AA BB CC reads as
    // 0xAABBCC, the same order in which Put writes.
    EXPECT_EQ(itr.PixelValue(1), 0xAABBCC);
    itr.End();
}

TEST_F(LineItrTest, LayerVariantsOpenTheBackgroundCompositeOnlyWhileProtecting)
{
    for (Variant v : {Variant::Layer, Variant::LayerMask}) {
        SCOPED_TRACE(nameOf(v));
        build(8, true);
        for (bool protect : {true, false}) {
            auto itr = make(v, view.get());
            itr->SetProtect(protect);
            ASSERT_TRUE(itr->Begin());
            EXPECT_EQ(view->BackBitmap->LineAccessCount, protect ? 1 : 0);
            itr->End();
            EXPECT_EQ(view->BackBitmap->LineAccessCount, 0);
        }
        // Without a composite only a protecting walk is refused, and what it
        // began is ended again.
        view->BackBitmap.reset();
        for (bool protect : {true, false}) {
            auto itr = make(v, view.get());
            itr->SetProtect(protect);
            EXPECT_EQ(itr->Begin(), !protect);
            // End runs after a refused Begin as well, and the counts must then be 0, not below.
            itr->End();
            for (TUnionBitmap* b : {view->CurrentBitmap, view->CurrentMask, view->Mask.get()})
                EXPECT_EQ(b->LineAccessCount, 0);
        }
    }
}

TEST_F(LineItrTest, AnIteratorLeftBegunEndsItsLineAccessWhenDestroyed)
{
    build(8, true);
    {
        // The inner block ends the iterator's life without End, so the counts below show the work
        // of its destructor.
        LineItr_Layer_Mask itr(view.get());
        itr.SetProtect(true);
        ASSERT_TRUE(itr.Begin());
        itr.SetRow(0, 0, 4);
    }
    for (TUnionBitmap* b : {view->CurrentBitmap, view->CurrentMask, view->Mask.get(), view->BackBitmap.get()})
        EXPECT_EQ(b->LineAccessCount, 0);
}

TEST_F(LineItrTest, LayerBeginFailsWhenABitmapIsMissing)
{
    build(8, false);  // the bottom layer has no mask
    LineItr_Layer itr(view.get());
    EXPECT_FALSE(itr.Begin());
    EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
}

TEST_F(LineItrTest, ColourValueFollowsTheDepth)
{
    makeDocument(4, 1);
    form->Palette->GetColorData(7).SetRGB(0x11, 0x22, 0x33);
    // At 8 bits the value is the palette index itself. At 24 bits it is the colour with blue
    // highest, 0x332211, which Put lays down as blue, green, red.
    EXPECT_EQ(ColorValueForDepth(7, 8), 7);
    EXPECT_EQ(ColorValueForDepth(7, 24), 0x332211);
}

} // namespace
