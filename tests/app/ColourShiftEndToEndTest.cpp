// The colour change tool's HLS/CMY shift as a user reaches it in the running
// program: the tool palette's colour change button, the HLS/CMY radio, a
// palette click to choose a colour, Next, a lightness typed into its edit,
// Run and the tool closed by its button again. The stroke's pixels end on a
// working entry that turned white, and the entry stays in use.
#include "FrameInput.h"
#include "PaletteDesignFrame.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "palette/ColorChange_F.h"
#include "palette/PaletteForm.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ColourShiftEndToEndTest : public PaletteDesignFrameTest {};

TEST_F(ColourShiftEndToEndTest, NextLightnessRunAndCloseTurnTheChosenColourWhiteOnItsOwnEntry)
{
    pickColour(9);
    stroke({ 20, 90 }, { 220, 90 });
    ASSERT_EQ(pixel(120, 90), 9);
    const uint8_t background = pixel(120, 40);
    TPalette& palette = *MainImageForm->Palette;
    const int use = palette.GetUseColor();
    const uint32_t colour9 = palette.GetColorRef(9);
    ASSERT_NE(colour9, 0xFFFFFFu);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_NE(ColorChangeForm, nullptr);
    TColorChangeForm& tool = *ColorChangeForm;
    QTest::mouseClick(tool.rzrbHLSCMY, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool.rzrbHLSCMY->height() / 2));
    ASSERT_EQ(tool.Mode, TColorChangeForm::ModeHLSCMY);
    ASSERT_TRUE(tool.sbHLSCMYNext->isVisible());
    EXPECT_FALSE(tool.rzbtnRun256->isVisible());

    pickColour(9);
    ASSERT_EQ(tool.csHLS->GetCount(), 1);
    QTest::mouseClick(tool.sbHLSCMYNext, Qt::LeftButton);
    ASSERT_EQ(tool.Step256, 2);
    EXPECT_EQ(pixel(120, 90), use + 1);
    EXPECT_EQ(palette.GetColorRef(use + 1), colour9) << "the canvas looks unchanged";
    EXPECT_FALSE(PaletteForm->sbCMYHLS->isEnabled()) << "the palette's editors wait for the step";

    ASSERT_TRUE(tool.rzspedLig256->isVisible());
    QTest::mouseClick(tool.rzspedLig256, Qt::LeftButton);
    QTest::keyClicks(tool.rzspedLig256, QStringLiteral("100"));
    EXPECT_EQ(tool.rzspedLig256->value(), 100);
    EXPECT_EQ(palette.GetColorRef(use + 1), 0xFFFFFFu);
    EXPECT_EQ(palette.GetColorRef(9), colour9);

    QTest::mouseClick(tool.rzbtnRun256, Qt::LeftButton);
    EXPECT_EQ(tool.RunDone256, 1);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return ColorChangeForm == nullptr; }, 2000));

    EXPECT_EQ(pixel(120, 90), use + 1);
    EXPECT_EQ(pixel(120, 40), background);
    EXPECT_EQ(palette.GetColorRef(use + 1), 0xFFFFFFu);
    EXPECT_EQ(palette.GetColorRef(9), colour9);
    EXPECT_EQ(palette.GetUseColor(), use + 1) << "the working entry is in use now";
    EXPECT_TRUE(PaletteForm->sbCMYHLS->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The kind menu of the shift names each kind with its command's key, the
// key in force when the menu opens.
TEST_F(ColourShiftEndToEndTest, TheKindMenuShowsTheKeysOfTheHLSAndCMYCommands)
{
    TLumAction* hls = LumActionManager->FindAction(QStringLiteral("ColorChange"), QStringLiteral("HLS"), false);
    TLumAction* cmy = LumActionManager->FindAction(QStringLiteral("ColorChange"), QStringLiteral("CMY"), false);
    ASSERT_TRUE(hls && cmy);
    hls->SetShortCut(TShortCut(scCtrl | scAlt | 'H'));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_NE(ColorChangeForm, nullptr);
    TColorChangeForm& tool = *ColorChangeForm;
    QTest::mouseClick(tool.rzrbHLSCMY, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool.rzrbHLSCMY->height() / 2));
    pickColour(9);
    QTest::mouseClick(tool.sbHLSCMYNext, Qt::LeftButton);
    ASSERT_TRUE(tool.rzmnbtnHLSCMY256->isVisible());
    cmy->SetShortCut(TShortCut(scCtrl | scAlt | 'Y'));  // set while the tool is open

    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* item : menu->actions())
                shown << item->text();
        closeMenus();
    });
    QTest::mouseClick(tool.rzmnbtnHLSCMY256, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2);
    const auto captionOf = [](const TLumAction& action) {
        return (action.Hint + QStringLiteral(" (") + ShortcutToText(action.ShortCut()) + u')').toStdString();
    };
    EXPECT_EQ(shown[0].toStdString(), captionOf(*hls));
    EXPECT_EQ(shown[1].toStdString(), captionOf(*cmy));
}

} // namespace
