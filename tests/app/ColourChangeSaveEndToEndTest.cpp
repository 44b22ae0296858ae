// File > Save while the colour change tool shows a change the designer has
// not accepted yet: a prepared change by work area (its pixels on the
// working entry), a 256-colour shift after Next, a full-colour shift being
// adjusted. The file holds the design without it; the tool keeps showing it
// and goes on from where it was; the modified mark follows the history from
// the state that was written.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "palette/ColorChange_F.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <array>
#include <functional>
#include <vector>

namespace {

using namespace lumora::test;

struct SavedDesign {
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> colours {};
    int use = 0;
    bool operator==(const SavedDesign&) const = default;
};

class ColourChangeSaveEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
    }

    // A design of the depth with a stroke of palette colour 9 across it.
    void start(int bitsPerPixel)
    {
        newSmallDesign(bitsPerPixel);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(9);
        stroke({ 20, 90 }, { 220, 90 });
        activateFrame(*MainForm);
    }

    static SavedDesign state(TMainImageForm& design)
    {
        SavedDesign s;
        s.pixels = imagePixels(*design.iMainImage->CurrentBitmap);
        if (design.Palette) {
            for (int i = 0; i < 256; ++i)
                s.colours[size_t(i)] = design.Palette->GetColorRef(i);
            s.use = design.Palette->GetUseColor();
        }
        return s;
    }

    static TColorChangeForm& openTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        EXPECT_NE(ColorChangeForm, nullptr);
        return *ColorChangeForm;
    }
    static void closeTool()
    {
        if (ColorChangeForm)
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return ColorChangeForm == nullptr; }, 2000));
    }
    static void chooseShift(TColorChangeForm& tool)
    {
        QTest::mouseClick(tool.rzrbHLSCMY, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool.rzrbHLSCMY->height() / 2));
        ASSERT_EQ(tool.Mode, TColorChangeForm::ModeHLSCMY);
    }
    static void typeLightness(QSpinBox* edit, int value)
    {
        ASSERT_TRUE(edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
        ASSERT_EQ(edit->value(), value);
    }

    // File > Save by the menu, the new design named in the Save dialog.
    void saveByMenu(const QString& path)
    {
        MainForm->ExecModal = [path](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveItem));
        answerDialogs(*MainForm);
        ASSERT_TRUE(QFileInfo::exists(path));
    }

    // The design a file holds, opened in a window of its own.
    static SavedDesign fileState(const QString& path, int bitsPerPixel)
    {
        TMainImageForm* before = MainImageForm;
        MainForm->OpenFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), bitsPerPixel == 8 ? 1 : 2,
            uint16_t(bitsPerPixel));
        QApplication::processEvents();
        EXPECT_NE(MainImageForm, before);
        return MainImageForm && MainImageForm != before ? state(*MainImageForm) : SavedDesign {};
    }
};

TEST_F(ColourChangeSaveEndToEndTest, TheFileHoldsTheDesignWithoutTheChangeTheToolShows)
{
    struct Case {
        const char* name;
        int bitsPerPixel;
        std::function<void(TColorChangeForm&)> show;
    };
    const Case cases[] = {
        { "Single To Single prepared", 8, [](TColorChangeForm&) { pickColour(9); } },
        { "shift after Next", 8,
            [](TColorChangeForm& tool) {
                chooseShift(tool);
                pickColour(9);
                QTest::mouseClick(tool.sbHLSCMYNext, Qt::LeftButton);
                ASSERT_EQ(tool.Step256, 2);
                typeLightness(tool.rzspedLig256, 100);
            } },
        { "full-colour shift", 24,
            [](TColorChangeForm& tool) {
                chooseShift(tool);
                typeLightness(tool.rzspedLigFull, 100);
            } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(c.bitsPerPixel));
        TMainImageForm* design = MainImageForm;
        const SavedDesign accepted = state(*design);
        TColorChangeForm& tool = openTool();
        ASSERT_NO_FATAL_FAILURE(c.show(tool));
        const SavedDesign shown = state(*design);
        ASSERT_FALSE(shown.pixels == accepted.pixels) << "the tool shows its change on the canvas";

        const QString path = home + QStringLiteral("/written%1.%2").arg(++n).arg(c.bitsPerPixel == 8 ? "vaz" : "tfc");
        ASSERT_NO_FATAL_FAILURE(saveByMenu(path));
        EXPECT_EQ(ColorChangeForm, &tool) << "the tool stays open";
        EXPECT_TRUE(state(*design) == shown) << "and its change is shown again";

        ASSERT_NO_FATAL_FAILURE(closeTool());
        EXPECT_TRUE(state(*design) == accepted);
        EXPECT_FALSE(design->Modified) << "the design is as it was written";
        const SavedDesign written = fileState(path, c.bitsPerPixel);
        EXPECT_TRUE(written.pixels == accepted.pixels) << "the file holds the design without the change";
        if (c.bitsPerPixel == 8) {
            EXPECT_TRUE(written.colours == accepted.colours);
            EXPECT_EQ(written.use, accepted.use);
        }
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

// Saved with a change prepared, then carried out: the design differs from
// the file, and taking the change back gives the state that was written.
TEST_F(ColourChangeSaveEndToEndTest, AChangeCarriedOutAfterTheSaveMarksTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(start(8));
    TMainImageForm* design = MainImageForm;
    const SavedDesign accepted = state(*design);
    TColorChangeForm& tool = openTool();
    pickColour(9);
    ASSERT_NO_FATAL_FAILURE(saveByMenu(home + QStringLiteral("/carried.vaz")));
    ASSERT_TRUE(tool.rbSingleTarget->isChecked());
    pickColour(12);
    EXPECT_EQ(state(*design).pixels[size_t(90 * DesignWidth + 120)], 12);
    EXPECT_TRUE(design->Modified) << "the file does not hold the change";
    ASSERT_NO_FATAL_FAILURE(closeTool());
    activateFrame(*MainForm);
    QTest::keyClick(design->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(state(*design) == accepted);
    EXPECT_FALSE(design->Modified);
}

} // namespace
