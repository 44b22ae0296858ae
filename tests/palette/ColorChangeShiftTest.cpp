// The colour change tool's HLS/CMY shifts on a real two-layer document whose
// top layer has a mask over x 20..24 and a work area over x 5..24, y 5..19.
// 256 colours: Next moves the chosen colours' pixels to working entries,
// the edits shift those entries, Run keeps the result, leaving without Run
// takes everything back. Full colour: the preview moves every eligible
// pixel by one offset from the before-state, and leaving takes it back.
#include "palette/ColorChange_F.h"

#include "colour/ColorConversions.h"
#include "colour_controls/ColorSelector.h"
#include "palette/ColorChangeShift.h"
#include "palette/KShape.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteTestDocument.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using palettetest::Document;
using palettetest::Messages;

namespace {

constexpr int32_t ShiftW = 40, ShiftH = 30;
const QRect ShiftSelection(5, 5, 20, 15);  // x 5..24, y 5..19

bool shiftUnderLayerMask(int32_t x)
{
    return x >= 20 && x <= 24;
}

// A document with a work area and the layer mask, and the tool opened on it.
class ShiftFixture {
public:
    ShiftFixture(int bpp, uint16_t useColor, bool selection = true)
        : doc(std::make_unique<Document>(bpp, ShiftW, ShiftH, useColor))
    {
        doc->PaintMask([&](int32_t x, int32_t, uint8_t* b) {
            if (bpp == 8) {
                *b = shiftUnderLayerMask(x) ? 0xFF : 0;
                return;
            }
            *b = 0;
            for (int i = 0; i < 8; ++i)
                if (shiftUnderLayerMask(x * 8 + i))
                    *b = uint8_t(*b | (0x80u >> i));
        });
        if (selection)
            EXPECT_TRUE(doc->Form->WorkArea->SetRegionHandle(QRegion(ShiftSelection)));
        form = std::make_unique<TColorChangeForm>();
        form->OnCloseRequest = [this] { ++closeRequests; };
        form->InitForm();
    }
    ~ShiftFixture()
    {
        form.reset();
        doc.reset();
    }

    std::unique_ptr<Document> doc;
    std::unique_ptr<TColorChangeForm> form;
    int closeRequests = 0;
};

// ---- 256 colours ----------------------------------------------------------

int indexPatternAt(int32_t x, int32_t y)
{
    return 3 + (x + y) % 6;  // indices 3..8
}

class Shift256Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<ShiftFixture>(8, 30);
        f->doc->Paint([](int32_t x, int32_t y, uint8_t* p) { *p = uint8_t(indexPatternAt(x, y)); });
        TPalette& palette = f->doc->DesignPalette();
        // Chosen colours: a red, a grey, a blue whose red is below 20, and a
        // magenta near the end of the hue circle.
        palette.SetRGB(4, 200, 40, 40);
        palette.SetRGB(6, 128, 128, 128);
        palette.SetRGB(7, 10, 100, 200);
        palette.SetRGB(8, 230, 30, 70);
        f->doc->Form->ApplyPaletteToLayers();
        form = f->form.get();
        form->MainImageKeyDown('3');
        ASSERT_EQ(form->Step256, 1);
    }
    void choose(std::initializer_list<int> entries)
    {
        for (int e : entries)
            form->ChoiceColorChanged(e);
    }
    TPalette& palette() { return f->doc->DesignPalette(); }
    uint32_t colourOf(int entry) { return palette().GetColorRef(entry); }
    // Every pixel's shown colour, row by row.
    std::vector<uint32_t> shown()
    {
        std::vector<uint32_t> colours;
        for (int32_t y = 0; y < ShiftH; ++y)
            for (int32_t x = 0; x < ShiftW; ++x)
                colours.push_back(colourOf(int(f->doc->Pixel(x, y))));
        return colours;
    }
    void expectIndexes(const std::function<int(int32_t, int32_t)>& expected)
    {
        for (int32_t y = 0; y < ShiftH; ++y)
            for (int32_t x = 0; x < ShiftW; ++x)
                ASSERT_EQ(int(f->doc->Pixel(x, y)), expected(x, y)) << x << "," << y;
    }

    std::unique_ptr<ShiftFixture> f;
    TColorChangeForm* form = nullptr;
};

TEST_F(Shift256Test, NextMovesTheChosenPixelsToWorkingEntriesAndTheCanvasLooksUnchanged)
{
    const std::vector<uint32_t> before = shown();
    const int steps = f->doc->Form->Undo->Count();
    choose({ 6, 4 });
    EXPECT_FALSE(form->rzbtnRun256->isEnabled());
    form->sbHLSCMYNext->click();
    ASSERT_EQ(form->Step256, 2);
    EXPECT_TRUE(form->rzbtnRun256->isEnabled());
    EXPECT_EQ(f->doc->Form->Undo->Count(), steps + 1);
    // Inside the work area, under the layer mask too: 6 -> 31, 4 -> 32.
    expectIndexes([](int32_t x, int32_t y) {
        const int v = indexPatternAt(x, y);
        if (!ShiftSelection.contains(x, y))
            return v;
        return v == 6 ? 31 : v == 4 ? 32 : v;
    });
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(palette().GetUseColor(), 30);
    // A palette click while adjusting changes neither the choice nor anything else.
    form->ChoiceColorChanged(7);
    EXPECT_EQ(form->csHLS->GetCount(), 2);
    // Back, then nothing chosen: Next is off, and does nothing when called.
    form->sbHLSCMYPrev->click();
    EXPECT_EQ(f->doc->Form->Undo->Count(), steps);
    EXPECT_TRUE(form->sbHLSCMYNext->isEnabled());
    form->sbHLSNew->click();
    EXPECT_FALSE(form->sbHLSCMYNext->isEnabled());
    form->NextClick();
    EXPECT_EQ(form->Step256, 1);
    EXPECT_EQ(f->doc->Form->Undo->Count(), steps);
}

TEST_F(Shift256Test, PlusCollectsTheColoursOfTheWorkAreaAndEnablesNext)
{
    EXPECT_FALSE(form->sbHLSCMYNext->isEnabled());
    form->sbHLSAll->click();
    // Indices 3..8 all occur inside the work area.
    EXPECT_EQ(form->csHLS->GetCount(), 6);
    EXPECT_TRUE(form->sbHLSCMYNext->isEnabled());
}

TEST(Shift256Limit, TenColoursFitAboveEntry240AndElevenAreRefusedBeforeAnyStep)
{
    struct Case {
        int chosen;
        bool selection;
        bool accepted;
    };
    const Case cases[] = { { 10, true, true }, { 10, false, true }, { 11, true, false }, { 11, false, false } };
    for (const Case& c : cases) {
        Messages messages;
        ShiftFixture f(8, 240, c.selection);
        f.doc->Paint([](int32_t x, int32_t, uint8_t* p) { *p = uint8_t(2 + x % 12); });
        TColorChangeForm& form = *f.form;
        form.MainImageKeyDown('3');
        for (int k = 0; k < c.chosen; ++k)
            form.ChoiceColorChanged(2 + k);
        form.NextClick();
        const std::string label = std::to_string(c.chosen) + (c.selection ? " in a work area" : " whole image");
        if (c.accepted) {
            EXPECT_TRUE(messages.Shown.empty()) << label;
            EXPECT_EQ(f.doc->Form->Undo->Count(), 1) << label;
            EXPECT_EQ(f.doc->Pixel(7, 7), 241u + 7) << label;  // entry 9 is the eighth chosen
            EXPECT_EQ(f.closeRequests, 0) << label;
        } else {
            ASSERT_EQ(messages.Shown.size(), 1u) << label;
            EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0xC0000001u)) << label;
            EXPECT_EQ(f.doc->Form->Undo->Count(), 0) << label;
            EXPECT_EQ(f.doc->Pixel(7, 7), 9u) << label;
            EXPECT_EQ(f.closeRequests, 1) << label;
        }
    }
}

// Hue of a colour in degrees, or NoHue.
double hueOf(uint32_t colorRef)
{
    double h = 0, l = 0, s = 0;
    ColorRefToHLS(colorRef, h, l, s);
    return h;
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

TEST_F(Shift256Test, EditsShiftOnlyTheWorkingEntries)
{
    choose({ 4, 6, 7, 8 });
    form->NextClick();
    ASSERT_EQ(form->Step256, 2);
    const std::array<uint32_t, 4> originals { colourOf(4), colourOf(6), colourOf(7), colourOf(8) };
    const std::vector<uint32_t> untouched { colourOf(3), colourOf(5), colourOf(9), colourOf(35) };
    // Next set both kinds' edits from the reference.
    const int hue = form->rzspedHue256->value(), lig = form->rzspedLig256->value(),
              sat = form->rzspedSat256->value();
    const int cyan = form->rzspedCyan256->value(), magenta = form->rzspedMagenta256->value(),
              yellow = form->rzspedYellow256->value();
    // The reference: the hues of red (0), blue (~214) and magenta (~343),
    // taken within half a turn of their running mean, over four colours.
    EXPECT_GT(hue, 0);

    struct Case {
        const char* what;
        int dHue, dLig, dSat;  // moves of the HLS edits
        int dCyan;  // move of the C edit (CMY kind)
        std::function<void(int k, uint32_t original, uint32_t now)> check;
    };
    const Case cases[] = {
        { "H +30 and S +40: hues turn by 30 and wrap, the grey takes hue 30", 30, 0, 40, 0,
            [&](int k, uint32_t original, uint32_t now) {
                if (k == 1) {
                    EXPECT_NEAR(hueOf(now), 30, 2) << "grey";
                    return;
                }
                double expected = hueOf(original) + 30;
                if (expected >= 360)
                    expected -= 360;
                EXPECT_LT(hueDistance(hueOf(now), expected), 2.5) << k;
            } },
        { "L far past 1: white, not wrapped", 0, 359 - lig, 0, 0,
            [](int, uint32_t, uint32_t now) { EXPECT_EQ(now, 0xFFFFFFu); } },
        { "C +20: red lower by 20, held at 0", 0, 0, 0, 20,
            [](int, uint32_t original, uint32_t now) {
                const int red = int(original & 0xFF);
                EXPECT_EQ(int(now & 0xFF), std::max(0, red - 20));
                EXPECT_EQ(now & 0xFFFF00, original & 0xFFFF00);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto setEdits = [&](int dHue, int dLig, int dSat, int dCyan) {
            if (c.dCyan == 0) {
                form->miHLSClick();
                form->rzspedHue256->setValue(hue + dHue);
                form->rzspedLig256->setValue(lig + dLig);
                form->rzspedSat256->setValue(sat + dSat);
            } else {
                form->miCMYClick();
                form->rzspedCyan256->setValue(cyan + dCyan);
                form->rzspedMagenta256->setValue(magenta);
                form->rzspedYellow256->setValue(yellow);
            }
        };
        setEdits(c.dHue, c.dLig, c.dSat, c.dCyan);
        for (int k = 0; k < 4; ++k)
            c.check(k, originals[size_t(k)], colourOf(31 + k));
        // The chosen entries themselves and the others stay.
        EXPECT_EQ(colourOf(4), originals[0]);
        EXPECT_EQ((std::vector<uint32_t> { colourOf(3), colourOf(5), colourOf(9), colourOf(35) }), untouched);
        // Back to the reference: the working entries are the originals again.
        setEdits(0, 0, 0, 0);
        if (c.dCyan != 0) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(colourOf(31 + k), originals[size_t(k)]) << k;
        }
    }
}

TEST_F(Shift256Test, LeavingWithoutRunRestoresPixelsAndPaletteAfterRunKeepsTheShift)
{
    struct Case {
        const char* how;
        bool run;
        std::function<void(TColorChangeForm&)> leave;
    };
    const Case cases[] = {
        { "key 1", false, [](TColorChangeForm& t) { t.MainImageKeyDown('1'); } },
        { "Back", false, [](TColorChangeForm& t) { t.sbHLSCMYPrev->click(); } },
        { "closing", false, [](TColorChangeForm& t) { t.CloseTool(); } },
        { "key 1 after Run", true, [](TColorChangeForm& t) { t.MainImageKeyDown('1'); } },
        { "Back after Run", true, [](TColorChangeForm& t) { t.sbHLSCMYPrev->click(); } },
        { "closing after Run", true, [](TColorChangeForm& t) { t.CloseTool(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        f.reset();
        SetUp();
        const std::vector<uint32_t> before = shown();
        const uint32_t entry31 = colourOf(31);
        choose({ 4, 7 });
        form->NextClick();
        form->miCMYClick();
        form->rzspedCyan256->setValue(form->rzspedCyan256->value() + 20);
        const uint32_t shifted = colourOf(31);
        ASSERT_NE(shifted, colourOf(4));
        if (c.run)
            form->rzbtnRun256->click();
        // A shift after Run is dropped on leaving; Back keeps it.
        form->rzspedCyan256->setValue(form->rzspedCyan256->value() + 20);
        const uint32_t shiftedTwice = colourOf(31);
        const bool back = std::string(c.how) == "Back after Run";
        c.leave(*form);
        if (!c.run) {
            EXPECT_EQ(shown(), before);
            EXPECT_EQ(colourOf(31), entry31);
            expectIndexes([](int32_t x, int32_t y) { return indexPatternAt(x, y); });
            EXPECT_EQ(palette().GetUseColor(), 30);
            EXPECT_EQ(f->doc->Form->Undo->Count(), 0);
            continue;
        }
        EXPECT_EQ(colourOf(31), back ? shiftedTwice : shifted);
        EXPECT_EQ(palette().GetUseColor(), 32);
        EXPECT_EQ(f->doc->Pixel(5, 5), 32u);  // entry 7, the second chosen
        if (back) {
            // The next Next works on the shifted colours.
            ASSERT_EQ(form->csHLS->GetCount(), 2);
            EXPECT_EQ(form->csHLS->GetCode(0), 31);
            EXPECT_EQ(form->csHLS->GetCode(1), 32);
        }
    }
}

TEST_F(Shift256Test, EnterRunsOnlyWhileAdjustingAndThePaletteEditorsWaitForTheStep)
{
    choose({ 4 });
    form->MainImageKeyDown(13);
    EXPECT_EQ(form->RunDone256, 0);
    EXPECT_TRUE(f->doc->Palette->sbCMYHLS->isEnabled());
    form->NextClick();
    EXPECT_FALSE(f->doc->Palette->sbCMYHLS->isEnabled());
    form->MainImageKeyDown(13);
    EXPECT_EQ(form->RunDone256, 1);
    form->MainImageKeyDown('1');
    EXPECT_TRUE(f->doc->Palette->sbCMYHLS->isEnabled());
}

// ---- full colour ------------------------------------------------------------

// Colour of pixel (x, y): blue, green, red.
std::array<uint8_t, 3> colourPatternAt(int32_t x, int32_t y)
{
    return { uint8_t(100 + x), uint8_t(7 * y), uint8_t((10 * x) % 256) };
}

uint32_t valueOf(const std::array<uint8_t, 3>& bgr)
{
    return uint32_t(bgr[0]) << 16 | uint32_t(bgr[1]) << 8 | bgr[2];
}

class Shift24Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<ShiftFixture>(24, 30);
        f->doc->Paint([](int32_t x, int32_t y, uint8_t* p) {
            const auto c = colourPatternAt(x, y);
            std::copy(c.begin(), c.end(), p);
        });
        form = f->form.get();
    }
    void expectPixels(const std::function<uint32_t(int32_t, int32_t, const std::array<uint8_t, 3>&)>& expected)
    {
        for (int32_t y = 0; y < ShiftH; ++y)
            for (int32_t x = 0; x < ShiftW; ++x)
                ASSERT_EQ(f->doc->Pixel(x, y), expected(x, y, colourPatternAt(x, y))) << x << "," << y;
    }
    void expectUnchanged()
    {
        expectPixels([](int32_t, int32_t, const std::array<uint8_t, 3>& c) { return valueOf(c); });
    }
    static bool eligible(int32_t x, int32_t y) { return ShiftSelection.contains(x, y) && !shiftUnderLayerMask(x); }

    // What the CMY edits ask for: the reference (blue, green, red) minus
    // the target (255 - Y, 255 - M, 255 - C).
    std::array<int, 3> offsetOfEdits(const std::array<uint8_t, 3>& reference) const
    {
        return { reference[0] - (255 - form->rzspedYellowFull->value()),
            reference[1] - (255 - form->rzspedMagentaFull->value()),
            reference[2] - (255 - form->rzspedCyanFull->value()) };
    }
    static uint32_t movedBy(const std::array<uint8_t, 3>& c, const std::array<int, 3>& d)
    {
        std::array<uint8_t, 3> out {};
        for (size_t i = 0; i < 3; ++i)
            out[i] = uint8_t(std::clamp(c[i] - d[i], 0, 255));
        return valueOf(out);
    }

    std::unique_ptr<ShiftFixture> f;
    TColorChangeForm* form = nullptr;
};

TEST_F(Shift24Test, AverageOfTheWorkAreaIsTheReference)
{
    form->CMYClick();
    ASSERT_EQ(form->Mode, TColorChangeForm::ModeHLSCMY);
    // Mean over x 5..24, y 5..19 (the layer mask is not consulted).
    uint64_t sums[3] {};
    for (int32_t y = 5; y < 20; ++y)
        for (int32_t x = 5; x < 25; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += colourPatternAt(x, y)[size_t(c)];
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(form->AverageColour[size_t(c)], sums[c] / 300) << c;
    EXPECT_EQ(form->rzspedCyanFull->value(), 255 - form->AverageColour[2]);
    EXPECT_EQ(form->rzspedYellowFull->value(), 255 - form->AverageColour[0]);
    expectUnchanged();
}

TEST_F(Shift24Test, AWorkAreaThatCountsNoPixelAveragesToBlack)
{
    // A mask that selects nothing, put in place of the work area's own (a
    // mask the work area made is never changed under it).
    VQWorkArea& area = *f->doc->Form->WorkArea;
    auto mask = std::make_shared<TSarvikBitmap>();
    ASSERT_TRUE(mask->Create(area.Mask->Width, area.Mask->Height, nullptr, area.Mask->BitsPerPixel));
    mask->FillRect(0, 0, 0, mask->Width, mask->Height);
    area.Mask = mask;
    form->CMYClick();
    EXPECT_EQ(form->AverageColour, (std::array<uint8_t, 3> {}));
    EXPECT_EQ(form->rzspedCyanFull->value(), 255);
    // Nothing is selected, so no preview moves a pixel.
    form->rzspedCyanFull->setValue(200);
    expectUnchanged();
}

TEST_F(Shift24Test, PreviewMovesEligiblePixelsByOneOffsetClampedAndNeverTwice)
{
    form->CMYClick();
    // Red down by about 50 (held at 0), green up by about 130 (held at 255).
    const int cyan = form->rzspedCyanFull->value(), magenta = form->rzspedMagentaFull->value();
    form->rzspedCyanFull->setValue(cyan + 50);
    form->rzspedMagentaFull->setValue(magenta - 130);
    const std::array<int, 3> d = offsetOfEdits(form->AverageColour);
    ASSERT_NEAR(d[2], 50, 3);
    ASSERT_NEAR(d[1], -130, 3);
    auto moved = [&](int32_t x, int32_t y, const std::array<uint8_t, 3>& c) {
        return eligible(x, y) ? movedBy(c, d) : valueOf(c);
    };
    expectPixels(moved);
    EXPECT_EQ(f->doc->Pixel(5, 18) >> 8 & 0xFF, 255u) << "held at 255";
    EXPECT_EQ(f->doc->Pixel(5, 5) & 0xFF, 0u) << "held at 0";
    // The same edits again: the same image, not moved a second time.
    form->rzspedMagentaFull->setValue(magenta - 129);
    form->rzspedMagentaFull->setValue(magenta - 130);
    expectPixels(moved);
    // Leaving the mode restores every pixel exactly.
    form->MainImageKeyDown('1');
    expectUnchanged();
    EXPECT_EQ(f->doc->Form->Undo->Count(), 0);
}

TEST_F(Shift24Test, WithoutMasksEveryPixelMovesOnceFromTheBeforeState)
{
    ColorChangeTarget target;
    target.Image = &f->doc->Image();
    target.History = f->doc->Form->Undo.get();
    ASSERT_TRUE(f->doc->Form->SaveUndo(hkAll, TileRect { 0, 0, ShiftW, ShiftH }));
    ShiftOffsets offsets;
    offsets.Red = 50;
    offsets.Green = -130;
    ColorChangeShift shift(target);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(shift.Preview(offsets), NoError);
        expectPixels([](int32_t, int32_t, const std::array<uint8_t, 3>& c) { return movedBy(c, { 0, -130, 50 }); });
    }
}

TEST_F(Shift24Test, OneColourMovesItsExactMatchesOnly)
{
    // The chosen swatch: the colour of (10, 10); (10, 11) differs in green by 7,
    // and a pixel one step off in blue is planted at (12, 10).
    const auto only = colourPatternAt(10, 10);
    f->doc->Paint([&](int32_t x, int32_t y, uint8_t* p) {
        if (x == 12 && y == 10) {
            p[0] = uint8_t(only[0] + 1);
            p[1] = only[1];
            p[2] = only[2];
        }
    });
    f->doc->Palette->FGColor->SetBrushColor(PackRGB(only[2], only[1], only[0]));
    form->CMYClick();
    form->cbOneColor->click();
    ASSERT_EQ(form->OneColour, only);
    EXPECT_EQ(form->rzspedCyanFull->value(), 255 - only[2]);
    form->rzspedYellowFull->setValue(form->rzspedYellowFull->value() + 40);
    const std::array<int, 3> d = offsetOfEdits(only);
    EXPECT_EQ(d, (std::array<int, 3> { 40, 0, 0 }));
    for (int32_t y = 0; y < ShiftH; ++y)
        for (int32_t x = 0; x < ShiftW; ++x) {
            std::array<uint8_t, 3> c = colourPatternAt(x, y);
            if (x == 12 && y == 10)
                c = { uint8_t(only[0] + 1), only[1], only[2] };
            const uint32_t expected = c == only && eligible(x, y) ? movedBy(c, d) : valueOf(c);
            ASSERT_EQ(f->doc->Pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(Shift24Test, RunKeepsThePreviewAndLaterChangesStartFromIt)
{
    form->CMYClick();
    const int cyan = form->rzspedCyanFull->value();
    form->rzspedCyanFull->setValue(cyan + 30);
    const std::array<int, 3> atRun = offsetOfEdits(form->AverageColour);
    form->btRun->click();
    // The offset is still the one from the average, applied to the Run's
    // result; leaving drops it and keeps the state at Run.
    form->rzspedCyanFull->setValue(cyan + 31);
    const std::array<int, 3> later = offsetOfEdits(form->AverageColour);
    expectPixels([&](int32_t x, int32_t y, const std::array<uint8_t, 3>& c) {
        if (!eligible(x, y))
            return valueOf(c);
        const uint32_t run = movedBy(c, atRun);
        return movedBy({ uint8_t(run >> 16), uint8_t(run >> 8), uint8_t(run) }, later);
    });
    form->MainImageKeyDown('1');
    expectPixels([&](int32_t x, int32_t y, const std::array<uint8_t, 3>& c) {
        return eligible(x, y) ? movedBy(c, atRun) : valueOf(c);
    });
    ASSERT_TRUE(f->doc->Form->UndoStep());
    expectUnchanged();
}

TEST_F(Shift24Test, APreviewAfterAnotherStepChangesNothingAndWarns)
{
    Messages messages;
    form->CMYClick();
    f->doc->Form->SaveUndo(hkImage, TileRect { 0, 0, 4, 4 });  // something else moved the history on
    form->rzspedCyanFull->setValue(form->rzspedCyanFull->value() + 30);
    expectUnchanged();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0x80000001u));
    // Leaving leaves the newer step alone.
    const int steps = f->doc->Form->Undo->Count();
    form->MainImageKeyDown('1');
    EXPECT_EQ(f->doc->Form->Undo->Count(), steps);
}

} // namespace
