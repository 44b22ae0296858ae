// The work-area list and the capture edit window as a user reaches them: a
// design whose layer holds a block, the block selected by a Ctrl+click on
// the layer's cell in the layer window, View > WorkArea > Load showing the
// list, New storing the work area, a double click making it the design's
// work area again, the popup's Delete and Exit; Capture > Insert and then
// Edit... showing the piece with its rectangle and colours.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "imaging/WorkArea.h"
#include "viewer/CaptureData.h"
#include "viewer/CaptureEdit.h"
#include "viewer/Layer_f.h"
#include "viewer/WindowLibForm.h"
#include "views/VQDezudezImage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

namespace workareae2e {

using namespace lumora::test;

class WorkAreaListEndToEndTest : public FreshAccountTest {
protected:
    // A 256-colour design of background index 1 with a block of index 20
    // at (40, 30) - (69, 49), and the block selected from the layer window.
    void start()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        design = MainImageForm;
        TUnionBitmap& image = *design->iMainImage->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x)
                row[x] = x >= 40 && x < 70 && y >= 30 && y < 50 ? 20 : 1;
            image.WriteLine(y);
        }
        image.EndLineAccess();
        design->iMainImage->Invalidate();
        QApplication::processEvents();
        if (!LayerForm || !LayerForm->isVisible()) {
            ASSERT_TRUE(clickMenuItem(*frame, frame->ViewItem, frame->VLayerItem));
        }
        ASSERT_TRUE(LayerForm && LayerForm->isVisible());
        QWidget* cells = LayerForm->LayerGrid->viewport();
        QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, LayerForm->CellRect(0, 1).center());
        ASSERT_TRUE(design->WorkArea->Mask);
        ASSERT_EQ(design->WorkArea->Bounds, QRect(40, 30, 30, 20));
    }

    bool loadItemChecked()
    {
        const bool open = openMenu(*frame, frame->ViewItem);
        const bool checked = open && frame->ReOpen1->isChecked();
        closeMenus();
        return checked;
    }

    void clickLoad() { ASSERT_TRUE(clickSubmenuItem(*frame, frame->ViewItem, {frame->WorkArea1}, frame->ReOpen1)); }

    TMainForm* frame = nullptr;
    TMainImageForm* design = nullptr;
};

TEST_F(WorkAreaListEndToEndTest, StoredWorkAreasComeBackOnTheDesignAndLeaveTheList)
{
    start();
    clickLoad();
    ASSERT_NE(WindowLibForm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowLibForm));
    EXPECT_TRUE(loadItemChecked());
    EXPECT_FALSE(WindowLibForm->SpeedButton4->isEnabled());

    // New stores the block's work area, its caption in the design's unit.
    QTest::mouseClick(WindowLibForm->SpeedButton3, Qt::LeftButton);
    QListWidget* list = WindowLibForm->WindowListView;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(),
        TWindowLibForm::SizeCaption(30, 20, design->UnitType, design->CanvasSize.DPI));
    EXPECT_TRUE(WindowLibForm->Label1->text().endsWith(QStringLiteral(" 1")));

    // A double click makes it the design's work area, at the top-left.
    QWidget* items = list->viewport();
    const QPoint stored = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(items, Qt::LeftButton, Qt::NoModifier, stored);
    QTest::mouseDClick(items, Qt::LeftButton, Qt::NoModifier, stored);
    QApplication::processEvents();
    EXPECT_EQ(design->WorkArea->Bounds, QRect(0, 0, 30, 20));

    // Another work area stored, then the first deleted from the popup.
    QTest::mouseClick(LayerForm->LayerGrid->viewport(), Qt::LeftButton, Qt::ControlModifier,
        LayerForm->CellRect(0, 1).center());
    QTest::mouseClick(WindowLibForm->SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, first, items->mapToGlobal(first));
    QApplication::sendEvent(items, &menuRequest);
    QMenu* popup = WindowLibForm->WindowlinIndex;
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(popup, WindowLibForm->delete1));
    QApplication::processEvents();
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(WindowLibForm->Entries.size(), 1u);

    // Read with the remaining one chosen, the block selected again first.
    QTest::mouseClick(LayerForm->LayerGrid->viewport(), Qt::LeftButton, Qt::ControlModifier,
        LayerForm->CellRect(0, 1).center());
    ASSERT_EQ(design->WorkArea->Bounds, QRect(40, 30, 30, 20));
    list->setCurrentRow(-1);
    QTest::mouseClick(items, Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(WindowLibForm->Read->isEnabled());
    QTest::mouseClick(WindowLibForm->Read, Qt::LeftButton);
    EXPECT_EQ(design->WorkArea->Bounds, QRect(0, 0, 30, 20));

    // Exit hides the list and takes the check mark off; Load brings it back
    // with its entry, and Load again hides it.
    QTest::mouseClick(WindowLibForm->Exit, Qt::LeftButton);
    EXPECT_FALSE(WindowLibForm->isVisible());
    EXPECT_FALSE(loadItemChecked());
    clickLoad();
    EXPECT_TRUE(WindowLibForm->isVisible());
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(loadItemChecked());
    clickLoad();
    EXPECT_FALSE(WindowLibForm->isVisible());
    EXPECT_FALSE(loadItemChecked());
}

TEST_F(WorkAreaListEndToEndTest, CaptureEditShowsTheInsertedPieceWithItsRectangleAndColours)
{
    start();
    CaptureList.clear();
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->CInsertItem));
    ASSERT_EQ(CaptureList.size(), 1u);
    RGBQUAD colours[256] {};
    CaptureList[0]->Image->GetPalette(0, 256, colours);

    bool shown = false;
    frame->ExecModal = [&](QDialog& dialog) {
        auto* edit = qobject_cast<TCaptureEditForm*>(&dialog);
        if (!edit)
            return int(QDialog::Rejected);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(edit->ListNumber->count(), 1);
        EXPECT_EQ(edit->ImageCount->text(), "1");
        EXPECT_EQ(edit->Label7->text(), "(40, 30)");
        EXPECT_EQ(edit->Label8->text(), "(70, 50)");
        const QImage picture = edit->PieceImage1->grab().toImage();
        EXPECT_EQ(picture.pixel(5, 5), qRgb(colours[20].red, colours[20].green, colours[20].blue));
        // Zoomed in by the track bar's keys.
        edit->ZoomInOut->setFocus();
        QTest::keyClick(edit->ZoomInOut, Qt::Key_End);
        EXPECT_EQ(edit->PieceImage1->ZoomIn, 16);
        QTest::mouseClick(edit->Close, Qt::LeftButton);
        shown = true;
        return dialog.result();
    };
    ASSERT_TRUE(clickMenuItem(*frame, frame->CaptureItem, frame->CEditItem));
    EXPECT_TRUE(shown);
    // The pieces stay as they were.
    EXPECT_EQ(CaptureList.size(), 1u);
    CaptureList.clear();
}

} // namespace workareae2e
