// Mirror editing in the vector tool window: the selected objects of a
// document are edited against a vertical or horizontal axis, the rest drawn
// into the image meanwhile; at the end the edited objects and their mirror
// images replace the selection, or everything goes back as it was.
#include "vectortool/VectorForm.h"

#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "files/DesignDocument.h"
#include "vector/VecMirrorCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecRasterize.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QMdiSubWindow>
#include <QToolButton>

namespace {

// The question asked at the end of a mirror edit.
constexpr int KeepMirrorEdit = 129;

// Axis modes of the document window: 1 vertical at x, 2 horizontal at y,
// 3 and 4 the same chosen with no axis placed yet.
constexpr int VerticalAxis = 1;
constexpr int HorizontalAxis = 2;
constexpr int VerticalChosen = 3;
constexpr int HorizontalChosen = 4;

// Whether the design's window is being freed: a window of the workspace is
// held by a sub-window, which is no sub-window any more once its own
// destructor has run and it frees its children. Nothing may then walk the
// frame's widgets or ask the user.
bool mirrorDesignGoing(const TMainImageForm& form)
{
    const QWidget* holder = form.parentWidget();
    return holder && !qobject_cast<const QMdiSubWindow*>(holder);
}

bool takesPart(const TVecData& object, int32_t layerKey)
{
    return object.IsOnLayer(layerKey) && object.Selected && object.Kind != VecPlainText
        && object.Kind != VecPathText && !object.HasPattern;
}

std::unique_ptr<TUnionBitmap> copyOf(TUnionBitmap& image)
{
    auto copy = std::make_unique<TUnionBitmap>();
    if (!copy->Create(image.Width, image.Height, nullptr, image.BitsPerPixel) || !copy->CombineCopy(image))
        return nullptr;
    return copy;
}

// Draws the objects into every tile of the image (and their coverage into
// the mask's), the objects staying in the list.
void drawIntoImage(TMainImageForm& form, TVecList& objects)
{
    VQLayerImage& view = *form.iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    TUnionBitmap* mask = view.CurrentMask;
    TVecRasterJob job;
    job.LayerKey = TVecDraw::LayerKeyOf(form);
    job.NoSmoothing = form.VectorNoAntiAlias != 0;
    const std::array<RGBQUAD, 256> quads = form.RGBQuads();
    job.Palette = quads.data();
    const TileRect whole { 0, 0, image.Width, image.Height };
    for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
        const TileRect place = image.ClipToTile(tile, false, whole);
        job.OriginX = place.left;
        job.OriginY = place.top;
        if (mask)
            if (HDC dc = mask->GetTileDC(tile)) {
                RasterizeObjectMask(*dc, objects, job);
                mask->ReleaseTileDC(dc, tile);
            }
        if (HDC dc = image.GetTileDC(tile)) {
            RasterizeObjects(*dc, objects, job);
            image.ReleaseTileDC(dc, tile);
        }
    }
    image.MarkAllChanged();
    if (mask)
        mask->MarkAllChanged();
    if (image.BitsPerPixel == 8)
        form.ReplaceIndexZero();
}

// The edited objects of the window and, about its axis, their mirror
// images, as the edit ends. The images are made from copies, so that the
// edit can go on when they would lie beyond what the design's reader takes
// back (false, the group counter as it was).
bool mirroredResult(TMainImageForm& form, TVecList& added)
{
    const TVecList& edited = form.VectorObjects();
    CopyObjects(added, edited, false, false, false);
    const int mode = form.MirrorAxisMode;
    if (mode != VerticalAxis && mode != HorizontalAxis)
        return true;
    TVecList sources;
    CopyObjects(sources, edited, true, true, false);
    int32_t groups = form.DesignRecord().VectorStore.GroupCounter;
    const int axis = mode == VerticalAxis ? form.MirrorAxisX : form.MirrorAxisY;
    MirrorCopyObjects(added, sources, axis, mode, false, false, groups);
    if (!ListInVecReach(added))
        return false;
    form.DesignRecord().VectorStore.GroupCounter = groups;
    return true;
}

} // namespace

void TVectorForm::markAxisEnds(TVecData& path) const
{
    if (!form_ || form_ != mirrorForm_ || !path.IsCurve() || path.Points.empty())
        return;
    const int mode = form_->MirrorAxisMode;
    if (mode != VerticalAxis && mode != HorizontalAxis)
        return;
    const double axis = mode == VerticalAxis ? form_->MirrorAxisX : form_->MirrorAxisY;
    // An end within 5 px of the axis is put on it, its handle with it.
    auto snap = [&](size_t anchor, size_t handle) {
        QPointF& p = path.Points[anchor];
        const double along = mode == VerticalAxis ? p.x() : p.y();
        if (std::abs(along - axis) > 5)
            return false;
        const QPointF by = mode == VerticalAxis ? QPointF(axis - p.x(), 0) : QPointF(0, axis - p.y());
        p += by;
        if (handle < path.Points.size())
            path.Points[handle] += by;
        return true;
    };
    const size_t last = path.Points.size() - 1;
    path.StartOnAxis = snap(0, 1) ? 1 : 0;
    path.EndOnAxis = !path.Closed && last > 0 && snap(last, last - 1) ? 1 : 0;
    path.UpdateBounds();
}

bool TVectorForm::mirrorAxisClick(int x, int y)
{
    if (!form_ || form_ != mirrorForm_)
        return false;
    TMainImageForm& f = *form_;
    if (f.MirrorAxisMode != VerticalChosen && f.MirrorAxisMode != HorizontalChosen)
        return false;
    const bool vertical = f.MirrorAxisMode == VerticalChosen;
    f.MirrorAxisMode = vertical ? VerticalAxis : HorizontalAxis;
    (vertical ? f.MirrorAxisX : f.MirrorAxisY) = vertical ? x : y;
    f.VectorState.MirrorMode = f.MirrorAxisMode;
    f.VectorState.MirrorAxisX = f.MirrorAxisX;
    f.VectorState.MirrorAxisY = f.MirrorAxisY;
    repaintView();
    return true;
}

void TVectorForm::BeginMirrorEditing()
{
    if (!form_ || mirrorForm_ || !form_->iMainImage || !form_->iMainImage->CurrentBitmap)
        return;
    TMainImageForm& f = *form_;
    DiscardFloating();
    dropStroke();
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(f) : nullptr;
    mirrorImage_ = copyOf(*f.iMainImage->CurrentBitmap);
    if (!mirrorImage_)
        return;
    if (f.iMainImage->CurrentMask)
        mirrorMask_ = copyOf(*f.iMainImage->CurrentMask);
    if (undo) {
        undo->SetSavedIndex(-2);
        undo->HoldRedo();
    }
    const int32_t key = TVecDraw::LayerKeyOf(f);
    TVecList& list = f.VectorObjects();
    mirrorOriginals_ = std::move(list);
    list.clear();
    // Everything that takes no part is drawn into the image for the edit.
    TVecList others;
    for (const auto& object : mirrorOriginals_)
        if (!takesPart(*object, key))
            others.push_back(CopyOf(*object, object->GetLayerKey()));
    drawIntoImage(f, others);
    for (const auto& object : mirrorOriginals_)
        if (takesPart(*object, key)) {
            list.push_back(CopyOf(*object, key));
            list.back()->Selected = 1;
        }
    mirrorForm_ = &f;
    f.VectorState.MirrorOn = 1;
    f.VectorState.MirrorMode = 0;
    f.MirrorAxisX = f.MirrorAxisY = -1;
    f.VectorState.MirrorAxisX = f.VectorState.MirrorAxisY = -1;
    RefreshSelectionState(list, key, f.VectorState);
    holdPaletteForMirror();
    VectorPopupMenu->MakeGroup->setEnabled(false);
    VectorPopupMenu->SelectGroup->setEnabled(false);
    UpdatePanels();
    f.iMainImage->Invalidate();
    repaintView();
}

bool TVectorForm::FinishMirrorEditing(bool closing)
{
    // Another document's save or close leaves the edit alone; only closing
    // the tool ends it from anywhere.
    if (!mirrorForm_ || (!closing && form_ != mirrorForm_))
        return true;
    TMainImageForm& f = *mirrorForm_;
    // A design going without being closed (the frame torn down) keeps
    // nothing of the edit: no save follows, so it is dropped unasked.
    const bool going = mirrorDesignGoing(f);
    int answer = mrNo;
    if (!going) {
        TMessageRequest request;
        request.Kind = mtConfirmation;
        request.Caption = QStringLiteral("Question");
        request.Text = Strings.GetString(KeepMirrorEdit);
        request.Buttons = mbYes | mbNo | (closing ? 0 : mbCancel);
        answer = RunMessageDialog(request);
        if (!closing && answer != mrYes && answer != mrNo)
            return false;
    }
    // Mirror images beyond the reach are refused: the edit goes on, or,
    // as the tool closes, the edited objects are kept without them.
    TVecList added;
    if (answer == mrYes && !mirroredResult(f, added)) {
        ShowMessageCode(closing ? WarnMirrorImagesBeyondReach : WarnBeyondVectorReach, mbOK);
        if (!closing)
            return false;
        added.clear();
        CopyObjects(added, f.VectorObjects(), false, false, false);
    }
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(f) : nullptr;
    // The steps of the edit go. After No the objects stand as before it
    // and the earlier steps apply again; after Yes their list positions no
    // longer hold, so they stay below the floor.
    if (undo) {
        undo->TrimAfter(-2);
        undo->ReleaseRedo();
        if (answer != mrYes)
            undo->SetSavedIndex(-1);
    }
    const int32_t key = TVecDraw::LayerKeyOf(f);
    TVecList& list = f.VectorObjects();
    TVecList edited = std::move(list);
    list = std::move(mirrorOriginals_);
    mirrorOriginals_.clear();
    if (answer == mrYes) {
        bool open = false;
        auto record = [&](int32_t kind, int32_t index) {
            if (undo)
                undo->Record(kind, index, &list, 0, !open);
            open = true;
        };
        // Only the objects the edit copied give way; a text or a
        // pattern-filled object in the selection stays.
        for (int i = int(list.size()) - 1; i >= 0; --i)
            if (takesPart(*list[size_t(i)], key)) {
                record(UndoDelete, i);
                list.erase(list.begin() + i);
            }
        const size_t kept = list.size();
        for (auto& object : added)
            list.push_back(std::move(object));
        for (size_t i = kept; i < list.size(); ++i)
            record(UndoCreate, int32_t(i));
    }
    if (!going && mirrorImage_ && f.iMainImage && f.iMainImage->CurrentBitmap)
        f.iMainImage->CurrentBitmap->CombineCopy(*mirrorImage_);
    if (!going && mirrorMask_ && f.iMainImage && f.iMainImage->CurrentMask)
        f.iMainImage->CurrentMask->CombineCopy(*mirrorMask_);
    mirrorImage_.reset();
    mirrorMask_.reset();
    endMirrorState(f, !going);
    RefreshSelectionState(list, key, f.VectorState);
    if (going)
        return true;
    if (f.iMainImage) {
        f.iMainImage->CurrentBitmap->MarkAllChanged();
        f.iMainImage->Invalidate();
    }
    if (form_ == &f) {
        UpdatePanels();
        repaintView();
    }
    return true;
}

void TVectorForm::endMirrorState(TMainImageForm& f, bool refresh)
{
    mirrorForm_ = nullptr;
    axisSnapFlag_ = 0;
    f.VectorState.MirrorOn = 0;
    f.VectorState.MirrorMode = 0;
    f.VectorState.MirrorAxisX = f.VectorState.MirrorAxisY = -1;
    f.MirrorAxisMode = 0;
    f.MirrorAxisX = f.MirrorAxisY = -1;
    for (QToolButton* b : { f.sbVertical, f.sbHorizontal, f.sbLock })
        if (b) {
            b->setProperty("Tag", 0);
            b->setChecked(false);
        }
    if (f.sbLock)
        f.sbLock->setEnabled(false);
    f.MirrorAxisLock = false;
    releasePaletteAfterMirror(refresh);
    VectorPopupMenu->MakeGroup->setEnabled(true);
    VectorPopupMenu->SelectGroup->setEnabled(true);
}
