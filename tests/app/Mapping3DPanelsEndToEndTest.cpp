// The 3D tool window's grid and copy panels and the fabric window, driven
// as a designer drives them: a mirrored grid drag undone in one step (also
// as a copy, and refused at the grid limit), deleting a grid undone, Undo
// shrinking the window when no page panel shows, the canvas's selection
// put aside while the tool is open (the copy window selected instead), the
// group of the next grid, the cell-size edits handing the keys back, the
// copy window button and the size message in the canvas unit, the "Fitting
// Point" box following the grids and copies, the photograph under the grids
// while copies exist, a right click on a one-colour fabric choosing its
// palette cell and the pen's colour, the clear mask the simulation makes,
// and design files listed on the Pattern page by their stored thumbnails,
// in icons or as a report with size and date columns.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LanguageFileCopy.h"
#include "Mapping3DColours.h"
#include "Mapping3DPhoto.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/FabricSource.h"
#include "mapping3d/Mapping3DGlyphs.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/ViewPattern_F.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "pens/Shape.h"
#include "platform/RegistryIniFile.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace lumora::test;

class Mapping3DPanelsTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(MainImageForm->iMainImage->BitmapToCanvasX(x), MainImageForm->iMainImage->BitmapToCanvasY(y));
    }
    QWidget* view() const { return MainImageForm->iMainImage; }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, modifiers, at(from.x(), from.y()));
        for (int k = 1; k <= 5; ++k)
            QTest::mouseMove(view(), at(from.x() + (to.x() - from.x()) * k / 5, from.y() + (to.y() - from.y()) * k / 5));
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // A photograph of one colour, tool 26 open on it at zoom 1, Grid page.
    TMenu3DForm* openTool(QTemporaryDir& dir)
    {
        TMenu3DForm* tool = OpenMapping3DOnPhoto(dir);
        if (tool)
            QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
        return tool;
    }
    // A 5 x 4 grid of 20-pixel cells from (20, 20).
    void makeGrid(TMenu3DForm* tool)
    {
        QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
        drag({ 20, 20 }, { 100, 80 });
    }
    static uint32_t pixel(TUnionBitmap& image, int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
    static std::vector<uint32_t> pixels(TUnionBitmap& image)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                out.push_back(pixel(image, x, y));
        return out;
    }
    // The grid mirrored left to right and moved by (dx, dy).
    static TGridData mirroredMoved(const TGridData& grid, int dx, int dy)
    {
        TGridData out = grid;
        for (int r = 0; r < grid.Rows; ++r)
            for (int c = 0; c < grid.Columns; ++c) {
                TCoordi p = grid.At(r, grid.Columns - 1 - c);
                p.X += dx;
                p.Y += dy;
                out.At(r, c) = p;
            }
        return out;
    }
};

TEST_F(Mapping3DPanelsTest, MirroredDragsAndGridDeletionUndoInOneStep)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NE(data, nullptr);
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 1);
    const TGridData original = data->Grids[0];
    ASSERT_EQ(original.Columns, 5);
    ASSERT_EQ(original.Rows, 4);

    // A mirrored move, then Undo: the grid as it was, not mirrored.
    QTest::mouseClick(tool->sbGFMirror, Qt::LeftButton);
    drag({ 50, 50 }, { 70, 60 });
    ASSERT_EQ(data->Grids[0], mirroredMoved(original, 20, 10));
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->Grids[0], original);

    // A mirrored copy (Copy chosen): the source stays as it was; Undo
    // removes the copy.
    MainImageForm->SetModified(false);
    QTest::mouseClick(tool->sbGFMirror, Qt::LeftButton);
    QTest::mouseClick(tool->rbCopy, Qt::LeftButton);
    ASSERT_TRUE(tool->rbCopy->isChecked());
    drag({ 50, 50 }, { 50, 100 });
    ASSERT_EQ(data->GridCount, 2);
    EXPECT_EQ(data->Grids[0], original) << "the source of a mirrored copy is not mirrored";
    EXPECT_EQ(data->Grids[1], mirroredMoved(original, 0, 50));
    EXPECT_TRUE(MainImageForm->Modified);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 1);
    EXPECT_EQ(data->Grids[0], original);

    // Deleting a grid is one step: Undo brings it back.
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 2);
    QTest::mouseClick(tool->sbGDDelete, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 1);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 2);

    // Mirrored copies up to the grid limit; one more is refused with the
    // message of the limit and changes nothing (the mirror button is off by
    // then, the mode stays).
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    while (data->GridCount < MaxGrids - 1)
        drag({ 2, 2 }, { 40, 40 });
    QTest::mouseClick(tool->sbGFMirror, Qt::LeftButton);
    ASSERT_TRUE(tool->rbCopy->isChecked());
    drag({ 20, 20 }, { 60, 90 });
    ASSERT_EQ(data->GridCount, MaxGrids);
    EXPECT_FALSE(tool->sbGFMirror->isEnabled());
    const int current = tool->Editor.CurrentGrid;
    const TGridData last = data->Grids[size_t(current)];
    MainImageForm->SetModified(false);
    Messages.clear();
    drag({ 20, 20 }, { 60, 90 });
    EXPECT_EQ(data->GridCount, MaxGrids);
    EXPECT_EQ(data->Grids[size_t(current)], last) << "a refused copy leaves the grid unmirrored";
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_EQ(Messages, QStringList { tool->StringTable.GetString(55) });
    // Undo steps back over the last copy, not over the refusal.
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, MaxGrids - 1);
}

// Normal and Mirror move the grid or a copy of it as Copy and Move on the
// angle panel say: the panel shows them while these functions are chosen
// (without the angle, which turns the grid on Rotate only), and Ctrl makes
// no copy on its own.
TEST_F(Mapping3DPanelsTest, NormalAndMirrorMoveOrCopyAsCopyAndMoveSay)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NE(data, nullptr);
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 1);
    const TGridData original = data->Grids[0];
    const auto moved = [](TGridData grid, int dx, int dy) {
        for (TCoordi& p : grid.Points) {
            p.X += dx;
            p.Y += dy;
        }
        return grid;
    };
    EXPECT_FALSE(tool->ptAngle->isVisible());

    QTest::mouseClick(tool->sbGFNormal, Qt::LeftButton);
    ASSERT_TRUE(tool->ptAngle->isVisible());
    for (QRadioButton* radio : { tool->rbCopy, tool->rbMove }) {
        EXPECT_TRUE(radio->isVisible()) << radio->objectName().toStdString();
        EXPECT_TRUE(radio->isEnabled()) << radio->objectName().toStdString();
    }
    EXPECT_FALSE(tool->edAngle->isVisible());
    ASSERT_TRUE(tool->rbMove->isChecked());

    // Move: the grid itself goes, with Ctrl held as well.
    drag({ 50, 50 }, { 60, 50 }, Qt::ControlModifier);
    ASSERT_EQ(data->GridCount, 1) << "Ctrl made a copy with Move chosen";
    EXPECT_EQ(data->Grids[0], moved(original, 10, 0));

    // Copy: a moved copy becomes the current grid, the source stays.
    QTest::mouseClick(tool->rbCopy, Qt::LeftButton);
    ASSERT_TRUE(tool->rbCopy->isChecked());
    drag({ 50, 50 }, { 50, 80 });
    ASSERT_EQ(data->GridCount, 2);
    EXPECT_EQ(data->Grids[0], moved(original, 10, 0));
    EXPECT_EQ(data->Grids[1], moved(original, 10, 30));
    EXPECT_EQ(tool->Editor.CurrentGrid, 1);

    // Mirror keeps the choice: a mirrored copy of the current grid.
    QTest::mouseClick(tool->sbGFMirror, Qt::LeftButton);
    ASSERT_TRUE(tool->ptAngle->isVisible());
    ASSERT_TRUE(tool->rbCopy->isChecked());
    drag({ 50, 50 }, { 40, 50 });
    ASSERT_EQ(data->GridCount, 3);
    EXPECT_EQ(data->Grids[1], moved(original, 10, 30));
    EXPECT_EQ(data->Grids[2], mirroredMoved(moved(original, 10, 30), -10, 0));

    // Move on Mirror: the current grid mirrored where it is moved to.
    QTest::mouseClick(tool->rbMove, Qt::LeftButton);
    drag({ 50, 50 }, { 50, 55 });
    ASSERT_EQ(data->GridCount, 3);
    EXPECT_EQ(data->Grids[2], moved(original, 0, 35));

    // Create hides the panel; Rotate shows it with its angle.
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    EXPECT_FALSE(tool->ptAngle->isVisible());
    QTest::mouseClick(tool->sbRotate, Qt::LeftButton);
    ASSERT_TRUE(tool->ptAngle->isVisible());
    EXPECT_TRUE(tool->edAngle->isVisible());
    EXPECT_TRUE(tool->rbMove->isVisible());
}

// The captions of Copy and Move are items of the language file's common
// section: a language file that words them otherwise shows its words.
TEST_F(Mapping3DPanelsTest, CommonCaptionsAndHintsComeFromTheLanguageFile)
{
    QTemporaryDir dir;
    ASSERT_NE(openTool(dir), nullptr);
    LanguageFileCopy language;
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    LanguageFileCopy::ChangeItem(QStringLiteral("Common"), 63, QStringLiteral("Duplicate"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Common"), 64, QStringLiteral("Shift"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Common"), 30, QStringLiteral("Take back"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Common"), 36, QStringLiteral("Files"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Common"), 49, QStringLiteral("The selection"));
    // The program started again with its texts taken from that folder.
    platform::TRegistryIniFile(RegistryRoot).WriteString(QStringLiteral("Directory"), QStringLiteral("Bin"), BinFolder);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    MainImageForm->SetModified(false);
    closeFrame(MainForm);
    ASSERT_EQ(MainForm, nullptr);
    QTemporaryDir again;
    TMenu3DForm* tool = openTool(again);
    ASSERT_NE(tool, nullptr);
    makeGrid(tool);
    QTest::mouseClick(tool->sbGFNormal, Qt::LeftButton);
    ASSERT_TRUE(tool->rbCopy->isVisible());
    EXPECT_EQ(tool->rbCopy->text(), QStringLiteral("Duplicate"));
    EXPECT_EQ(tool->rbMove->text(), QStringLiteral("Shift"));
    EXPECT_EQ(tool->sbGUndo->toolTip(), QStringLiteral("Take back"));
    EXPECT_EQ(tool->sbMFile->toolTip(), QStringLiteral("Files"));
    EXPECT_EQ(tool->sbCopyWindow->toolTip(), QStringLiteral("The selection"));
}

TEST_F(Mapping3DPanelsTest, TheSelectionIsTakenAwayAndGivenBack)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    VQWorkArea& area = *MainImageForm->WorkArea;
    auto toggleTool = [] {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
        QApplication::processEvents();
    };
    auto selection = [&area] { return area.Mask ? area.Bounds : QRect(); };
    // The Copy page opens after a simulation: a grid with a one-colour fabric.
    makeGrid(tool);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    TDIB256Palette& cells = *PaletteForm->DIB256Palette;
    QTest::mouseClick(&cells, Qt::LeftButton, Qt::NoModifier, cells.ColorRect(9 - cells.GetTopIndex()).center());
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    fabrics->RzPageControl->setCurrentIndex(0);
    pickItem(fabrics->cbFabric[0], 1);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    auto openCopyPage = [&tool] {
        QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
        QTest::mouseClick(tool->FabricForm->sbSimulation, Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
        return tool->Page == TMenu3DForm::pgCopy;
    };
    toggleTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    const QRect own(30, 30, 50, 40);
    area.SetRect(own);
    ASSERT_EQ(selection(), own);

    // Opened: the selection is put aside; a copy window set meanwhile does
    // not become it; closed: the selection is back.
    toggleTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    tool = Menu3DForm;
    EXPECT_EQ(selection(), QRect());
    ASSERT_TRUE(openCopyPage());
    QTest::mouseClick(tool->sbCopyWindow, Qt::LeftButton);
    drag({ 10, 10 }, { 110, 110 });
    ASSERT_EQ(data->CopyWindow, (T3DRect { 1, 10, 10, 100, 100 }));
    EXPECT_EQ(selection(), QRect());
    toggleTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(selection(), own);

    // Opened again without copies: the copy window is the selection. A
    // layout frees it; "D" makes the copy window the selection again.
    toggleTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    tool = Menu3DForm;
    ASSERT_TRUE(data->CopyWindow.Valid) << "the canvas was not taken as a new photograph";
    const QRect window(10, 10, 100, 100);
    EXPECT_EQ(selection(), window);
    ASSERT_TRUE(openCopyPage());
    typeInto(tool->seCount, QStringLiteral("1"));
    QTest::mouseClick(tool->sbNormal, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(selection(), QRect());
    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 0);
    EXPECT_EQ(selection(), window);
    toggleTool();
    EXPECT_EQ(selection(), own);

    // A canvas without a selection gets none back.
    area.Clear(false);
    toggleTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    EXPECT_EQ(selection(), window);
    toggleTool();
    EXPECT_EQ(selection(), QRect());
}

TEST_F(Mapping3DPanelsTest, UndoShrinksTheWindowUnlessAPagePanelShows)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    auto heightBecomes = [tool](int height) {
        return QTest::qWaitFor([tool, height] { return tool->height() == height; }, 2000);
    };
    makeGrid(tool);
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 2);

    // The Fabric page has no panel in the tool window: a window stretched
    // by the user goes back to the main panel on Undo.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    const int mainOnly = tool->height();
    tool->resize(tool->width(), mainOnly + 150);
    ASSERT_TRUE(heightBecomes(mainOnly + 150));
    ASSERT_TRUE(tool->sbGUndo->isEnabled());
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 1);
    EXPECT_TRUE(heightBecomes(mainOnly)) << tool->height() << " for " << mainOnly;

    // On the Grid page Undo keeps the window and its grid panel.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 2);
    const int stretched = tool->height() + 150;
    tool->resize(tool->width(), stretched);
    ASSERT_TRUE(heightBecomes(stretched));
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 1);
    QApplication::processEvents();
    EXPECT_EQ(tool->height(), stretched);
    EXPECT_TRUE(tool->GBasePanel->isVisible());
}

TEST_F(Mapping3DPanelsTest, GridPanelAndTheFittingPointBox)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NE(data, nullptr);

    // No grid yet: the fitting-point box is off.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    EXPECT_FALSE(fabrics->cbPoint->isEnabled());
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);

    // Group 6 chosen while no group holds a grid: the next grid goes to
    // group 1, the first free one.
    pickItem(tool->cbGIMGroup, 5);
    ASSERT_EQ(tool->MakeGroup, 5);
    makeGrid(tool);
    ASSERT_EQ(data->GridCount, 1);
    EXPECT_EQ(data->SlotGrids[0].Count, 1);
    EXPECT_EQ(data->SlotGrids[5].Count, 0);
    EXPECT_EQ(tool->cbGIMGroup->currentText(), QStringLiteral("1"));
    // Group 2 follows the used group 1 and is kept.
    pickItem(tool->cbGIMGroup, 1);
    makeGrid(tool);
    EXPECT_EQ(data->SlotGrids[1].Count, 1);
    EXPECT_EQ(tool->cbGIMGroup->currentText(), QStringLiteral("2"));

    // Enter in a cell-size edit takes the size and hands the keys back.
    tool->window()->activateWindow();
    tool->eGIMWidth->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([tool] { return tool->eGIMWidth->hasFocus(); }, 1000));
    typeInto(tool->eGIMWidth, QStringLiteral("30"));
    EXPECT_EQ(tool->NewCellWidth, 30);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == MainForm->FocusSink; }, 1000));
    EXPECT_FALSE(tool->eGIMWidth->hasFocus());

    // With grids and no copies the box is on; checked, it starts the
    // fitting-point mode. The page shown again has the mode off, the box
    // ticked and the points still in use; unticked by the user they are
    // not, and ticked again the mode starts.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    ASSERT_TRUE(fabrics->cbPoint->isEnabled());
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_EQ(data->ShowFittingPoints, 1);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    EXPECT_TRUE(fabrics->cbPoint->isChecked());
    ASSERT_NE(fabrics->PatternView, nullptr);
    EXPECT_FALSE(fabrics->PatternView->isVisible());
    EXPECT_EQ(data->ShowFittingPoints, 1);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_EQ(data->ShowFittingPoints, 0);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    EXPECT_TRUE(fabrics->PatternView->isVisible());
}

TEST_F(Mapping3DPanelsTest, FabricRightClickSimulationMaskAndTheCopyPage)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    makeGrid(tool);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    ASSERT_NE(PaletteForm, nullptr);
    TDIB256Palette& cells = *PaletteForm->DIB256Palette;
    auto clickCell = [&cells](int index, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&cells, button, Qt::NoModifier, cells.ColorRect(index - cells.GetTopIndex()).center());
        QApplication::processEvents();
    };
    clickCell(9);
    clickCell(12);
    ASSERT_EQ(data->Fabrics.size(), 2u);
    // Palette clicks no longer make fabrics; another cell becomes the choice.
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    clickCell(30);
    ASSERT_EQ(data->Fabrics.size(), 2u);
    ASSERT_EQ(cells.GetChoiceIndex(), 30);

    QListWidget* list = fabrics->lvSelect;
    auto rightClick = [list](int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(
            list->viewport(), Qt::RightButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
        QApplication::processEvents();
    };
    // The choice goes on to the pen as a click on the cell would.
    ASSERT_NE(PenManagerForm, nullptr);
    const TShape& pen = *PenManagerForm->PenShape;
    const TPalette& palette = *MainImageForm->Palette;
    ASSERT_NE(palette.GetColorRef(9), palette.GetColorRef(30));
    ASSERT_EQ(pen.BrushColor(), palette.GetColorRef(30));
    rightClick(0);
    EXPECT_EQ(cells.GetChoiceIndex(), 9);
    EXPECT_EQ(pen.BrushColor(), palette.GetColorRef(9));
    rightClick(1);
    EXPECT_EQ(cells.GetChoiceIndex(), 12);
    EXPECT_EQ(pen.BrushColor(), palette.GetColorRef(12));
    // A left click only picks the fabric.
    clickCell(30);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(cells.GetChoiceIndex(), 30);

    // The simulation gives a canvas without a mask a clear one.
    fabrics->RzPageControl->setCurrentIndex(0);
    pickItem(fabrics->cbFabric[0], 1);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    ASSERT_EQ(MainImageForm->iMainImage->Mask, nullptr);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    TUnionBitmap* mask = MainImageForm->iMainImage->Mask.get();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->BitsPerPixel, 1);
    EXPECT_EQ(mask->Width, 200);
    EXPECT_EQ(mask->Height, 150);
    EXPECT_EQ(mask->GetPixel(100, 75), 0u);
    EXPECT_TRUE(MainImageForm->sbMaskArea->isEnabled());

    // Copy page: too many copies for the canvas tell the size needed in
    // the canvas unit (inch at the photograph's DPI).
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    ASSERT_TRUE(tool->sbCopyWindow->isEnabled());
    QTest::mouseClick(tool->sbCopyWindow, Qt::LeftButton);
    drag({ 10, 10 }, { 110, 110 });
    ASSERT_EQ(data->CopyWindow, (T3DRect { 1, 10, 10, 100, 100 }));
    while (MainImageForm->UnitType != 1)
        QTest::mouseClick(MainImageForm->sbUnit, Qt::LeftButton);
    const int dpi = MainImageForm->CanvasSize.DPI;
    ASSERT_GT(dpi, 0);
    typeInto(tool->seCount, QStringLiteral("3"));
    Messages.clear();
    QTest::mouseClick(tool->sbNormal, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QString::asprintf("%f x %f Inch  ", 200.0 / dpi, 200.0 / dpi)))
        << Messages[0].toStdString();
    EXPECT_EQ(data->CopyCount, 0);

    // One further copy fits; with copies the copy window button is off when
    // the page is entered, and so is the fitting-point box.
    typeInto(tool->seCount, QStringLiteral("1"));
    QTest::mouseClick(tool->sbNormal, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 2) << Messages.join('\n').toStdString();
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    EXPECT_FALSE(fabrics->cbPoint->isEnabled());

    // The Grid page shows the photograph under the grids while the copied
    // result waits in "3d.tmp"; leaving the page puts it back exactly.
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint32_t> copied = pixels(image);
    const uint32_t background = pixel(image, 150, 130);
    const QString temp = QDir(TempFolder).filePath(QStringLiteral("3d.tmp"));
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    const uint8_t photoBgr[3] = { 0x60, 0xA0, 0x40 };
    EXPECT_EQ(pixel(image, 150, 130), PhotoThroughHls(photoBgr));
    EXPECT_NE(pixel(image, 150, 130), background);
    EXPECT_TRUE(QFileInfo::exists(temp));
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    EXPECT_EQ(pixels(image), copied);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(tool->sbCopyWindow->isEnabled());
    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 0);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    EXPECT_TRUE(tool->sbCopyWindow->isEnabled());
}

TEST_F(Mapping3DPanelsTest, PatternPageListsDesignFilesByTheirStoredThumbnails)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    // A design and a copy whose picture is cut short: only its thumbnail,
    // stored at the start, can still be read.
    const QString folder = dir.filePath(QStringLiteral("designs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), folder, QStringLiteral("cloth.tfc"), 2, ftTfc), NoError);
    MainImageForm->TakeDesignRecord();
    QFile whole(QDir(folder).filePath(QStringLiteral("cloth.tfc")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile torn(QDir(folder).filePath(QStringLiteral("torn.tfc")));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.write(bytes.left(bytes.size() - 64));
    torn.close();
    TUnionBitmap picture;
    ASSERT_NE(LoadFabricPicture(torn.fileName(), picture), NoError) << "the cut design does not decode";
    // Written at 9:05 on 3 February 2011, local time.
    ASSERT_TRUE(torn.open(QIODevice::ReadWrite));
    ASSERT_TRUE(torn.setFileTime(QDateTime(QDate(2011, 2, 3), QTime(9, 5, 30)), QFileDevice::FileModificationTime));
    torn.close();

    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    fabrics->RzPageControl->setCurrentIndex(1);
    pickItem(fabrics->FilterComboBox, 1);
    fabrics->rzShellCombo->setFocus();
    fabrics->rzShellCombo->selectAll();
    QTest::keyClicks(fabrics->rzShellCombo, folder);
    QTest::keyClick(fabrics->rzShellCombo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(fabrics->lvView->count(), 2);
    EXPECT_EQ(fabrics->lvView->item(0)->text(), QStringLiteral("cloth.tfc"));
    EXPECT_EQ(fabrics->lvView->item(1)->text(), QStringLiteral("torn.tfc"));
    // The stored thumbnail shows the photograph in its top-left corner.
    const QImage tag = fabrics->lvView->item(1)->icon().pixmap(QSize(80, 100)).toImage();
    EXPECT_EQ(tag.pixelColor(2, 2), QColor(0x40, 0xA0, 0x60));

    // The report: name, size and date columns, each file with the small
    // icon of its type.
    auto iconImage = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    QTest::mouseClick(fabrics->sbReport, Qt::LeftButton);
    QTreeWidget* report = fabrics->lvReport;
    ASSERT_TRUE(report->isVisible());
    EXPECT_FALSE(fabrics->lvView->isVisible());
    ASSERT_EQ(report->columnCount(), 3);
    QTreeWidgetItem* header = report->headerItem();
    EXPECT_EQ(header->text(0), QStringLiteral("Name"));
    EXPECT_EQ(header->text(1), QStringLiteral("Size"));
    EXPECT_EQ(header->text(2), QStringLiteral("Date"));
    ASSERT_EQ(report->topLevelItemCount(), 2);
    QTreeWidgetItem* tornRow = report->topLevelItem(1);
    EXPECT_EQ(tornRow->text(0), QStringLiteral("torn.tfc"));
    EXPECT_EQ(tornRow->text(2), QStringLiteral("2011-2-3  9:5"));
    const QString size = tornRow->text(1);
    ASSERT_TRUE(size.endsWith(QStringLiteral("KB"))) << size.toStdString();
    EXPECT_DOUBLE_EQ(size.chopped(2).toDouble(), double(bytes.size() - 64) / 1024) << size.toStdString();
    const QImage tfcIcon = iconImage(PatternTypeIcon(1));
    EXPECT_EQ(iconImage(tornRow->icon(0)), tfcIcon);
    EXPECT_NE(tfcIcon, iconImage(PatternTypeIcon(0)));
    // Small icons: the list again, each file with its type's icon; large
    // icons give the thumbnails back.
    QTest::mouseClick(fabrics->sbSmall, Qt::LeftButton);
    EXPECT_TRUE(fabrics->lvView->isVisible());
    EXPECT_FALSE(report->isVisible());
    EXPECT_EQ(iconImage(fabrics->lvView->item(0)->icon()), tfcIcon);
    QTest::mouseClick(fabrics->sbLarge, Qt::LeftButton);
    EXPECT_EQ(fabrics->lvView->item(1)->icon().pixmap(QSize(80, 100)).toImage().pixelColor(2, 2),
        QColor(0x40, 0xA0, 0x60));

    // A double click on a row of the report adds that file as a fabric.
    QTest::mouseClick(fabrics->sbReport, Qt::LeftButton);
    ASSERT_TRUE(fabrics->sbAdd->isChecked());
    const QPoint clothRow = report->visualItemRect(report->topLevelItem(0)).center();
    QTest::mouseClick(report->viewport(), Qt::LeftButton, Qt::NoModifier, clothRow);
    QTest::mouseDClick(report->viewport(), Qt::LeftButton, Qt::NoModifier, clothRow);
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm->Data3D->Fabrics.size(), 1u) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->Data3D->Fabrics[0].Width, 200);
}

} // namespace
