// The colour guide's palette list beside the palette window: the share of
// each colour follows painting, undo, redo and the design that is active.
#include "FrameInput.h"
#include "PaletteDesignFrame.h"

#include "colour_controls/ColorLibrary_F.h"
#include "imaging/UnionBitmap.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QtTest/QTest>
#include <string>

namespace {

using namespace lumora::test;

class ColourGuideSharesTest : public PaletteDesignFrameTest {};

// The palette list's share column counts the active design's pixels: a
// stroke of a colour raises its share; another design shows its own shares,
// and the first one its own again.
TEST_F(ColourGuideSharesTest, TheGuidesSharesFollowPaintingAndTheActiveDesign)
{
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    if (!palette.sbColorGuide->isChecked())
        QTest::mouseClick(palette.sbColorGuide, Qt::LeftButton);
    ASSERT_TRUE(ColorLibraryForm && ColorLibraryForm->isVisible());
    ASSERT_EQ(ColorLibraryForm->GetLibraryKind(), int(TColorLibraryForm::KindPalette));
    TMainImageForm* first = MainImageForm;
    const auto share = [](int index) { return ColorLibraryForm->PaletteCellText(6, index).toStdString(); };
    const auto counted = [](int index) {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        int64_t count = 0;
        for (int y = 0; y < image.Height; ++y) {
            const uint8_t* line = image.ReadLine(y);
            for (int x = 0; x < image.Width; ++x)
                count += line[x] == index;
        }
        image.EndLineAccess();
        return QString::asprintf("%.2f", double(count) * 100.0 / (double(image.Width) * image.Height)).toStdString();
    };
    const uint8_t background = pixel(5, 5);
    ASSERT_EQ(share(9), "0.00");
    ASSERT_EQ(share(background), "100.00");

    pickColour(9);
    stroke({ 20, 90 }, { 220, 90 });
    QCoreApplication::processEvents();
    ASSERT_EQ(pixel(120, 90), 9);
    const std::string painted = counted(9);
    ASSERT_NE(painted, "0.00");
    EXPECT_EQ(share(9), painted) << "after the stroke";
    EXPECT_EQ(share(background), counted(background));

    newSmallDesign(8);
    ASSERT_NE(MainImageForm, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(share(9), "0.00") << "the new design has none of it";
    EXPECT_EQ(share(pixel(5, 5)), "100.00");

    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_EQ(MainImageForm, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(share(9), painted) << "the first design again";

    // Undo gives the share back with the pixels.
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(share(9), "0.00") << "after Undo";
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    QCoreApplication::processEvents();
    EXPECT_EQ(share(9), painted) << "after Redo";
}

} // namespace
