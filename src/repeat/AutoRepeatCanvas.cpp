// The auto repeat tool on the canvas: the start of a repeat (history step,
// the selection kept, the work copies of the layers, the margins, the unit
// frame) and its end by STOP (the unit back in the design where the
// selection was, the selection again, the canvas at its former size).
#include "repeat/AutoRepeat.h"

#include "foundation/MessageCode.h"
#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "repeat/RepeatGeometry.h"
#include "selection/WindowForm.h"
#include "tools/MainMenu.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The tool's own text of the message shown while mirror drawing is on.
constexpr int TxtMirrorDrawing = 12;

void scrollToOrigin(TMainImageForm& c)
{
    if (c.sbHorz)
        c.sbHorz->setValue(0);
    if (c.sbVert)
        c.sbVert->setValue(0);
    if (c.iMainImage)
        c.iMainImage->SetPosition(0, 0);
}

void closeToolByPalette()
{
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

} // namespace

// ---- start ----------------------------------------------------------------------------

void TAutoRepeatForm::ApplyRepeat()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    if (!c->IsRepeat && (UnitWidth < 1 || UnitHeight < 1)) {
        // Nothing is selected to repeat: the tool has nothing to do.
        closeToolByPalette();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!c->IsRepeat) {
        if (!c->SaveUndo(hkRepeat, UnitRect)) {
            QApplication::restoreOverrideCursor();
            closeToolByPalette();
            return;
        }
        SaveRepeatSource();
        c->RepeatRect = UnitRect;
        c->RepeatWidth = UnitWidth;
        c->RepeatHeight = UnitHeight;
        c->WidthOdd = uint8_t(UnitWidth % 2);
        c->HeightOdd = uint8_t(UnitHeight % 2);
        if (c->WorkArea && !c->WorkArea->ClearAndInvalidate(nullptr).isEmpty())
            c->iMainImage->Invalidate();
        c->UpdatePenManager();
        if (MainForm)
            MainForm->UpdateMenuItems();
        leaveSubView(*c);
        SetupRepeatCanvas();
        c->RepeatObjectsOntoWindow();
    }
    ShowRepeatPanel();
    c->IsRepeat = 1;
    rzbtStop->setEnabled(stopAllowed(*c));
    QApplication::restoreOverrideCursor();
}

void TAutoRepeatForm::SaveRepeatSource()
{
    TMainImageForm& c = *canvas();
    const bool layerMask = c.iMainImage->ActiveLayerMask() != nullptr;
    // The selection waits in the window, not in a shared file: two designs
    // may repeat at once.
    c.PreRepeatSelection = QRegion();
    if (c.WorkArea && c.WorkArea->Mask) {
        QRegion held;
        c.WorkArea->ClearAndInvalidate(&held);
        c.PreRepeatSelection = held;
        c.WorkArea->SetRegionHandle(held);
        c.RepeatLayerMasks = layerMask ? 1 : 0;
    }
    // The layer being edited repeats, with or without a layer mask: naming
    // the first layer for a maskless one would, after an exchange of
    // layers, stop the copies and put the unit into another layer.
    c.RepeatLayerNo = c.CurrentLayerNo;
    c.PreRepeatWidth = c.iMainImage->CurrentBitmap->Width;
    c.PreRepeatHeight = c.iMainImage->CurrentBitmap->Height;
}

void TAutoRepeatForm::SetupRepeatCanvas()
{
    TMainImageForm& c = *canvas();
    VQLayerImage& view = *c.iMainImage;
    const int32_t width = view.CurrentBitmap->Width, height = view.CurrentBitmap->Height;
    const uint32_t background = c.BackgroundColorFor(view.CurrentBitmap->BitsPerPixel);
    const TileRect unit = c.RepeatRect;
    view.InitAutoRepeat(c.CurrentLayerNo - 1, QRect(unit.left, unit.top, unit.width(), unit.height()), background);
    c.AutoRepeatIndex = c.CurrentLayerNo;
    const TUnitPlacement place = PlaceUnit(width, height, unit);
    if (place.Canvas != QSize(width, height))
        c.InitFullView();
    c.RepeatRect = TileRect { place.TopLeft.x(), place.TopLeft.y(), place.TopLeft.x() + unit.width(),
        place.TopLeft.y() + unit.height() };
}

void TAutoRepeatForm::ShowRepeatPanel()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    setClientHeight(PanelHeight);
    if (c->IsRepeat) {
        HorzDropValue = c->HorzDrop;
        VertDropValue = c->VertDrop;
        showMode(c->RepeatMode);
    } else {
        ApplyDrops();
        Hooks::Overview().CanvasResized();
        installUnitFrame(*c);
        scrollToOrigin(*c);
        c->iMainImage->Invalidate();
    }
    HorzDropValue = c->RepeatWidth / 2;
    VertDropValue = c->RepeatHeight / 2;
    leaveSubView(*c);
    if (c->sbAutoRepView)
        c->sbAutoRepView->setEnabled(true);
    c->EnableTools(false);
}

void TAutoRepeatForm::installUnitFrame(TMainImageForm& c)
{
    TMainImageForm* frame = &c;
    c.iMainImage->OnPaintRange = [frame](VQImage*, HDC dc, int x, int y) { frame->PaintRepeatUnit(dc, x, y); };
}

// ---- STOP ------------------------------------------------------------------------------

void TAutoRepeatForm::rzbtStopClick()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    if (!c->IsRepeat) {
        // The repeat ended already (its start was undone): only the tool goes.
        closeToolByPalette();
        return;
    }
    if (c->Reflection) {
        TMessageRequest request;
        request.PlainBox = true;
        request.Caption = QStringLiteral("Information");
        request.Text = Strings.GetString(TxtMirrorDrawing);
        RunMessageDialog(request);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SelectUnit();
    c->IsRepeat = 0;
    if (c->sbAutoRepView)
        c->sbAutoRepView->setEnabled(false);
    c->CloseAutoRepView();
    RestoreRepeatSource();
    c->EnableTools(true);
    if (MainMenuForm) {
        if (MainMenuForm->RepeatClose)
            MainMenuForm->RepeatClose->setEnabled(false);
        if (MainMenuForm->ManualRepeatMenu)
            MainMenuForm->ManualRepeatMenu->menuAction()->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    closeToolByPalette();
}

void TAutoRepeatForm::SelectUnit()
{
    TMainImageForm& c = *canvas();
    c.iMainImage->OnPaintRange = nullptr;
    if (c.WorkArea && !c.WorkArea->ClearAndInvalidate(nullptr).isEmpty())
        c.iMainImage->Invalidate();
    c.UpdatePenManager();
}

void TAutoRepeatForm::RestoreRepeatSource()
{
    TMainImageForm& c = *canvas();
    VQLayerImage& view = *c.iMainImage;
    if (c.Undo)
        c.Undo->DropToRepeatEnd();
    const QPoint to = c.RepeatUnitHome();
    const bool maskMadeMeanwhile = view.Mask && !view.SavedMask;
    const int index = std::clamp(c.RepeatLayerNo - 1, 0, std::max(0, view.LayerCount() - 1));
    view.ReplaceAutoBitmap(index);
    c.CurrentLayerNo = index + 1;
    if (maskMadeMeanwhile)
        c.SaveUndoAll(hkViewMask);
    copyUnitBack(c, to);
    c.RepeatObjectsHome();
    view.EndAutoRepeat();
    c.InitFullView();
    c.RepeatLayerMasks = 0;
    // The selection of before comes back as a region file read back would
    // bring it, in its place.
    if (c.WorkArea && !c.PreRepeatSelection.isEmpty())
        c.WorkArea->PutBackRegion(c.WorkArea->Carrier(), c.PreRepeatSelection, true, RegionFileMode(&c));
    c.UpdatePenManager();
    scrollToOrigin(c);
    RefreshImageViews();
}

void TAutoRepeatForm::copyUnitBack(TMainImageForm& c, const QPoint& to)
{
    VQLayerImage& view = *c.iMainImage;
    const int index = c.CurrentLayerNo - 1;
    if (index < 0 || index >= view.LayerCount())
        return;
    VQLayer& layer = *view.LayerList()[size_t(index)];
    const TileRect u = c.RepeatRect;
    if (layer.Image && layer.AutoImage)
        layer.Image->CopyRect(to.x(), to.y(), u.width(), u.height(), *layer.AutoImage, u.left, u.top, gdi::SRCCOPY);
    if (c.RepeatLayerMasks && layer.Mask && layer.AutoMask)
        layer.Mask->CopyRect(to.x(), to.y(), u.width(), u.height(), *layer.AutoMask, u.left, u.top, gdi::SRCCOPY);
    // After the swap the view mask of the repeat canvas waits as the saved one.
    if (view.Mask && view.SavedMask)
        view.Mask->CopyRect(to.x(), to.y(), u.width(), u.height(), *view.SavedMask, u.left, u.top, gdi::SRCCOPY);
}
