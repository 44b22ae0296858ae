// The palette window's commands and the design's history, as a designer
// meets them in the running program. While a tool holds an open step (the
// colour change tool's prepared change or its shift after Next), the
// commands that would change the palette under it are off with the colour
// editors: Rearrange among them. Rearrange with the tool open and nothing
// pending closes the tool first. The window's own colour
// Undo is a step of the design: the mark follows it, and Edit > Undo takes
// it back.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "imaging/Undo.h"
#include "palette/ColorChange_F.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace {

using namespace lumora::test;

class PaletteWindowStepsEndToEndTest : public PaletteDesignFrameTest {
protected:
    static TColorChangeForm& openColourChange()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        EXPECT_NE(ColorChangeForm, nullptr);
        return *ColorChangeForm;
    }
    static uint32_t colourOf(int index) { return MainImageForm->Palette->GetColorRef(index); }
};

TEST_F(PaletteWindowStepsEndToEndTest, PaletteCommandsWaitWhileAToolHoldsItsStep)
{
    pickColour(9);
    stroke({ 20, 90 }, { 220, 90 });
    struct Case {
        const char* name;
        std::function<void(TColorChangeForm&)> hold;
    };
    const Case cases[] = {
        { "work-area change prepared", [](TColorChangeForm&) { pickColour(9); } },
        { "shift after Next",
            [](TColorChangeForm& tool) {
                QTest::mouseClick(tool.rzrbHLSCMY, Qt::LeftButton, Qt::NoModifier,
                    QPoint(8, tool.rzrbHLSCMY->height() / 2));
                pickColour(9);
                QTest::mouseClick(tool.sbHLSCMYNext, Qt::LeftButton);
                ASSERT_EQ(tool.Step256, 2);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPaletteForm& palette = *PaletteForm;
        ASSERT_TRUE(palette.sbRearrange->isEnabled());
        TColorChangeForm& tool = openColourChange();
        ASSERT_NO_FATAL_FAILURE(c.hold(tool));
        ASSERT_NE(pixel(120, 90), 9) << "the tool's step is open";
        EXPECT_FALSE(palette.sbRearrange->isEnabled());
        EXPECT_FALSE(palette.sbCMYHLS->isEnabled());

        const int steps = MainImageForm->Undo->Count();
        QTest::mouseClick(palette.sbRearrange, Qt::LeftButton);
        EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "no rearrangement over the open step";
        EXPECT_EQ(ColorChangeForm, &tool);

        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return ColorChangeForm == nullptr; }, 2000));
        EXPECT_EQ(pixel(120, 90), 9) << "closing the tool takes its step back";
        EXPECT_TRUE(palette.sbRearrange->isEnabled());
        EXPECT_TRUE(palette.sbCMYHLS->isEnabled());
    }
}

// The colour change tool keeps palette indices (its chosen colours) that a
// rearrangement would make name other colours: with nothing pending it
// closes, then the palette is rearranged.
TEST_F(PaletteWindowStepsEndToEndTest, RearrangeClosesTheColourChangeToolFirst)
{
    pickColour(40);
    stroke({ 20, 90 }, { 220, 90 });
    const uint32_t colour40 = colourOf(40);
    openColourChange();
    ASSERT_TRUE(PaletteForm->sbRearrange->isEnabled());
    QTest::mouseClick(PaletteForm->sbRearrange, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColorChangeForm, nullptr);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_NE(pixel(120, 90), 40) << "the used colour moved up";
    EXPECT_EQ(colourOf(pixel(120, 90)), colour40);
}

// Edit a colour, save, then the palette window's Undo: the design differs
// from the file and says so; Edit > Undo takes the palette's undo back, and
// the design is as saved again.
TEST_F(PaletteWindowStepsEndToEndTest, ThePaletteWindowsUndoIsAStepOfTheDesign)
{
    TPaletteForm& palette = *PaletteForm;
    const uint32_t colour9 = colourOf(9);
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(palette.OpenPanel, TPaletteForm::OpenCMY);
    pickColour(9);
    QSpinBox* cyan = palette.rzSpinEditA;
    cyan->setFocus();
    cyan->selectAll();
    QTest::keyClicks(cyan, QString::number(cyan->value() > 127 ? 0 : 255));
    QCoreApplication::processEvents();
    const uint32_t edited9 = colourOf(9);
    ASSERT_NE(edited9, colour9);

    const QString path = home + QStringLiteral("/edited.vaz");
    MainForm->ExecModal = [path](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveItem));
    answerDialogs(*MainForm);
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_FALSE(MainImageForm->Modified);

    ASSERT_TRUE(palette.sbUndo->isEnabled());
    QTest::mouseClick(palette.sbUndo, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(colourOf(9), colour9);
    EXPECT_TRUE(MainImageForm->Modified) << "the file holds the edited colour";

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_EQ(colourOf(9), edited9);
    EXPECT_FALSE(MainImageForm->Modified) << "back at the state that was saved";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
