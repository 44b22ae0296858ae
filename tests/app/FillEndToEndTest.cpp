// The whole program filling by mouse: a new design split in two by a pen
// stroke, the Fill tool opened from the tool palette, canvas clicks in "S to
// S", "All area" and "M to S", each one history step that Ctrl+Z takes back.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour/controls/ColorSelector.h"
#include "colour/controls/DIB256Palette.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/Fill_F.h"
#include "platform/IniFile.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using lumora::test::imagePixels;

class FillEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    void pickColour(int index)
    {
        ASSERT_NE(PaletteForm, nullptr);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }

    static void clickCanvas(TMainImageForm& window, const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *window.iMainImage;
        const QPoint at(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y()));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    }

    static uint8_t at(const std::vector<uint8_t>& pixels, const TUnionBitmap& image, int32_t x, int32_t y)
    {
        return pixels[size_t(y) * size_t(image.Width) + size_t(x)];
    }

    // The Fill window, opened from its tool button when it is not open (an
    // undo from the keyboard closes the active tool).
    static void openFill()
    {
        ASSERT_NE(MainMenuForm, nullptr);
        if (MainMenuForm->ActiveToolId == tiFill && FillForm)
            return;
        QToolButton* sbFill = MainMenuForm->Button(TToolTag::sbFill);
        ASSERT_NE(sbFill, nullptr);
        QTest::mouseClick(sbFill, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
        ASSERT_NE(FillForm, nullptr);
    }
};

TEST_F(FillEndToEndTest, ClicksFillByModeAndCtrlZTakesEachBack)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;

    // A stroke of colour 9 from edge to edge along row 40 splits the design.
    pickColour(9);
    lumora::test::penStroke(window, {{-5, 40}, {image.Width / 2, 40}, {image.Width + 5, 40}});
    const std::vector<uint8_t> split = imagePixels(image);
    const uint8_t ground = at(split, image, 5, 5);
    ASSERT_EQ(at(split, image, 5, 40), 9);
    ASSERT_EQ(at(split, image, 5, image.Height - 5), ground);

    pickColour(12);
    openFill();
    EXPECT_EQ(FillForm->FillMode, TFillForm::fmSingle);
    EXPECT_EQ(FillForm->FillColor, 12u);

    // S to S: the upper part only.
    clickCanvas(window, {5, 5});
    const std::vector<uint8_t> upper = imagePixels(image);
    EXPECT_EQ(at(upper, image, 5, 5), 12);
    EXPECT_EQ(at(upper, image, image.Width - 3, 2), 12);
    EXPECT_EQ(at(upper, image, 5, 40), 9);
    EXPECT_EQ(at(upper, image, 5, image.Height - 5), ground);

    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);

    // All area: both parts.
    openFill();
    QTest::mouseClick(FillForm->rzckAllArea, Qt::LeftButton);
    ASSERT_TRUE(FillForm->rzckAllArea->isChecked());
    clickCanvas(window, {5, 5});
    const std::vector<uint8_t> both = imagePixels(image);
    EXPECT_EQ(at(both, image, 5, 5), 12);
    EXPECT_EQ(at(both, image, 5, image.Height - 5), 12);
    EXPECT_EQ(at(both, image, 5, 40), 9);
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);

    // M to S: the Multi page collects colour 9 from the palette, then fills
    // the stroke (connected pixels of a chosen colour) with colour 20.
    openFill();
    TFillForm& fill = *FillForm;
    QTabBar* tabs = fill.rzpgctrlFill->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(fill.FillMode, TFillForm::fmChoosing);
    pickColour(9);
    EXPECT_EQ(fill.Selector->GetCount(), 1);
    QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmSingle);
    pickColour(20);
    clickCanvas(window, {5, 40});
    const std::vector<uint8_t> recoloured = imagePixels(image);
    for (size_t i = 0; i < split.size(); ++i)
        ASSERT_EQ(recoloured[i], split[i] == 9 ? 20 : split[i]) << i;
    // Controls of modes this version does not fill are disabled, not silent.
    for (QWidget* w : std::initializer_list<QWidget*> {fill.rzbitbtnSinglePattern, fill.rzbitbtnMultiPattern,
             fill.rzbitbtnMultiMulti, fill.rzcbRotate, fill.sbExp, fill.sbAutoRep, fill.sbBlock, fill.sbDelete})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Ctrl+Z takes the fill back; closing the tool wrote the settings.
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);
    if (MainMenuForm->ActiveToolId == tiFill)
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    EXPECT_NE(MainMenuForm->ActiveToolId, tiFill);
    platform::TIniFile ini(TFillForm::SettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), -1), 3);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
