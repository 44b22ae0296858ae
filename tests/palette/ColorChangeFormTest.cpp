// The colour change tool window on a real two-layer document: colours picked
// in the palette window drive the changes by work area, which touch only
// the selection outside the layer mask; modes, options, keys, commands and
// the settings file.
#include "palette/ColorChange_F.h"

#include "colour_controls/ColorSelector.h"
#include "imaging/WorkArea.h"
#include "palette/KShape.h"
#include "palette/PaletteTestDocument.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using palettetest::Document;
using palettetest::Messages;

namespace {

constexpr int32_t FormW = 40, FormH = 30;
const QRect Selection(5, 5, 20, 15);  // x 5..24, y 5..19

// The pattern runs along the diagonals, so six neighbours in a row hold six different entries.
// Pixel (5, 5) gives 3 + 10 % 6 = 7 and (6, 6) gives 3 + 12 % 6 = 3. The tests recompute a pixel's
// original colour from this function instead of keeping a copy of the image.
int formPatternAt(int32_t x, int32_t y)
{
    return 3 + (x + y) % 6;  // indices 3..8
}

bool underLayerMask(int32_t x)
{
    return x >= 20 && x <= 24;
}

// Each test runs at depth 8, where a pixel is a palette index, and at depth 24, where it is a
// colour value. Tests name colours by palette entry and pass them through value(), so one
// expectation serves both depths. SetUp sets bpp before painting because value() and put() depend
// on it.
class ColorChangeFormTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        bpp = GetParam();
        doc = std::make_unique<Document>(bpp, FormW, FormH);
        doc->Paint([&](int32_t x, int32_t y, uint8_t* p) { put(p, value(formPatternAt(x, y))); });
        // At depth 8 a mask pixel is one byte. Otherwise it is one bit, x counts bytes and the
        // leftmost pixel is the highest bit. Columns 20 to 24 then straddle two bytes: byte 2
        // (pixels 16 to 23) becomes 0x0F and byte 3 (pixels 24 to 31) becomes 0x80.
        doc->PaintMask([&](int32_t x, int32_t, uint8_t* b) {
            if (bpp == 8) {
                *b = underLayerMask(x) ? 0xFF : 0;
            } else {
                *b = 0;
                for (int i = 0; i < 8; ++i)
                    if (underLayerMask(x * 8 + i))
                        *b = uint8_t(*b | (0x80u >> i));
            }
        });
        ASSERT_TRUE(doc->Form->WorkArea->SetRegionHandle(QRegion(Selection)));
        form = std::make_unique<TColorChangeForm>();
        form->InitForm();
    }
    void TearDown() override
    {
        // The form goes before the document it was opened on.
        form.reset();
        doc.reset();
    }

    // The colour of palette entry i in this design's terms.
    uint32_t value(int i) const { return bpp == 8 ? uint32_t(i) : doc->DesignPalette().GetColorRef(i); }
    // A colour value has red in its low byte, while a 24-bit pixel is stored blue, green, red, so
    // the high byte goes first: 0xC86432 is written as C8, 64, 32.
    void put(uint8_t* p, uint32_t v) const
    {
        if (bpp == 8) {
            *p = uint8_t(v);
        } else {
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
        }
    }
    // What is left is x 5 to 19 and y 5 to 19: the layer mask takes the last five columns of the
    // selection.
    bool eligible(int32_t x, int32_t y) const { return Selection.contains(x, y) && !underLayerMask(x); }

    // Every pixel: expected(x, y, before) gives what it must hold.
    template <typename Expect> void expectPixels(Expect expected)
    {
        for (int32_t y = 0; y < FormH; ++y)
            for (int32_t x = 0; x < FormW; ++x) {
                // The original colour comes from the pattern, not from the image, so the check
                // stays valid after any number of edits. A failed assertion leaves this helper at
                // the first wrong pixel, but the calling test goes on.
                const uint32_t before = value(formPatternAt(x, y));
                ASSERT_EQ(doc->Pixel(x, y), expected(x, y, before)) << x << "," << y;
            }
    }
    void expectUnchanged()
    {
        expectPixels([](int32_t, int32_t, uint32_t before) { return before; });
    }

    int bpp = 8;
    std::unique_ptr<Document> doc;
    std::unique_ptr<TColorChangeForm> form;
};

// The first pick sets the source and moves the choice on to the target without recording anything.
// The second pick carries out the swap in one undo step and returns the choice to the source,
// ready for the next pair.
TEST_P(ColorChangeFormTest, SwapOfTwoPickedColoursStaysInsideTheSelectionAndUndoes)
{
    form->ExecuteCommand(QStringLiteral("SwapByWorkArea"));
    ASSERT_EQ(form->rzcbobxWindowOption->currentIndex(), TColorChangeForm::OptionSwap);
    form->ChoiceColorChanged(3);
    EXPECT_TRUE(form->rbSingleTarget->isChecked());
    EXPECT_EQ(doc->Form->Undo->Count(), 0);
    form->ChoiceColorChanged(7);

    expectPixels([&](int32_t x, int32_t y, uint32_t before) {
        if (!eligible(x, y))
            return before;
        // Both comparisons use the original colour, so a pixel is exchanged once and not turned
        // back: (5, 5) goes from 7 to 3 and (6, 6) from 3 to 7.
        return before == value(3) ? value(7) : before == value(7) ? value(3) : before;
    });
    EXPECT_TRUE(form->rbSingleSource->isChecked());
    EXPECT_EQ(doc->Form->Undo->Count(), 1);
    EXPECT_EQ(form->spSingleTarget->BrushColor(), doc->DesignPalette().GetColorRef(7));

    ASSERT_TRUE(doc->Form->UndoStep());
    expectUnchanged();

    // Equal colours record nothing.
    const int steps = doc->Form->Undo->Count();
    form->ChoiceColorChanged(4);
    form->ChoiceColorChanged(4);
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
}

// At depth 8, picking the source already moves its eligible pixels to entry 254, and pointing at a
// palette colour then recolours that entry. Pixel (9, 5) goes from 5 to 254 and, once the target
// is picked, to 9. In full colour the pixels wait for the target.
TEST_P(ColorChangeFormTest, SingleToSinglePreviewsThePointedColourAndCarriesOutTheTarget)
{
    ASSERT_EQ(form->rzcbobxWindowOption->currentIndex(), TColorChangeForm::OptionSingle);
    form->ChoiceColorChanged(5);
    EXPECT_EQ(form->PreviewPending, 1);
    EXPECT_TRUE(form->rbSingleTarget->isChecked());
    if (bpp == 8) {
        expectPixels([&](int32_t x, int32_t y, uint32_t before) {
            return eligible(x, y) && before == 5 ? 254u : before;
        });
        // The pointed colour must reach both the design's palette and the image's own copy of it;
        // the pixels themselves stay at 254.
        form->PaletteChanged(9);
        EXPECT_EQ(doc->DesignPalette().GetColorRef(254), doc->DesignPalette().GetColorRef(9));
        EXPECT_EQ(doc->Image().Palette[254].red, doc->DesignPalette().GetColorData(9).GetRed());
    } else {
        expectUnchanged();
        form->PaletteChanged(9);
    }
    EXPECT_EQ(form->spSingleTarget->BrushColor(), doc->DesignPalette().GetColorRef(9));

    form->ChoiceColorChanged(9);

    EXPECT_EQ(form->PreviewPending, 0);
    expectPixels([&](int32_t x, int32_t y, uint32_t before) {
        return eligible(x, y) && before == value(5) ? value(9) : before;
    });
    // The preview and the final change together leave one step, so a single undo goes back to the
    // state before the preview.
    EXPECT_EQ(doc->Form->Undo->Count(), 1);
    ASSERT_TRUE(doc->Form->UndoStep());
    expectUnchanged();
}

// A pending preparation belongs to the mode and option it was started in. Leaving either must
// restore the pixels, and after the change of mode its undo step must be gone as well.
TEST_P(ColorChangeFormTest, ChangingModeOrOptionTakesAPreparationBack)
{
    form->ChoiceColorChanged(5);
    ASSERT_EQ(form->PreviewPending, 1);
    form->MainImageKeyDown('2');
    EXPECT_EQ(form->Mode, TColorChangeForm::ModePen);
    EXPECT_EQ(form->PreviewPending, 0);
    expectUnchanged();
    EXPECT_EQ(doc->Form->Undo->Count(), 0);

    // From Multi To Single to Swap: the prepared pixels go back too.
    form->MainImageKeyDown('1');
    form->SubByWindowClick(3);
    form->ChoiceColorChanged(4);
    form->ChoiceColorChanged(6);
    // click() emits the clicked signal, which setChecked() does not. Here, turning to the target
    // with colours already chosen is what starts the preparation.
    form->rbMultiTarget->click();
    EXPECT_EQ(form->PreviewPending, 1);
    form->SubByWindowClick(1);
    EXPECT_EQ(form->PreviewPending, 0);
    expectUnchanged();
}

TEST_P(ColorChangeFormTest, MultiToSingleChangesEveryChosenColour)
{
    form->SubByWindowClick(3);
    ASSERT_TRUE(form->pnMulti->isVisibleTo(form.get()));
    ASSERT_FALSE(form->pnSingle->isVisibleTo(form.get()));
    form->ChoiceColorChanged(4);
    form->ChoiceColorChanged(6);
    form->ChoiceColorChanged(8);
    // While this button is down, a pick removes the colour from the set instead of adding it. The
    // set goes from 4, 6, 8 to 4, 6, so pixels of colour 8 must come through unchanged below.
    form->sbMultiDelete->setChecked(true);
    form->ChoiceColorChanged(8);  // leaves again
    form->sbMultiDelete->setChecked(false);
    EXPECT_EQ(form->csMulti->GetCount(), 2);
    form->rbMultiTarget->click();
    form->ChoiceColorChanged(3);

    expectPixels([&](int32_t x, int32_t y, uint32_t before) {
        return eligible(x, y) && (before == value(4) || before == value(6)) ? value(3) : before;
    });
    EXPECT_TRUE(form->rbMultiSource->isChecked());
    EXPECT_EQ(doc->Form->Undo->Count(), 1);
}

// Taking a preparation back may remove the tool's own step only. Once the palette edit is the
// newest entry, the history must stay as it is, though the preparation still stops being pending.
TEST_P(ColorChangeFormTest, ATakeBackLeavesAStepThePaletteWindowRecordedSince)
{
    form->ChoiceColorChanged(5);
    ASSERT_EQ(form->PreviewPending, 1);
    doc->Palette->PushColorUndo(0);  // a palette edit records its own step
    const int steps = doc->Form->Undo->Count();
    form->MainImageKeyDown('2');
    EXPECT_EQ(form->PreviewPending, 0);
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
    EXPECT_EQ(doc->Form->Undo->Entries.back()->Kind, hkPalette);
}

TEST_P(ColorChangeFormTest, KeysAndCommandsSelectModesAndOptions)
{
    // A value of -1 means that option is not checked. The cases share one form and build on each
    // other: the unknown command passes by leaving the mode that the HLS row before it set.
    struct Case {
        const char* command;
        int mode;
        int windowOption;
        int penOption;
    };
    const Case cases[] = {
        { "FromMultiToSingleByPen", TColorChangeForm::ModePen, -1, TColorChangeForm::PenMulti },
        { "SwapByWorkArea", TColorChangeForm::ModeWindow, TColorChangeForm::OptionSwap, -1 },
        { "FromSingleToSingleByPen", TColorChangeForm::ModePen, -1, TColorChangeForm::PenSingle },
        { "FromMultiToSingleByWorkArea", TColorChangeForm::ModeWindow, TColorChangeForm::OptionMulti, -1 },
        { "FromSingleToSingleByWorkArea", TColorChangeForm::ModeWindow, TColorChangeForm::OptionSingle, -1 },
        { "CMY", TColorChangeForm::ModeHLSCMY, -1, -1 },
        { "HLS", TColorChangeForm::ModeHLSCMY, -1, -1 },
        { "NoSuchCommand", TColorChangeForm::ModeHLSCMY, -1, -1 },
    };
    for (const Case& c : cases) {
        form->ExecuteCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(form->Mode, c.mode) << c.command;
        if (c.windowOption >= 0) {
            EXPECT_EQ(form->rzcbobxWindowOption->currentIndex(), c.windowOption) << c.command;
        }
        if (c.penOption >= 0) {
            EXPECT_EQ(form->rzcbobxPenOption->currentIndex(), c.penOption) << c.command;
        }
    }
    // The unknown command ran after HLS, so this also shows that it left the choice between HLS
    // and CMY alone.
    EXPECT_TRUE(form->miHLS->isChecked());
    form->ExecuteCommand(QStringLiteral("CMY"));
    EXPECT_TRUE(form->miCMY->isChecked());

    form->MainImageKeyDown('1');
    EXPECT_EQ(form->Mode, TColorChangeForm::ModeWindow);
    form->MainImageKeyDown('2');
    EXPECT_EQ(form->Mode, TColorChangeForm::ModePen);
    form->MainImageKeyDown('3');
    EXPECT_EQ(form->Mode, TColorChangeForm::ModeHLSCMY);
    if (bpp == 8) {
        EXPECT_EQ(form->Step256, 1);
        EXPECT_FALSE(form->rzbtnRun256->isEnabled());
        EXPECT_TRUE(form->pnHLS256->isVisibleTo(form.get()));
        // Palette clicks while choosing collect the colours to shift.
        form->ChoiceColorChanged(12);
        EXPECT_EQ(form->csHLS->GetCount(), 1);
    } else {
        EXPECT_TRUE(form->pnHLSFull->isVisibleTo(form.get()));
    }
    form->MainImageKeyDown('x');
    EXPECT_EQ(form->Mode, TColorChangeForm::ModeHLSCMY);
}

// In full colour, entering the mode records a step at once, before any edit is made, and leaving
// has to remove it again. With 256 colours, entering records nothing.
TEST_P(ColorChangeFormTest, FullColourHLSStepIsTakenBackOnLeavingTheMode)
{
    const int before = doc->Form->Undo->Count();
    form->MainImageKeyDown('3');
    if (bpp == 8) {
        EXPECT_EQ(doc->Form->Undo->Count(), before);
        return;
    }
    ASSERT_EQ(doc->Form->Undo->Count(), before + 1);
    EXPECT_EQ(form->HlsClean, 0);
    form->MainImageKeyDown('1');
    EXPECT_EQ(doc->Form->Undo->Count(), before);
    expectUnchanged();
}

TEST_P(ColorChangeFormTest, SelectionsAreSavedOnClosingAndReloadedByBefore)
{
    form->SubByWindowClick(3);
    form->ChoiceColorChanged(4);
    form->ChoiceColorChanged(6);
    form->CloseTool();
    const platform::TIniFile ini(TColorChangeForm::SettingsFile());
    const int saved = ini.ReadInteger(QStringLiteral("ColorSelector(Multi)"), QStringLiteral("Count"), 0);
    if (bpp != 8) {
        EXPECT_EQ(saved, 0);  // full colour writes nothing
        return;
    }
    EXPECT_EQ(saved, 2);
    // A second form has none of the first one's members, so the two colours it gets back must have
    // come through the settings file. InitForm alone leaves the set empty.
    TColorChangeForm again;
    again.InitForm();
    EXPECT_EQ(again.csMulti->GetCount(), 0);
    again.spMultiBeforeClick();
    EXPECT_EQ(again.csMulti->GetCount(), 2);
}

// ---- the change by pen: the span writers the canvas's strokes reach ----

bool maskSet(Document& doc, int32_t x, int32_t y)
{
    TUnionBitmap& m = doc.LayerMask();
    EXPECT_TRUE(m.BeginLineAccess());
    const uint8_t* row = m.ReadLine(y);
    // Pixel 21 in a 1-bit mask is byte 2, bit 0x80 >> 5 = 0x04. The row is read before
    // EndLineAccess, while line access is still open.
    const bool set = m.BitsPerPixel == 8 ? row[x] != 0 : (row[x >> 3] & (0x80u >> (x & 7))) != 0;
    m.EndLineAccess();
    return set;
}

// Unlike the changes by work area, the pen follows neither the selection nor the layer mask: row 2
// lies above the selection, and columns 20 to 24 are recoloured too.
TEST_P(ColorChangeFormTest, PenRecoloursOnlyTheSourceUnderTheRunAndClearsItsMask)
{
    form->MainImageKeyDown('2');
    ASSERT_EQ(form->Mode, TColorChangeForm::ModePen);
    EXPECT_EQ(doc->Form->PenStrokesTool, 3);
    // Nothing before a target is picked, nothing with source = target.
    form->SpanSingleToSingle(0, 2, FormW);
    form->ChoiceColorChanged(3);
    form->ChoiceColorChanged(3);
    ASSERT_EQ(form->PenArmed, 1);
    form->SpanSingleToSingle(0, 2, FormW);
    expectUnchanged();

    // setChecked() emits no clicked signal, so the handler is called by hand. Going back to the
    // source disarms the pen until a new target is picked.
    form->rbSingleSource->setChecked(true);
    form->rbSourceClick();
    EXPECT_EQ(form->PenArmed, 0);
    form->ChoiceColorChanged(3);
    form->ChoiceColorChanged(9);
    ASSERT_EQ(form->PenArmed, 1);
    // One stroke's runs as the canvas hands them over: marked, then written.
    ASSERT_TRUE(doc->Form->SaveUndo(hkImage, TileRect {}));
    // This run covers x -5 to 44 and has to be cut to the image's 0 to 39. The next one covers x
    // 10 to 24 of row 4.
    doc->Form->PenSpanOut(-5, 2, FormW + 10, 0);
    doc->Form->PenSpanOut(10, 4, 15, 0);
    auto under = [](int32_t x, int32_t y) { return y == 2 || (y == 4 && x >= 10 && x < 25); };
    expectPixels([&](int32_t x, int32_t y, uint32_t before) {
        return under(x, y) && before == value(3) ? value(9) : before;
    });
    // Of these five pixels only x = 22 held the source colour, 3 + 24 % 6 = 3, so its mask bit
    // alone is cleared and the other four stay set.
    for (int32_t x = 20; x <= 24; ++x)
        EXPECT_EQ(maskSet(*doc, x, 2), formPatternAt(x, 2) != 3) << x;
    ASSERT_TRUE(doc->Form->UndoStep());
    expectUnchanged();
    EXPECT_TRUE(maskSet(*doc, 21, 2));
}

TEST_P(ColorChangeFormTest, PenMultiRecoloursTheSelectionAndANewOptionDisarms)
{
    form->ExecuteCommand(QStringLiteral("FromMultiToSingleByPen"));
    ASSERT_EQ(form->rzcbobxPenOption->currentIndex(), TColorChangeForm::PenMulti);
    form->ChoiceColorChanged(4);
    form->ChoiceColorChanged(6);
    form->rbMultiTarget->setChecked(true);
    form->ChoiceColorChanged(8);
    ASSERT_EQ(form->PenArmed, 1);
    // Row 7 changes over its full width, also outside the work area: x = 0 holds 4 and x = 2 holds
    // 6, and both become 8.
    doc->Form->PenSpanOut(0, 7, FormW, 0);
    expectPixels([&](int32_t, int32_t y, uint32_t before) {
        return y == 7 && (before == value(4) || before == value(6)) ? value(8) : before;
    });
    // Another option disarms until a new target is picked.
    form->ExecuteCommand(QStringLiteral("FromSingleToSingleByPen"));
    EXPECT_EQ(form->PenArmed, 0);
    // Returning to the earlier option does not arm the pen again, so the run on row 9 must write
    // nothing.
    form->ExecuteCommand(QStringLiteral("FromMultiToSingleByPen"));
    doc->Form->PenSpanOut(0, 9, FormW, 0);
    for (int32_t x = 0; x < FormW; ++x)
        ASSERT_EQ(doc->Pixel(x, 9), value(formPatternAt(x, 9))) << x;
    // Leaving the pen mode stops the canvas's strokes for the tool.
    form->MainImageKeyDown('1');
    EXPECT_EQ(doc->Form->PenStrokesTool, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorChangeFormTest, ::testing::Values(8, 24),
    [](const ::testing::TestParamInfo<int>& info) { return info.param == 8 ? "Palette" : "FullColour"; });

TEST(ColorChangeFullColourTest, AllCollectsTheSetAndWarnsPastTwoHundredFiftyFourColours)
{
    // The 300 pixels have 300 different colours, with values 0 to 299; from 256 on the green byte
    // counts too. That is more than the selector can show.
    Document doc(24, 300, 1);
    doc.Paint([](int32_t x, int32_t, uint8_t* p) {
        p[0] = 0;
        p[1] = uint8_t(x >> 8);
        p[2] = uint8_t(x);  // COLORREF value x
    });
    doc.PaintMask([](int32_t, int32_t, uint8_t* b) { *b = 0; });
    Messages messages;
    TColorChangeForm form;
    form.InitForm();
    form.SubByWindowClick(3);
    form.sbMultiAllClick();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Kind, mtWarning);
    EXPECT_EQ(form.csMulti->GetCount(), TColorChangeForm::MultiShownMax);
    EXPECT_EQ(form.SetDisplayPalette.GetUseColor(), 255);
    // The first 255 in increasing value are shown.
    EXPECT_EQ(form.SetOrderPalette.GetColorRef(0), 0u);
    EXPECT_EQ(form.SetOrderPalette.GetColorRef(254), 254u);
    // The set itself keeps colours that are not shown. Value 299 is byte 37, bit 0x80 >> 3 = 0x10.
    EXPECT_TRUE(form.ColorSet[299 >> 3] & (0x80u >> (299 & 7)));

    // Clicking a square takes its colour out of the set.
    form.csMulti_MouseDown(0, 0);
    // The first square is colour 0, the highest bit of byte 0. The shown list closes up, so colour
    // 1 comes first, and it drops to 254 entries without taking in another colour from the set.
    EXPECT_FALSE(form.ColorSet[0] & 0x80u);
    EXPECT_EQ(form.SetOrderPalette.GetUseColor(), 254);
    EXPECT_EQ(form.SetOrderPalette.GetColorRef(0), 1u);

    // "-" clears the set.
    form.sbMultiNewClick();
    // The bit tested next is colour 9, which was still in the set after the click, so the set must
    // be emptied along with the display.
    EXPECT_EQ(form.csMulti->GetCount(), 0);
    EXPECT_FALSE(form.ColorSet[1] & 0x40u);
}

// "All" with a selection takes the colours of the selected pixels, the
// selection read as it is laid out, a byte a pixel here (the depth 8-bit
// designs keep) although the design is full colour.
TEST(ColorChangeFullColourTest, AllTakesTheColoursOfTheSelectedPixelsOnly)
{
    Document doc(24, 40, 4);
    doc.Paint([](int32_t x, int32_t, uint8_t* p) {
        p[0] = 0;
        p[1] = 0;
        p[2] = uint8_t(x);  // COLORREF value x
    });
    VQWorkArea& area = *doc.Form->WorkArea;
    // The depth is set before SetRegion, which builds the mask with it; the assertion below
    // confirms that.
    area.MaskDepth = 8;
    // The runs are x 2 to 4 in row 0 and x 30 to 31 in row 2. Their bounding box spans 30 colours,
    // so reading the box instead of the mask would collect far more than the five expected.
    const QRegion twoRuns = QRegion(2, 0, 3, 1) + QRegion(30, 2, 2, 1);
    ASSERT_TRUE(area.SetRegion(&twoRuns));
    ASSERT_EQ(area.Mask->BitsPerPixel, 8u);
    Messages messages;
    TColorChangeForm form;
    form.InitForm();
    form.SubByWindowClick(3);
    form.sbMultiAllClick();
    for (uint32_t v = 0; v < 40; ++v)
        EXPECT_EQ((form.ColorSet[v >> 3] & (0x80u >> (v & 7))) != 0, v == 2 || v == 3 || v == 4 || v == 30 || v == 31)
            << v;
    EXPECT_EQ(form.csMulti->GetCount(), 5);
}

} // namespace
