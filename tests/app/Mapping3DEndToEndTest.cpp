// The 3D mapping tool as a designer reaches it: a photograph opened, tool 26
// opened from the tool palette, a grid drawn and a point moved and undone on
// the canvas, the photograph taken again as the base after a change, a
// one-colour fabric made from the palette window and put into group 1, the
// simulation run, and the design saved and reopened as ".t3d".
#include "FrameInput.h"
#include "FreshAccount.h"
#include "Mapping3DColours.h"
#include "ToolFileManager.h"

#include "../filemanager/FileManagerDriver.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/Menu3D_F.h"
#include "palette/PaletteForm.h"
#include "platform/kit/KitColor.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

constexpr uint32_t PhotoColour = 0x60A040;  // as GetPixel gives it: red in the low byte

class Mapping3DEndToEndTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(MainImageForm->iMainImage->BitmapToCanvasX(x), MainImageForm->iMainImage->BitmapToCanvasY(y));
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* view = MainImageForm->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, modifiers, at(from.x(), from.y()));
        for (int k = 1; k <= 5; ++k)
            QTest::mouseMove(view, at(from.x() + (to.x() - from.x()) * k / 5, from.y() + (to.y() - from.y()) * k / 5));
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    void clickTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
        QApplication::processEvents();
    }
    static uint32_t pixel(TUnionBitmap& image, int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
};

TEST_F(Mapping3DEndToEndTest, GridFabricSimulationAndT3DRoundTrip)
{
    QTemporaryDir dir;
    QImage photo(200, 150, QImage::Format_RGB888);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoPath));
    int questions = 0;
    SetMessageDialogHandler([this, &questions](const TMessageRequest& request) {
        Messages << request.Text;
        if (request.Buttons & mbYes) {
            ++questions;
            return mrYes;
        }
        return mrOk;
    });
    TMainForm* frame = StartFrame(photoPath);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QApplication::processEvents();
    ASSERT_NE(MainImageForm, nullptr);
    MainImageForm->SetZoom(1, 1);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(image.BitsPerPixel, 24);
    ASSERT_EQ(pixel(image, 60, 50), PhotoColour);

    // Tool 26 from its button; the Grid page; a grid dragged out at 20 px.
    clickTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    ASSERT_NE(Menu3DForm, nullptr);
    TMenu3DForm* tool = Menu3DForm;
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    drag({ 20, 20 }, { 140, 100 });
    TData3D* data = MainImageForm->Data3D;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GridCount, 1);
    EXPECT_EQ(data->Grids[0].Columns, 7);
    EXPECT_EQ(data->Grids[0].Rows, 5);
    EXPECT_EQ(data->SlotGrids[0].Count, 1);
    EXPECT_TRUE(MainImageForm->Modified);
    // The overlay draws the grid over the photograph.
    const QImage shot = MainImageForm->iMainImage->grab().toImage();
    EXPECT_NE(shot.pixelColor(at(40, 60)), QColor(0x40, 0xA0, 0x60)) << "a grid line";
    EXPECT_EQ(shot.pixelColor(at(30, 30)), QColor(0x40, 0xA0, 0x60)) << "inside a cell";

    // Move a point, then Undo puts it back.
    QTest::mouseClick(tool->sbGMMove, Qt::LeftButton);
    drag({ 41, 39 }, { 47, 44 });
    EXPECT_EQ(data->Grids[0].At(1, 1), (TCoordi { 1, 47, 44 }));
    QTest::mouseClick(tool->sbGUndo, Qt::LeftButton);
    EXPECT_EQ(data->Grids[0].At(1, 1), (TCoordi { 1, 40, 40 }));

    // Closed and opened again on the changed canvas: the user is asked
    // whether the picture becomes the new base image.
    clickTool();
    ASSERT_NE(MainMenuForm->ActiveToolId, ti3DMapping);
    clickTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    EXPECT_EQ(questions, 1);
    tool = Menu3DForm;
    ASSERT_EQ(data->GridCount, 1) << "the grids stay with the canvas";

    // A one-colour fabric from palette entry 9, into group 1.
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    ASSERT_TRUE(fabrics->isVisible());
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    ASSERT_NE(PaletteForm, nullptr);
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    const int cell = 9 - grid.GetTopIndex();
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
    ASSERT_EQ(data->Fabrics.size(), 1u);
    EXPECT_EQ(data->Fabrics[0].Width, 1248);
    EXPECT_EQ(data->Fabrics[0].Height, 1760);
    EXPECT_EQ(fabrics->lvSelect->count(), 1);
    EXPECT_TRUE(fabrics->sbAdd->isChecked());
    // Seven more colours fill the list; an eighth fabric disables adding.
    for (int index = 10; index < 17; ++index)
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(index - grid.GetTopIndex()).center());
    EXPECT_EQ(data->Fabrics.size(), 8u);
    EXPECT_FALSE(fabrics->sbAdd->isEnabled());
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(20 - grid.GetTopIndex()).center());
    EXPECT_EQ(data->Fabrics.size(), 8u);
    // Deleting fabric B leaves seven.
    QTest::mouseClick(fabrics->sbDelete, Qt::LeftButton);
    QListWidget* list = fabrics->lvSelect;
    list->scrollToItem(list->item(1));
    const QPoint fabricB = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fabricB);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fabricB);
    EXPECT_EQ(data->Fabrics.size(), 7u);
    EXPECT_EQ(list->count(), 7);
    fabrics->RzPageControl->setCurrentIndex(0);
    fabrics->cbFabric[0]->setFocus();
    QTest::keyClick(fabrics->cbFabric[0], Qt::Key_Down);
    ASSERT_EQ(data->Slots[0].FabricNo, 1);

    // Simulation: the cells take the fabric colour at the photograph's
    // (even) lightness; outside the grid the photograph stays.
    ASSERT_TRUE(fabrics->sbSimulation->isEnabled());
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(pixel(image, 60, 50), MappedFabricColour(MainImageForm->Palette->GetColorData(9).GetRGBQuad()));
    // Outside the grid: the photograph through the kit's HLS and back.
    const uint8_t photoBgr[3] = { 0x60, 0xA0, 0x40 };
    EXPECT_EQ(pixel(image, 170, 120), PhotoThroughHls(photoBgr));
    const std::vector<uint8_t> simulated = imagePixels(image);

    // Saved through the tool's file manager, then opened again from it.
    runToolFileManager(
        [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
            form.Input->clear();
            QTest::keyClicks(form.Input, QStringLiteral("draped"));
            QTest::keyClick(form.Input, Qt::Key_Return);
            QApplication::processEvents();
        },
        tool->sbMFile, [] {});
    const QString saved = dir.filePath(QStringLiteral("draped.t3d"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << Messages.join('\n').toStdString();
    TMainImageForm* first = MainImageForm;
    const TGridData grid0 = data->Grids[0];
    runToolFileManager(
        [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            fmtest::doubleClick(form, QStringLiteral("draped.t3d"));
        },
        tool->sbMFile, [] {});
    ASSERT_TRUE(QTest::qWaitFor([first] { return MainImageForm && MainImageForm != first; }, 3000))
        << Messages.join('\n').toStdString();
    QApplication::processEvents();
    TMainImageForm* reopened = MainImageForm;
    ASSERT_NE(reopened->Data3D, nullptr);
    EXPECT_EQ(reopened->Data3D->GridCount, 1);
    EXPECT_EQ(reopened->Data3D->Grids[0], grid0);
    ASSERT_EQ(reopened->Data3D->Fabrics.size(), 7u);
    EXPECT_EQ(reopened->Data3D->Slots[0].FabricNo, 1);
    EXPECT_EQ(imagePixels(*reopened->iMainImage->CurrentBitmap), simulated);
    EXPECT_EQ(MainMenuForm->ActiveToolId, ti3DMapping) << "the tool opens on the 3D design";
}

} // namespace
