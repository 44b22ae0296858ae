/*
 * Connects the document windows to the vector object code: it paints objects on screen, rasterizes
 * them into image tiles, steps their undo history and draws them over the small overview picture.
 * Painting and rasterizing each gather a window's state into a settings struct and hand it to free
 * functions together with the window's object list. An open tool is reached through the optional
 * callbacks of tool_, and form_ is the one window that tool is bound to. InstallVecDraw has to run
 * before VecDraw or VectorHook leads to this engine.
 */
#include "vectortool/VecDraw.h"

#include "imaging/HistoryData.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "vector/VecArea.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecRasterize.h"
#include "vector/VecPreview.h"
#include "vector/VecScreenPaint.h"
#include "vector/VecSelectionOverlay.h"
#include "vector/VectorUndo.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QPainter>

TVecDraw* VecDraw = nullptr;

void InstallVecDraw()
{
    // Being static, the engine is built on the first call and lives until the program ends. A
    // further call installs the same object again and resets only the two settings below.
    static TVecDraw engine;
    // A new frame starts with the bitmap chart, as the program does.
    engine.StyleChartVector = false;
    engine.PathColor = VecSelectionColor;
    VecDraw = &engine;
    VectorHook = &engine;
}

// Each global is cleared only while it still points here, so an engine registered in its place
// keeps its registration.
TVecDraw::~TVecDraw()
{
    if (VectorHook == this)
        VectorHook = nullptr;
    if (VecDraw == this)
        VecDraw = nullptr;
}

// The key of the bitmap currently shown selects which objects belong to the view; a window without
// an image or bitmap gives 0.
int32_t TVecDraw::LayerKeyOf(const TMainImageForm& form)
{
    const TUnionBitmap* image = form.iMainImage ? form.iMainImage->CurrentBitmap : nullptr;
    return image ? image->LayerKey : 0;
}

// Needs a form whose iMainImage is set, since it is dereferenced unchecked; drawObjects tests that
// first.
TVecPaintSettings TVecDraw::ViewSettings(const TMainImageForm& form, int px, int py)
{
    TVecPaintSettings s;
    const VQLayerImage& view = *form.iMainImage;
    // Both zoom factors are kept at 1 or more, so a view that still holds 0 counts as unscaled.
    s.ZoomIn = std::max(1, view.ZoomIn);
    s.ZoomOut = std::max(1, view.ZoomOut);
    s.ScrollX = view.PositionX;
    s.ScrollY = view.PositionY;
    s.OriginX = px;
    s.OriginY = py;
    const TVecDocumentState& state = form.VectorState;
    s.NoSmoothing = state.NoSmoothingA != 0;
    // Mode 1 takes the X axis position and mode 2 the Y one; with another mode the settings keep
    // their defaults.
    if (state.MirrorOn && (state.MirrorMode == 1 || state.MirrorMode == 2)) {
        s.MirrorMode = state.MirrorMode;
        s.MirrorAxis = state.MirrorMode == 1 ? state.MirrorAxisX : state.MirrorAxisY;
    }
    s.MovingSelection = state.MovingSelection != 0;
    s.MoveDX = state.MoveDX;
    s.MoveDY = state.MoveDY;
    if (const TUnionBitmap* image = view.CurrentBitmap) {
        s.ImageWidth = image->Width;
        s.ImageHeight = image->Height;
    }
    return s;
}

// The history is created on first use, so even a mere query through here allocates one. The form
// holds the pointer and FreeDocumentVectors deletes it.
VQVectorUndo& TVecDraw::UndoOf(TMainImageForm& form)
{
    if (!form.VectorUndo)
        form.VectorUndo = new VQVectorUndo(this);
    return *form.VectorUndo;
}

void TVecDraw::ResetVectorState()
{
    if (tool_ && tool_->BeginMirror)
        tool_->BeginMirror();
}

// With no tool open, or one without a finishing step, there is nothing to apply and the answer is
// true; false can come only from the tool.
bool TVecDraw::ApplyVectorsToImage()
{
    return !tool_ || !tool_->FinishMirror || tool_->FinishMirror();
}

// One selected object on the current layer is enough to block: a path text, an object with a
// pattern, or one that has a PathOwner.
bool TVecDraw::SelectionBlocksMirrorAxis(TMainImageForm* form)
{
    if (!form)
        return false;
    const int32_t key = LayerKeyOf(*form);
    for (const auto& object : form->VectorObjects())
        if (object->IsOnLayer(key) && object->Selected
            && (object->Kind == VecPathText || object->HasPattern || object->PathOwner))
            return true;
    return false;
}

void TVecDraw::AttachImageForm(TMainImageForm* form)
{
    if (!form)
        return;
    // Bound before Follow runs, so a callback that comes back into the engine already finds the
    // new window. A null form leaves the earlier binding in place.
    form_ = form;
    if (tool_ && tool_->Follow)
        tool_->Follow(form);
}

void TVecDraw::ResetImageState(TMainImageForm* form)
{
    if (form)
        form->VectorState.Reset();
}

void TVecDraw::FreeDocumentVectors(TMainImageForm* form)
{
    if (!form)
        return;
    if (form_ == form)
        Text.Forget();
    delete form->VectorUndo;
    // Cleared after the delete so that a later UndoOf builds a new history instead of using the
    // freed one.
    form->VectorUndo = nullptr;
    if (form_ == form)
        form_ = nullptr;
}

void TVecDraw::DiscardFloatingObjects()
{
    if (tool_ && tool_->DiscardFloating)
        tool_->DiscardFloating();
}

bool TVecDraw::SettleForSave(TMainImageForm* form, bool autosave)
{
    // Objects float and drags run on the bound window only.
    return !tool_ || !tool_->SettleForSave || !form || form != form_ || tool_->SettleForSave(autosave);
}

bool TVecDraw::HasDrawableObjects(TMainImageForm* form)
{
    return form && HasAntialiasedObjects(form->VectorObjects(), LayerKeyOf(*form), false);
}

// Both screen entry points end here. The order of the calls is the stacking order: objects first,
// then the rotate and place previews, then the tool's own preview.
void TVecDraw::drawObjects(HDC dc, int px, int py, TMainImageForm* form, bool speed)
{
    if (!dc || !form || !form->iMainImage)
        return;
    QPainter& painter = dc->painter();
    if (!painter.isActive())
        return;
    // Paired with the restore at the end, so pen, clip or transform changes made while drawing
    // don't reach the next user of this device context.
    painter.save();
    TVecScreenView view;
    view.Settings = ViewSettings(*form, px, py);
    view.Settings.SpeedRoad = speed;
    // A 256-colour design's view takes palette indices: each colour draws
    // as its exact palette entry where there is one, as it prints.
    std::array<RGBQUAD, 256> quads {};
    if (dc->bitsPerPixel() <= 8) {
        if (!dc->bitmap())
            quads = form->RGBQuads();
        // The settings keep a bare pointer, which is why quads is declared outside this block: it
        // has to live until the last preview is drawn. A context with a bitmap uses that bitmap's
        // palette, otherwise the form's colours apply.
        view.Settings.Palette = dc->bitmap() ? dc->bitmap()->palette : quads.data();
        view.Settings.PaletteCount = 256;
    }
    view.LayerKey = LayerKeyOf(*form);
    view.Width = form->iMainImage->width();
    view.Height = form->iMainImage->height();
    view.ShowSelection = form->VectorState.ShowSelection != 0;
    if (form->VectorState.ScalingSelection)
        view.Scaling = &ScaleDrag;
    // The speed road turns the texts along the turned paths before they
    // are drawn, so that they follow the outline in the same paint.
    if (speed)
        drawRotatePreview(painter, *form, view.Settings);
    DrawObjectsOnScreen(painter, form->VectorObjects(), view);
    drawRotatePreview(painter, *form, view.Settings);
    drawPlacePreview(painter, *form, view.Settings);
    // The preview belongs to the bound window; without this test it would also appear in other
    // open windows.
    if (tool_ && tool_->PaintPreview && form == form_)
        tool_->PaintPreview(painter, view.Settings);
    painter.restore();
}

// Does nothing unless a rotation is being previewed. QRect's second point is the last pixel
// inside, hence the minus 1: left 10 and right 20 give columns 10 to 19, a width of 10.
void TVecDraw::drawRotatePreview(QPainter& painter, TMainImageForm& form, const TVecPaintSettings& settings)
{
    if (!form.VectorState.RotatePreviewOn)
        return;
    TSelectionView view;
    view.Settings = settings;
    view.LayerKey = LayerKeyOf(form);
    view.Width = form.iMainImage->width();
    view.Height = form.iMainImage->height();
    view.RotatePreviewOn = true;
    view.Color = PathQColor();
    // Whole pixels, the centre being (left + right) / 2 truncated.
    const QRect box(QPoint(int(RotateBox.left()), int(RotateBox.top())),
        QPoint(int(RotateBox.right()) - 1, int(RotateBox.bottom()) - 1));
    // The callback lends this engine's text layout to the drawing function, which has no access to
    // it otherwise.
    DrawRotatePreview(painter, form.VectorObjects(), view, box, RotateAngle,
        [this](TVecData& text) { LayoutTextOnPath(text); });
}

void TVecDraw::drawPlacePreview(QPainter& painter, TMainImageForm& form, const TVecPaintSettings& settings)
{
    const TVecDocumentState& state = form.VectorState;
    if (!state.BitmapPlaceOn || state.BitmapPlaceMode == 0 || PreviewBitmap.isNull())
        return;
    // A: where the drag began, C: the pointer of the stroke, P: the
    // window's pointer.
    DrawPlacePreview(painter, settings, PreviewBitmap, state.BitmapPlaceMode,
        QPoint(state.FirstPointX, state.FirstPointY), QPoint(state.MousePointX, state.MousePointY), form.StatusPos);
}

// Always takes the speed road; the width and height passed in are not used.
void TVecDraw::DrawObjectsGdi(HDC dc, int px, int py, int, int, TMainImageForm* form)
{
    drawObjects(dc, px, py, form, true);
}

void TVecDraw::DrawObjectsGdiPlus(HDC dc, int px, int py, int, int, TMainImageForm* form)
{
    // The form is tested here because this argument is evaluated before drawObjects makes its own
    // null check.
    drawObjects(dc, px, py, form, form && form->VectorState.FastRedraw != 0);
}

// Called once per tile, with last set on the final one. tileFailed_ carries a failure from tile to
// tile, and the final call clears it for the next run.
void TVecDraw::RasterizeToTile(TMainImageForm* form, HDC dc, int left, int top, bool last)
{
    if (!form || !dc) {
        // A tile that can't be drawn counts as failed; on the last tile the flag is reset instead,
        // as the run ends here.
        tileFailed_ = !last;
        return;
    }
    TVecRasterJob job;
    job.LayerKey = LayerKeyOf(*form);
    job.OriginX = left;
    job.OriginY = top;
    job.NoSmoothing = form->VectorNoAntiAlias != 0 || form->VectorState.NoSmoothingB != 0;
    // Objects may be removed only with the last tile and only if the earlier ones succeeded. If
    // the second of three tiles fails, the third runs with Remove false and the objects stay.
    job.Remove = last && !tileFailed_;
    job.Undo = &UndoOf(*form);
    // Held in a local because the job stores only a pointer to the colours, which must stay valid
    // through the call below.
    const std::array<RGBQUAD, 256> quads = form->RGBQuads();
    job.Palette = quads.data();
    if (!RasterizeObjects(*dc, form->VectorObjects(), job))
        tileFailed_ = true;
    if (last)
        tileFailed_ = false;
}

// The job gets just the layer and the tile's origin; undo, palette and removal keep their
// defaults.
void TVecDraw::RasterizeMaskToTile(TMainImageForm* form, HDC dc, int left, int top)
{
    if (!form || !dc)
        return;
    TVecRasterJob job;
    job.LayerKey = LayerKeyOf(*form);
    job.OriginX = left;
    job.OriginY = top;
    RasterizeObjectMask(*dc, form->VectorObjects(), job);
}

// Draws without giving the job an undo history or asking for removal, and leaves tileFailed_
// alone, so it can run between the tiles of a rasterizing run.
void TVecDraw::DrawObjectsToRect(TMainImageForm* form, HDC dc, const TileRect& source)
{
    if (!form || !dc)
        return;
    TVecRasterJob job;
    job.LayerKey = LayerKeyOf(*form);
    job.OriginX = source.left;
    job.OriginY = source.top;
    job.NoSmoothing = form->VectorNoAntiAlias != 0;
    const std::array<RGBQUAD, 256> quads = form->RGBQuads();
    job.Palette = quads.data();
    RasterizeObjects(*dc, form->VectorObjects(), job);
}

// Returns false, with nothing touched, when there is no step in the wanted direction. The
// refreshes below must follow the step, because they read the objects as it left them.
bool TVecDraw::UndoVector(TMainImageForm& form, bool redo)
{
    VQVectorUndo& undo = UndoOf(form);
    if (redo ? !undo.CanRedo() : !undo.CanUndo())
        return false;
    if (redo)
        undo.Redo();
    else
        undo.Undo();
    // Back at the bundle the design was saved at, the design is unchanged.
    form.FollowHistoryMark();
    RefreshSelectionState(form.VectorObjects(), LayerKeyOf(form), form.VectorState);
    // With the tool closed the Full View shows the cached overlay, which
    // holds the objects as they were before the step.
    if (!tool_ && &form == MainImageForm)
        RebuildOverlay();
    if (form.iMainImage)
        form.iMainImage->OverlayChanged();
    return true;
}

uint64_t TVecDraw::VectorUndoSerial(TMainImageForm* form)
{
    // 0 stands for no window, and StepVectorBundle refuses that serial.
    return form ? UndoOf(*form).UndoSerial() : 0;
}

bool TVecDraw::StepVectorBundle(TMainImageForm* form, uint64_t serial, bool redo)
{
    if (!form || serial == 0)
        return false;
    const VQVectorUndo& undo = UndoOf(*form);
    // Steps only if the wanted bundle is the next one. Asked to undo 7 while 9 is on top, it
    // returns false and 9 stays applied.
    if ((redo ? undo.RedoSerial() : undo.UndoSerial()) != serial)
        return false;
    return UndoVector(*form, redo);
}

// True means that the tool took the command, not that a step was made: UndoVector's result is
// dropped. False is returned only without an open tool or a form.
bool TVecDraw::VectorUndoStep(TMainImageForm* form, bool redo)
{
    if (!tool_ || !form)
        return false;
    // The bound window's step goes through the tool when it offers one; another window is stepped
    // directly and the tool is told afterwards.
    if (tool_->UndoStep && form == form_) {
        tool_->UndoStep(redo);
    } else {
        UndoVector(*form, redo);
        if (tool_->AfterUndo)
            tool_->AfterUndo();
    }
    return true;
}

int TVecDraw::VectorUndoState(TMainImageForm* form)
{
    if (!tool_ || !form)
        return -1;
    VQVectorUndo& undo = UndoOf(*form);
    // Bit 0 is undo and bit 1 is redo, so 3 means both are possible; -1 above means that no tool
    // or form is there to ask.
    return (undo.CanUndo() ? 1 : 0) | (undo.CanRedo() ? 2 : 0);
}

bool TVecDraw::VectorClipboard(TMainImageForm* form, int command)
{
    if (!tool_ || !tool_->Clipboard || !form)
        return false;
    // The callback gets only the command, so the window has to be bound before the call.
    if (form != form_)
        AttachImageForm(form);
    tool_->Clipboard(command);
    return true;
}

int TVecDraw::VectorCopyState(TMainImageForm* form)
{
    if (!tool_ || !tool_->CanCopy || !form)
        return -1;
    // Unlike VectorClipboard this doesn't rebind: a window that isn't bound gives 0 and the tool
    // isn't asked.
    return form == form_ && tool_->CanCopy() ? 1 : 0;
}

// Fills the scene from the main window, whichever window the tool is bound to. The scene points
// into the caller's palette array, so both must live equally long. On false the scene is unfilled
// and must not be drawn.
bool TVecDraw::overviewScene(TOverviewScene& scene, std::array<kit::RgbQuad, 256>& palette)
{
    TMainImageForm* form = MainImageForm;
    const VQLayerImage* view = form ? form->iMainImage : nullptr;
    const TUnionBitmap* image = view ? view->CurrentBitmap : nullptr;
    if (!image || !view->FullViewBitmap || !view->FullViewBitmap->KitHandle.allocated)
        return false;
    scene.List = &form->VectorObjects();
    scene.LayerKey = image->LayerKey;
    scene.DocumentWidth = image->Width;
    scene.DocumentHeight = image->Height;
    scene.DocumentBitsPerPixel = image->BitsPerPixel;
    palette = form->RGBQuads();
    scene.Palette = palette.data();
    scene.OverviewWidth = view->FullViewBitmap->Width;
    scene.OverviewHeight = view->FullViewBitmap->Height;
    const TVecDocumentState& state = form->VectorState;
    scene.MovingSelection = state.MovingSelection != 0;
    scene.MoveDX = state.MoveDX;
    scene.MoveDY = state.MoveDY;
    // A negative axis position counts as not set: mode 1 with MirrorAxisX at -1 passes no mirror
    // on to the overview.
    const bool axisSet = (state.MirrorMode == 1 && state.MirrorAxisX >= 0)
        || (state.MirrorMode == 2 && state.MirrorAxisY >= 0);
    if (state.MirrorOn && axisSet) {
        scene.MirrorMode = state.MirrorMode;
        scene.MirrorAxis = state.MirrorMode == 1 ? state.MirrorAxisX : state.MirrorAxisY;
    }
    return true;
}

// Draws the objects straight into the given context, past the cached overlay_; the rectangle is
// ignored.
void TVecDraw::DrawObjectsToOverlay(HDC dc, int, int, int, int)
{
    TOverviewScene scene;
    std::array<kit::RgbQuad, 256> palette;
    if (dc && overviewScene(scene, palette))
        DrawObjectsToOverview(dc->painter(), scene, false);
}

// Goes through overlay_, the cache that RebuildOverlay renews, and paints just the given
// rectangle.
void TVecDraw::PaintOverlay(HDC dc, int x, int y, int width, int height)
{
    TOverviewScene scene;
    std::array<kit::RgbQuad, 256> palette;
    if (dc && overviewScene(scene, palette))
        overlay_.Paint(*dc, scene, x, y, width, height);
}

void TVecDraw::RebuildOverlay()
{
    TOverviewScene scene;
    std::array<kit::RgbQuad, 256> palette;
    if (overviewScene(scene, palette))
        overlay_.Rebuild(scene, -1, -1, -1, -1);
}

void TVecDraw::SetOverlayPaletteEntry(int index, const uint32_t* quads)
{
    // Only the first colour behind the pointer is read, as the new value of entry index; null
    // changes nothing.
    if (quads)
        overlay_.SetPaletteEntry(index, QuadFromColor(*quads));
}
