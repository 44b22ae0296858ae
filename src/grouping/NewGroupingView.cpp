// The workspace view: zoom ladder, scroll bars, Ctrl-drag panning, the
// Image / Original switch.
#include "grouping/NewGrouping_F.h"

#include "foundation/StatusBar.h"
#include "grouping/ZoomLadder.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>

// ---- zoom -----------------------------------------------------------------------------------

void TNewGroupingForm::ZoomTrackBarChange()
{
    // The handler moves the view first and writes the status text afterwards. ApplyZoom also sets
    // the slider again through SyncZoomTrackBar, which does so with its signals blocked, so the
    // move does not come back here.
    const TZoomStep step = ZoomLadderStep(ZoomTrackBar->value());
    ApplyZoom(step.In, step.Out);
    const QString text = ZoomLadderText(step.In, step.Out);
    ZoomTrackBar->setToolTip(text);
    gbStatusBar->Panels[2].Text = QStringLiteral("Zoom : ") + text;
    gbStatusBar->update();
}

// Only a changed ratio reaches the view, but the zoom text and scroll ranges are refreshed on
// every call, so they also catch up when the bitmap changed and the zoom did not. screenPoint is
// in screen coordinates and is mapped into the view before it is handed to SetZoom; without it
// SetZoom gets no anchor.
void TNewGroupingForm::ApplyZoom(int zoomIn, int zoomOut, const QPoint* screenPoint)
{
    if (zoomIn != Image->ZoomIn || zoomOut != Image->ZoomOut) {
        if (screenPoint) {
            const QPoint at = Image->mapFromGlobal(*screenPoint);
            Image->SetZoom(zoomIn, zoomOut, &at);
        } else {
            Image->SetZoom(zoomIn, zoomOut);
        }
        Image->Invalidate();
        SyncZoomTrackBar();
    }
    UpdateZoomText();
    UpdateScrollRanges();
}

// The code packs both halves of the ratio as in * 100 + out: 301 splits into 3 and 1. The out part
// must therefore stay below 100.
void TNewGroupingForm::ZoomAtCursor(int code)
{
    wheelCursorPos = QCursor::pos();
    ApplyZoom(code / 100, code % 100, &wheelCursorPos);
}

void TNewGroupingForm::UpdateZoomText()
{
    ZoomEdit->setText(ZoomLadderText(Image->ZoomIn, Image->ZoomOut));
}

// A ratio that is not on the ladder gives a negative position, and the slider then stays where it
// was. The blocker keeps setValue from emitting a change that would start another zoom.
void TNewGroupingForm::SyncZoomTrackBar()
{
    const int position = ZoomLadderPosition(Image->ZoomIn, Image->ZoomOut);
    if (position < 0)
        return;
    const QSignalBlocker quiet(ZoomTrackBar);
    ZoomTrackBar->setValue(position);
}

// Ranges depend on the working picture's size, the panel's size and the zoom, so this has to run
// after any of them changes. With no working picture both sizes count as 0.
void TNewGroupingForm::UpdateScrollRanges()
{
    const TUnionBitmap* bitmap = imageBitmap.get();
    const int width = bitmap ? bitmap->Width : 0;
    const int height = bitmap ? bitmap->Height : 0;
    const auto set = [](QScrollBar* bar, const TScrollRange& range) {
        bar->setMaximum(range.Maximum);
        bar->setSingleStep(range.SmallChange);
        bar->setPageStep(range.LargeChange);
    };
    set(sbHorz, ZoomScrollRange(width, pnImage->width(), Image->ZoomIn, Image->ZoomOut));
    set(sbVert, ZoomScrollRange(height, pnImage->height(), Image->ZoomIn, Image->ZoomOut));
}

void TNewGroupingForm::ExecuteCommand(const QString& name)
{
    const int position = ZoomLadderPosition(Image->ZoomIn, Image->ZoomOut);
    // -1 means no step to take. At position 0 ZoomOut leaves it so, as ZoomIn does on the last
    // step, and off the ladder neither command moves.
    int next = -1;
    if (name == QLatin1String("ZoomIn") && position >= 0 && position + 1 < ZoomLadderSize)
        next = position + 1;
    else if (name == QLatin1String("ZoomOut") && position > 0)
        next = position - 1;
    if (next >= 0) {
        const TZoomStep step = ZoomLadderStep(next);
        // Packed the way ZoomAtCursor takes it apart again.
        ZoomAtCursor(step.In * 100 + step.Out);
    }
    if (name == QLatin1String("Undo") && UndoBtn->isEnabled())
        UndoBtnClick();
    else if (name == QLatin1String("Redo") && RedoBtn->isEnabled())
        RedoBtnClick();
}

// The tests mirror those in ExecuteCommand, so the two must be changed together. Any name not
// tested here is answered with true.
bool TNewGroupingForm::TakesCommand(const QString& name)
{
    const int position = ZoomLadderPosition(Image->ZoomIn, Image->ZoomOut);
    if (name == QLatin1String("ZoomIn"))
        return position >= 0 && position + 1 < ZoomLadderSize;
    if (name == QLatin1String("ZoomOut"))
        return position > 0;
    if (name == QLatin1String("Undo"))
        return UndoBtn->isEnabled();
    if (name == QLatin1String("Redo"))
        return RedoBtn->isEnabled();
    return true;
}

// ---- scrolling and panning -------------------------------------------------------------------

void TNewGroupingForm::MainImageMouseWheel(Qt::KeyboardModifiers, int delta)
{
    // A positive delta moves the picture position up: from 300, a delta of 120 leads to 180.
    Image->SetPosition(Image->PositionX, Image->PositionY - delta);
}

// The wheel anywhere over the workspace scrolls its image, as the frame's
// wheel scrolls the design.
void TNewGroupingForm::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps Qt from passing it on to the parent widget, even when a purely
    // sideways turn gives a zero y and nothing scrolls.
    event->accept();
    if (const int delta = event->angleDelta().y())
        MainImageMouseWheel(event->modifiers(), delta);
}

void TNewGroupingForm::imagePositionChange()
{
    // The bars only follow the view here. Blocking their signals keeps the new values from being
    // sent back as another scroll request.
    const QSignalBlocker quietH(sbHorz);
    const QSignalBlocker quietV(sbVert);
    sbHorz->setValue(Image->PositionX);
    sbVert->setValue(Image->PositionY);
}

QPoint TNewGroupingForm::toBitmap(int x, int y) const
{
    return QPoint(Image->CanvasToBitmapX(x), Image->CanvasToBitmapY(y));
}

// Tests a point in bitmap coordinates, such as toBitmap returns, against the bitmap now shown. The
// far edges are excluded: a width of 100 takes x from 0 to 99. With no bitmap shown, no point is
// inside.
bool TNewGroupingForm::inside(QPoint p) const
{
    const TUnionBitmap* shown = Image->CurrentBitmap;
    return shown && p.x() >= 0 && p.y() >= 0 && p.x() < shown->Width && p.y() < shown->Height;
}

// ---- Image / Original ------------------------------------------------------------------------

void TNewGroupingForm::RadioOriginalClick()
{
    sbExit->hide();
    // The original has to be set here because the Original branch of SwitchImageView leaves the
    // bitmap alone, while its Image branch sets the working picture itself.
    Image->setCurrentBitmap(originalBitmap.get());
    Image->Invalidate();
    SwitchImageView();
}

void TNewGroupingForm::RadioImageClick()
{
    sbExit->hide();
    SwitchImageView();
}

// The branch follows the state of RadioOriginal, so the radio buttons must have changed before
// this is called. The function mode and the button states saved on the way to Original are what
// the way back restores.
void TNewGroupingForm::SwitchImageView()
{
    if (RadioOriginal->isChecked()) {
        // The mode must be read before the next line overwrites it with fmNone.
        savedFunctionMode = functionMode.GetMode();
        functionMode.SetMode(fmNone);
        hidePanels();
        ColorInImagePanel->hide();
        // The function buttons are parked as they were; the Image view gives
        // them back as the workspace then stands.
        functionButtonsEnabled_.clear();
        // States are stored in the order of functionButtons_, and the way back pairs them by
        // index.
        for (QAbstractButton* button : functionButtons_) {
            functionButtonsEnabled_.push_back(button->isEnabled());
            button->setEnabled(false);
        }
        if (colorPreviewOn)
            restorePreviewLook(false);
        return;
    }
    functionMode.SetMode(savedFunctionMode);
    showModePanel(savedFunctionMode);
    // With nothing parked the loop does not run and the buttons keep their state. The lines below
    // adjust single buttons and so must come after it.
    for (size_t i = 0; i < functionButtons_.size() && i < functionButtonsEnabled_.size(); ++i)
        functionButtons_[i]->setEnabled(functionButtonsEnabled_[i]);
    functionButtonsEnabled_.clear();
    // Once the picture has a colour list, these four are enabled whatever state was parked for
    // them.
    if (!imageColors.empty()) {
        for (QToolButton* b : { fileteringButton, colorChangeBtn, workAreaBitBtn, sbInitHalftone })
            b->setEnabled(true);
        ColorInImagePanel->show();
    }
    // The colour preview keeps its three buttons off until it is left.
    blurButton->setEnabled(!colorPreviewOn);
    sbInitGrouping->setEnabled(!colorPreviewOn);
    // Has to follow the block above, which may just have enabled this button.
    if (colorPreviewOn)
        colorChangeBtn->setEnabled(false);
    pointerOutside = true;
    Image->setCurrentBitmap(imageBitmap.get());
    if (colorPreviewOn)
        restorePreviewLook(true);
    Image->Invalidate();
}
