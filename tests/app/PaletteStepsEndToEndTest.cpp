// Palette changes made in the palette window and by merging a library
// item's colours, as a user makes them: each is one step of the design's
// history that Ctrl+Z takes back whole (entries, use colour, protect marks
// and mode), with the modified mark; one that changes nothing records
// nothing.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "files/LibraryData.h"
#include "fill/Fill_F.h"
#include "imaging/Undo.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/LibraryForm.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <vector>

namespace {

using namespace lumora::test;

// What a palette step gives back: every entry's colour and protect mark,
// the use colour and the count.
struct PaletteSeen {
    std::vector<uint32_t> colours;
    std::vector<bool> protect;
    int use = 0;
    int count = 0;
    bool operator==(const PaletteSeen&) const = default;
};

PaletteSeen paletteSeen()
{
    PaletteSeen seen;
    const TPalette& palette = *MainImageForm->Palette;
    for (int i = 0; i < TPalette::EntryCount; ++i) {
        seen.colours.push_back(palette.GetColorRef(i));
        seen.protect.push_back(palette.GetColorData(i).GetProtect());
    }
    seen.use = palette.GetUseColor();
    seen.count = palette.GetColorCount();
    return seen;
}

class PaletteStepsEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_FALSE(MainImageForm->Modified);
    }

    static void ctrlKey(Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // The grid scrolled by its arrow keys until the entry shows; its place.
    static QPoint shownEntry(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        auto* bar = grid.findChild<QScrollBar*>();
        const int shown = grid.GetXSquares() * grid.GetYSquares();
        for (int guard = 0; bar && guard < 256; ++guard) {
            const int top = grid.GetTopIndex();
            if (index >= top && index < top + shown)
                break;
            QTest::keyClick(bar, index < top ? Qt::Key_Up : Qt::Key_Down);
            if (grid.GetTopIndex() == top)
                break;
        }
        return grid.ColorRect(index - grid.GetTopIndex()).center();
    }

    // The step just recorded is taken back by Ctrl+Z, whole, and the design
    // is as it was made; Ctrl+Y records it again.
    void expectOneStepBack(const PaletteSeen& before, int steps)
    {
        const PaletteSeen after = paletteSeen();
        EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
        EXPECT_TRUE(MainImageForm->Modified);
        ctrlKey(Qt::Key_Z);
        EXPECT_TRUE(paletteSeen() == before);
        EXPECT_FALSE(MainImageForm->Modified);
        ctrlKey(Qt::Key_Y);
        EXPECT_TRUE(paletteSeen() == after);
        EXPECT_TRUE(MainImageForm->Modified);
    }
};

// Rearrange answered Yes leaves a design the colours in use only; a cell
// chosen past them in another design stays chosen when this one is active
// again. A double click on it adds a black entry and makes the cell the use
// colour, as one step.
TEST_F(PaletteStepsEndToEndTest, ADoubleClickPastTheColourCountAddsBlackAsOneStep)
{
    constexpr int Cell = 6;
    TMainImageForm* design = MainImageForm;
    const TMessageDialogHandler answers
        = SetMessageDialogHandler([](const TMessageRequest&) { return mrYes; });
    QTest::mouseClick(PaletteForm->sbRearrange, Qt::LeftButton);
    SetMessageDialogHandler(answers);
    saveAs(scratch.file(QStringLiteral("few.vaz")));
    ASSERT_LT(design->Palette->GetColorCount(), Cell);
    newSmallDesign(8);
    pickColour(Cell);
    MainForm->ClientArea->setActiveSubWindow(subWindowOf(design));
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm, design);
    const PaletteSeen before = paletteSeen();
    ASSERT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), Cell);
    ASSERT_FALSE(MainImageForm->Modified);
    const int steps = MainImageForm->Undo->Count();

    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    const QPoint at = shownEntry(Cell);
    // The pointer comes over the cell, then the double click.
    QMouseEvent over(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &over);
    ASSERT_EQ(grid.GetCursorIndex(), Cell);
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    ASSERT_NE(paletteSeen(), before);
    EXPECT_EQ(MainImageForm->Palette->GetUseColor(), Cell);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(before.count), 0u);
    expectOneStepBack(before, steps);
}

TEST_F(PaletteStepsEndToEndTest, TheProtectMarksAndModeAreOneStep)
{
    ASSERT_FALSE(MainImageForm->Protect);
    QTest::mouseClick(PaletteForm->sbProtect, Qt::LeftButton);
    // The colours the design uses: its background.
    QTest::mouseClick(PaletteForm->SpeedButtonProtectAll, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->ColorSelectorProtect->GetCount(), 1);
    const PaletteSeen before = paletteSeen();
    const int steps = MainImageForm->Undo->Count();
    QTest::mouseClick(PaletteForm->rzbtProtect, Qt::LeftButton);
    ASSERT_TRUE(MainImageForm->Palette->GetColorData(1).GetProtect());
    ASSERT_TRUE(MainImageForm->Protect);
    expectOneStepBack(before, steps);
    ctrlKey(Qt::Key_Z);
    EXPECT_FALSE(MainImageForm->Protect) << "the mode goes back with the marks";
    ctrlKey(Qt::Key_Y);
    EXPECT_TRUE(MainImageForm->Protect);

    // The same colours again change nothing and record nothing.
    QTest::mouseClick(PaletteForm->sbProtect, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->ColorSelectorProtect->GetCount(), 1);
    QTest::mouseClick(PaletteForm->rzbtProtect, Qt::LeftButton);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
}

class LibraryMergeStepTest : public PaletteStepsEndToEndTest {
protected:
    // A library item of four colours made from a design of its own; the
    // design the test works on is active again afterwards.
    void makeItem()
    {
        TMainImageForm* design = MainImageForm;
        newSmallDesign(8);
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> indices { 9, 12, 30, 41 };
        for (uint8_t k : indices)
            MainImageForm->Palette->SetRGB(k, k, uint8_t(255 - k), uint8_t(k / 2));
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x)
                row[x] = indices[size_t(x + y) % indices.size()];
            image.WriteLine(y);
        }
        image.EndLineAccess();
        ASSERT_EQ(LibraryData::SaveCanvasItem(MainImageForm->DesignRecord(),
                      TLibraryForm::LibraryFolder() + QStringLiteral("/tile.tlf"), {}, false),
            0u);
        design->setFocus();
        MainForm->ClientArea->setActiveSubWindow(subWindowOf(design));
        QApplication::processEvents();
        ASSERT_EQ(MainImageForm, design);
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
        ASSERT_NE(LibraryForm, nullptr);
    }

    static void pickItem(bool doubleClick = true)
    {
        QTableWidget* grid = LibraryForm->MotiveDrawGrid;
        QTableWidgetItem* found = nullptr;
        for (int row = 0; row < grid->rowCount() && !found; ++row)
            for (int column = 0; column < grid->columnCount() && !found; ++column)
                if (QTableWidgetItem* cell = grid->item(row, column);
                    cell && cell->text() == QLatin1String("tile"))
                    found = cell;
        ASSERT_NE(found, nullptr);
        const QPoint at = grid->visualItemRect(found).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (doubleClick)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
};

// The fill tool takes the item's colours into the palette as a step of
// their own: the fill made with them is the step above.
TEST_F(LibraryMergeStepTest, TheFillToolsMergeIsAStepBelowItsFill)
{
    makeItem();
    TMainImageForm& design = *MainImageForm;
    const PaletteSeen before = paletteSeen();
    const int steps = design.Undo->Count();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
    pickItem(true);
    ASSERT_EQ(FillForm->FillMode, TFillForm::fmPattern) << Messages.join('\n').toStdString();
    ASSERT_NE(paletteSeen(), before);
    EXPECT_EQ(design.Undo->Count(), steps + 1);
    EXPECT_TRUE(design.Modified);
    const PaletteSeen merged = paletteSeen();

    VQLayerImage& view = *design.iMainImage;
    const std::vector<uint8_t> blank = imagePixels(*view.CurrentBitmap);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
        QPoint(view.BitmapToCanvasX(DesignWidth / 2), view.BitmapToCanvasY(DesignHeight / 2)));
    ASSERT_NE(imagePixels(*view.CurrentBitmap), blank);
    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(imagePixels(*view.CurrentBitmap) == blank);
    EXPECT_TRUE(paletteSeen() == merged);
    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(paletteSeen() == before);
    EXPECT_FALSE(design.Modified);
}

TEST_F(LibraryMergeStepTest, TheLibraryWindowsMergeIsOneStep)
{
    makeItem();
    const PaletteSeen before = paletteSeen();
    const int steps = MainImageForm->Undo->Count();
    // Merge mode, then the item double-clicked.
    ASSERT_TRUE(LibraryForm->rztbMerge->isEnabled());
    QTest::mouseClick(LibraryForm->rztbMerge, Qt::LeftButton);
    pickItem(true);
    ASSERT_NE(paletteSeen(), before) << Messages.join('\n').toStdString();
    expectOneStepBack(before, steps);
}

} // namespace
