// Colour commands run where they find nothing to change leave no step and no
// mark: the colour change tool's Swap of two colours the design does not
// hold, and a separation that keeps every colour the design holds with no
// overlap. The same commands with something to change record their step.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/ColorSelector.h"
#include "imaging/Undo.h"
#include "palette/ColorChange_F.h"
#include "palette/Separate_F.h"
#include "tools/MainMenu.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ColourCommandsWithoutChangeEndToEndTest : public PaletteDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PaletteDesignFrameTest::SetUp());
        pickColour(9);
        stroke({ 20, 90 }, { 220, 90 });
        ASSERT_EQ(pixel(120, 90), 9);
        // The stroke is the design's as saved.
        MainImageForm->SetModified(false);
        steps = MainImageForm->Undo->Count();
    }
    void expectUnchanged(const char* what) const
    {
        EXPECT_EQ(MainImageForm->Undo->Count(), steps) << what;
        EXPECT_FALSE(MainImageForm->Modified) << what;
    }
    int steps = 0;
};

TEST_F(ColourCommandsWithoutChangeEndToEndTest, SwapOfColoursTheDesignDoesNotHold)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_NE(ColorChangeForm, nullptr);
    TColorChangeForm& tool = *ColorChangeForm;
    pickItem(tool.rzcbobxWindowOption, TColorChangeForm::OptionSwap);
    ASSERT_EQ(tool.rzcbobxWindowOption->currentIndex(), TColorChangeForm::OptionSwap);
    pickColour(40);
    pickColour(41);
    expectUnchanged("40 and 41 swapped");

    pickColour(9);
    pickColour(41);
    EXPECT_EQ(pixel(120, 90), 41);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    EXPECT_TRUE(MainImageForm->Modified);
}

TEST_F(ColourCommandsWithoutChangeEndToEndTest, SeparationThatKeepsEveryColour)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSeparate), Qt::LeftButton);
    ASSERT_NE(SeparateForm, nullptr);
    TSeparateForm& separate = *SeparateForm;
    pickColour(9);
    ASSERT_EQ(separate.SepSelector->GetCount(), 1);
    typeInto(separate.spEditOverlap, QStringLiteral("0"));
    ASSERT_EQ(separate.spEditOverlap->value(), 0);
    QTest::mouseClick(separate.rzbitbtnRun, Qt::LeftButton);
    expectUnchanged("every colour kept");
    EXPECT_EQ(pixel(120, 90), 9);
    EXPECT_TRUE(separate.rzbitbtnRun->isEnabled());
    EXPECT_FALSE(separate.sbRestore->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
