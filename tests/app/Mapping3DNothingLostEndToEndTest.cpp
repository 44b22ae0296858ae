// The 3D tool loses nothing the designer made: Undo of Delete Grid gives
// the fitting points back to their grids, and Undo of any grid change keeps
// the fitting points placed after it; Delete Block, Last and All are
// refused when their undo snapshot cannot be had; a copied result that
// cannot be read back from "3d.tmp" stays in the file and the designer is
// told; a save while the Grid page shows the photograph writes the copied
// result; a ".t3d" opened by File > Open or dropped on the frame saves as
// itself, and a changed one closed with Yes keeps its photograph and asks
// nothing more; grids made on a picture, a ".tfc" or a new design are
// written by Ctrl+S and the close question's Yes into a ".t3d", and Save As
// ".tfc" keeps the design changed; the Copy page draws no grids over the
// copies, and its layouts and "D" are undone and redone in one step each
// with the copies they made or took; the fabric window's close box takes the fitting points off the
// canvas and leaves the Fabric page; a failed size check gives the Copy
// page back; Simulation checks the chosen copy, takes the fitting point
// off, then checks the sizes; a copy run keeps to the fitting point only
// while no copy can be chosen; the simulation shows its progress; a
// design-file fabric leaves the canvas palette as the designer edited it;
// a right click on any one-colour fabric finds its palette cell; the pattern
// view shows the fabric point a grid holds whenever it shows the grid, and
// the fabric its group has as soon as it has one;
// "Fitting Point" shows whether the fitting points are in use; the fabric
// window's values apply as typed and are saved with the design; a cancelled
// close keeps the tool; Resize and Enlarge Canvas take the photograph and
// the copies along into a ".t3d" that opens again.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "Mapping3DColours.h"
#include "Mapping3DPhoto.h"
#include "ProgressWatch.h"
#include "ToolFileManager.h"

#include "../filemanager/FileManagerDriver.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "files/DesignPalette.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "colour_controls/ColorPicker_F.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/FittingPoints.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/Data3D.h"
#include "mapping3d/T3DFile.h"
#include "mapping3d/ViewPattern_F.h"
#include "palette/PaletteForm.h"
#include "platform/kit/KitColor.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "viewer/EnlargeCanvas.h"
#include "viewer/MainForm.h"
#include "viewer/ResizeCanvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

using namespace lumora::test;

class Mapping3DNothingLostTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(MainImageForm->iMainImage->BitmapToCanvasX(x), MainImageForm->iMainImage->BitmapToCanvasY(y));
    }
    QWidget* view() const { return MainImageForm->iMainImage; }
    void click(int x, int y)
    {
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at(x, y));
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
    // The photograph, tool 26 on it at zoom 1, the Grid page.
    TMenu3DForm* openTool(QTemporaryDir& dir)
    {
        TMenu3DForm* tool = OpenMapping3DOnPhoto(dir);
        if (tool)
            QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
        return tool;
    }
    // A grid of 20-pixel cells over the rectangle.
    void makeGrid(TMenu3DForm* tool, QPoint from, QPoint to)
    {
        QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
        drag(from, to);
    }
    // A click on palette entry `entry` in the palette window.
    static void clickCell(int entry)
    {
        TDIB256Palette& cells = *PaletteForm->DIB256Palette;
        QTest::mouseClick(
            &cells, Qt::LeftButton, Qt::NoModifier, cells.ColorRect(entry - cells.GetTopIndex()).center());
    }
    // A right click on the first fabric of the fabric window's list.
    static void rightClickFirstFabric(TFabric3DForm* fabrics)
    {
        QListWidget* list = fabrics->lvSelect;
        QTest::mouseClick(
            list->viewport(), Qt::RightButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        QApplication::processEvents();
    }
    // `count` grids of 40 x 40 pixels side by side, the first at (20, 20).
    void makeGridsSideBySide(TMenu3DForm* tool, int count)
    {
        for (int i = 0; i < count; ++i)
            makeGrid(tool, { 20 + 60 * i, 20 }, { 60 + 60 * i, 60 });
        ASSERT_EQ(MainImageForm->Data3D->GridCount, count);
    }
    // "Fitting Point" clicked on the fabric window; its pattern view.
    static TPatternForm* startFittingPointMode(TFabric3DForm* fabrics)
    {
        QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
        return fabrics->PatternView;
    }
    // A one-colour fabric of palette entry `entry` made on the Pattern page.
    TFabric3DForm* addOneColourFabric(TMenu3DForm* tool, int entry)
    {
        QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
        TFabric3DForm* fabrics = tool->FabricForm;
        fabrics->RzPageControl->setCurrentIndex(1);
        QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
        clickCell(entry);
        QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
        return fabrics;
    }
    // A one-colour fabric of palette entry `entry`, in group 1.
    TFabric3DForm* fabricInGroupOne(TMenu3DForm* tool, int entry)
    {
        TFabric3DForm* fabrics = addOneColourFabric(tool, entry);
        fabrics->RzPageControl->setCurrentIndex(0);
        pickItem(fabrics->cbFabric[0], int(MainImageForm->Data3D->Fabrics.size()));
        return fabrics;
    }
    // The only file of type `filter` in `folder`, added from the Pattern
    // page as the next fabric.
    void addFileFabric(TFabric3DForm* fabrics, const QString& folder, int filter)
    {
        fabrics->RzPageControl->setCurrentIndex(1);
        pickItem(fabrics->FilterComboBox, filter);
        fabrics->rzShellCombo->setFocus();
        fabrics->rzShellCombo->selectAll();
        QTest::keyClicks(fabrics->rzShellCombo, folder);
        QTest::keyClick(fabrics->rzShellCombo, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(fabrics->lvView->count(), 1);
        const QPoint item = fabrics->lvView->visualItemRect(fabrics->lvView->item(0)).center();
        QTest::mouseClick(fabrics->lvView->viewport(), Qt::LeftButton, Qt::NoModifier, item);
        QTest::mouseDClick(fabrics->lvView->viewport(), Qt::LeftButton, Qt::NoModifier, item);
        QApplication::processEvents();
    }
    // On the Copy page: the copy window over the rectangle, `further` + 1
    // copies laid out.
    void layOutCopies(TMenu3DForm* tool, QPoint from, QPoint to, int further)
    {
        QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
        if (tool->sbCopyWindow->isEnabled()) {
            QTest::mouseClick(tool->sbCopyWindow, Qt::LeftButton);
            drag(from, to);
        }
        typeInto(tool->seCount, QString::number(further));
        QTest::mouseClick(tool->sbNormal, Qt::LeftButton);
    }
    void layOutTwoCopies(TMenu3DForm* tool, QPoint from, QPoint to)
    {
        layOutCopies(tool, from, to, 1);
        ASSERT_EQ(MainImageForm->Data3D->CopyCount, 2) << Messages.join('\n').toStdString();
    }
    // Simulation run, then two copies laid out over (10, 10)-(90, 70).
    void layOutTwoSimulatedCopies(TMenu3DForm* tool, TFabric3DForm* fabrics)
    {
        QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
        layOutTwoCopies(tool, { 10, 10 }, { 90, 70 });
    }
    // What a test works with once the tool is up.
    struct Opened {
        TMenu3DForm* tool = nullptr;
        TData3D* data = nullptr;
        TFabric3DForm* fabrics = nullptr;
    };
    // The photograph with the tool on it, one grid over the rectangle and a
    // one-colour fabric of palette entry 9 in group 1; no tool when it did
    // not open.
    Opened openToolWithFabric(QTemporaryDir& dir, QPoint from = { 20, 20 }, QPoint to = { 100, 80 })
    {
        TMenu3DForm* tool = openTool(dir);
        if (!tool)
            return {};
        TData3D* data = MainImageForm->Data3D;
        makeGrid(tool, from, to);
        return { tool, data, fabricInGroupOne(tool, 9) };
    }
    static std::vector<uint32_t> pixels(TUnionBitmap& image, QRect area)
    {
        std::vector<uint32_t> out;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                out.push_back(pixel(image, x, y));
        return out;
    }
    static uint32_t pixel(TUnionBitmap& image, int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
    // A pixel value (red in the low byte) as the view shows it.
    static QColor colourOf(uint32_t value)
    {
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    }
    static uint32_t photoBack()
    {
        const uint8_t bgr[3] = { 0x60, 0xA0, 0x40 };
        return PhotoThroughHls(bgr);
    }
    // The tool's File button: Save As in `folder` under `name`.
    static void saveAs(QToolButton* fileButton, const QString& folder, const QString& name)
    {
        runToolFileManager(
            [&](TFileManagerForm& form) {
                fmtest::typeFolder(form, folder);
                QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
                form.Input->clear();
                QTest::keyClicks(form.Input, name);
                QTest::keyClick(form.Input, Qt::Key_Return);
                QApplication::processEvents();
            },
            fileButton, [] {});
    }
    // A grid on the photograph saved as "map1.t3d" by the tool's File
    // button, and the design closed.
    void saveMapAndClose(QTemporaryDir& dir)
    {
        answerYes();
        TMenu3DForm* tool = openTool(dir);
        ASSERT_NE(tool, nullptr);
        makeGrid(tool, { 20, 20 }, { 100, 80 });
        saveAs(tool->sbMFile, dir.path(), QStringLiteral("map1"));
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("map1.t3d")))) << Messages.join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(closeDesign());
    }
    // File > Close; the design is gone.
    void closeDesign()
    {
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QApplication::processEvents();
        ASSERT_EQ(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    }
    // The design file `name` of the folder opened by File > Open.
    void reopenMap(QTemporaryDir& dir, const QString& name = QStringLiteral("map1.t3d"))
    {
        openFromFrameFileManager(dir.path(), name);
        ASSERT_TRUE(QTest::qWaitFor([] { return MainImageForm != nullptr; }, 3000))
            << Messages.join('\n').toStdString();
        QApplication::processEvents();
    }
    void answerYes()
    {
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return request.Buttons & mbYes ? mrYes : mrOk;
        });
    }
    // Questions (messages with a Yes button) answered Yes and counted.
    void countQuestions(int& questions)
    {
        SetMessageDialogHandler([this, &questions](const TMessageRequest& request) {
            Messages << request.Text;
            if (!(request.Buttons & mbYes))
                return mrOk;
            ++questions;
            return mrYes;
        });
    }
    // Ctrl and the key pressed on the canvas.
    void pressCtrl(Qt::Key key)
    {
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(MainImageForm->iMainImage, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void pressCtrlS() { pressCtrl(Qt::Key_S); }
    // On the Copy page, after a simulation: Auto with a count of 2 lays
    // out three copies of half the canvas's size.
    void layOutThreeHalfSizeCopies(TMenu3DForm* tool, TFabric3DForm* fabrics)
    {
        QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
        QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
        typeInto(tool->seCount, QStringLiteral("2"));
        QTest::mouseClick(tool->sbAuto, Qt::LeftButton);
        const TData3D& data = *MainImageForm->Data3D;
        ASSERT_EQ(data.CopyCount, 3) << Messages.join('\n').toStdString();
        ASSERT_EQ(data.CopySize, (TPointI { 100, 75 }));
    }
    // What the frame's file dialogs offered and proposed.
    struct FileDialogsSeen {
        QStringList filters;  // of the last one
        QStringList proposed;
        int count = 0;
    };
    // The frame's file dialogs from now on: each accepted with `path` typed
    // (and `filter` chosen when given), or cancelled when path is empty.
    void answerFileDialogs(FileDialogsSeen& seen, const QString& path, const QString& filter = QString())
    {
        MainForm->ExecModal = [&seen, path, filter](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            ++seen.count;
            seen.filters = files->nameFilters();
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.proposed << (name ? name->text() : QString());
            if (path.isEmpty() || !name)
                return int(QDialog::Rejected);
            if (!filter.isEmpty())
                files->selectNameFilter(filter);
            QTimer::singleShot(0, files, [files, name, path] {
                name->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The grids of a written ".t3d".
    static std::vector<TGridData> gridsIn(const QString& path)
    {
        TT3DContent saved;
        EXPECT_EQ(LoadT3DFile(path, ftT3d, saved), NoError) << path.toStdString();
        if (!saved.Data)
            return {};
        return std::vector<TGridData>(
            saved.Data->Grids.begin(), saved.Data->Grids.begin() + saved.Data->GridCount);
    }
    static std::vector<TGridData> gridsOnCanvas()
    {
        const TData3D& data = *MainImageForm->Data3D;
        return std::vector<TGridData>(data.Grids.begin(), data.Grids.begin() + data.GridCount);
    }
};

TEST_F(Mapping3DNothingLostTest, UndoOfDeleteGridGivesTheFittingPointsBackToTheirGrids)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NO_FATAL_FAILURE(makeGridsSideBySide(tool, 3));

    // Grid 0's fitting point, clicked on the photograph.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_NE(fabrics->PatternView, nullptr);
    ASSERT_EQ(fabrics->PatternView->CurrentGrid, 0);
    click(30, 30);
    ASSERT_EQ(data->FittingCells[0], (TPointI { 0, 0 }));
    ASSERT_EQ(data->FittingImagePoints[0], (TPointI { 30, 30 }));

    // Grid 0 deleted: grid 1's empty fitting point moves into its place.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    ASSERT_EQ(tool->Editor.CurrentGrid, 0);
    QTest::mouseClick(tool->sbGDDelete, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 2);
    EXPECT_EQ(data->FittingCells[0], (TPointI { -1, -1 }));
    // Undo: grid 0 and its fitting point are back; Undo again deletes again.
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 3);
    EXPECT_EQ(data->Grids[0].At(0, 0), (TCoordi { 1, 20, 20 }));
    EXPECT_EQ(data->FittingCells[0], (TPointI { 0, 0 }));
    EXPECT_EQ(data->FittingImagePoints[0], (TPointI { 30, 30 }));
    for (int g : { 1, 2 })
        EXPECT_EQ(data->FittingCells[size_t(g)], (TPointI { -1, -1 })) << g;
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 2);
    EXPECT_EQ(data->FittingCells[0], (TPointI { -1, -1 }));
}

// Fitting points are placed between grid changes: Undo and its redo of the
// last grid change keep each of them with its grid, and each pick, on the
// photograph or on the fabric, marks the design changed.
TEST_F(Mapping3DNothingLostTest, GridUndoKeepsTheFittingPointsPlacedAfterTheGridChange)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NO_FATAL_FAILURE(makeGridsSideBySide(tool, 2));

    // Grid 0's fitting point on the photograph and on its fabric.
    TFabric3DForm* fabrics = fabricInGroupOne(tool, 9);
    TPatternForm* pattern = startFittingPointMode(fabrics);
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->CurrentGrid, 0);
    MainImageForm->SetModified(false);
    click(30, 30);
    EXPECT_TRUE(MainImageForm->Modified) << "the photograph-side pick";
    MainImageForm->SetModified(false);
    QTest::mouseClick(pattern->Image, Qt::LeftButton, Qt::NoModifier, QPoint(6, 4));
    EXPECT_TRUE(MainImageForm->Modified) << "the fabric-side pick";
    const TPointI fabricPoint { 6 * pattern->Divisor(), 4 * pattern->Divisor() };
    ASSERT_EQ(data->FittingPatternPoints[0], fabricPoint);
    auto expectGridZeroPoint = [&](const char* when) {
        EXPECT_EQ(data->FittingImagePoints[0], (TPointI { 30, 30 })) << when;
        EXPECT_EQ(data->FittingCells[0], (TPointI { 0, 0 })) << when;
        EXPECT_EQ(data->FittingPatternPoints[0], fabricPoint) << when;
    };

    // Undo takes grid 1 away and keeps grid 0's point; the redo too.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 1);
    expectGridZeroPoint("after Undo");
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 2);
    expectGridZeroPoint("after the redo");

    // Grid 0 deleted, then the point of the grid that moved into its place:
    // Undo gives both grids their own points back.
    if (tool->Editor.CurrentGrid == 1)
        QTest::mouseClick(tool->sbGDPrevious, Qt::LeftButton);
    ASSERT_EQ(tool->Editor.CurrentGrid, 0);
    QTest::mouseClick(tool->sbGDDelete, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 1);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    if (fabrics->cbPoint->isChecked())
        QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_TRUE(pattern->isVisible());
    ASSERT_EQ(pattern->CurrentGrid, 0);
    click(90, 30);
    ASSERT_EQ(data->FittingCells[0], (TPointI { 0, 0 }));
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    ASSERT_EQ(data->GridCount, 2);
    expectGridZeroPoint("after Undo of the deletion");
    EXPECT_EQ(data->FittingImagePoints[1], (TPointI { 90, 30 }));
    EXPECT_EQ(data->FittingCells[1], (TPointI { 0, 0 }));
}

// The pattern view shows the fabric point a grid already holds, its cross and
// its coordinates, when the mode starts again after the Fabric page was left,
// and at another reduction; a picked point is not lost from sight.
TEST_F(Mapping3DNothingLostTest, ThePatternViewShowsTheFabricPointPlacedBefore)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    TPatternForm* pattern = startFittingPointMode(fabrics);
    ASSERT_TRUE(pattern && pattern->isVisible());
    QTest::mouseClick(pattern->Image, Qt::LeftButton, Qt::NoModifier, QPoint(40, 24));
    ASSERT_EQ(MainImageForm->Data3D->FittingPatternPoints[0], (TPointI { 40, 24 }));
    // The cross in the marker colour, the fabric a little beside it.
    const auto crossAt = [pattern](QPoint p) {
        const QImage shown = pattern->Image->pixmap().toImage();
        const QColor marker(Qt::red);
        return shown.pixelColor(p) == marker && shown.pixelColor(p + QPoint(0, 3)) == marker
            && shown.pixelColor(p + QPoint(4, 4)) != marker;
    };
    ASSERT_TRUE(crossAt({ 40, 24 }));

    // The page shown again: the point is still in use, the box ticked; the
    // box unticked and ticked starts the mode again.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    ASSERT_TRUE(fabrics->cbPoint->isChecked());
    ASSERT_FALSE(pattern->isVisible());
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_TRUE(pattern->isVisible());
    EXPECT_EQ(pattern->Panels[0]->text().toStdString(), "Select Point : (40, 24)");
    EXPECT_TRUE(crossAt({ 40, 24 }));

    QTest::mouseClick(pattern->sbZoomOut, Qt::LeftButton);
    ASSERT_EQ(pattern->stZoom->text(), QStringLiteral("1/2"));
    EXPECT_TRUE(crossAt({ 20, 12 }));
    EXPECT_EQ(pattern->Panels[0]->text().toStdString(), "Select Point : (40, 24)");
}

// The open pattern view follows the fabric of the group it shows, at once:
// a fabric chosen for the group on the Group page (alone or through the tie
// row), a fabric of the group replaced on the Pattern page, "None" chosen and
// the group's fabric deleted each show in the view without Zoom or a new
// start of the mode.
TEST_F(Mapping3DNothingLostTest, ThePatternViewFollowsTheFabricOfItsGroup)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NO_FATAL_FAILURE(makeGridsSideBySide(tool, 1));
    TFabric3DForm* fabrics = addOneColourFabric(tool, 9);
    ASSERT_EQ(data->Fabrics.size(), 1u);
    ASSERT_EQ(data->Slots[0].FabricNo, 0);
    TPatternForm* pattern = startFittingPointMode(fabrics);
    ASSERT_TRUE(pattern && pattern->isVisible());
    ASSERT_EQ(pattern->stGroupIndex->text(), QStringLiteral("1"));

    // The colour in the middle of the view, or none while it shows nothing.
    const auto shown = [pattern]() -> uint32_t {
        const QImage picture = pattern->Image->pixmap().toImage();
        if (picture.isNull())
            return 0xFFFFFFFFu;
        const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return uint32_t(c.red() | c.green() << 8 | c.blue() << 16);
    };
    // A one-colour fabric of palette entry `entry` as the view shows it.
    const auto fabricOf = [](int entry) {
        const uint32_t ref = MainImageForm->Palette->GetColorRef(entry);
        const uint8_t bgr[3] = { uint8_t(ref >> 16), uint8_t(ref >> 8), uint8_t(ref) };
        return PhotoThroughHls(bgr);
    };
    ASSERT_NE(fabricOf(9), fabricOf(12));
    ASSERT_EQ(shown(), 0xFFFFFFFFu) << "group 1 has no fabric yet";

    // Group 1 given fabric "A".
    fabrics->RzPageControl->setCurrentIndex(0);
    pickItem(fabrics->cbFabric[0], 1);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    EXPECT_EQ(shown(), fabricOf(9)) << "fabric A chosen for group 1";
    EXPECT_EQ(pattern->Panels[2]->text().toStdString(), "Fabric Size :1248 X 1760");

    // "None" chosen for group 1.
    pickItem(fabrics->cbFabric[0], 0);
    ASSERT_EQ(data->Slots[0].FabricNo, 0);
    EXPECT_EQ(shown(), 0xFFFFFFFFu) << "None chosen for group 1";

    // Fabric "A" through the tie row, group 1 checked.
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
    ASSERT_TRUE(fabrics->pnTie->isVisible());
    QTest::mouseClick(fabrics->rzcgTieItem[0], Qt::LeftButton);
    ASSERT_TRUE(fabrics->rzcgTieItem[0]->isChecked());
    pickItem(fabrics->cbFabricTie, 1);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    EXPECT_EQ(shown(), fabricOf(9)) << "fabric A given through the tie row";
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);

    // Fabric "A" replaced by a fabric of entry 12 on the Pattern page.
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbReplace, Qt::LeftButton);
    QListWidget* list = fabrics->lvSelect;
    const QPoint fabricA = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fabricA);
    ASSERT_TRUE(fabrics->ReplaceArmed);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    clickCell(12);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    ASSERT_EQ(data->Fabrics.size(), 1u);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    EXPECT_EQ(shown(), fabricOf(12)) << "fabric A replaced";

    // Fabric "A" deleted: group 1 has none. (The mode started again first,
    // so that the view shows the fabric whichever way it follows changes.)
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_TRUE(pattern->isVisible());
    ASSERT_EQ(shown(), fabricOf(12));
    QTest::mouseClick(fabrics->sbDelete, Qt::LeftButton);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fabricA);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fabricA);
    ASSERT_TRUE(data->Fabrics.empty());
    ASSERT_EQ(data->Slots[0].FabricNo, 0);
    EXPECT_EQ(shown(), 0xFFFFFFFFu) << "fabric A deleted";
    EXPECT_TRUE(pattern->isVisible());
}

// "Fitting Point" shows whether the fitting points are in use: every way the
// fitting-point mode (the pattern view up, a click on the photograph placing
// the point) ends leaves it ticked with the point in use; unticked, the
// points are out of use, and ticked again the mode starts. A design opened
// again shows it ticked, and unticking it is a change to the design.
TEST_F(Mapping3DNothingLostTest, TheFittingPointBoxShowsWhetherThePointsAreInUse)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    TPatternForm* pattern = startFittingPointMode(fabrics);
    ASSERT_TRUE(pattern && pattern->isVisible());
    click(30, 30);
    ASSERT_EQ(data->FittingImagePoints[0], (TPointI { 30, 30 }));

    const struct {
        const char* end;
        std::function<void()> act;
    } ends[] = {
        { "the Grid page and back",
            [&] {
                QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
                QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
            } },
        { "Simulation", [&] { QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton); } },
        { "the pattern view's close box", [&] { pattern->close(); } },
        { "the fabric window closed and opened again",
            [&] {
                fabrics->close();
                QApplication::processEvents();
                QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
            } },
    };
    TPointI last { 30, 30 };
    int x = 40;
    for (const auto& e : ends) {
        ASSERT_TRUE(fabrics->cbPoint->isChecked()) << e.end;
        e.act();
        QApplication::processEvents();
        ASSERT_TRUE(fabrics->isVisible()) << e.end;
        EXPECT_FALSE(pattern->isVisible()) << e.end;
        EXPECT_TRUE(fabrics->cbPoint->isChecked()) << e.end;
        EXPECT_TRUE(data->ShowFittingPoints) << e.end << ": the point placed stays in use";
        click(x, 40);
        EXPECT_EQ(data->FittingImagePoints[0], last) << e.end << ": the mode is off";
        QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
        EXPECT_FALSE(data->ShowFittingPoints) << e.end << ": unticked, the points are out of use";
        QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
        EXPECT_TRUE(pattern->isVisible()) << e.end << ": ticked again, the mode starts";
        EXPECT_TRUE(data->ShowFittingPoints) << e.end;
        click(x, 40);
        last = { x, 40 };
        EXPECT_EQ(data->FittingImagePoints[0], last) << e.end;
        x += 10;
    }

    // Saved in the mode, closed and opened again.
    saveAs(tool->sbMFile, dir.path(), QStringLiteral("fitted"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("fitted.t3d")))) << Messages.join('\n').toStdString();
    answerYes();
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir, QStringLiteral("fitted.t3d")));
    ASSERT_NE(Menu3DForm, nullptr);
    ASSERT_TRUE(MainImageForm->Data3D->ShowFittingPoints);
    QTest::mouseClick(Menu3DForm->sbMFabric, Qt::LeftButton);
    TFabric3DForm* reopened = Menu3DForm->FabricForm;
    ASSERT_TRUE(reopened && reopened->isVisible());
    EXPECT_TRUE(reopened->cbPoint->isChecked());
    ASSERT_FALSE(MainImageForm->Modified);
    QTest::mouseClick(reopened->cbPoint, Qt::LeftButton);
    EXPECT_FALSE(MainImageForm->Data3D->ShowFittingPoints);
    EXPECT_TRUE(MainImageForm->Modified) << "the points put out of use are saved so";
    QTest::mouseClick(reopened->cbPoint, Qt::LeftButton);
    ASSERT_NE(reopened->PatternView, nullptr);
    EXPECT_TRUE(reopened->PatternView->isVisible());
    EXPECT_TRUE(reopened->cbPoint->isChecked());
}

// Fitting-point mode drops a slot list's repeated first grid: the design is
// changed.
TEST_F(Mapping3DNothingLostTest, FittingPointModeThatTidiesTheSlotListsMarksTheDesignChanged)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir, { 20, 20 }, { 60, 60 });
    ASSERT_NE(tool, nullptr);
    // A list with its first grid twice, as an older file can hold it.
    data->SlotGrids[0].Grids[1] = data->SlotGrids[0].Grids[0];
    data->SlotGrids[0].Count = 2;
    MainImageForm->SetModified(false);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    EXPECT_EQ(data->SlotGrids[0].Count, 1);
    EXPECT_TRUE(MainImageForm->Modified);
    // Leaving the mode and starting it again changes nothing.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    MainImageForm->SetModified(false);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_TRUE(fabrics->PatternView->isVisible());
    EXPECT_TRUE(MainImageForm->Modified) << "the box unticked put the points out of use";
    MainImageForm->SetModified(false);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    EXPECT_FALSE(MainImageForm->Modified);
}

// The overlay's point marks are a ring of the point's colour round a white
// centre; in modify mode the block's points are marked last, over the mark
// of the point under the mouse.
TEST_F(Mapping3DNothingLostTest, PointMarksAndTheBlockMarkedLast)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    makeGrid(tool, { 20, 20 }, { 120, 120 });
    auto slotColour = [tool](int slot) {
        const uint32_t c = tool->Colors[size_t(tool->ColorSlots[size_t(slot)])];
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    ASSERT_NE(slotColour(2), slotColour(5));
    // Point (3, 3) alone: its four neighbours deleted, no grid line
    // reaches it.
    QTest::mouseClick(tool->sbGMDeletePoint, Qt::LeftButton);
    for (const QPoint& neighbour : { QPoint(80, 60), QPoint(60, 80), QPoint(100, 80), QPoint(80, 100) })
        click(neighbour.x(), neighbour.y());
    TData3D* data = MainImageForm->Data3D;
    for (const auto& [row, column] : { std::pair { 2, 3 }, std::pair { 3, 2 }, std::pair { 3, 4 }, std::pair { 4, 3 } })
        ASSERT_EQ(data->Grids[0].At(row, column).State, 0) << row << "," << column;
    QImage shot = view()->grab().toImage();
    const QPoint alone = at(80, 80);
    EXPECT_EQ(shot.pixelColor(alone), QColor(Qt::white)) << "the filled centre";
    EXPECT_EQ(shot.pixelColor(alone + QPoint(-1, 0)), slotColour(1)) << "the ring";
    const QPoint point = at(40, 40);  // grid point (1, 1)

    // A block of 2 x 2 points, then the mouse over one of them.
    QTest::mouseClick(tool->sbGMSet, Qt::LeftButton);
    drag({ 35, 35 }, { 65, 65 });
    ASSERT_EQ(tool->Editor.Block, (T3DRect { 1, 1, 1, 2, 2 }));
    QTest::mouseMove(view(), point);
    QApplication::processEvents();
    ASSERT_EQ(tool->HoverColumn, 1);
    ASSERT_EQ(tool->HoverRow, 1);
    shot = view()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(point + QPoint(-1, 0)), slotColour(2)) << "the block's mark over the hover mark";
    EXPECT_EQ(shot.pixelColor(point), QColor(Qt::white));
}

TEST_F(Mapping3DNothingLostTest, BlockCommandsWithoutAnUndoSnapshotAreRefused)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    makeGrid(tool, { 20, 20 }, { 100, 100 });
    // A block of 2 x 2 points dragged out in modify mode, then deleted.
    QTest::mouseClick(tool->sbGMSet, Qt::LeftButton);
    drag({ 35, 35 }, { 65, 65 });
    ASSERT_EQ(tool->Editor.Block, (T3DRect { 1, 1, 1, 2, 2 }));
    QTest::mouseClick(tool->sbGMDeleteBlock, Qt::LeftButton);
    ASSERT_EQ(data->Grids[0].At(1, 1).State, 0);
    const TGridData deleted = data->Grids[0];
    const int restore = tool->Editor.Restore.Count;
    ASSERT_GT(restore, 0);

    // No memory for the snapshot: Last and All change nothing and say why;
    // so does Delete Block on a new block.
    tool->Editor.SnapshotMemory = [] { return false; };
    const QString memory = GetMessageText(ErrNoMemory);
    for (QToolButton* command : { tool->sbGMLast, tool->sbGMAll }) {
        Messages.clear();
        QTest::mouseClick(command, Qt::LeftButton);
        EXPECT_EQ(data->Grids[0], deleted) << command->objectName().toStdString();
        EXPECT_EQ(Messages, QStringList { memory }) << command->objectName().toStdString();
    }
    EXPECT_EQ(tool->Editor.Restore.Count, restore) << "the deleted points can still come back";
    QTest::mouseClick(tool->sbGMSet, Qt::LeftButton);
    drag({ 55, 55 }, { 85, 85 });
    ASSERT_TRUE(tool->Editor.Block.Valid);
    const TGridData blocked = data->Grids[0];
    Messages.clear();
    QTest::mouseClick(tool->sbGMDeleteBlock, Qt::LeftButton);
    EXPECT_EQ(data->Grids[0], blocked);
    EXPECT_EQ(Messages, QStringList { memory });

    // With memory again Last brings the deleted points back, and Undo
    // takes that back.
    tool->Editor.SnapshotMemory = nullptr;
    QTest::mouseClick(tool->sbGMLast, Qt::LeftButton);
    EXPECT_NE(data->Grids[0].At(1, 1).State, 0);
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->Grids[0].At(1, 1).State, 0);
}

TEST_F(Mapping3DNothingLostTest, CopiedResultThatCannotBeReadBackStaysInItsFile)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    // Simulated, then two copies laid out on the Copy page.
    ASSERT_NO_FATAL_FAILURE(layOutTwoSimulatedCopies(tool, fabrics));
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;

    // The Grid page puts the copied result into "3d.tmp"; the file is
    // damaged while the grids are edited.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    const QString temp = QDir(TempFolder).filePath(QStringLiteral("3d.tmp"));
    QFile file(temp);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    ASSERT_GT(size, 64);
    ASSERT_TRUE(file.resize(size / 2));
    file.close();

    // Leaving the page: the designer is told where the copied result is,
    // the file stays, and the canvas shows the photograph, not a blank.
    Messages.clear();
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(GetMessageText(ErrReadFile))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].endsWith(QDir::toNativeSeparators(temp))) << Messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(temp));
    EXPECT_EQ(QFileInfo(temp).size(), size / 2);
    EXPECT_EQ(pixel(image, 150, 130), photoBack());
    // Another visit of the Grid page does not write over the kept file.
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    EXPECT_EQ(QFileInfo(temp).size(), size / 2);
}

// The palette's "3D Mapping > Copy" item can be chosen exactly while the
// design holds copies.
TEST_F(Mapping3DNothingLostTest, ThePalettesCopyItemFollowsTheCopies)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    QMenu* popup = MainMenuForm->PopupMenu1;
    QMenu* mapping = popup->findChild<QMenu*>(QStringLiteral("N3DMapping1"));
    ASSERT_NE(mapping, nullptr);
    QAction* copy = mapping->findChild<QAction*>(QStringLiteral("SubCopy"));
    ASSERT_NE(copy, nullptr);
    auto copyItemEnabled = [&] {
        const QPoint at = MainMenuForm->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, MainMenuForm->mapToGlobal(at));
        QCoreApplication::sendEvent(MainMenuForm, &request);
        EXPECT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
        EXPECT_TRUE(clickItem(popup, mapping->menuAction()));
        EXPECT_TRUE(QTest::qWaitFor([mapping] { return mapping->isVisible(); }, 2000));
        const bool enabled = copy->isEnabled();
        closeMenus();
        return enabled;
    };
    EXPECT_FALSE(copyItemEnabled()) << "no copies yet";

    makeGrid(tool, { 20, 20 }, { 100, 80 });
    TFabric3DForm* fabrics = fabricInGroupOne(tool, 9);
    ASSERT_NO_FATAL_FAILURE(layOutTwoSimulatedCopies(tool, fabrics));
    EXPECT_TRUE(copyItemEnabled()) << "two copies";

    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 0);
    EXPECT_FALSE(copyItemEnabled()) << "the copies deleted";
}

TEST_F(Mapping3DNothingLostTest, A3DDesignOpenedOrDroppedSavesAsItself)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(saveMapAndClose(dir));
    const QString t3d = dir.filePath(QStringLiteral("map1.t3d"));
    const QString tfc = dir.filePath(QStringLiteral("map1.tfc"));
    TMainForm* frame = MainForm;

    // File > Open: the window is "map1.t3d"; a second grid, then Close and
    // Yes write it into "map1.t3d" and no "map1.tfc" appears.
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir));
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("map1.t3d"));
    EXPECT_EQ(MainImageForm->FileType, ftT3d);
    EXPECT_TRUE(MainImageForm->windowTitle().contains(QStringLiteral("map1.t3d")))
        << MainImageForm->windowTitle().toStdString();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    TMenu3DForm* tool = Menu3DForm;
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    makeGrid(tool, { 120, 20 }, { 180, 80 });
    ASSERT_EQ(MainImageForm->Data3D->GridCount, 2);
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_FALSE(QFileInfo::exists(tfc));

    // Dropped on the frame: the same name, and the second grid is there.
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(t3d) });
    const QPoint centre = frame->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    QApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("map1.t3d"));
    EXPECT_EQ(MainImageForm->FileType, ftT3d);
    ASSERT_NE(MainImageForm->Data3D, nullptr);
    EXPECT_EQ(MainImageForm->Data3D->GridCount, 2);
}

// The tool left on its Grid page opens again at its main panel, the Grid
// button where it always is: reopened by its button, and reopened on a
// ".t3d" that File > Open brings while it is up.
TEST_F(Mapping3DNothingLostTest, TheToolOpensAtItsMainPanelWhereverItWasLeft)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(saveMapAndClose(dir));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("map1.t3d")), dir.filePath(QStringLiteral("map2.t3d"))));
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir));
    ASSERT_NE(Menu3DForm, nullptr);
    const QSize opened = Menu3DForm->size();
    const QRect gridButton = Menu3DForm->sbMGrid->geometry();
    auto expectAsOpened = [&](const char* how) {
        ASSERT_NE(Menu3DForm, nullptr) << how;
        EXPECT_EQ(Menu3DForm->size(), opened) << how;
        EXPECT_EQ(Menu3DForm->sbMGrid->geometry(), gridButton) << how;
    };
    auto leaveOnGridPage = [&] {
        QTest::mouseClick(Menu3DForm->sbMGrid, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_GT(Menu3DForm->height(), opened.height()) << "the Grid page shows its panels";
    };

    leaveOnGridPage();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Menu3DForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    expectAsOpened("reopened by its button");

    leaveOnGridPage();
    answerYes();
    openFromFrameFileManager(dir.path(), QStringLiteral("map2.t3d"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MainImageForm && MainImageForm->FileName == QStringLiteral("map2.t3d") && Menu3DForm; }, 3000))
        << Messages.join('\n').toStdString();
    QApplication::processEvents();
    expectAsOpened("reopened on a file File > Open brought");
}

// The File page's file manager opens with its compression box as the main
// window's setting has it.
TEST_F(Mapping3DNothingLostTest, TheFilePageCompressesAsTheMainWindowDoes)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    for (const uint8_t mode : { uint8_t(2), uint8_t(0) }) {
        MainForm->SaveMode = mode;
        bool checked = mode != 2;
        runToolFileManager([&checked](TFileManagerForm& form) { checked = form.CompressCheckBox->isChecked(); },
            tool->sbMFile, [] {});
        EXPECT_EQ(checked, mode == 2) << int(mode);
    }
    MainForm->SaveMode = 2;
}

// A ".t3d" opened, its tool closed and the canvas changed by a pen stroke,
// then File > Close and Yes: the file is written with the stroke, its
// photograph (the base image) as it was, and the designer is not asked
// whether to make the 3D image again.
TEST_F(Mapping3DNothingLostTest, ClosingAChangedT3DSavesItWithItsPhotographAsItWas)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(saveMapAndClose(dir));
    const QString t3d = dir.filePath(QStringLiteral("map1.t3d"));
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir));
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    TUnionBitmap& canvas = *MainImageForm->iMainImage->CurrentBitmap;
    const uint32_t back = pixel(canvas, 150, 120);
    drag({ 30, 120 }, { 170, 120 });
    ASSERT_NE(pixel(canvas, 100, 120), back) << "the stroke is on the canvas";
    ASSERT_TRUE(MainImageForm->Modified);

    Messages.clear();
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_FALSE(Messages.contains(MessageStrings.GetString(18))) << "no question about the 3D image";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("map1.tfc"))));

    TT3DContent saved;
    ASSERT_EQ(LoadT3DFile(t3d, ftT3d, saved), NoError);
    ASSERT_TRUE(saved.Image && saved.Data && saved.Data->BaseImage);
    EXPECT_NE(pixel(*saved.Image, 100, 120), pixel(*saved.Image, 150, 20)) << "the stroke was written";
    TUnionBitmap& base = *saved.Data->BaseImage;
    const uint32_t photo = pixel(base, 150, 20);
    for (int x = 30; x <= 170; x += 10)
        EXPECT_EQ(pixel(base, x, 120), photo) << "the photograph is as it was at " << x;
}

// The Grid page shows the photograph over the copies and keeps the copied
// result in "3d.tmp": Ctrl+S, File > Save As and File > Close with Yes
// write the copied result, and the page goes on showing the photograph.
TEST_F(Mapping3DNothingLostTest, SavingOnTheGridPageWritesTheCopiedResult)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    ASSERT_NO_FATAL_FAILURE(layOutTwoSimulatedCopies(tool, fabrics));
    saveAs(tool->sbMFile, dir.path(), QStringLiteral("map1"));
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("map1.t3d")) << Messages.join('\n').toStdString();
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const QRect whole(0, 0, image.Width, image.Height);
    const std::vector<uint32_t> copied = pixels(image, whole);

    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    const std::vector<uint32_t> photograph = pixels(image, whole);
    ASSERT_NE(photograph, copied) << "the Grid page shows the photograph";
    const QString temp = QDir(TempFolder).filePath(QStringLiteral("3d.tmp"));
    ASSERT_TRUE(QFileInfo::exists(temp));

    QStringList dialogs;
    auto expectCopiesIn = [&](const QString& name) {
        TT3DContent saved;
        ASSERT_EQ(LoadT3DFile(dir.filePath(name), ftT3d, saved), NoError) << name.toStdString();
        ASSERT_TRUE(saved.Image && saved.Data);
        EXPECT_TRUE(pixels(*saved.Image, whole) == copied)
            << "the copied result is written into " << name.toStdString();
        EXPECT_EQ(saved.Data->CopyCount, 2);
    };
    auto expectGridPageAsItWas = [&](const char* how) {
        EXPECT_EQ(tool->Page, TMenu3DForm::pgGrid) << how;
        EXPECT_TRUE(tool->sbMGrid->isChecked()) << how;
        EXPECT_TRUE(pixels(image, whole) == photograph) << how << ": the canvas shows the photograph";
        EXPECT_TRUE(QFileInfo::exists(temp)) << how;
        EXPECT_FALSE(MainImageForm->Modified) << how;
        EXPECT_TRUE(dialogs.isEmpty()) << how << ": " << dialogs.join(' ').toStdString();
        EXPECT_TRUE(Messages.isEmpty()) << how << ": " << Messages.join('\n').toStdString();
    };
    // A grid edit marks the design changed before each write.
    auto editAGrid = [&](QPoint from, QPoint to) {
        makeGrid(tool, from, to);
        ASSERT_TRUE(MainImageForm->Modified);
        Messages.clear();
        dialogs.clear();
    };

    ASSERT_NO_FATAL_FAILURE(editAGrid({ 120, 20 }, { 180, 80 }));
    MainForm->ExecModal = [&](QDialog& dialog) {
        dialogs << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    expectCopiesIn(QStringLiteral("map1.t3d"));
    expectGridPageAsItWas("Ctrl+S");

    ASSERT_NO_FATAL_FAILURE(editAGrid({ 120, 90 }, { 180, 140 }));
    const QString path2 = dir.filePath(QStringLiteral("map2.t3d"));
    MainForm->ExecModal = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files) {
            dialogs << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        QTimer::singleShot(0, files, [files, path2] {
            files->selectFile(path2);
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("map2.t3d")) << Messages.join('\n').toStdString();
    expectCopiesIn(QStringLiteral("map2.t3d"));
    expectGridPageAsItWas("File > Save As");

    // Leaving the page gives the copies back to the canvas, nothing changed.
    QTest::mouseClick(tool->sbMCopy, Qt::LeftButton);
    EXPECT_TRUE(pixels(image, whole) == copied);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(MainImageForm->Modified);

    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(editAGrid({ 20, 90 }, { 100, 140 }));
    answerYes();
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    expectCopiesIn(QStringLiteral("map2.t3d"));
}

// Grids made on a photograph opened from a picture: Ctrl+S asks for a
// ".t3d" name beside it, writes the grids there and names the window after
// the file; Close then asks nothing, and the file opened again brings the
// grids back.
TEST_F(Mapping3DNothingLostTest, CtrlSWritesThePhotographsGridsIntoAT3d)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    makeGrid(tool, { 120, 20 }, { 180, 80 });
    const std::vector<TGridData> made = gridsOnCanvas();
    ASSERT_EQ(made.size(), 2u);

    FileDialogsSeen seen;
    const QString t3d = dir.filePath(QStringLiteral("photo.t3d"));
    answerFileDialogs(seen, t3d);
    ASSERT_NO_FATAL_FAILURE(pressCtrlS());
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.filters, QStringList { QStringLiteral("Lumora Dezudez 3D File (*.t3d)") });
    EXPECT_EQ(seen.proposed, QStringList { QStringLiteral("photo.t3d") });
    EXPECT_EQ(gridsIn(t3d), made);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("photo.tfc"))));
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
    EXPECT_EQ(MainImageForm->FileType, ftT3d);
    EXPECT_FALSE(MainImageForm->Modified);

    int questions = 0;
    countQuestions(questions);
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_EQ(questions, 0) << Messages.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir, QStringLiteral("photo.t3d")));
    ASSERT_NE(MainImageForm->Data3D, nullptr);
    EXPECT_EQ(gridsOnCanvas(), made);
}

// A full-colour design saved as ".tfc" before its grids were made: Ctrl+S
// writes the grids into a ".t3d" of its name at once and leaves the ".tfc"
// alone; Save As ".tfc" is an export that keeps the window's name and its
// changes; Close asks, and Yes writes them into the ".t3d".
TEST_F(Mapping3DNothingLostTest, ADesignWithGridsIsSavedAsAT3dOfItsName)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    FileDialogsSeen seen;
    const QString tfc = dir.filePath(QStringLiteral("photo.tfc"));
    answerFileDialogs(seen, tfc);
    ASSERT_NO_FATAL_FAILURE(pressCtrlS());
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("photo.tfc")) << "no grids yet: a .tfc";
    ASSERT_EQ(MainImageForm->FileType, ftTfc);
    const QByteArray tfcBytes = fileBytes(tfc);
    ASSERT_FALSE(tfcBytes.isEmpty());

    makeGrid(tool, { 20, 20 }, { 100, 80 });
    seen = {};
    ASSERT_NO_FATAL_FAILURE(pressCtrlS());
    EXPECT_EQ(seen.count, 0) << "a named design is written at once";
    const QString t3d = dir.filePath(QStringLiteral("photo.t3d"));
    EXPECT_EQ(gridsIn(t3d), gridsOnCanvas());
    EXPECT_EQ(fileBytes(tfc), tfcBytes);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
    EXPECT_EQ(MainImageForm->FileType, ftT3d);
    EXPECT_FALSE(MainImageForm->Modified);

    makeGrid(tool, { 120, 20 }, { 180, 80 });
    ASSERT_TRUE(MainImageForm->Modified);
    const QString exported = dir.filePath(QStringLiteral("export.tfc"));
    answerFileDialogs(seen, exported, QStringLiteral("Lumora Dezudez Full Colors File (*.tfc)"));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    QApplication::processEvents();
    ASSERT_EQ(seen.filters.value(0), QStringLiteral("Lumora Dezudez 3D File (*.t3d)")) << "offered first";
    EXPECT_TRUE(QFileInfo::exists(exported)) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
    EXPECT_EQ(MainImageForm->FileType, ftT3d);
    EXPECT_TRUE(MainImageForm->Modified) << "the export holds no grids";

    const std::vector<TGridData> made = gridsOnCanvas();
    ASSERT_EQ(made.size(), 2u);
    int questions = 0;
    countQuestions(questions);
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(gridsIn(t3d), made);
    EXPECT_EQ(fileBytes(tfc), tfcBytes);
}

// The autosave names a design once, here ".tfc" before it had grids; with
// grids made and the tool closed, the next ticks write them into a ".t3d" of
// its name without asking again and leave the ".tfc" alone.
TEST_F(Mapping3DNothingLostTest, AutosaveWritesTheGridsIntoAT3dWithTheToolClosed)
{
    QTemporaryDir dir;
    ASSERT_NE(openTool(dir), nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    MainForm->AutoSave = true;
    const auto tick = [] {
        MainImageForm->SetModified(true);
        QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
        QApplication::processEvents();
    };
    FileDialogsSeen seen;
    const QString tfc = dir.filePath(QStringLiteral("photo.tfc"));
    answerFileDialogs(seen, tfc);
    tick();
    ASSERT_EQ(seen.count, 1);
    ASSERT_EQ(MainImageForm->FileType, ftTfc) << "no grids yet: a .tfc";
    const QByteArray tfcBytes = fileBytes(tfc);
    ASSERT_FALSE(tfcBytes.isEmpty());

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    TMenu3DForm* tool = Menu3DForm;
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    const std::vector<TGridData> made = gridsOnCanvas();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    for (int round = 0; round < 2; ++round) {
        tick();
        EXPECT_EQ(gridsIn(dir.filePath(QStringLiteral("photo.t3d"))), made) << "tick " << round;
        EXPECT_EQ(fileBytes(tfc), tfcBytes) << "tick " << round;
        EXPECT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
        EXPECT_EQ(MainImageForm->FileType, ftT3d);
    }
    EXPECT_EQ(seen.count, 1) << "the name is asked once";
}

// A photograph's grids written by Ctrl+S into a ".t3d" named in its dialog:
// the design has its name, and with the tool closed the autosave writes
// that ".t3d" again without a dialog of its own.
TEST_F(Mapping3DNothingLostTest, AutosaveWritesTheT3dNamedByCtrlSWithoutAsking)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    const std::vector<TGridData> made = gridsOnCanvas();
    FileDialogsSeen seen;
    const QString t3d = dir.filePath(QStringLiteral("photo.t3d"));
    answerFileDialogs(seen, t3d);
    ASSERT_NO_FATAL_FAILURE(pressCtrlS());
    ASSERT_EQ(seen.count, 1);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // Any dialog from now on is turned down.
    answerFileDialogs(seen, QString());
    ASSERT_TRUE(QFile::remove(t3d));
    MainForm->AutoSave = true;
    QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
    QApplication::processEvents();
    EXPECT_EQ(seen.count, 1) << "no dialog: " << seen.proposed.join(u',').toStdString();
    EXPECT_EQ(gridsIn(t3d), made);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("photo.t3d"));
    EXPECT_FALSE(MainImageForm->Modified);
}

// A new design with grids: Ctrl+S asks for a name with the ".t3d" filter
// (cancelled: the design stays unnamed and changed), and Yes to the close
// question names and writes it as a ".t3d".
TEST_F(Mapping3DNothingLostTest, ANewDesignWithGridsIsNamedAsAT3d)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 24);
    ASSERT_NE(MainImageForm, nullptr);
    MainImageForm->SetZoom(1, 1);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    TMenu3DForm* tool = Menu3DForm;
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    const QString unnamed = MainImageForm->FileName;
    ASSERT_TRUE(unnamed.endsWith(QStringLiteral(".tfc"))) << unnamed.toStdString();

    FileDialogsSeen seen;
    answerFileDialogs(seen, QString());
    ASSERT_NO_FATAL_FAILURE(pressCtrlS());
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.filters, QStringList { QStringLiteral("Lumora Dezudez 3D File (*.t3d)") });
    EXPECT_EQ(MainImageForm->FileName, unnamed);
    EXPECT_TRUE(MainImageForm->Modified);

    QTemporaryDir dir;
    const std::vector<TGridData> made = gridsOnCanvas();
    QStringList filters;
    const TSaveDialogHandler previous = SetSaveDialogHandler([&](TSaveDialogRequest& request) {
        filters << request.Filter;
        request.Path = dir.filePath(QStringLiteral("fresh"));
        return true;
    });
    int questions = 0;
    countQuestions(questions);
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    SetSaveDialogHandler(previous);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(filters, QStringList { QStringLiteral("Lumora Dezudez 3D File (*.t3d)|*.t3d") });
    EXPECT_EQ(gridsIn(dir.filePath(QStringLiteral("fresh.t3d"))), made);
}

// The Copy page draws the copies' outlines, not the grids, which lie on the
// photograph: neither over the copies Auto lays out nor over the
// photograph "D" gives back. The Grid page draws them.
TEST_F(Mapping3DNothingLostTest, TheCopyPageDrawsNoGrids)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    ASSERT_NO_FATAL_FAILURE(layOutThreeHalfSizeCopies(tool, fabrics));
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    // The view's pixels that differ from the canvas's on the grid's lines,
    // inside copy 0 and off its outline.
    auto linesShown = [&] {
        QApplication::processEvents();
        const QImage shot = view()->grab().toImage();
        int shown = 0;
        for (int k = 21; k < 74; k += 4)
            for (const QPoint p : { QPoint(40, k), QPoint(80, k), QPoint(k, 40), QPoint(k, 60) })
                if (shot.pixelColor(at(p.x(), p.y())) != colourOf(pixel(image, p.x(), p.y())))
                    ++shown;
        return shown;
    };
    EXPECT_EQ(linesShown(), 0) << "over the copies";
    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 0);
    EXPECT_EQ(linesShown(), 0) << "over the photograph given back";
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    EXPECT_GT(linesShown(), 40) << "the Grid page";
}

// Auto lays the copies out as one step: Ctrl+Z gives the simulated
// photograph back with no copies, Ctrl+Y lays them out again as they were.
// "D" and "D S" are one step each too, and no button of the page stays
// down after "D".
TEST_F(Mapping3DNothingLostTest, CopyLayoutAndDeletionAreUndoneInOneStep)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const QRect whole(0, 0, image.Width, image.Height);
    const std::vector<uint32_t> simulated = pixels(image, whole);
    ASSERT_NO_FATAL_FAILURE(layOutThreeHalfSizeCopies(tool, fabrics));
    const std::vector<uint32_t> laidOut = pixels(image, whole);
    ASSERT_NE(laidOut, simulated);
    const std::vector<TPointI> positions = data->CopyPoints;
    ASSERT_GE(positions.size(), 3u);
    const std::vector<TGridData> copyGrids(data->CopyGrids.begin(), data->CopyGrids.end());
    auto expectCopiesAsLaidOut = [&](const char* how) {
        EXPECT_TRUE(pixels(image, whole) == laidOut) << how;
        EXPECT_EQ(data->CopyCount, 3) << how;
        EXPECT_EQ(data->CopySize, (TPointI { 100, 75 })) << how;
        EXPECT_EQ(data->CopyPoints, positions) << how;
        EXPECT_TRUE(data->CopyBitmap != nullptr) << how;
        EXPECT_TRUE(std::equal(copyGrids.begin(), copyGrids.end(), data->CopyGrids.begin())) << how;
        EXPECT_FALSE(tool->sbCopyWindow->isEnabled()) << how;
        EXPECT_TRUE(fabrics->sbSelect->isEnabled()) << how;
    };
    auto expectNoCopies = [&](const char* how) {
        EXPECT_EQ(data->CopyCount, 0) << how;
        EXPECT_TRUE(data->CopyPoints.empty()) << how;
        EXPECT_TRUE(data->CopyBitmap == nullptr) << how;
        EXPECT_TRUE(tool->sbCopyWindow->isEnabled()) << how;
        EXPECT_FALSE(fabrics->sbSelect->isEnabled()) << how;
    };

    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Z));
    EXPECT_TRUE(pixels(image, whole) == simulated) << "Ctrl+Z: the simulated photograph";
    expectNoCopies("Ctrl+Z");
    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Y));
    expectCopiesAsLaidOut("Ctrl+Y");
    EXPECT_EQ(Menu3DForm, tool);
    EXPECT_EQ(tool->Page, TMenu3DForm::pgCopy);
    EXPECT_EQ(data->GridCount, 1) << "the grids are not the page's to undo";

    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    EXPECT_FALSE(tool->sbDeleteAll->isDown());
    EXPECT_FALSE(tool->sbDeleteAll->isChecked());
    expectNoCopies("D");
    EXPECT_TRUE(pixels(image, whole) == simulated) << "D: the simulated photograph";
    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Z));
    expectCopiesAsLaidOut("D undone");
    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Y));
    expectNoCopies("D redone");

    // "D S" on copy 2: undone, the copy is back in its place.
    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Z));
    QTest::mouseClick(tool->sbDeleteSelection, Qt::LeftButton);
    click(50, 110);
    ASSERT_EQ(data->CopyCount, 2);
    ASSERT_NO_FATAL_FAILURE(pressCtrl(Qt::Key_Z));
    expectCopiesAsLaidOut("D S undone");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(Mapping3DNothingLostTest, FabricWindowCloseBoxAndAFailedSizeCheck)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);

    // A failed size check: the message, the progress at 0 and the Copy
    // page in reach, as after a run.
    ASSERT_FALSE(tool->sbMCopy->isEnabled());
    fabrics->ProgressBar->setValue(40);
    pickItem(fabrics->cbSize, 2);
    ASSERT_EQ(data->SizeMode, 2);
    Messages.clear();
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(fabrics->ProgressBar->value(), 0);
    EXPECT_TRUE(tool->sbMCopy->isEnabled());
    pickItem(fabrics->cbSize, 0);

    // The fitting point shown with its cross, then the close box.
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    click(50, 50);
    ASSERT_EQ(data->FittingImagePoints[0], (TPointI { 50, 50 }));
    ASSERT_TRUE(fabrics->PatternView->isVisible());
    EXPECT_EQ(view()->grab().toImage().pixelColor(at(50, 53)), QColor(255, 0, 0));
    ASSERT_TRUE(fabrics->close());
    QApplication::processEvents();
    EXPECT_FALSE(fabrics->PatternView->isVisible());
    EXPECT_NE(view()->grab().toImage().pixelColor(at(50, 53)), QColor(255, 0, 0)) << "the cross is gone";
    // The Fabric page was left with the window: one click on its button
    // brings the window back.
    EXPECT_FALSE(tool->sbMFabric->isChecked());
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(fabrics->isVisible());
    EXPECT_TRUE(tool->sbMFabric->isChecked());
}

TEST_F(Mapping3DNothingLostTest, SimulationChecksTheChosenCopyThenHidesTheFittingPointThenChecksSizes)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    const QString sizeMessage = QStringLiteral("You didn't set size of model!");

    // The pattern view is up; "Model Size" without a model size: the
    // pattern view goes before the size message shows.
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    ASSERT_TRUE(fabrics->PatternView->isVisible());
    pickItem(fabrics->cbSize, 2);
    Messages.clear();
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList { sizeMessage });
    EXPECT_FALSE(fabrics->PatternView->isVisible());
    EXPECT_TRUE(fabrics->cbPoint->isChecked()) << "the mode ended, the point still in use";
    pickItem(fabrics->cbSize, 0);
    // The fitting points put out of use: the box unticked.
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton, Qt::NoModifier, QPoint(6, fabrics->cbPoint->height() / 2));
    ASSERT_FALSE(fabrics->cbPoint->isChecked());
    ASSERT_EQ(data->ShowFittingPoints, 0);

    // Copies, Select pressed before a copy was picked: the designer is
    // told to pick one, not about the size.
    ASSERT_NO_FATAL_FAILURE(layOutTwoCopies(tool, { 20, 20 }, { 100, 80 }));
    ASSERT_EQ(tool->CopyIndex, 0);
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    QTest::mouseClick(fabrics->sbSelect, Qt::LeftButton);
    ASSERT_TRUE(fabrics->sbSelect->isChecked());
    pickItem(fabrics->cbSize, 2);
    Messages.clear();
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList { QStringLiteral("Click middle button to SelectPattern") });
}

// A copy run pins the fabric to the fitting point only while no copy can be
// chosen for it: the run of the copy layout is pinned, Simulation on the
// laid-out copies is not.
TEST_F(Mapping3DNothingLostTest, TheCopyRunFitsOnlyWhileNoCopyCanBeChosen)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    TData3D* data = MainImageForm->Data3D;
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    // A cloth of vertical stripes, 10 pixels each, as fabric A of group 1.
    const QString folder = dir.filePath(QStringLiteral("cloth"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage cloth(40, 40, QImage::Format_RGB888);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            cloth.setPixelColor(x, y, x / 10 % 2 ? QColor(0xC0, 0x30, 0x30) : QColor(0x30, 0x30, 0xC0));
    ASSERT_TRUE(cloth.save(QDir(folder).filePath(QStringLiteral("stripes.png"))));
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    addFileFabric(fabrics, folder, 5);
    ASSERT_EQ(data->Fabrics.size(), 1u) << Messages.join('\n').toStdString();
    fabrics->RzPageControl->setCurrentIndex(0);
    pickItem(fabrics->cbFabric[0], 1);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    const QRect copyZero(0, 0, 80, 60);

    // Without a fitting point: copy 0 as the layout paints it.
    ASSERT_NO_FATAL_FAILURE(layOutTwoCopies(tool, { 20, 20 }, { 100, 80 }));
    const std::vector<uint32_t> loose = pixels(image, copyZero);
    QTest::mouseClick(tool->sbDeleteAll, Qt::LeftButton);
    ASSERT_EQ(data->CopyCount, 0);

    // A fitting point in the first cell: the layout's run pins the stripes.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    ASSERT_TRUE(fabrics->cbPoint->isEnabled());
    QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    click(35, 35);
    ASSERT_EQ(data->FittingImagePoints[0], (TPointI { 35, 35 }));
    ASSERT_NO_FATAL_FAILURE(layOutTwoCopies(tool, { 20, 20 }, { 100, 80 }));
    EXPECT_TRUE(pixels(image, copyZero) != loose) << "the layout's run is pinned";

    // Simulation on the laid-out copies, where Select can choose one: the
    // stripes lie as without a fitting point.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    ASSERT_TRUE(fabrics->sbSelect->isEnabled());
    ASSERT_TRUE(data->ShowFittingPoints) << "the fitting point is still in use";
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(pixels(image, copyZero) == loose) << "Simulation is not pinned";
}

TEST_F(Mapping3DNothingLostTest, TheSimulationFillsTheStatusBarProgress)
{
    QTemporaryDir dir;
    const auto [tool, data, fabrics] = openToolWithFabric(dir, { 10, 10 }, { 190, 140 });
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(StatusProgress, nullptr);
    ProgressWatch watch(MainForm->StatusBar);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pixel(*MainImageForm->iMainImage->CurrentBitmap, 60, 50),
        MappedFabricColour(MainImageForm->Palette->GetColorData(9).GetRGBQuad()));
    EXPECT_GT(watch.PaintsWithBlocks, 0) << "the progress was shown during the run";
    EXPECT_GE(watch.MovesWithin(watch.MostBlocks * 3 / 4), 3) << "the bar moved on during the run";
    EXPECT_FALSE(watch.BlocksShown()) << "and cleared after it";
}

TEST_F(Mapping3DNothingLostTest, ADesignFileFabricKeepsTheCanvasPalette)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    const QString folder = dir.filePath(QStringLiteral("designs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), folder, QStringLiteral("cloth.tfc"), 2, ftTfc), NoError);
    MainImageForm->TakeDesignRecord();
    // The design's palette changed since: entry 40 is a colour of its own.
    TPalette& palette = *MainImageForm->Palette;
    TPalette defaults;
    LoadDefaultPalette(defaults);
    palette.SetRGB(40, 201, 17, 133);
    ASSERT_NE(palette.GetColorRef(40), defaults.GetColorRef(40));
    std::array<uint32_t, 256> edited {};
    for (int i = 0; i < 256; ++i)
        edited[size_t(i)] = palette.GetColorRef(i);

    // Fabric A of the edited colour, then fabric B from the design file.
    TFabric3DForm* fabrics = addOneColourFabric(tool, 40);
    TDIB256Palette& cells = *PaletteForm->DIB256Palette;
    ASSERT_EQ(MainImageForm->Data3D->Fabrics.size(), 1u);
    addFileFabric(fabrics, folder, 1);
    ASSERT_EQ(MainImageForm->Data3D->Fabrics.size(), 2u) << Messages.join('\n').toStdString();
    EXPECT_EQ(fabrics->ProgressBar->value(), 0);

    // The palette is as the designer left it, so fabric A still finds its
    // cell.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(palette.GetColorRef(i), edited[size_t(i)]) << i;
    clickCell(2);
    ASSERT_EQ(cells.GetChoiceIndex(), 2);
    rightClickFirstFabric(fabrics);
    EXPECT_EQ(cells.GetChoiceIndex(), 40);
}

TEST_F(Mapping3DNothingLostTest, RightClickFindsTheCellOfAColourWhoseChannelsAllDiffer)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    const TPalette& palette = *MainImageForm->Palette;
    // The first design colour whose red is not zero and whose red, green
    // and blue all differ.
    int entry = -1;
    for (int i = 2; i < 256 && entry < 0; ++i) {
        const uint32_t c = palette.GetColorRef(i);
        const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
        if (r != 0 && r != g && g != b && r != b)
            entry = i;
    }
    ASSERT_GE(entry, 2);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    TFabric3DForm* fabrics = fabricInGroupOne(tool, entry);
    TDIB256Palette& cells = *PaletteForm->DIB256Palette;
    // Another cell is the choice, then the fabric is right-clicked.
    clickCell(2);
    ASSERT_EQ(cells.GetChoiceIndex(), 2);
    rightClickFirstFabric(fabrics);
    EXPECT_EQ(cells.GetChoiceIndex(), entry);
}

// Every value of the fabric window applies as it is typed, so Simulation
// reads what the edit shows; each change marks the design changed, Enter
// shows the value as stored and hands the keys back to the canvas, and the
// values come back with the design closed with Yes and opened again.
TEST_F(Mapping3DNothingLostTest, FabricValuesApplyAsTypedMarkTheDesignAndAreSaved)
{
    QTemporaryDir dir;
    answerYes();
    const auto [tool, data, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    saveAs(tool->sbMFile, dir.path(), QStringLiteral("map1"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("map1.t3d")))) << Messages.join('\n').toStdString();
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    ASSERT_TRUE(fabrics->isVisible());
    fabrics->RzPageControl->setCurrentIndex(0);
    auto type = [](QLineEdit* edit, const QString& text) {
        edit->window()->activateWindow();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    };
    const int32_t modelSize = fabrics->SizePixels(QStringLiteral("250"));
    const int32_t fabricSize = fabrics->SizePixels(QStringLiteral("12"));
    ASSERT_GT(fabricSize, 0);
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<bool()> applied;
    } changes[] = {
        { "ratio X", [&] { type(fabrics->eRatioX[0], QStringLiteral("150")); },
            [&] { return data->Slots[0].RatioX == 150; } },
        { "ratio Y", [&] { type(fabrics->eRatioY[0], QStringLiteral("75")); },
            [&] { return data->Slots[0].RatioY == 75; } },
        { "shadow", [&] { type(fabrics->eSmRatio[0], QStringLiteral("50")); },
            [&] { return data->Slots[0].SmoothRatio == 0.5; } },
        { "effect", [&] { QTest::mouseClick(fabrics->cbEffect, Qt::LeftButton); },
            [&] { return !(data->Slots[0].Average & AverageEffectOff); } },
        { "average",
            [&] {
                fabrics->seAve[0]->setFocus();
                QTest::keyClick(fabrics->seAve[0], Qt::Key_Up);
            },
            [&] { return data->Slots[0].Average == 4; } },
        { "size mode", [&] { pickItem(fabrics->cbSize, 1); }, [&] { return data->SizeMode == 1; } },
        { "model size", [&] { type(fabrics->ImageEdit, QStringLiteral("250")); },
            [&] { return data->ModelSize == modelSize; } },
        // The groups without a size follow the size typed, to its last digit.
        { "fabric size", [&] { type(fabrics->PatternEdit[0], QStringLiteral("12")); },
            [&] {
                return std::all_of(data->PatternSizes.begin(), data->PatternSizes.end(),
                    [&](int32_t size) { return size == fabricSize; });
            } },
    };
    for (const auto& c : changes) {
        MainImageForm->SetModified(false);
        c.change();
        EXPECT_TRUE(c.applied()) << c.name << ": applied before the edit is left";
        EXPECT_TRUE(MainImageForm->Modified) << c.name;
    }

    // A value out of range is stored as the default at once and shown so on
    // Enter, which hands the keys back to the canvas.
    pickItem(fabrics->cbSize, 0);
    QLineEdit* ratio = fabrics->eRatioX[1];
    type(ratio, QStringLiteral("0"));
    EXPECT_EQ(data->Slots[1].RatioX, 100);
    QTest::keyClick(ratio, Qt::Key_Return);
    EXPECT_EQ(ratio->text(), QStringLiteral("100"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == MainForm->FocusSink; }, 1000));

    int questions = 0;
    countQuestions(questions);
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_EQ(questions, 1) << "the close asks to save";
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir));
    const TData3D& back = *MainImageForm->Data3D;
    EXPECT_EQ(back.Slots[0].RatioX, 150);
    EXPECT_EQ(back.Slots[0].RatioY, 75);
    EXPECT_EQ(back.Slots[0].SmoothRatio, 0.5);
    EXPECT_EQ(back.Slots[0].Average, 4);
    EXPECT_EQ(back.SizeMode, 0);
    EXPECT_EQ(back.ModelSize, modelSize);
    EXPECT_EQ(back.PatternSizes[7], fabricSize);
}

// A close that is cancelled keeps the 3D tool open on the design with its
// page and its grid undo; a close answered No closes both.
TEST_F(Mapping3DNothingLostTest, ACancelledCloseKeepsTheToolAndItsState)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    makeGrid(tool, { 20, 20 }, { 100, 80 });
    ASSERT_TRUE(MainImageForm->Modified);
    int asked = 0;
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        ++asked;
        return request.Buttons & mbCancel ? mrCancel : mrOk;
    });
    TMainImageForm* design = MainImageForm;
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QApplication::processEvents();
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(MainImageForm, design);
    EXPECT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    ASSERT_EQ(Menu3DForm, tool);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->Page, TMenu3DForm::pgGrid);
    // The tool goes on working where it was: the next grid is made.
    makeGrid(tool, { 110, 20 }, { 170, 80 });
    EXPECT_EQ(MainImageForm->Data3D->GridCount, 2);

    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbNo ? mrNo : mrOk;
    });
    ASSERT_NO_FATAL_FAILURE(closeDesign());
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

// File > Resize Canvas and File > Enlarge Canvas on a design with grids and
// copies: whichever answer the 3D image question gets, the photograph, the
// copy window and the copies follow the canvas, the design is changed, and
// the ".t3d" that Close > Yes writes opens again at the new size.
struct CanvasSizeCase {
    const char* name;
    bool enlarge;
    bool remake;  // the answer to the 3D image question
    QPoint copyTo;  // the copy window dragged from (10, 10)
    int width, height;  // typed into the dialog
    T3DRect copyWindow;  // expected after the change
    TPointI copySize;
};

void PrintTo(const CanvasSizeCase& c, std::ostream* out) { *out << c.name; }

class Mapping3DCanvasSizeTest : public Mapping3DNothingLostTest,
                                public ::testing::WithParamInterface<CanvasSizeCase> {
protected:
    // The dialog of File > Resize Canvas or File > Enlarge Canvas, in dots.
    void changeCanvasSize(bool enlarge, int width, int height)
    {
        MainForm->ExecModal = [=](QDialog& shown) {
            auto typeValue = [](TNumEdit* edit, int value) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, QString::number(value));
            };
            shown.show();
            if (auto* d = qobject_cast<TResizeCanvasForm*>(&shown)) {
                d->rgUnitItems->button(2)->click();
                if (d->proportion->isChecked())
                    QTest::mouseClick(d->proportion, Qt::LeftButton);
                typeValue(d->edNSWidth, width);
                typeValue(d->edNSHeight, height);
                QTest::mouseClick(d->OKBtn, Qt::LeftButton);
            } else if (auto* d = qobject_cast<TEnlargeCanvasForm*>(&shown)) {
                d->rgUnitItems->button(2)->click();
                typeValue(d->edNSWidth, width);
                typeValue(d->edNSHeight, height);
                QTest::mouseClick(d->OKBtn, Qt::LeftButton);
            } else {
                return int(QDialog::Rejected);
            }
            return shown.result();
        };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem,
            enlarge ? MainForm->FEnlargeCanvasItem : MainForm->FResizeCanvasItem));
    }
    // The photograph as the tool keeps it, back in the canvas's colours.
    static uint32_t photoPixel(TUnionBitmap& base, int x, int y)
    {
        const uint32_t v = base.GetPixel(x, y);
        const uint8_t hls[3] = { uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
        uint8_t bgr[3];
        kit::ConvertColorSpace(hls, bgr, 1, kit::ColorSpaceHls, kit::ColorSpaceBgr);
        return uint32_t(bgr[2] | bgr[1] << 8 | bgr[0] << 16);
    }
};

TEST_P(Mapping3DCanvasSizeTest, TheDesignFollowsTheCanvasAndOpensAgain)
{
    const CanvasSizeCase& c = GetParam();
    QTemporaryDir dir;
    int asked = 0;
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        if (request.Text == MessageStrings.GetString(18)) {
            ++asked;
            return c.remake ? mrYes : mrNo;
        }
        return request.Buttons & mbYes ? mrYes : mrOk;
    });
    const auto [tool, data3D, fabrics] = openToolWithFabric(dir);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(layOutTwoCopies(tool, { 10, 10 }, c.copyTo));
    const TData3D& before = *MainImageForm->Data3D;
    const TCoordi corner = before.Grids[0].Points.back();
    const uint32_t photoBefore = photoPixel(*before.BaseImage, 5, 5);
    saveAs(tool->sbMFile, dir.path(), QStringLiteral("map1"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("map1.t3d")))) << Messages.join('\n').toStdString();
    ASSERT_FALSE(MainImageForm->Modified);

    ASSERT_NO_FATAL_FAILURE(changeCanvasSize(c.enlarge, c.width, c.height));
    TUnionBitmap& canvas = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(QSize(canvas.Width, canvas.Height), QSize(c.width, c.height));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(MainImageForm->Modified) << "the change is not lost at Close";
    const TData3D& data = *MainImageForm->Data3D;
    ASSERT_TRUE(data.BaseImage);
    EXPECT_EQ(QSize(data.BaseImage->Width, data.BaseImage->Height), QSize(c.width, c.height));
    // Yes takes the photograph from the canvas; No keeps the old one, and
    // an enlarged canvas's new part is the canvas's background.
    for (const QPoint& p : { QPoint(5, 5), QPoint(c.width - 1, c.height - 1) }) {
        const bool added = p.x() >= 200 || p.y() >= 150;
        EXPECT_EQ(photoPixel(*data.BaseImage, p.x(), p.y()),
            c.remake || added ? pixel(canvas, p.x(), p.y()) : photoBefore)
            << p.x() << "," << p.y();
    }
    EXPECT_EQ(data.CopyWindow, c.copyWindow);
    EXPECT_EQ(data.CopySize, c.copySize);

    ASSERT_NO_FATAL_FAILURE(closeDesign());
    ASSERT_NO_FATAL_FAILURE(reopenMap(dir));
    ASSERT_NE(MainImageForm->Data3D, nullptr) << Messages.join('\n').toStdString();
    const TData3D& reopened = *MainImageForm->Data3D;
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_EQ(QSize(image.Width, image.Height), QSize(c.width, c.height));
    ASSERT_EQ(reopened.GridCount, 1);
    ASSERT_EQ(reopened.CopyCount, 2);
    EXPECT_EQ(reopened.CopyWindow, c.copyWindow);
    EXPECT_EQ(reopened.CopySize, c.copySize);
    const TCoordi last = reopened.Grids[0].Points.back();
    const double sx = c.enlarge ? 1.0 : double(c.width) / 200, sy = c.enlarge ? 1.0 : double(c.height) / 150;
    EXPECT_NEAR(last.X, corner.X * sx, 0.5);
    EXPECT_NEAR(last.Y, corner.Y * sy, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Mapping3D, Mapping3DCanvasSizeTest,
    ::testing::Values(
        CanvasSizeCase { "ResizeRemade", false, true, { 90, 70 }, 100, 75, { 1, 5, 5, 40, 30 }, { 40, 30 } },
        CanvasSizeCase { "ResizeScaled", false, false, { 90, 70 }, 100, 75, { 1, 5, 5, 40, 30 }, { 40, 30 } },
        CanvasSizeCase { "TinyCopyToAFifth", false, false, { 12, 12 }, 40, 30, { 1, 2, 2, 1, 1 }, { 1, 1 } },
        CanvasSizeCase { "EnlargeRemade", true, true, { 90, 70 }, 260, 190, { 1, 10, 10, 80, 60 }, { 80, 60 } },
        CanvasSizeCase { "EnlargeExtended", true, false, { 90, 70 }, 260, 190, { 1, 10, 10, 80, 60 }, { 80, 60 } },
        CanvasSizeCase { "EnlargeCut", true, false, { 110, 140 }, 150, 120, { 1, 10, 10, 100, 110 }, { 100, 130 } }),
    [](const ::testing::TestParamInfo<CanvasSizeCase>& info) { return std::string(info.param.name); });

} // namespace


// The pattern view opened anew shows the marker colour the design keeps,
// the colour its crosses are drawn in; its zoom buttons show pictures.
TEST_F(Mapping3DNothingLostTest, ThePatternViewOpenedAnewShowsTheKeptMarkerColour)
{
    QTemporaryDir dir;
    TMenu3DForm* tool = openTool(dir);
    ASSERT_NE(tool, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeGridsSideBySide(tool, 1));
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TPatternForm* view = startFittingPointMode(tool->FabricForm);
    ASSERT_NE(view, nullptr);
    for (QToolButton* zoom : { view->sbZoomIn, view->sbZoomOut }) {
        EXPECT_FALSE(zoom->icon().isNull()) << zoom->objectName().toStdString();
        EXPECT_FALSE(zoom->toolTip().isEmpty()) << zoom->objectName().toStdString();
    }
    QTest::mouseClick(view->shPoint, Qt::LeftButton);
    const uint32_t kept = MainImageForm->Data3D->FittingPointColor;
    ASSERT_NE(kept, 0x0000FFu) << "the swatch moved on from red";

    // The 3D tool closed and opened again: a new view.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(Menu3DForm, nullptr);
    QTest::mouseClick(Menu3DForm->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = Menu3DForm->FabricForm;
    if (fabrics->cbPoint->isChecked())
        QTest::mouseClick(fabrics->cbPoint, Qt::LeftButton);
    view = startFittingPointMode(fabrics);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(TColorPicker::SwatchColor(view->shPoint), kept);
    QTest::mouseClick(view->shPoint, Qt::LeftButton);
    EXPECT_EQ(MainImageForm->Data3D->FittingPointColor, fitting::NextMarkerColor(kept))
        << "the next press takes the colour after the kept one";
}
