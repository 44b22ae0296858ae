// The 3D mapping tool's finer controls as a designer reaches them: base
// lines clicked on the photograph and a grid built from them, the grid
// turned by a drag and the turn undone, a fabric pinned to the photograph
// with fitting points on the canvas and in the pattern view, the copy page
// (window dragged, copies laid out, one picked with the middle button and
// simulated, one deleted), and the bad input the panel must refuse.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "Mapping3DColours.h"
#include "Mapping3DPhoto.h"
#include "ToolFileManager.h"

#include "../filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "colour_controls/ColorPicker_F.h"
#include "colour_controls/DIB256Palette.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/ViewPattern_F.h"
#include "palette/PaletteForm.h"
#include "platform/kit/KitColor.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

class Mapping3DFinerControlTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(MainImageForm->iMainImage->BitmapToCanvasX(x), MainImageForm->iMainImage->BitmapToCanvasY(y));
    }
    QWidget* view() const { return MainImageForm->iMainImage; }
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view(), button, Qt::NoModifier, at(x, y));
        QApplication::processEvents();
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        for (int k = 1; k <= 5; ++k)
            QTest::mouseMove(view(), at(from.x() + (to.x() - from.x()) * k / 5, from.y() + (to.y() - from.y()) * k / 5));
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    void typeInto(QSpinBox* box, const QString& text, bool enter)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    // A photograph of one colour, tool 26 open on it at zoom 1.
    TMenu3DForm* openTool(QTemporaryDir& dir)
    {
        return OpenMapping3DOnPhoto(dir);
    }
    // Two vertical lines at x 20 and 160, two horizontal at y 20 and 120;
    // Enter ends the first vertical line, a double click the first
    // horizontal one.
    void clickBaseLines(TMenu3DForm* tool)
    {
        QTest::mouseClick(tool->BaseButtons[0], Qt::LeftButton);
        click(20, 20);
        click(20, 120);
        QTest::keyClick(view(), Qt::Key_Return);
        click(160, 20);
        click(160, 120);
        QTest::mouseClick(tool->BaseButtons[1], Qt::LeftButton);
        click(20, 20);
        click(160, 20);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at(160, 20));
        QApplication::processEvents();
        click(20, 120);
        click(160, 120);
    }
    static uint32_t pixel(TUnionBitmap& image, int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
    static uint32_t photoBack()
    {
        const uint8_t bgr[3] = { 0x60, 0xA0, 0x40 };
        return PhotoThroughHls(bgr);
    }
    static uint32_t mappedColour() { return MappedFabricColour(MainImageForm->Palette->GetColorData(9).GetRGBQuad()); }
};

TEST_F(Mapping3DFinerControlTest, BaseLinesRotationFittingCopiesAndSimulation)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NE(data, nullptr);

    // Base lines, then Finish builds a grid of 20-pixel cells along them.
    clickBaseLines(tool);
    EXPECT_EQ(tool->Base.Lines[0].Count, 2);
    EXPECT_EQ(tool->Base.Lines[1].Count, 2);
    ASSERT_TRUE(tool->BaseButtons[4]->isEnabled());
    QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 1) << Messages.join('\n').toStdString();
    const TGridData& grid = data->Grids[0];
    ASSERT_EQ(grid.Columns, 8);
    ASSERT_EQ(grid.Rows, 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(grid.At(r, c), (TCoordi { 1, 20 + 20 * c, 20 + 20 * r })) << r << "," << c;
    EXPECT_EQ(data->SlotGrids[0].Count, 1);
    EXPECT_TRUE(tool->sbGridUndo->isEnabled());
    const TGridData built = grid;

    // Rotate: a quarter-turn drag about the grid's centre (90, 70), undone.
    QTest::mouseClick(tool->sbRotate, Qt::LeftButton);
    ASSERT_TRUE(tool->ptAngle->isVisible());
    drag({ 150, 70 }, { 90, 130 });
    EXPECT_NEAR(grid.At(0, 0).X, 140, 1);
    EXPECT_NEAR(grid.At(0, 0).Y, 0, 1);
    EXPECT_EQ(grid.At(0, 0).State, 1) << "points keep their state";
    EXPECT_EQ(std::count_if(grid.Points.begin(), grid.Points.end(), [](const TCoordi& p) { return p.State == 1; }),
        48);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->Grids[0], built);
    EXPECT_FALSE(tool->ptAngle->isVisible());

    // A one-colour fabric for group 1.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    TDIB256Palette& swatches = *PaletteForm->DIB256Palette;
    QTest::mouseClick(&swatches, Qt::LeftButton, Qt::NoModifier, swatches.ColorRect(9 - swatches.GetTopIndex()).center());
    ASSERT_EQ(data->Fabrics.size(), 1u);
    fabrics->RzPageControl->setCurrentIndex(0);
    fabrics->cbFabric[0]->setFocus();
    QTest::keyClick(fabrics->cbFabric[0], Qt::Key_Down);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);

    // Fitting points: on the photograph, then in the pattern view at 1/4.
    ASSERT_TRUE(fabrics->cbPoint->isEnabled());
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    TPatternForm* pattern = fabrics->PatternView;
    ASSERT_NE(pattern, nullptr);
    ASSERT_TRUE(pattern->isVisible());
    EXPECT_EQ(pattern->CurrentGrid, 0);
    EXPECT_EQ(pattern->stGroupIndex->text(), QStringLiteral("1"));
    click(50, 50);
    EXPECT_EQ(data->FittingImagePoints[0], (TPointI { 50, 50 }));
    EXPECT_EQ(data->FittingCells[0], (TPointI { 1, 1 }));
    EXPECT_EQ(data->ShowFittingPoints, 1);
    const QImage crosses = MainImageForm->iMainImage->grab().toImage();
    EXPECT_EQ(crosses.pixelColor(at(50, 53)), QColor(255, 0, 0)) << "a red cross on the fitting point";
    QTest::mouseClick(pattern->sbZoomOut, Qt::LeftButton);
    QTest::mouseClick(pattern->sbZoomOut, Qt::LeftButton);
    EXPECT_EQ(pattern->stZoom->text(), QStringLiteral("1/4"));
    EXPECT_EQ(pattern->Pattern.size(), QSize(1248 / 4, 1760 / 4));
    QTest::mouseClick(pattern->Image, Qt::LeftButton, Qt::NoModifier, QPoint(40, 25));
    EXPECT_EQ(data->FittingPatternPoints[0], (TPointI { 160, 100 }));
    EXPECT_EQ(pattern->Panels[0]->text(), QStringLiteral("Select Point : (160, 100)"));

    // Simulation: the cells take the fabric; outside the grid the photograph.
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(pattern->isVisible());
    EXPECT_EQ(pixel(image, 60, 50), mappedColour());
    EXPECT_EQ(pixel(image, 180, 140), photoBack());
    ASSERT_TRUE(tool->sbMCopy->isEnabled());

    // Copy page: a window dragged out, three further copies laid out.
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    ASSERT_TRUE(tool->CopyPanel->isVisible());
    QTest::mouseClick(tool->sbCopyWindow, Qt::LeftButton);
    drag({ 20, 20 }, { 100, 80 });
    EXPECT_EQ(data->CopyWindow, (T3DRect { 1, 20, 20, 80, 60 }));
    ASSERT_TRUE(tool->sbNormal->isEnabled());
    typeInto(tool->seCount, QStringLiteral("3"), true);
    QTest::mouseClick(tool->sbNormal, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 4) << Messages.join('\n').toStdString();
    const std::vector<TPointI> expected { { 0, 0 }, { 80, 0 }, { 0, 60 }, { 80, 60 } };
    EXPECT_EQ(std::vector<TPointI>(data->CopyPoints.begin(), data->CopyPoints.begin() + 4), expected);
    EXPECT_EQ(data->CopyPoints.size(), 5u);
    const uint32_t background = MainImageForm->Palette->GetColorRef(1) & 0xFFFFFF;
    EXPECT_EQ(pixel(image, 180, 140), background);
    // Only copy 0 (CopyIndex) is simulated; copy 1 shows the photograph.
    EXPECT_EQ(pixel(image, 30, 30), mappedColour());
    EXPECT_EQ(pixel(image, 110, 30), photoBack());
    EXPECT_TRUE(fabrics->sbSelect->isEnabled());

    // The middle button picks copy 3; Select + Simulation paints it.
    click(100, 80, Qt::MiddleButton);
    EXPECT_EQ(tool->CopyIndex, 3);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    QTest::mouseClick(fabrics->sbSelect, Qt::LeftButton);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pixel(image, 110, 90), mappedColour());
    EXPECT_EQ(pixel(image, 110, 30), photoBack()) << "copy 1 untouched";

    // A click selects copy 2; Delete removes it and clears its place.
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    QTest::mouseClick(tool->sbSelection, Qt::LeftButton);
    click(10, 70);
    EXPECT_EQ(tool->SelectedCopy, 2);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(data->CopyCount, 3);
    EXPECT_EQ(data->CopyPoints[2], (TPointI { 80, 60 }));
    EXPECT_EQ(tool->CopyIndex, 2) << "the picked copy moved down one place";
    EXPECT_EQ(pixel(image, 10, 70), background);

    // Saved and opened again: the copies come back ready to simulate.
    runToolFileManager(
        [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
            form.Input->clear();
            QTest::keyClicks(form.Input, QStringLiteral("copies"));
            QTest::keyClick(form.Input, Qt::Key_Return);
            QApplication::processEvents();
        },
        tool->sbMFile, [] {});
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("copies.t3d")))) << Messages.join('\n').toStdString();
    // Closed and opened again: the copies come back with the design.
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm, nullptr);
    openFromFrameFileManager(dir.path(), QStringLiteral("copies.t3d"));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainImageForm != nullptr; }, 3000));
    QApplication::processEvents();
    MainImageForm->SetZoom(1, 1);
    tool = Menu3DForm;
    ASSERT_NE(tool, nullptr);
    data = MainImageForm->Data3D;
    ASSERT_EQ(data->CopyCount, 3);
    EXPECT_TRUE(tool->sbMCopy->isEnabled());
    EXPECT_EQ(tool->seCount->value(), 2);
    fabrics = tool->FabricForm;
    ASSERT_TRUE(fabrics->sbSelect->isEnabled());
    TUnionBitmap& reopened = *MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_EQ(pixel(reopened, 110, 30), photoBack());
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    click(100, 10, Qt::MiddleButton);
    EXPECT_EQ(tool->CopyIndex, 1);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    QTest::mouseClick(fabrics->sbSelect, Qt::LeftButton);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pixel(reopened, 110, 30), mappedColour());

    // "D" deletes every copy and the canvas shows the simulated photograph.
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    EXPECT_EQ(data->CopyCount, 0);
    EXPECT_EQ(pixel(reopened, 60, 50), mappedColour());
    EXPECT_EQ(pixel(reopened, 180, 140), photoBack());
}

TEST_F(Mapping3DFinerControlTest, PanelStateGridUndoColoursAndBadInput)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    TData3D* data = MainImageForm->Data3D;

    // No grid: modify, function and rotation controls off, an idle mode.
    EXPECT_NE(tool->GridMode, TMenu3DForm::gmModify);
    for (QWidget* w : std::initializer_list<QWidget*> { tool->sbGMSet, tool->sbGMMove, tool->sbGFNormal,
             tool->sbRotate, tool->edAngle, tool->BaseButtons[4], tool->sbGridUndo })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // One-point lines: Finish stays off and nothing is made.
    QTest::mouseClick(tool->BaseButtons[0], Qt::LeftButton);
    click(20, 20);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(tool->Base.Lines[0].Count, 1) << "a line of one point cannot end";
    EXPECT_FALSE(tool->BaseButtons[2]->isEnabled());
    EXPECT_FALSE(tool->BaseButtons[4]->isEnabled());
    EXPECT_EQ(data->GridCount, 0);

    // Cell sizes: 50 typed is taken for both; a 1 typed in front of it
    // (150) is not; Enter takes 10..200.
    typeInto(tool->eGIMWidth, QStringLiteral("50"), false);
    EXPECT_EQ(tool->NewCellWidth, 50);
    EXPECT_EQ(tool->NewCellHeight, 20);
    QTest::keyClick(tool->eGIMWidth, Qt::Key_Home);
    QTest::keyClick(tool->eGIMWidth, Qt::Key_1);
    EXPECT_EQ(tool->eGIMWidth->value(), 150);
    EXPECT_EQ(tool->NewCellWidth, 50);
    typeInto(tool->eGIMWidth, QStringLiteral("150"), true);
    EXPECT_EQ(tool->NewCellWidth, 150);
    typeInto(tool->eGIMWidth, QStringLiteral("9999"), true);
    EXPECT_LE(tool->NewCellWidth, 200);
    typeInto(tool->eGIMWidth, QStringLiteral("20"), true);
    EXPECT_EQ(tool->NewCellWidth, 20);

    // Grid undo with one grid removes it.
    clickBaseLines(tool);
    QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 1);
    QTest::mouseClick(tool->sbGridUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 0);
    EXPECT_EQ(data->SlotGrids[0].Count, 0);
    EXPECT_FALSE(tool->sbGridUndo->isEnabled());

    // With more grids, grid undo goes back to the base lines of the last one.
    clickBaseLines(tool);
    QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);
    for (int more = 0; more < 2; ++more) {
        QTest::mouseClick(tool->sbGBNextGrid, Qt::LeftButton);
        clickBaseLines(tool);
        QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);
    }
    ASSERT_EQ(data->GridCount, 3);
    EXPECT_EQ(tool->Editor.CurrentGrid, 2);
    QTest::mouseClick(tool->sbGridUndo, Qt::LeftButton);
    EXPECT_EQ(data->GridCount, 2);
    EXPECT_EQ(tool->GridMode, TMenu3DForm::gmBase);
    EXPECT_EQ(tool->Base.Lines[0].Lines[1].Count, 2) << "the lines are back";
    EXPECT_TRUE(tool->BaseButtons[4]->isEnabled());

    // Colours: OK takes the picker's colour for the grid lines, Cancel not.
    TMainForm* frame = MainForm;
    const uint32_t before = tool->Colors[size_t(tool->ColorSlots[0])];
    frame->ExecModal = [](QDialog& dialog) {
        auto* picker = qobject_cast<TColorPicker*>(&dialog);
        TColorPicker::SetSwatchColor(picker->plGridLine, 0x00FF00);
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(tool->sbGSetting, Qt::LeftButton);
    EXPECT_EQ(tool->Colors[size_t(tool->ColorSlots[0])], before);
    frame->ExecModal = [](QDialog& dialog) {
        auto* picker = qobject_cast<TColorPicker*>(&dialog);
        TColorPicker::SetSwatchColor(picker->plGridLine, 0x00FF00);
        QTest::mouseClick(picker->btnOk, Qt::LeftButton);
        return dialog.result();
    };
    QTest::mouseClick(tool->sbGSetting, Qt::LeftButton);
    EXPECT_EQ(tool->Colors[size_t(tool->ColorSlots[0])], 0x00FF00u);
    QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);  // the grid again from its lines
    ASSERT_EQ(data->GridCount, 3);
    const QImage shot = MainImageForm->iMainImage->grab().toImage();
    EXPECT_EQ(shot.pixelColor(at(30, 40)), QColor(0, 255, 0)) << "the current grid's lines in the new colour";

    // 90 typed into the angle previews the outline turned a quarter about
    // (90, 70): its bottom edge runs along y 140; the grid stays.
    QTest::mouseClick(tool->sbRotate, Qt::LeftButton);
    typeInto(tool->edAngle, QStringLiteral("90"), true);
    EXPECT_TRUE(tool->RotationPreviewShown);
    EXPECT_EQ(tool->RotationCenterX, 90);
    EXPECT_EQ(tool->RotationCenterY, 70);
    const QImage preview = MainImageForm->iMainImage->grab().toImage();
    EXPECT_EQ(preview.pixelColor(at(90, 140)), QColor(0, 255, 0));
    EXPECT_EQ(data->Grids[2].At(0, 0), (TCoordi { 1, 20, 20 }));
    // A click applies the typed turn.
    click(10, 10);
    EXPECT_NEAR(data->Grids[2].At(0, 0).X, 140, 1);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->Grids[2].At(0, 0), (TCoordi { 1, 20, 20 }));

    // Subdivision needs cells of at least 25 x 25: a 24 x 30 grid has it off.
    typeInto(tool->eGIMWidth, QStringLiteral("24"), true);
    typeInto(tool->eGIMHeight, QStringLiteral("30"), true);
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    drag({ 10, 10 }, { 106, 100 });
    ASSERT_EQ(data->GridCount, 4);
    EXPECT_EQ(data->Grids[3].CellWidth, 24);
    EXPECT_EQ(data->Grids[3].CellHeight, 30);
    EXPECT_FALSE(tool->sbGFInsert->isEnabled());
    typeInto(tool->eGIMWidth, QStringLiteral("30"), true);
    drag({ 10, 10 }, { 100, 100 });
    EXPECT_TRUE(tool->sbGFInsert->isEnabled());
    typeInto(tool->eGIMWidth, QStringLiteral("20"), true);
    typeInto(tool->eGIMHeight, QStringLiteral("20"), true);

    // A 51st grid is refused with a message and nothing written.
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    for (int i = data->GridCount; i < MaxGrids; ++i)
        drag({ 2, 2 }, { 40, 40 });
    ASSERT_EQ(data->GridCount, MaxGrids);
    Messages.clear();
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    EXPECT_EQ(Messages.size(), 1);
    QTest::mouseClick(tool->BaseButtons[0], Qt::LeftButton);
    clickBaseLines(tool);
    Messages.clear();
    const TSlotGrids slotList = data->SlotGrids[0];
    QTest::mouseClick(tool->BaseButtons[4], Qt::LeftButton);
    EXPECT_EQ(data->GridCount, MaxGrids);
    EXPECT_EQ(data->SlotGrids[0], slotList);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("50 grids")));
}

} // namespace
