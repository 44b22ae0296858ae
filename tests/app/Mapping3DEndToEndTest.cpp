// The 3D mapping tool as a designer reaches it: a photograph opened, tool 26
// opened from the tool palette, a grid drawn and a point moved and undone on
// the canvas, the photograph taken again as the base after a change, a
// one-colour fabric made from the palette window and put into group 1, the
// simulation run, and the design saved and reopened as ".t3d".
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LanguageFileCopy.h"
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
#include "foundation/Tnumedit.h"
#include "viewer/ResizeCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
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
    // The frame started at zoom 1 on a photograph of one colour saved in
    // `dir`; a question that offers Yes is answered so and counted in
    // `questions`.
    void startOnPhoto(QTemporaryDir& dir, int& questions, TMainForm*& frame)
    {
        QImage photo(200, 150, QImage::Format_RGB888);
        photo.fill(QColor(0x40, 0xA0, 0x60));
        const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
        ASSERT_TRUE(photo.save(photoPath));
        SetMessageDialogHandler([this, &questions](const TMessageRequest& request) {
            Messages << request.Text;
            MessageCaptions << request.Caption;
            if (request.Buttons & mbYes) {
                ++questions;
                return mrYes;
            }
            return mrOk;
        });
        frame = StartFrame(photoPath);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QApplication::processEvents();
        ASSERT_NE(MainImageForm, nullptr);
        MainImageForm->SetZoom(1, 1);
    }
    // The tool's File button: Save As in `folder` under `name`.
    // The tool open on the photograph with one grid over most of it.
    void startWithGrid(QTemporaryDir& dir, int& questions, TMainForm*& frame)
    {
        startOnPhoto(dir, questions, frame);
        ASSERT_FALSE(HasFatalFailure());
        clickTool();
        ASSERT_NE(Menu3DForm, nullptr);
        QTest::mouseClick(Menu3DForm->sbMGrid, Qt::LeftButton);
        QTest::mouseClick(Menu3DForm->sbGDCreate, Qt::LeftButton);
        drag({ 20, 20 }, { 140, 100 });
    }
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
    void clickTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
        QApplication::processEvents();
    }
    static uint32_t pixel(TUnionBitmap& image, int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; }
    TFabric3DForm* openWithFabrics(std::initializer_list<int> entries);
    static void type(QLineEdit* edit, const QString& text);
};

TEST_F(Mapping3DEndToEndTest, GridFabricSimulationAndT3DRoundTrip)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startOnPhoto(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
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
    // whether the picture becomes the new base image, in a box titled as a
    // question.
    MessageCaptions.clear();
    clickTool();
    ASSERT_NE(MainMenuForm->ActiveToolId, ti3DMapping);
    clickTool();
    ASSERT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(MessageCaptions, QStringList { QStringLiteral("Confirm") });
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
    saveAs(tool->sbMFile, dir.path(), QStringLiteral("draped"));
    const QString saved = dir.filePath(QStringLiteral("draped.t3d"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << Messages.join('\n').toStdString();
    const TGridData grid0 = data->Grids[0];
    ASSERT_NE(MainImageForm->iMainImage->Mask, nullptr) << "the simulation gave the canvas a mask";
    ASSERT_TRUE(MainImageForm->MaskArea);
    // Closed, then opened again from the frame's file manager: the tool
    // opens on it and asks nothing, the design being as it was saved.
    ASSERT_TRUE(clickMenuItem(*frame, frame->FileItem, frame->FCloseItem));
    QApplication::processEvents();
    ASSERT_EQ(MainImageForm, nullptr);
    openFromFrameFileManager(dir.path(), QStringLiteral("draped.t3d"));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainImageForm != nullptr; }, 3000)) << Messages.join('\n').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(questions, 1) << "no question on a plain open";
    TMainImageForm* reopened = MainImageForm;
    ASSERT_NE(reopened->Data3D, nullptr);
    EXPECT_EQ(reopened->Data3D->GridCount, 1);
    EXPECT_EQ(reopened->Data3D->Grids[0], grid0);
    ASSERT_EQ(reopened->Data3D->Fabrics.size(), 7u);
    EXPECT_EQ(reopened->Data3D->Slots[0].FabricNo, 1);
    EXPECT_EQ(imagePixels(*reopened->iMainImage->CurrentBitmap), simulated);
    // The mask comes back in force, its button with it.
    ASSERT_NE(reopened->iMainImage->Mask, nullptr);
    EXPECT_TRUE(reopened->MaskArea);
    EXPECT_TRUE(reopened->sbMaskArea->isEnabled());
    EXPECT_TRUE(reopened->sbMaskArea->isChecked());
    EXPECT_EQ(MainMenuForm->ActiveToolId, ti3DMapping) << "the tool opens on the 3D design";
}

// Opens tool 26 on the photograph, drags a grid out and makes one-colour
// fabrics from the given palette entries on the Pattern page.
TFabric3DForm* Mapping3DEndToEndTest::openWithFabrics(std::initializer_list<int> entries)
{
    clickTool();
    EXPECT_EQ(MainMenuForm->ActiveToolId, ti3DMapping);
    TMenu3DForm* tool = Menu3DForm;
    if (!tool)
        return nullptr;
    QTest::mouseClick(tool->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(tool->sbGDCreate, Qt::LeftButton);
    drag({ 20, 20 }, { 140, 100 });
    QTest::mouseClick(tool->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = tool->FabricForm;
    fabrics->RzPageControl->setCurrentIndex(1);
    QTest::mouseClick(fabrics->sbOneColorPattern, Qt::LeftButton);
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    for (int index : entries)
        QTest::mouseClick(
            &grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(index - grid.GetTopIndex()).center());
    fabrics->RzPageControl->setCurrentIndex(0);
    return fabrics;
}

void Mapping3DEndToEndTest::type(QLineEdit* edit, const QString& text)
{
    ASSERT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
    QTest::mouseDClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

TEST_F(Mapping3DEndToEndTest, TieModeSetsTheCheckedGroupsAndSizesFollowTheCanvasUnit)
{
    QTemporaryDir dir;
    QImage photo(200, 150, QImage::Format_RGB888);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoPath));
    // No question is expected before the design is closed unsaved.
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        MessageCaptions << request.Caption;
        return request.Buttons & mbNo ? mrNo : mrOk;
    });
    TMainForm* frame = StartFrame(photoPath);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QApplication::processEvents();
    MainImageForm->SetZoom(1, 1);
    TFabric3DForm* fabrics = openWithFabrics({ 9, 10 });
    ASSERT_NE(fabrics, nullptr);
    TData3D& data = *MainImageForm->Data3D;
    ASSERT_EQ(data.Fabrics.size(), 2u);

    // Every button of the tool and its fabric window shows a picture.
    for (QWidget* window : { static_cast<QWidget*>(Menu3DForm), static_cast<QWidget*>(fabrics) })
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b != fabrics->sbSimulation && b->objectName().startsWith(QLatin1String("sb")))
                EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();

    // Tie mode on: the check group and the tie row show, reset.
    ASSERT_FALSE(fabrics->rzcgTie->isVisible());
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
    ASSERT_TRUE(fabrics->rzcgTie->isVisible());
    ASSERT_TRUE(fabrics->pnTie->isVisible());
    EXPECT_TRUE(fabrics->pnRatio2->isVisible()) << "Ratio mode";
    EXPECT_FALSE(fabrics->pnSize2->isVisible());
    EXPECT_EQ(fabrics->eRatioXTie->text(), QStringLiteral("100"));
    EXPECT_EQ(fabrics->eSmRatioTie->text(), QStringLiteral("80"));
    EXPECT_EQ(fabrics->cbFabricTie->currentIndex(), 0);
    // Groups 1 and 3 checked: the tie row sets both, group 2 keeps its values.
    QTest::mouseClick(fabrics->rzcgTieItem[0], Qt::LeftButton);
    QTest::mouseClick(fabrics->rzcgTieItem[2], Qt::LeftButton);
    type(fabrics->eRatioXTie, QStringLiteral("250"));
    type(fabrics->eRatioYTie, QStringLiteral("1001"));
    type(fabrics->eSmRatioTie, QStringLiteral("40"));
    EXPECT_EQ(fabrics->eRatioYTie->text(), QStringLiteral("100")) << "out of range shows 100";
    fabrics->cbFabricTie->setFocus();
    QTest::keyClick(fabrics->cbFabricTie, Qt::Key_Down);
    QTest::keyClick(fabrics->cbFabricTie, Qt::Key_Down);
    struct Row {
        int slot;
        int fabric;
        int ratioX;
        double shadow;
    };
    for (const Row& r : { Row { 0, 2, 250, 0.4 }, Row { 1, 0, 100, 0.8 }, Row { 2, 2, 250, 0.4 } }) {
        SCOPED_TRACE(r.slot);
        const TFabricSlot& slot = data.Slots[size_t(r.slot)];
        EXPECT_EQ(slot.FabricNo, r.fabric);
        EXPECT_EQ(slot.RatioX, r.ratioX);
        EXPECT_EQ(slot.RatioY, 100);
        EXPECT_DOUBLE_EQ(slot.SmoothRatio, r.shadow);
    }
    EXPECT_EQ(data.Slots[0].Bitmap, data.Fabrics[1].Bitmap.get());
    // A fabric letter beyond the list is refused and shows "None", in a box
    // that informs (OK alone), not one titled "Confirm".
    Messages.clear();
    MessageCaptions.clear();
    QTest::keyClick(fabrics->cbFabricTie, Qt::Key_Down);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(MessageCaptions, QStringList { QStringLiteral("Information") });
    EXPECT_EQ(fabrics->cbFabricTie->currentIndex(), 0);
    EXPECT_EQ(data.Slots[2].FabricNo, 2);
    // Tie mode off: the checks clear and the rows show the groups again.
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
    EXPECT_FALSE(fabrics->pnTie->isVisible());
    for (QCheckBox* item : fabrics->rzcgTieItem)
        EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(fabrics->eRatioX[0]->text(), QStringLiteral("250"));
    EXPECT_EQ(fabrics->eRatioX[1]->text(), QStringLiteral("100"));
    EXPECT_EQ(fabrics->eSmRatio[2]->text(), QStringLiteral("40"));
    EXPECT_EQ(fabrics->cbFabric[2]->currentIndex(), 2);
    // A row edit outside tie mode sets its own group only.
    type(fabrics->eRatioX[1], QStringLiteral("300"));
    EXPECT_EQ(data.Slots[1].RatioX, 300);
    EXPECT_EQ(data.Slots[0].RatioX, 250);

    // "Each Size" in inches: the canvas's unit button, then the size mode.
    TMainImageForm* canvas = MainImageForm;
    const int dpi = canvas->CanvasSize.DPI;
    ASSERT_GT(dpi, 0);
    auto unitTo = [canvas](int unit) {
        for (int k = 0; k < 3 && canvas->UnitType != unit; ++k)
            QTest::mouseClick(canvas->sbUnit, Qt::LeftButton);
        return int(canvas->UnitType);
    };
    ASSERT_EQ(unitTo(1), 1);
    EXPECT_EQ(fabrics->lvSelect->item(0)->text(),
        QStringLiteral("A : %1 x %2").arg(1248.0 / dpi, 0, 'f', 2).arg(1760.0 / dpi, 0, 'f', 2));
    fabrics->cbSize->setFocus();
    QTest::keyClick(fabrics->cbSize, Qt::Key_Down);
    ASSERT_EQ(data.SizeMode, 1);
    EXPECT_FALSE(fabrics->eRatioX[0]->isVisible());
    EXPECT_TRUE(fabrics->PatternEdit[7]->isVisible());
    // A fabric size typed into group 3 fills the seven that are still 0.
    type(fabrics->PatternEdit[2], QStringLiteral("2.5"));
    for (int32_t size : data.PatternSizes)
        EXPECT_EQ(size, int32_t(dpi * 2.5));
    EXPECT_EQ(fabrics->PatternEdit[0]->text(), QString::number(int32_t(dpi * 2.5) / double(dpi), 'f', 2));
    type(fabrics->ImageEdit, QStringLiteral("3"));
    EXPECT_EQ(data.ModelSize, 3 * dpi);
    // In tie mode the last checked group counts as the edited one.
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
    EXPECT_TRUE(fabrics->pnSize2->isVisible());
    EXPECT_TRUE(fabrics->PatternEditTie->isVisible());
    EXPECT_EQ(fabrics->ImageEditTie->text(), QStringLiteral("3.00"));
    QTest::mouseClick(fabrics->rzcgTieItem[4], Qt::LeftButton);
    QTest::mouseClick(fabrics->rzcgTieItem[5], Qt::LeftButton);
    type(fabrics->PatternEditTie, QStringLiteral("1"));
    EXPECT_EQ(data.PatternSizes[4], dpi);
    EXPECT_EQ(data.PatternSizes[5], dpi);
    EXPECT_EQ(data.PatternSizes[0], int32_t(dpi * 2.5));
    QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
    // Centimetres: the edits follow the next unit.
    ASSERT_EQ(unitTo(2), 2);
    EXPECT_EQ(fabrics->ImageEdit->text(), QString::number(3 * dpi * 2.54 / dpi, 'f', 2));
    EXPECT_EQ(fabrics->PatternEdit[4]->text(), QString::number(dpi * 2.54 / dpi, 'f', 2));
    // "Each Size" without a model size from a loaded design refuses to simulate.
    Messages.clear();
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
}

// The road a designer takes to a first simulation, each step that is
// missing named by its message: a letter chosen before any fabric exists,
// the pictures of the folder the photograph came from on the Pattern page,
// Simulation before a group has the fabric, then the run.
TEST_F(Mapping3DEndToEndTest, TheFabricRoadSaysWhatIsMissingUntilTheSimulationRuns)
{
    QTemporaryDir dir;
    QImage photo(200, 150, QImage::Format_RGB888);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    ASSERT_TRUE(photo.save(dir.filePath(QStringLiteral("photo.png"))));
    QImage cloth(40, 40, QImage::Format_RGB888);
    cloth.fill(QColor(0xC0, 0x30, 0x30));
    ASSERT_TRUE(cloth.save(dir.filePath(QStringLiteral("cloth.png"))));
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbNo ? mrNo : mrOk;
    });
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    openFromFrameFileManager(dir.path(), QStringLiteral("photo.png"));
    ASSERT_NE(MainImageForm, nullptr);
    MainImageForm->SetZoom(1, 1);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    clickTool();
    ASSERT_NE(Menu3DForm, nullptr);
    QTest::mouseClick(Menu3DForm->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(Menu3DForm->sbGDCreate, Qt::LeftButton);
    drag({ 20, 20 }, { 140, 100 });
    TData3D& data = *MainImageForm->Data3D;
    ASSERT_EQ(data.SlotGrids[0].Count, 1);
    QTest::mouseClick(Menu3DForm->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = Menu3DForm->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    EXPECT_FALSE(fabrics->sbSimulation->isEnabled()) << "no fabric yet";

    // Fabric A for group 1 before there is one: refused, and told how.
    Messages.clear();
    fabrics->cbFabric[0]->setFocus();
    QTest::keyClick(fabrics->cbFabric[0], Qt::Key_Down);
    EXPECT_EQ(data.Slots[0].FabricNo, 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Pattern page"))) << Messages[0].toStdString();

    // The Pattern page lists the pictures beside the photograph, of the
    // file type chosen; a double click adds one as fabric A.
    fabrics->RzPageControl->setCurrentIndex(1);
    fabrics->FilterComboBox->setFocus();
    for (int k = 0; k < 20 && !fabrics->FilterComboBox->currentText().startsWith(QStringLiteral("PNG")); ++k)
        QTest::keyClick(fabrics->FilterComboBox, Qt::Key_Down);
    ASSERT_TRUE(fabrics->FilterComboBox->currentText().startsWith(QStringLiteral("PNG")));
    QListWidget* pictures = fabrics->lvView;
    const QList<QListWidgetItem*> found = pictures->findItems(QStringLiteral("cloth.png"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << fabrics->CurrentFolder.toStdString();
    pictures->scrollToItem(found[0]);
    const QPoint onCloth = pictures->visualItemRect(found[0]).center();
    QTest::mouseClick(pictures->viewport(), Qt::LeftButton, Qt::NoModifier, onCloth);
    QTest::mouseDClick(pictures->viewport(), Qt::LeftButton, Qt::NoModifier, onCloth);
    ASSERT_EQ(data.Fabrics.size(), 1u) << Messages.join('\n').toStdString();
    fabrics->RzPageControl->setCurrentIndex(0);

    // Simulation while no group has a fabric: nothing runs, and the message
    // says what to choose.
    const std::vector<uint8_t> before = imagePixels(image);
    Messages.clear();
    ASSERT_TRUE(fabrics->sbSimulation->isEnabled());
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Group page"))) << Messages[0].toStdString();
    EXPECT_EQ(imagePixels(image), before);

    // Fabric A on group 1: the cells take the cloth.
    Messages.clear();
    fabrics->cbFabric[0]->setFocus();
    QTest::keyClick(fabrics->cbFabric[0], Qt::Key_Down);
    ASSERT_EQ(data.Slots[0].FabricNo, 1);
    QTest::mouseClick(fabrics->sbSimulation, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const uint32_t inCell = pixel(image, 60, 50);
    EXPECT_NE(inCell, PhotoColour);
    EXPECT_GT(inCell & 0xFF, (inCell >> 8) & 0xFF) << "red cloth in the cell";
}

// A ".t3d" that is open already is not opened a second time: the tool's
// File button and the frame's file manager make its window the active one,
// and nothing asks about the 3D image of a design that did not change.
TEST_F(Mapping3DEndToEndTest, OpeningAnOpenT3dActivatesItsWindow)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startWithGrid(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    saveAs(Menu3DForm->sbMFile, dir.path(), QStringLiteral("draped"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("draped.t3d"))));
    TMainImageForm* design = MainImageForm;
    ASSERT_EQ(design->FileName, QStringLiteral("draped.t3d"));
    ASSERT_EQ(frame->ClientArea->subWindowList().size(), 1);

    // A second design in front, then the file chosen by the 3D tool's File
    // button and by the frame's file manager.
    newDesign(*frame, 24);
    ASSERT_NE(MainImageForm, design);
    openFromFrameFileManager(dir.path(), QStringLiteral("draped.t3d"));
    EXPECT_EQ(MainImageForm, design);
    EXPECT_EQ(frame->ClientArea->subWindowList().size(), 2);
    clickTool();
    ASSERT_NE(Menu3DForm, nullptr);
    runToolFileManager(
        [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            fmtest::doubleClick(form, QStringLiteral("draped.t3d"));
        },
        Menu3DForm->sbMFile, [] {});
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(MainImageForm, design);
    EXPECT_EQ(frame->ClientArea->subWindowList().size(), 2);
    EXPECT_EQ(questions, 0) << Messages.join('\n').toStdString();
}

// Ctrl+F4 closes the design while the keyboard is in the fabric window, on
// its list as in one of its fields: it is no key a field types.
TEST_F(Mapping3DEndToEndTest, CtrlF4ClosesTheDesignFromTheFabricWindow)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startOnPhoto(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    newDesign(*frame, 24);
    ASSERT_EQ(frame->MDIChildCount(), 2);
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return request.Buttons & mbNo ? mrNo : mrOk;
    });
    for (const bool tie : { false, true }) {
        SCOPED_TRACE(tie ? "a field of the tie row" : "a group's fabric list");
        TFabric3DForm* fabrics = openWithFabrics({ 9 });
        ASSERT_NE(fabrics, nullptr);
        if (tie)
            QTest::mouseClick(fabrics->sbTie, Qt::LeftButton);
        QWidget* field = tie ? static_cast<QWidget*>(fabrics->eRatioXTie) : static_cast<QWidget*>(fabrics->cbFabric[0]);
        const int open = frame->MDIChildCount();
        ASSERT_GT(open, 0);
        ASSERT_TRUE(field->isVisible() && field->isEnabled());
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
        // The window the click landed in takes the keyboard, as on a desktop.
        QApplication::setActiveWindow(field->window());
        field->setFocus(Qt::MouseFocusReason);  // as the click gives it on a desktop
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(frame->MDIChildCount(), open - 1);
    }
}

// A name typed as the tool's file manager opens, then Save: the design is
// written under it as ".t3d".
TEST_F(Mapping3DEndToEndTest, SaveWritesANameTypedWithoutSaveAs)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startWithGrid(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    runToolFileManager(
        [&dir](TFileManagerForm& form) {
            fmtest::typeFolder(form, dir.path());
            ASSERT_TRUE(form.rztbSave->isEnabled());
            QTest::mouseClick(form.Input, Qt::LeftButton);
            QTest::keyClicks(form.Input, QStringLiteral("typed"));
            QTest::mouseClick(form.rztbSave, Qt::LeftButton);
            QApplication::processEvents();
        },
        Menu3DForm->sbMFile, [] {});
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("typed.t3d")))) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("typed.t3d"));
    EXPECT_EQ(questions, 0) << Messages.join('\n').toStdString();
}

// The File button leaves the page it was on: the window shrinks to its
// button row and no page button stays down.
TEST_F(Mapping3DEndToEndTest, TheFileButtonLeavesThePageAndShrinksTheWindow)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startOnPhoto(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    clickTool();
    ASSERT_NE(Menu3DForm, nullptr);
    QApplication::processEvents();
    const int bare = Menu3DForm->height();
    QTest::mouseClick(Menu3DForm->sbMGrid, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_GT(Menu3DForm->height(), bare);
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QTest::mouseClick(Menu3DForm->sbMFile, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_LE(Menu3DForm->height(), bare);
    EXPECT_FALSE(Menu3DForm->sbMGrid->isChecked());
}

// Resizing a canvas under 3D grids asks whether the picture becomes the new
// base image: a question, titled as one.
TEST_F(Mapping3DEndToEndTest, ResizingUnderGridsAsksInABoxTitledAsAQuestion)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startWithGrid(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(MainImageForm->Data3D, nullptr);
    MessageCaptions.clear();
    frame->ExecModal = [](QDialog& shown) {
        auto* dialog = qobject_cast<TResizeCanvasForm*>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::mouseDClick(dialog->edNSResolution, Qt::LeftButton);
        dialog->edNSResolution->selectAll();
        QTest::keyClicks(dialog->edNSResolution, QStringLiteral("320"));
        QTest::keyClick(dialog->edNSResolution, Qt::Key_Return);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return dialog->result();
    };
    ASSERT_TRUE(clickMenuItem(*frame, frame->FileItem, frame->FResizeCanvasItem));
    QApplication::processEvents();
    EXPECT_NE(MainImageForm->iMainImage->CurrentBitmap->Width, 200) << "resized";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(MessageCaptions, QStringList { QStringLiteral("Confirm") });
    // The design closes unsaved.
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
}

// The fabric window's caption, group count, "None" fabric and the tie
// button's caption and hint come from the language file: changed there,
// the window shows the changed texts.
TEST_F(Mapping3DEndToEndTest, FabricWindowTextsFollowTheLanguageFile)
{
    QTemporaryDir dir;
    int questions = 0;
    TMainForm* frame = nullptr;
    startOnPhoto(dir, questions, frame);
    ASSERT_FALSE(HasFatalFailure());
    LanguageFileCopy language;
    ASSERT_NO_FATAL_FAILURE(language.Make(scratch));
    LanguageFileCopy::ChangeItem(QStringLiteral("Fabric3D"), 37, QStringLiteral("Groups now %1"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Fabric3D"), 38, QStringLiteral("No fabric"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Fabric3D"), 39, QStringLiteral("Fabrics chosen"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Fabric3D"), 40, QStringLiteral("Bind"));
    LanguageFileCopy::ChangeItem(QStringLiteral("Fabric3D"), 41, QStringLiteral("Bind the ticked groups"));
    clickTool();
    ASSERT_NE(Menu3DForm, nullptr);
    QTest::mouseClick(Menu3DForm->sbMGrid, Qt::LeftButton);
    QTest::mouseClick(Menu3DForm->sbGDCreate, Qt::LeftButton);
    drag({ 20, 20 }, { 140, 100 });
    QTest::mouseClick(Menu3DForm->sbMFabric, Qt::LeftButton);
    TFabric3DForm* fabrics = Menu3DForm->FabricForm;
    ASSERT_NE(fabrics, nullptr);
    EXPECT_EQ(fabrics->windowTitle(), QStringLiteral("Fabrics chosen"));
    EXPECT_EQ(fabrics->lbGroupCount->text(), QStringLiteral("Groups now 1"));
    EXPECT_EQ(fabrics->cbFabric[0]->itemText(0), QStringLiteral("No fabric"));
    EXPECT_EQ(fabrics->sbTie->text(), QStringLiteral("Bind"));
    EXPECT_EQ(fabrics->sbTie->toolTip(), QStringLiteral("Bind the ticked groups"));
    clickTool();
    SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
}

} // namespace
