// The view buttons of the document window, its scroll bars, the keyboard
// zoom, fitting the design to the window and the window's timers.
#include "viewer/MainImage.h"

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "files/SaveCommands.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <array>
#include <cmath>

// One flag for the whole program, shared by every document window. sbRulerClick sets it when
// switching the ruler off also took the guides away, and reads it when the ruler comes back to
// decide whether to show them again.
bool GuidesHiddenWithRuler = false;

namespace {

// The zoom codes of the keys and of fitting, smallest first.
constexpr std::array<int, 17> ZoomCodes = { 116, 112, 108, 106, 104, 103, 102, 203, 101, 302, 201, 301, 401, 601, 801,
    1201, 1601 };
// Runs in step with ZoomCodes: the ratio at a place belongs to the code at the same place, where a
// code is zoom in times 100 plus zoom out. Code 203 is 2/3 and stands beside 0.66, 1601 is 16/1
// and stands beside 16. Both arrays must keep the same length and rising order, because
// FitZoomCode uses a place found here as an index into ZoomCodes.
constexpr std::array<float, 17> FitRatios = { 0.06f, 0.08f, 0.125f, 0.16f, 0.25f, 0.33f, 0.5f, 0.66f, 1.0f, 1.5f,
    2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f };

// The place of a pair among ZoomCodes for the zoom keys; from 4/1 up any
// zoom out counts. -1 when not there.
int keyZoomIndex(int zoomIn, int zoomOut)
{
    for (int i = 0; i < int(ZoomCodes.size()); ++i) {
        // Splits a code back into its pair: 203 gives 2 and 3, 1601 gives 16 and 1.
        const int in = ZoomCodes[size_t(i)] / 100, out = ZoomCodes[size_t(i)] % 100;
        // From 4 up each zoom in occurs once in the table, so it identifies the entry alone; below
        // that 1/2 and 1/3 differ only in the zoom out.
        if (in == zoomIn && (in >= 4 || out == zoomOut))
            return i;
    }
    return -1;
}

void hideTempLabel(TMainImageForm& form)
{
    if (form.TempLabelShown) {
        form.TempLabel->hide();
        form.TempLabelShown = false;
    }
}

} // namespace

// ---- view buttons -------------------------------------------------------------------------

void TMainImageForm::sbGridClick()
{
    // Cycles 0, 1, 2 and back to 0. State 0 has no grid, state 1 shows sbGrid pressed, and state 2
    // puts sbSnapGrid in its place.
    GridState = GridState >= 2 ? 0 : GridState + 1;
    sbGrid->setChecked(GridState != 0);
    sbSnapGrid->setChecked(GridState == 2);
    sbGrid->setVisible(GridState != 2);
    sbSnapGrid->setVisible(GridState == 2);
    BeforeZoomChange();
    // In state 2 sbGrid is hidden but still checked, so the grid stays on while snapping.
    iMainImage->SetGrid(sbGrid->isChecked());
}

void TMainImageForm::Visible1Click()
{
    // Flips the check mark itself, so any call is a toggle. sbRulerClick therefore tests the mark
    // before it calls this.
    Visible1->setChecked(!Visible1->isChecked());
    if (Visible1->isChecked())
        iMainImage->OnPaintIndexPoint = [this](VQImage*, HDC dc) { PaintGuides(dc); };
    else
        iMainImage->OnPaintIndexPoint = nullptr;
    // Setting or clearing the paint hook draws nothing by itself; the repaint makes the guides
    // appear or vanish.
    iMainImage->Invalidate();
}

void TMainImageForm::sbRulerClick()
{
    hideTempLabel(*this);
    // A guide drag in progress is dropped, since the ruler it belongs to may be about to go.
    GuideDragX = false;
    GuideDragY = false;
    if (!sbRuler->isChecked()) {
        if (Visible1->isChecked()) {
            GuidesHiddenWithRuler = true;
            Ruler->unsetCursor();
            RulerDrag = false;
            // Without the ruler's pointer lines the view marks the pointer
            // with the pen's outline.
            iMainImage->OnPaintCursor = [this](VQImage*, HDC dc, int x, int y) { PaintPenCursor(dc, x, y); };
            iMainImage->Invalidate();
            // The guides are known to be on here, so the toggle turns them off.
            Visible1Click();
        } else {
            // The guides were already off by the user's choice, so the ruler's return must not
            // bring them up.
            GuidesHiddenWithRuler = false;
        }
    } else if (GuidesHiddenWithRuler && !Visible1->isChecked()) {
        Visible1Click();
    }
    BeforeZoomChange();
    FormResize();
    sbCrossLine->setEnabled(true);
}

void TMainImageForm::sbProtectClick(QObject* sender)
{
    // One handler serves three buttons. Protect and MaskArea are flipped in the field and then
    // copied to the button, while sbMaskShow is read from the button's own state.
    if (sender == sbProtect) {
        hideTempLabel(*this);
        Protect = !Protect;
        sbProtect->setChecked(Protect);
        ApplyProtect();
        Hooks::ToolPalette().MaskChanged(sbProtect);
    } else if (sender == sbMaskArea) {
        hideTempLabel(*this);
        MaskArea = !MaskArea;
        sbMaskArea->setChecked(MaskArea);
        Hooks::ToolPalette().MaskChanged(sbMaskArea);
    } else if (sender == sbMaskShow) {
        hideTempLabel(*this);
        SetMaskShow(sbMaskShow->isChecked());
    }
}

void TMainImageForm::sbMaskAreaClick()
{
    sbProtectClick(sbMaskArea);
}

void TMainImageForm::sbMaskShowClick()
{
    sbProtectClick(sbMaskShow);
}

void TMainImageForm::sbCrossLineClick()
{
    CrossLineMode = sbCrossLine->isChecked();
    iMainImage->SetCrossLine(CrossLineMode);
    if (CrossLineMode)
        hideTempLabel(*this);
}

void TMainImageForm::sbAutoRepViewClick()
{
    hideTempLabel(*this);
    if (!IsRepeat)
        return;
    // The repeat layer is looked up in the active document window, and in this one only when none
    // is active.
    const TMainImageForm* active = MainImageForm ? MainImageForm : this;
    if (active->CurrentLayerNo == active->RepeatLayerNo) {
        if (!sbAutoRepView->isChecked())
            CloseAutoRepView();
        else
            Hooks::RepeatTools().ShowPreview();
        return;
    }
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = MessageStrings.GetString(68);
    RunMessageDialog(request);
    // The preview is refused while another layer is current, so the button must not stay pressed.
    sbAutoRepView->setChecked(false);
}

void TMainImageForm::sbUnitClick()
{
    hideTempLabel(*this);
    // Steps through 0 pixels, 1 inches, 2 centimetres and back to 0, the same numbering
    // CursorPositionText uses.
    SetUnit(uint8_t(UnitType >= 2 ? 0 : UnitType + 1));
    if (Hooks::ToolPalette().FabricViewEnabled())
        Hooks::ToolPalette().UpdateFabricView();
}

// ---- scrolling ------------------------------------------------------------------------------

void TMainImageForm::sbHorzScroll()
{
    BeforeZoomChange();
    iMainImage->SetPositionX(sbHorz->value());
    RefreshTextEditBox();
}

void TMainImageForm::sbVertScroll()
{
    BeforeZoomChange();
    iMainImage->SetPositionY(sbVert->value());
    RefreshTextEditBox();
}

void TMainImageForm::iMainImagePositionChange()
{
    // A scroll bar clamps setValue to its current range, so the range is brought up to date before
    // the values are set.
    UpdateScrollRange();
    {
        const TRulerUpdate rulerOnce(Ruler);
        Ruler->SetStartX(iMainImage->PositionX);
        Ruler->SetStartY(iMainImage->PositionY);
    }
    {
        // The bars only follow the image here. Unblocked, setValue would emit valueChanged and
        // could send the position back to the image halfway through the update.
        const QSignalBlocker blockHorz(sbHorz), blockVert(sbVert);
        sbHorz->setValue(iMainImage->PositionX);
        sbVert->setValue(iMainImage->PositionY);
    }
    Hooks::Overview().SetViewLeft(iMainImage->PositionX);
    Hooks::Overview().SetViewTop(iMainImage->PositionY);
}

void TMainImageForm::FormMouseWheel(int delta)
{
    if (MainImageForm != this)
        return;
    // A positive delta lowers PositionY, so one notch of 120 moves the view 120 towards the top.
    iMainImage->SetPosition(iMainImage->PositionX, iMainImage->PositionY - delta);
}

void TMainImageForm::wheelEvent(QWheelEvent* event)
{
    // Taken here, the wheel never reaches the frame's workspace, which
    // would scroll the windows instead of the design.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // The frame gets the modifiers as well; without a frame they are dropped and the wheel simply
    // scrolls.
    if (MainForm)
        MainForm->FormMouseWheel(event->modifiers(), delta);
    else
        FormMouseWheel(delta);
}

// ---- keyboard zoom and fitting ---------------------------------------------------------------

int TMainImageForm::KeyZoomStep(int zoomIn, int zoomOut, bool in)
{
    // Works on places in ZoomCodes: from 1/2, one step in gives 203 and one step out gives 103. A
    // pair outside the table, such as 3/4, gives 0, which ZoomByKey takes as nothing to do.
    const int index = keyZoomIndex(zoomIn, zoomOut);
    if (index < 0)
        return 0;
    const int next = in ? index + 1 : index - 1;
    // The ends do not wrap: in from 16/1 or out from 1/16 also gives 0.
    return next >= 0 && next < int(ZoomCodes.size()) ? ZoomCodes[size_t(next)] : 0;
}

int TMainImageForm::FitZoomCode(int viewWidth, int viewHeight, int imageWidth, int imageHeight)
{
    // A design narrower or lower than a pixel has nothing to fit.
    if (imageWidth < 1 || imageHeight < 1 || viewWidth < 1 || viewHeight < 1)
        return 101;
    // The larger of the two ratios decides. A view of 800 by 600 and a design of 1000 by 1000 give
    // 0.8 and 0.6, so 0.8 is used.
    const float ratio = std::max(float(viewWidth) / float(imageWidth), float(viewHeight) / float(imageHeight));
    size_t nearest = 0;
    for (size_t i = 1; i < FitRatios.size(); ++i)
        if (std::fabs(ratio - FitRatios[i]) <= std::fabs(ratio - FitRatios[nearest]))
            nearest = i;
    // The nearest step may lie above the ratio, so it is taken one down: 0.9 is nearest to 1.0 and
    // ends at 0.66, code 203. A ratio below 0.06 stays at the smallest code, 116.
    if (ratio < FitRatios[nearest] && nearest > 0)
        --nearest;
    return ZoomCodes[nearest];
}

void TMainImageForm::ZoomByKey(int key)
{
    if (Hooks::ToolPalette().ActiveToolId() == 32 && Hooks::ToolPalette().FreeTransformState() != 0)
        return;
    // 65 is the A key, which zooms in, and 83 the S key, which zooms out.
    if (key != 65 && key != 83)
        return;
    const int code = KeyZoomStep(iMainImage->ZoomIn, iMainImage->ZoomOut, key == 65);
    if (code == 0)
        return;
    // Set before the zoom so that the drawing it causes already sees the flag. Starting a running
    // QTimer restarts it, so quick key presses put off tmVectorMoveDrawTimer, which clears the
    // flag.
    QuickDraw = true;
    ZoomAt(code);
    tmVectorMoveDraw->start();
}

void TMainImageForm::ZoomAt(int code)
{
    CursorPos = QCursor::pos();
    SetZoom(code / 100, code % 100, &CursorPos);
}

void TMainImageForm::FullFittingImage()
{
    const TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image)
        return;
    ZoomAt(FitZoomCode(iMainImage->width(), iMainImage->height(), image->Width, image->Height));
}

void TMainImageForm::tmVectorMoveDrawTimer()
{
    QuickDraw = false;
    // The frame's vector display mode, 0 quality: the objects are drawn
    // again smoothed.
    constexpr int QualityMode = 0, VectorTool = 31;
    const int mode = MainForm ? MainForm->VectorMode : QualityMode;
    // Only the quality mode with the vector tool active needs the second drawing; otherwise
    // clearing QuickDraw is enough.
    if (mode == QualityMode && Hooks::ToolPalette().ActiveToolId() == VectorTool)
        iMainImage->Invalidate();
    tmVectorMoveDraw->stop();
}

// ---- the frame's ticks and the canvas's keys -------------------------------------------------------

void TMainImageForm::UpdateWorkAreaOutline()
{
    if (iMainImage && WorkArea)
        iMainImage->OutlineBitmapRgn(WorkArea->Complex != 0);
}

void TMainImageForm::AutoSave()
{
    // While a vector mirror edit runs, the objects outside it are burned
    // into the layer's pixels and the list holds copies of the edited ones:
    // the design is not whole until the edit ends, so this tick writes
    // nothing and the mark stays.
    if (VectorState.MirrorOn)
        return;
    // Objects floating or dragged are not the design yet: the next tick.
    if (!Hooks::VectorEngine().SettleForSave(this, true))
        return;
    constexpr int Tool3DMapping = 26;
    TSaveContext context;
    // Without a frame the context keeps its own defaults.
    if (MainForm) {
        context.SaveDialog = MainForm->GetSaveDialog();
        context.StorageMode = MainForm->SaveMode;
        context.Owner = MainForm;
        context.ExecModal = MainForm->ExecModal;
    }
    context.Tool3DActive = Hooks::ToolPalette().ActiveToolId() == Tool3DMapping;
    ::AutoSave(DesignRecord(), context);
    DesignWritten();
    // The record is read back after the write, so what the save changed in it reaches the form.
    // GetMotiveClick leaves this step out on purpose.
    TakeDesignRecord();
}

void TMainImageForm::CanvasKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // A pending paste sees the key first, and a key it uses never reaches the active tool.
    if (pendingPasteKey(key))
        return;
    Hooks::ToolPalette().ActiveToolKeyDown(this, key, shift);
}

void TMainImageForm::keyPressEvent(QKeyEvent* event)
{
    CanvasKeyDown(event->key(), event->modifiers());
    // Accepted even when nothing used the key, so it does not travel on to the parent widget.
    event->accept();
}

// ---- status and text caret ---------------------------------------------------------------------

QString TMainImageForm::CursorPositionText() const
{
    // Without a resolution inches and centimetres cannot be worked out, and the text stays empty;
    // pixels need none. At 300 DPI an x of 600 reads 600, 2.00 or 5.08, depending on the unit.
    const double dpi = CanvasSize.DPI > 0 ? double(CanvasSize.DPI) : 0.0;
    switch (UnitType) {
    case 0:
        return QStringLiteral("%1 : %2").arg(StatusPos.x()).arg(StatusPos.y());
    case 1:
        if (dpi > 0)
            return QStringLiteral("%1 : %2").arg(StatusPos.x() / dpi, 0, 'f', 2).arg(StatusPos.y() / dpi, 0, 'f', 2);
        break;
    case 2:
        if (dpi > 0)
            return QStringLiteral("%1 : %2")
                .arg(StatusPos.x() * 2.54 / dpi, 0, 'f', 2)
                .arg(StatusPos.y() * 2.54 / dpi, 0, 'f', 2);
        break;
    default:
        break;
    }
    return QString();
}

void TMainImageForm::RefreshTextEditBox()
{
    if (MainImageForm != this)
        return;
    // The tool window is tested first, so the text state is asked for only while that window
    // exists.
    if (Hooks::VectorEngine().ToolWindowExists() && Hooks::VectorEngine().TextEditDown())
        Hooks::VectorEngine().UpdateTextCaret();
}

bool TMainImageForm::IsTextEditActive() const
{
    return Hooks::VectorEngine().ToolWindowExists() && Hooks::VectorEngine().TextEditDown()
        && Hooks::VectorEngine().TextEditing();
}
