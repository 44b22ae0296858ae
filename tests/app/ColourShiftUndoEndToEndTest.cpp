// Undo and Redo in the middle of the colour change tool's HLS shift on a
// 256-colour design, as a designer reaches them: Ctrl+Z on the canvas, Edit >
// Undo, Ctrl+Y. The shift works on working entries copied from the chosen
// colours; after the undo the palette window, the palette and the canvas
// agree, the undone shift does not come back at the next change, and the
// history afterwards takes back and puts back exactly. The palette window's
// own roads into the history (a click with the colour editor open, its
// colour Undo) leave the shift its step meanwhile.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "imaging/Undo.h"
#include "palette/ColorChange_F.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <array>
#include <vector>

namespace {

using namespace lumora::test;

struct DesignState {
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> colours {};
    int use = 0;
    bool operator==(const DesignState&) const = default;
};

class ColourShiftUndoEndToEndTest : public PaletteDesignFrameTest {
protected:
    static constexpr QPoint First { 120, 60 };
    static constexpr QPoint Second { 120, 120 };
    static constexpr QPoint Background { 120, 20 };

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PaletteDesignFrameTest::SetUp());
        pickColour(9);
        stroke({ 20, First.y() }, { 220, First.y() });
        pickColour(12);
        stroke({ 20, Second.y() }, { 220, Second.y() });
        ASSERT_EQ(pixel(First), 9);
        ASSERT_EQ(pixel(Second), 12);
    }

    static uint8_t pixel(QPoint at) { return PaletteDesignFrameTest::pixel(at.x(), at.y()); }
    static DesignState state()
    {
        DesignState s;
        s.pixels = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
        const TPalette& palette = *MainImageForm->Palette;
        for (int i = 0; i < 256; ++i)
            s.colours[size_t(i)] = palette.GetColorRef(i);
        s.use = palette.GetUseColor();
        return s;
    }
    // 0x00RRGGBB of a palette entry of the design.
    static uint32_t rgbOf(int index)
    {
        const uint32_t c = MainImageForm->Palette->GetColorRef(index);
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
    // What the canvas shows at a bitmap point, 0x00RRGGBB.
    static uint32_t shown(QPoint at)
    {
        QCoreApplication::processEvents();
        const QImage image = MainImageForm->iMainImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const VQLayerImage& view = *MainImageForm->iMainImage;
        return image.pixel(view.BitmapToCanvasX(at.x()) + 1, view.BitmapToCanvasY(at.y()) + 1) & 0xFFFFFFu;
    }
    // The canvas shows each stroke in its pixel's palette colour, and the
    // palette window shows the design's palette.
    static void expectSeenAsStored(const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(PaletteForm->DIB256Palette->GetPalette(), MainImageForm->Palette.get());
        for (const QPoint at : { First, Second, Background })
            EXPECT_EQ(shown(at), rgbOf(pixel(at))) << "at " << at.x() << "," << at.y();
    }

    static TColorChangeForm& openShift()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        EXPECT_NE(ColorChangeForm, nullptr);
        TColorChangeForm& tool = *ColorChangeForm;
        QTest::mouseClick(tool.rzrbHLSCMY, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool.rzrbHLSCMY->height() / 2));
        EXPECT_EQ(tool.Mode, TColorChangeForm::ModeHLSCMY);
        return tool;
    }
    static void chooseAndNext(TColorChangeForm& tool, std::initializer_list<int> entries)
    {
        for (int index : entries)
            pickColour(index);
        ASSERT_EQ(tool.csHLS->GetCount(), int(entries.size()));
        QTest::mouseClick(tool.sbHLSCMYNext, Qt::LeftButton);
        ASSERT_EQ(tool.Step256, 2);
    }
    static void typeLightness(TColorChangeForm& tool, int value)
    {
        ASSERT_TRUE(tool.rzspedLig256->isVisible());
        QTest::mouseClick(tool.rzspedLig256, Qt::LeftButton);
        QTest::keyClicks(tool.rzspedLig256, QString::number(value));
        ASSERT_EQ(tool.rzspedLig256->value(), value);
    }
    static void closeTool()
    {
        if (ColorChangeForm)
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return ColorChangeForm == nullptr; }, 2000));
    }
};

// Ctrl+Z on the canvas in the middle of a shift ends the tool and its shift
// with it, then takes the design's newest step back as always; Ctrl+Y puts
// that step back. A second shift starts from the design as it is, not from
// the first shift's copy, and the history takes it back and forth exactly.
TEST_F(ColourShiftUndoEndToEndTest, CtrlZInTheMiddleOfAShiftThenAnotherShiftAndUndoRedoAfter)
{
    activateFrame(*MainForm);
    const DesignState before = state();
    const uint32_t colour9 = rgbOf(9), colour12 = rgbOf(12);

    {
        TColorChangeForm& tool = openShift();
        chooseAndNext(tool, { 9, 12 });
        typeLightness(tool, 100);
        ASSERT_NE(rgbOf(pixel(First)), colour9);
        expectSeenAsStored("lightness 100");
    }

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColorChangeForm, nullptr) << "Ctrl+Z ends the tool";
    EXPECT_EQ(pixel(First), 9);
    EXPECT_EQ(rgbOf(9), colour9);
    EXPECT_EQ(pixel(Second), pixel(Background)) << "and takes the newest step of the design back";
    EXPECT_EQ(state().use, before.use);
    expectSeenAsStored("Ctrl+Z");
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(state() == before) << "Ctrl+Y gives the design back as it was before the shift";
    expectSeenAsStored("Ctrl+Y");

    TColorChangeForm& tool = openShift();
    chooseAndNext(tool, { 9 });
    const int working = before.use + 1;
    EXPECT_EQ(pixel(First), working);
    EXPECT_EQ(rgbOf(working), colour9) << "the second shift starts from the colour as it is";
    EXPECT_EQ(pixel(Second), 12);
    typeLightness(tool, 0);
    EXPECT_EQ(rgbOf(working), 0u);
    EXPECT_EQ(rgbOf(12), colour12);
    expectSeenAsStored("second shift");
    QTest::mouseClick(tool.rzbtnRun256, Qt::LeftButton);
    closeTool();
    const DesignState shifted = state();
    EXPECT_EQ(pixel(First), working);
    EXPECT_EQ(rgbOf(working), 0u);
    EXPECT_EQ(rgbOf(9), colour9);
    EXPECT_EQ(shifted.use, working);
    expectSeenAsStored("second shift run and closed");

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_TRUE(state() == before) << "Edit > Undo takes the whole shift back";
    expectSeenAsStored("Edit > Undo");
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    EXPECT_TRUE(state() == shifted) << "Edit > Redo puts it back";
    expectSeenAsStored("Edit > Redo");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Ctrl+Z typed into the lightness edit takes the typing back: the shift
// follows the edit's value again, and the design's history is not touched.
TEST_F(ColourShiftUndoEndToEndTest, CtrlZInTheLightnessEditFollowsTheEdit)
{
    activateFrame(*MainForm);
    const uint32_t colour9 = rgbOf(9);
    const int steps = MainImageForm->Undo->Count();
    TColorChangeForm& tool = openShift();
    chooseAndNext(tool, { 9 });
    const int working = MainImageForm->Palette->GetUseColor() + 1;
    const int lightness = tool.rzspedLig256->value();
    typeLightness(tool, 100);
    ASSERT_EQ(rgbOf(working), 0xFFFFFFu);

    QTest::keyClick(tool.rzspedLig256, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_NE(ColorChangeForm, nullptr);
    EXPECT_EQ(tool.rzspedLig256->value(), lightness);
    const uint32_t undone = rgbOf(working);
    EXPECT_NE(undone, 0xFFFFFFu);
    typeLightness(tool, lightness);
    EXPECT_EQ(rgbOf(working), undone) << "the shift follows the edit";
    EXPECT_EQ(pixel(First), working);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1) << "only the shift's own step";
    expectSeenAsStored("Ctrl+Z in the edit");

    closeTool();
    EXPECT_EQ(pixel(First), 9);
    EXPECT_EQ(rgbOf(9), colour9);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps);
    expectSeenAsStored("closed");
}

// Run, then Ctrl+Z with the tool still open: the tool ends keeping the
// shift, and Ctrl+Z takes the whole shift back; Ctrl+Y puts it back.
TEST_F(ColourShiftUndoEndToEndTest, CtrlZAfterRunTakesTheShiftBackAndCtrlYPutsItBack)
{
    activateFrame(*MainForm);
    const DesignState before = state();
    TColorChangeForm& tool = openShift();
    chooseAndNext(tool, { 9, 12 });
    typeLightness(tool, 0);
    QTest::mouseClick(tool.rzbtnRun256, Qt::LeftButton);
    const int working = before.use + 1;
    const uint32_t shifted9 = rgbOf(working), shifted12 = rgbOf(working + 1);

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColorChangeForm, nullptr);
    EXPECT_TRUE(state() == before) << "one Ctrl+Z takes the run shift back";
    expectSeenAsStored("Ctrl+Z after Run");

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(First), working);
    EXPECT_EQ(pixel(Second), working + 1);
    EXPECT_EQ(rgbOf(working), shifted9);
    EXPECT_EQ(rgbOf(working + 1), shifted12);
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), working + 1);
    expectSeenAsStored("Ctrl+Y");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// With the palette window's colour editor open, a click on a palette entry
// in the middle of the shift records no palette step of its own (the editor
// is off until the shift ends): closing the tool or Ctrl+Z still take the
// shift back, and no pixel is left on a working entry past the use colour.
TEST_F(ColourShiftUndoEndToEndTest, APaletteClickWithTheColourEditorOpenLeavesTheShiftItsStep)
{
    activateFrame(*MainForm);
    const DesignState before = state();
    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_TRUE(PaletteForm->pnCMYHLS->isVisible());

    for (const bool byUndoKey : { false, true }) {
        SCOPED_TRACE(byUndoKey ? "Ctrl+Z" : "tool closed");
        TColorChangeForm& tool = openShift();
        chooseAndNext(tool, { 9 });
        const int steps = MainImageForm->Undo->Count();
        typeLightness(tool, 100);
        pickColour(12);
        EXPECT_EQ(MainImageForm->Undo->Count(), steps);
        typeLightness(tool, 0);
        if (byUndoKey) {
            activateFrame(*MainForm);
            QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
            ASSERT_EQ(ColorChangeForm, nullptr);
            activateFrame(*MainForm);
            QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
            QCoreApplication::processEvents();
        } else {
            closeTool();
        }
        EXPECT_EQ(pixel(First), 9);
        EXPECT_EQ(pixel(Second), 12);
        EXPECT_EQ(state().use, before.use);
        EXPECT_TRUE(state().pixels == before.pixels) << "no pixel left on a working entry";
        expectSeenAsStored("after the shift");
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The palette window's own Undo is off while the shift holds its step, as the
// colour editors are: an edit of the palette made before the shift is still
// there to take back after it, and not lost to the shift's undo.
TEST_F(ColourShiftUndoEndToEndTest, ThePaletteWindowsUndoWaitsForTheShift)
{
    activateFrame(*MainForm);
    const DesignState before = state();
    const uint32_t colour9 = rgbOf(9);
    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenCMY);
    pickColour(9);
    QSpinBox* cyan = PaletteForm->rzSpinEditA;
    const int newCyan = cyan->value() > 127 ? 0 : 255;
    cyan->setFocus();
    cyan->selectAll();
    QTest::keyClicks(cyan, QString::number(newCyan));
    QCoreApplication::processEvents();
    const uint32_t edited9 = rgbOf(9);
    ASSERT_NE(edited9, colour9);
    ASSERT_TRUE(PaletteForm->sbUndo->isEnabled());
    const auto undoInThePalette = [] {
        for (int i = 0; i < 8 && PaletteForm->sbUndo->isEnabled(); ++i)
            QTest::mouseClick(PaletteForm->sbUndo, Qt::LeftButton);
    };

    TColorChangeForm& tool = openShift();
    chooseAndNext(tool, { 9 });
    typeLightness(tool, 100);
    EXPECT_FALSE(PaletteForm->sbUndo->isEnabled());
    undoInThePalette();
    closeTool();
    EXPECT_EQ(rgbOf(9), edited9);
    EXPECT_TRUE(state().pixels == before.pixels);
    EXPECT_TRUE(PaletteForm->sbUndo->isEnabled()) << "the palette's edit is still there to take back";
    undoInThePalette();
    EXPECT_EQ(rgbOf(9), colour9);
    expectSeenAsStored("palette undo after the shift");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
