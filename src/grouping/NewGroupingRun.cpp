// The workspace's operations on its image: grouping, halftone, the
// grouped-image test, undo and redo, and Finish into a new canvas.
#include "grouping/NewGrouping_F.h"

#include "colour/Palette.h"
#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "grouping/ColorGrouping.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitColor.h"
#include "tools/MainMenu.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

// The spread of the last halftone run, kept for the next opening.
float diffusionLossFactor = 0.2f;

namespace {

constexpr int TxtUndoLeavesPreview = 62, TxtRedoLeavesPreview = 63;
constexpr int FinishColors = 250;

// A new canvas window is shrunk, never grown, to its image plus a scroll
// bar and a small margin.
void shrinkToImage(QWidget& canvas, int width, int height, int barWidth, int barHeight)
{
    const QSize client = canvas.size();
    const QSize wanted(
        std::min(client.width(), barWidth + width + 4), std::min(client.height(), barHeight + height + 4));
    if (wanted == client)
        return;
    QWidget* frame = canvas.parentWidget();
    if (frame && frame->inherits("QMdiSubWindow"))
        frame->resize(frame->size() - (client - wanted));
    else
        canvas.resize(wanted);
}

} // namespace

// ---- grouping and halftone -------------------------------------------------------------------

void TNewGroupingForm::sbGroupingClick()
{
    if (!imageBitmap)
        return;
    TWaitCursor wait;
    if (!groupingColors.empty())
        lastGroupingColors = groupingColors;
    RecordStep(NewGrouingUndo::kGrouping, false);
    groupingDone = GroupImageColors(*imageBitmap, groupingColors, progress.get());
    if (!halftoneSourceReady)
        halftoneSourceReady = SoftenImage(*originalBitmap, *halftoneSourceBitmap);
    Image->Invalidate();
    if (groupingDone) {
        showGroupedLook(true);
        groupingDone = false;
    }
}

void TNewGroupingForm::sbHalftoneClick()
{
    if (!imageBitmap)
        return;
    TWaitCursor wait;
    diffusionLossFactor = 1.0f - float(tbDiffusionLoss->value()) * 0.1f;
    RecordStep(NewGrouingUndo::kHalftone, colorPreviewOn);
    TUnionBitmap& target = colorPreviewOn ? *previewBackupBitmap : *imageBitmap;
    // Halftone before any grouping: the softened source is made here.
    if (!halftoneSourceReady)
        halftoneSourceReady = SoftenImage(*originalBitmap, *halftoneSourceBitmap);
    HalftoneImage(target, *halftoneSourceBitmap, workArea.get(), halftoneColors, diffusionLossFactor);
    ClearColorList(halftoneColors, halftoneColorShapes);
    // The preview shows the backup's pixels: it is built again from them.
    if (colorPreviewOn)
        ShowColorPreview(false);
    Image->Invalidate();
}

void TNewGroupingForm::enableGroupedButtons(bool grouped)
{
    for (QToolButton* b : { fileteringButton, colorChangeBtn, workAreaBitBtn, sbInitHalftone })
        b->setEnabled(grouped);
    blurButton->setEnabled(true);
    sbInitGrouping->setEnabled(true);
}

// The "Color In Image" list belongs to a grouped image: it is made again
// from the image whenever the image is found grouped, and emptied whenever
// it is not, so that no later road (the Image view among them) offers the
// grouped tools on a list of colours the image no longer holds.
void TNewGroupingForm::showGroupedLook(bool grouped)
{
    if (!grouped) {
        hidePanels();
        ColorInImagePanel->hide();
        sbExit->hide();
        ClearColorList(imageColors, imageColorShapes);
        enableGroupedButtons(false);
        return;
    }
    // Under the colour preview the list carries the designer's choice and the
    // view shows a masked copy: the list stays as it is.
    if (!colorPreviewOn) {
        ClearColorList(imageColors, imageColorShapes);
        CollectImageColors();
    }
    ColorInImagePanel->show();
    enableGroupedButtons(true);
}

void TNewGroupingForm::RecordStep(int kind, bool flag)
{
    undo->Push(kind, flag);
    UndoBtn->setEnabled(true);
    // A new step drops the steps that were undone.
    RedoBtn->setEnabled(false);
}

bool TNewGroupingForm::CheckGroupedImage()
{
    if (!imageBitmap)
        return false;
    const int colours = CountRowColors(*imageBitmap, imageBitmap->Height / 2, GroupedRowColorLimit);
    if (colours < 0 || colours > GroupedRowColorLimit) {
        showGroupedLook(false);
        return false;
    }
    showGroupedLook(true);
    halftoneSourceReady = true;
    return true;
}

// ---- undo and redo ---------------------------------------------------------------------------

// With the colour preview on, a step made outside it cannot be taken back
// before the preview is left: the user is asked to leave it.
bool TNewGroupingForm::leavePreviewAsked(int textItem)
{
    if (askInformation(textItem, mbYes | mbNo) != mrYes)
        return false;
    returnPreviewBtnClick();
    return true;
}

bool TNewGroupingForm::changesGroupedState(int kind)
{
    return kind == NewGrouingUndo::kGrouping || kind == NewGrouingUndo::kBlur;
}

// Takes the step back or does it again; -1 when it waits for the colour
// preview to be left.
int TNewGroupingForm::applyHistoryStep(bool redo)
{
    const bool stepFlag = undo->FlagAt(undo->Current() + (redo ? 1 : 0));
    if (colorPreviewOn && !stepFlag) {
        leavePreviewAsked(redo ? TxtRedoLeavesPreview : TxtUndoLeavesPreview);
        return -1;
    }
    const int kind = redo ? undo->Redo(stepFlag) : undo->Undo(stepFlag);
    // A step made under the preview changed the full image behind it.
    if (!colorPreviewOn && stepFlag)
        imageBitmap->CopyTilesFrom(*previewBackupBitmap, gdi::SRCCOPY);
    else if (colorPreviewOn)
        ShowColorPreview(false);
    Image->Invalidate();
    return kind;
}

void TNewGroupingForm::UndoBtnClick()
{
    if (!undo || !undo->CanUndo())
        return;
    LeaveFunctionMode();
    functionMode.SetMode(fmUndo);
    const int kind = applyHistoryStep(false);
    Image->setCursor(Qt::ArrowCursor);
    if (kind < 0)
        return;
    // A grouping or a blur taken back may leave a grouped image or not.
    if (!colorPreviewOn && changesGroupedState(kind) && CheckGroupedImage() && !undo->CanUndo())
        showGroupedLook(false);
    RedoBtn->setEnabled(true);
    if (!undo->CanUndo()) {
        UndoBtn->setEnabled(false);
        halftoneSourceReady = false;
        functionMode.SetMode(fmNone);
    }
}

void TNewGroupingForm::RedoBtnClick()
{
    if (!undo || !undo->CanRedo())
        return;
    LeaveFunctionMode();
    functionMode.SetMode(fmRedo);
    const int kind = applyHistoryStep(true);
    Image->setCursor(Qt::ArrowCursor);
    if (kind < 0)
        return;
    if (!colorPreviewOn && kind == NewGrouingUndo::kGrouping)
        CheckGroupedImage();
    else if (!colorPreviewOn && kind == NewGrouingUndo::kBlur)
        showGroupedLook(false);
    UndoBtn->setEnabled(true);
    if (!undo->CanRedo()) {
        RedoBtn->setEnabled(false);
        functionMode.SetMode(fmNone);
    }
}

// ---- Finish ----------------------------------------------------------------------------------

void TNewGroupingForm::BtnFinish256Click()
{
    finishInto(8);
}

void TNewGroupingForm::BtnFinishClick()
{
    if (!CheckGroupedImage()) {
        // Not a grouped image: only the close question.
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
        return;
    }
    finishInto(24);
}

bool TNewGroupingForm::finishInto(int bitsPerPixel)
{
    if (!imageBitmap || !MainForm)
        return false;
    if (colorPreviewOn)
        imageBitmap->CopyTilesFrom(*previewBackupBitmap, gdi::SRCCOPY);
    TMainImageForm* source = MainImageForm;
    CanvasSizeInfo size = source ? source->CanvasSize : CanvasSizeInfo {};
    SetCanvasSize(size, pkCustom, imageBitmap->Width, imageBitmap->Height);
    if (FrameTools.ClearColourSpread)
        FrameTools.ClearColourSpread();
    TWaitCursor wait;

    // The 256-colour result: at most 250 colours, reduced on a copy so that
    // a failure leaves the workspace as it was.
    TUnionBitmap reduced;
    if (bitsPerPixel == 8
        && (!reduced.Create(imageBitmap->Width, imageBitmap->Height, nullptr, 24)
            || !reduced.CopyTilesFrom(*imageBitmap, gdi::SRCCOPY)
            || !reduced.ChangeColorResolution(8, kit::ColorResOptimizedPalette, FinishColors, nullptr))) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    TMessageCode code = NoError;
    TMainImageForm* canvas = MainForm->NewResultCanvas(size, bitsPerPixel, code);
    if (!canvas) {
        ShowMessageCode(code, mbOK);
        return false;
    }
    TUnionBitmap* layer = canvas->iMainImage->CurrentBitmap;
    if (bitsPerPixel == 8) {
        RGBQUAD quads[256] {};
        reduced.GetPalette(0, 256, quads);
        layer->SetPalette(0, 256, quads);
        layer->CopyTilesFrom(reduced, gdi::SRCCOPY);
        // The reduced colours go to entries 2..251 and every pixel moves up
        // by 2 with them, so that each shows its own colour.
        canvas->SetImagePalette(quads, true);
        canvas->findUsedColor(true);
        layer->SetPalette(0, 256, quads);
    } else {
        layer->CopyTilesFrom(*imageBitmap, gdi::SRCCOPY);
    }
    layer->MarkAllChanged();
    canvas->InitFullView();
    // The new window's palette was filled after the window was made: its
    // views (canvas, palette window, pen preview) take it as it is now.
    RefreshImageAndPalette();
    shrinkToImage(*canvas, imageBitmap->Width, imageBitmap->Height, sbVert->width(), sbHorz->height());

    canClose = true;
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
    return true;
}
