// The mirror run of the document window: starting it on a rectangle,
// writing the mirror into the design or floating it, restoring the
// rectangle, ending it, and the three paints through which the view shows
// the working half beside its mirror. The TReflection itself is reached
// through the reflection hook.
#include "viewer/MainImage.h"

#include "foundation/ErrorLog.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

namespace {

const QString ReflectionSource = QStringLiteral("Viewer\\MainImage");

// The caller passes its own __LINE__, so the log entry points at the step that failed and not at
// this helper.
void reportReflectionFailure(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, ReflectionSource, QString::fromLatin1(method), line);
    ShowMessageCode(code, mbOK);
}

} // namespace

// Any earlier run is freed first, so the form holds at most one reflection. On false, Reflection
// is null, even if a run existed before the call.
bool TMainImageForm::CreateReflection(int axis, bool getImage, const TileRect& rect, int type, int side)
{
    FreeReflection();
    if (!iMainImage || !iMainImage->CurrentBitmap)
        return false;
    TMessageCode code = 0;
    Reflection = Hooks::Reflections().Create(
        iMainImage->CurrentBitmap, iMainImage->CurrentMask, rect, axis, getImage, type, side, code);
    if (!Reflection) {
        // A null result with code still 0 is a quiet refusal: the caller gets false, but nothing
        // is logged or shown.
        if (code != 0)
            reportReflectionFailure(code, "TMainImageForm::CreateReflection", __LINE__);
        return false;
    }
    // ApplyReflection reads this position back to place a floating piece, as the view may have
    // scrolled during the run.
    Hooks::Reflections().SetSavedScroll(Reflection, QPoint(iMainImage->PositionX, iMainImage->PositionY));
    // The level is one above the present undo count: a count of 3 stores 4, and without an Undo
    // object it is 1.
    Hooks::Reflections().SetUndoLevel(Reflection, (Undo ? Undo->UndoCount() : 0) + 1);
    return true;
}

// Clearing the pointer makes a second call do nothing and turns the paint handlers into no-ops.
void TMainImageForm::FreeReflection()
{
    if (!Reflection)
        return;
    Hooks::Reflections().Free(Reflection);
    Reflection = nullptr;
}

bool TMainImageForm::InitReflection(int axis, bool getImage, const TileRect& rect, int type, int side)
{
    CreateReflection(axis, getImage, rect, type, side);
    // The work area goes only after the reflection has been created, and it goes even when
    // creation failed.
    if (WorkArea) {
        WorkArea->Clear(false);
        iMainImage->Invalidate();
        UpdatePenManager();
    }
    if (!Reflection) {
        if (MainForm)
            MainForm->UpdateMenuItems();
        return false;
    }
    // RestoreReflectionArea draws the saved pixels back at this rectangle's left and top, so it
    // must stay unchanged during the run.
    ReflectionRect = rect;
    iMainImage->ReflectionRange = Hooks::Reflections().RangeRect(Reflection);
    iMainImage->ReflectionKind = axis;
    // The three handlers capture this form and are in place before SetReflection turns the mode
    // on. ExitReflection takes them off again.
    iMainImage->OnReflectionPaint = [this](const QRect&, TSarvikBitmap* screen, int x, int y, double zoom) {
        PaintReflection(screen, x, y, zoom);
    };
    iMainImage->OnReflectionRectPaint = [this](const QRect&, HDC dc, int, int, int, double zoom, const QRect& view,
                                            bool) { PaintReflectionRect(dc, view, zoom); };
    iMainImage->OnReflectionGridPaint = [this](HDC dc, const QRect& range, int x, int y, double zoom) {
        PaintReflectionAxis(dc, range, x, y, zoom);
    };
    iMainImage->SetReflection(true);
    iMainImage->SetReflectionGridVisible(true);
    Hooks::LayerWindow().Disable();
    // Remembered so that ExitReflection enables the layer window only if a run disabled it.
    layerWindowDisabled_ = true;
    Hooks::ToolPalette().UpdateToolButtons();
    UpdateScrollRange();
    iMainImage->ScreenDirty = true;
    iMainImage->Invalidate();
    if (MainForm)
        MainForm->UpdateMenuItems();
    return true;
}

// A mirror area lying wholly on the design is written straight into it, whatever floating says.
// Otherwise it becomes a pending paste if floating is set, or Nothing is returned with no history
// step made. The reflection stays alive in every case; ending it is left to ExitReflection.
TMainImageForm::TReflectionApply TMainImageForm::ApplyReflection(bool floating)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!Reflection || !image)
        return TReflectionApply::Nothing;
    TReflectionHook& hook = Hooks::Reflections();
    const QRect area = hook.ApplyRect(Reflection);
    // The far edges are x + width because QRect::right() is one less. On an image 100 wide, x 60
    // with width 40 reaches 100 and fits, while x 61 reaches 101 and does not.
    if (area.left() >= 0 && area.top() >= 0 && area.x() + area.width() <= image->Width
        && area.y() + area.height() <= image->Height) {
        // The step is saved before the mirror overwrites the pixels. Its result is kept so that a
        // failure below cancels only a step made here, not an older one.
        const bool recorded = SaveUndo(hkAll, TileRect { area.x(), area.y(), area.x() + area.width(),
                                                  area.y() + area.height() });
        const TMessageCode code = hook.MirrorIntoImage(Reflection, image, iMainImage->CurrentMask);
        if (code != 0) {
            // Nothing was written: the step goes again.
            if (recorded && Undo)
                Undo->CancelNewest();
            reportReflectionFailure(code, "TMainImageForm::ApplyReflection", __LINE__);
            return TReflectionApply::Failed;
        }
        return TReflectionApply::IntoImage;
    }
    if (!floating)
        return TReflectionApply::Nothing;
    // The piece can be dragged anywhere before it is placed, so the step covers the whole image
    // and not just the mirror area. PlacePendingPaste later writes inside this step.
    if (!SaveUndo(hkAll, TileRect { 0, 0, image->Width, image->Height })) {
        reportReflectionFailure(ErrNoMemory, "TMainImageForm::ApplyReflection", __LINE__);
        return TReflectionApply::Failed;
    }
    iMainImage->SetSubEnabled(true);
    const TMessageCode code = hook.MirrorIntoSubImage(Reflection, *iMainImage->SubBitmap, *iMainImage->SubMask);
    // Both preparations are taken back, the sub image and the step, so a failed attempt leaves no
    // empty entry in the history.
    if (code != 0) {
        iMainImage->SetSubEnabled(false);
        if (Undo)
            Undo->CancelNewest();
        reportReflectionFailure(code, "TMainImageForm::ApplyReflection", __LINE__);
        return TReflectionApply::Failed;
    }
    const TUnionBitmap& piece = *iMainImage->SubBitmap;
    // The piece waits at the top left of what the view shows once it is
    // back at its own scroll position.
    const QPoint at = hook.SavedScroll(Reflection);
    iMainImage->SubRect = QRect(at.x(), at.y(), piece.Width, piece.Height);
    iMainImage->setSubPaintType(0);
    iMainImage->SetSubVisible(true);
    ReflectionOrigin = QPoint(piece.Width / 2, piece.Height / 2);
    iMainImage->InitBackGround(1);
    // This non-owning pointer marks the step opened above. DiscardPendingPaste cancels the step
    // only while it is still the newest and current one.
    pasteStep_ = Undo && !Undo->Entries.empty() ? Undo->Entries.back().get() : nullptr;
    pasteDragging_ = false;
    // With this off, the piece stays put until it is dragged with the left button, instead of
    // hanging from the pointer.
    pasteFollows_ = false;
    return TReflectionApply::Floating;
}

// The saved pixels belong to the reflection, so this must run before ExitReflection frees it. The
// mask is drawn back only if both the layer and the run have one. No history step is made and no
// repaint is requested here.
void TMainImageForm::RestoreReflectionArea()
{
    if (!Reflection || !iMainImage || !iMainImage->CurrentBitmap)
        return;
    TReflectionHook& hook = Hooks::Reflections();
    if (TUnionBitmap* saved = hook.SavedImage(Reflection))
        iMainImage->CurrentBitmap->DrawBitmap(ReflectionRect.left, ReflectionRect.top, *saved, gdi::SRCCOPY);
    TUnionBitmap* savedMask = hook.SavedMask(Reflection);
    if (iMainImage->CurrentMask && savedMask)
        iMainImage->CurrentMask->DrawBitmap(ReflectionRect.left, ReflectionRect.top, *savedMask, gdi::SRCCOPY);
}

void TMainImageForm::ExitReflection()
{
    if (iMainImage) {
        // The view leaves the mode and loses its handlers before the reflection is freed, so no
        // paint is routed to a run that is gone.
        iMainImage->SetReflectionGridVisible(false);
        iMainImage->SetReflection(false);
        iMainImage->OnReflectionPaint = nullptr;
        iMainImage->OnReflectionRectPaint = nullptr;
        iMainImage->OnReflectionGridPaint = nullptr;
    }
    FreeReflection();
    if (layerWindowDisabled_) {
        Hooks::LayerWindow().Enable();
        layerWindowDisabled_ = false;
    }
    // The run switched the group off; the rules of the design then narrow
    // what its depth and work area allow.
    Hooks::ToolPalette().EnableImageToolButtons(true);
    Hooks::ToolPalette().UpdateToolButtons();
    if (!iMainImage)
        return;
    // Recomputed once the view is out of reflection mode, matching the call InitReflection makes
    // after switching it on.
    UpdateScrollRange();
    iMainImage->ScreenDirty = true;
    iMainImage->Invalidate();
}

// ---- the view's paints -------------------------------------------------------------------------

void TMainImageForm::PaintReflection(TSarvikBitmap* screen, int x, int y, double zoom)
{
    // Reflection can be null while the handler is still attached, for instance when InitReflection
    // is called again during a run and creation fails.
    if (Reflection)
        Hooks::Reflections().PaintView(Reflection, screen, x, y, zoom);
}

void TMainImageForm::PaintReflectionRect(HDC dc, const QRect& view, double zoom)
{
    if (Reflection)
        Hooks::Reflections().PaintMirrorRect(Reflection, dc, view, zoom);
}

void TMainImageForm::PaintReflectionAxis(HDC dc, const QRect& range, int x, int y, double zoom)
{
    if (Reflection)
        Hooks::Reflections().DrawAxis(Reflection, dc, x, y, zoom, range);
}
