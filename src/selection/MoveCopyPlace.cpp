// The floating image on the canvas: it follows the pointer, shows only the
// pixels the canvas would take (protection, mask area, gauze), and a click
// lays it down as a copy or a move in one history step.
#include "selection/MoveCopyForm.h"

#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/LineItr.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/MirrorView.h"
#include "tools/MainMenu.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QRect>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// ---- the pointer ---------------------------------------------------------------------------

// The floating image's top-left for the point (x, y): the anchor at the
// point (the rotation kinds always by the centre), kept on the image, and
// when asked snapped to the overview's grid.
TMcPoint TMoveCopyForm::floatCornerAt(int32_t x, int32_t y, bool snapped) const
{
    const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    const TMcPoint corner
        = FloatCornerFor(Anchor, State.IsRotationKind(), x, y, FloatWidth, FloatHeight, image->Width, image->Height);
    if (!snapped || !FullViewForm)
        return corner;
    return SnapFloatCorner(corner, FloatWidth, FloatHeight, [](TMcPoint p) {
        const QPoint s = FullViewForm->SnapToGrid(p.X, p.Y);
        return TMcPoint { s.x(), s.y() };
    });
}

void TMoveCopyForm::FollowPoint(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    beginCross(x, y);
    if (State.Expansion()) {
        if (State.Phase() & MoveCopyState::PhaseExpansion)
            ExpansionMouseMove(x, y);
        endCross();
        return;
    }
    canvas_->iMainImage->setSubPaintType(0);
    canvas_->iMainImage->SetCrossPos(QPoint(x, y));
    const uint8_t type = State.Type();
    if (State.IsRotationKind()) {
        MouseStop->stop();
        MouseStop->start();
    }
    const TMcPoint corner = floatCornerAt(x, y, false);
    if (type == mctRotate || type == mctRotatingMirror)
        RotateMouseMove(corner.X, corner.Y);
    else if (type == mctBend)
        BendMouseMove(corner.X, corner.Y, x, y);
    else {
        const TMcPoint s = floatCornerAt(x, y, true);
        SymmetryMouseMove(s.X, s.Y);
    }
    endCross();
}

void TMoveCopyForm::PlaceAt(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    if (!Cross.Placed())
        crossesGone();
    if (State.Expansion()) {
        if (!(State.Phase() & MoveCopyState::PhaseExpansion) || CommitExpansion(x, y))
            setAngleControls(true);
        return;
    }
    TWaitCursor wait;
    // A turned or bent image built from a stamp is written over the design as
    // it was before the stamp, never over the stamp itself.
    if (Stamped && State.Phase() == MoveCopyState::PhaseFixed)
        RestoreUnderExpansion();
    const uint8_t type = State.Type();
    if (type == mctRotate || type == mctRotatingMirror) {
        const TMcPoint corner = floatCornerAt(x, y, false);
        RotateMouseUp(corner.X, corner.Y);
    } else if (type == mctBend) {
        const TMcPoint corner = floatCornerAt(x, y, false);
        BendMouseDown(corner.X, corner.Y);
    } else {
        const TMcPoint s = floatCornerAt(x, y, true);
        const bool move = State.Move();
        // A moved piece is the new work area, floating as it is now.
        if (SymmetryMouseDown(s.X, s.Y) && move) {
            rzmtbtNormal->setChecked(true);
            lastTypeButton_ = rzmtbtNormal;
            State.SetType(mctNormal);
        }
        redrawRepeat();
    }
    RestoreUnderExpansion();
}

// ---- the cross line ---------------------------------------------------------------------------

// The view's cross lines are inverted: the previous one is drawn again to
// take it away, unless the view was scrolled or zoomed since (which dropped
// it) or a whole repaint has taken it.
void TMoveCopyForm::beginCross(int32_t x, int32_t y)
{
    const VQLayerImage* view = canvas_->iMainImage;
    const TMcViewRecord record { view->ZoomIn, view->ZoomOut, view->PositionX, view->PositionY };
    const TMoveCopyCrossHair::TBegin begin
        = Cross.Begin(record, TMcPoint { view->BitmapToCanvasX(x), view->BitmapToCanvasY(y) }, view->CrossLine);
    if (begin.EraseAll)
        canvas_->ClearCrossLines();
    // Drawn again only while it is there: the cross line turned off and on
    // again has dropped it.
    const QPoint previous(Cross.PreviousScreen.X, Cross.PreviousScreen.Y);
    const std::vector<QPoint>& drawn = canvas_->CrossLines();
    if (begin.ErasePrevious && std::find(drawn.begin(), drawn.end(), previous) != drawn.end())
        canvas_->XorCrossLine(previous.x(), previous.y());
}

void TMoveCopyForm::endCross()
{
    if (canvas_ && Cross.End(canvas_->iMainImage->CrossLine))
        canvas_->XorCrossLine(Cross.Screen.X, Cross.Screen.Y);
}

void TMoveCopyForm::crossesGone()
{
    if (canvas_)
        canvas_->ClearCrossLines();
}

// A repeat view of the design shows the placed pixels in every repeat.
void TMoveCopyForm::redrawRepeat()
{
    if (placementKept_ && canvas_->IsRepeat && canvas_->CurrentLayerNo == canvas_->RepeatLayerNo)
        canvas_->DrawRepeat(false, true, true);
}

void TMoveCopyForm::SetFloatPosition(int32_t x, int32_t y)
{
    VQLayerImage* view = canvas_->iMainImage;
    const TUnionBitmap* image = view->CurrentBitmap;
    const int32_t ox = view->SubRect.x(), oy = view->SubRect.y();
    const int32_t w = view->SubBitmap ? view->SubBitmap->Width : FloatWidth;
    const int32_t h = view->SubBitmap ? view->SubBitmap->Height : FloatHeight;
    RepaintLeft = std::min(ox, x);
    RepaintRight = std::min(std::max(ox, x) + w, image->Width);
    RepaintTop = std::min(oy, y);
    RepaintBottom = std::min(std::max(oy, y) + h, image->Height);
    view->SubRect = QRect(x, y, w, h);
    FloatLeft = x;
    FloatRight = x + FloatWidth;
    FloatTop = y;
    FloatBottom = y + FloatHeight;
    view->SetSubVisible(true);
}

bool TMoveCopyForm::SymmetryMouseMove(int32_t x, int32_t y)
{
    if (AxisLock) {
        if (std::abs(y - SelTop) > std::abs(x - SelLeft))
            x = SelLeft;
        else
            y = SelTop;
    }
    SetFloatPosition(x, y);
    if (!UpdateFloatingMask(false)) {
        fail("TMoveCopyForm::SymmetryMouseMove", __LINE__);
        return false;
    }
    canvas_->iMainImage->Invalidate();
    return true;
}

// ---- the commit -----------------------------------------------------------------------------

bool TMoveCopyForm::SymmetryMouseDown(int32_t x, int32_t y)
{
    placementKept_ = false;
    VQWorkArea* area = canvas_ ? canvas_->WorkArea.get() : nullptr;
    if (!area || !area->Mask)
        return false;
    if (AxisLock) {
        if (std::abs(y - SelTop) > std::abs(x - SelLeft))
            x = SelLeft;
        else
            y = SelTop;
    }
    AxisLock = 0;
    SetFloatPosition(x, y);
    UpdateFloatingMask(false);
    VQLayerImage* view = canvas_->iMainImage;
    const bool move = State.Move();
    // One step over where the piece lands and, for a move, where it came from.
    TileRect rect { FloatLeft, FloatTop, FloatLeft + view->SubBitmap->Width, FloatTop + view->SubBitmap->Height };
    const QRect source = area->Bounds;
    if (move)
        rect = TileRect { std::min(rect.left, source.left()), std::min(rect.top, source.top()),
            std::max(rect.right, source.left() + source.width()), std::max(rect.bottom, source.top() + source.height()) };
    const TPlacementWatch watch(*canvas_, QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    rect = FloatingDesignRect(*canvas_, rect);
    if (!canvas_->SaveUndo(move ? hkAll : hkImage, rect)) {
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__);
        return false;
    }
    // A failure after the step was recorded takes the step back whole: the
    // erased source, the moved work area and what was written return.
    auto takeBack = [&](TMessageCode code) {
        canvas_->Undo->CancelNewest();
        ClearOverlapInOverview(*canvas_);
        // Overlap blends may have taken palette entries the step gave back.
        RefreshImageViews();
        RefreshImageAndPalette();
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__, code);
        return false;
    };
    if (move && !EraseWorkAreaIn())
        return takeBack(ErrNoMemory);
    ShowOverlapInOverview(*canvas_, FloatLeft, FloatTop);
    if (move) {
        area->SetFromMask(*view->SubMask, FloatLeft, FloatTop, FloatLeft + view->SubMask->Width,
            FloatTop + view->SubMask->Height);
        if (!area->Mask) {
            // Nothing of the piece lands on the design: the tool closes.
            canvas_->Undo->CancelNewest();
            ClearOverlapInOverview(*canvas_);
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
            return false;
        }
        canvas_->UpdatePenManager();
    }
    if (CommitFault && CommitFault())
        return takeBack(ErrNoMemory);
    if (const TMessageCode code = CopyToImage(FloatLeft, FloatTop))
        return takeBack(code);
    if (watch.ChangedNothing())
        canvas_->CancelNewestStep();
    else
        placementKept_ = true;
    if (move)
        ResetSelection();
    view->SubRect = QRect(FloatLeft, FloatTop, FloatImage.Width, FloatImage.Height);
    hideFloating();
    RefreshImageViews();
    return true;
}

void TMoveCopyForm::hideFloating()
{
    canvas_->iMainImage->SetSubVisible(false);
}

bool TMoveCopyForm::UpdateFloatingMask(bool force)
{
    return MaskFloatingView(*canvas_, FloatImage, FloatLeft, FloatTop, force);
}

bool TMoveCopyForm::EraseWorkAreaIn()
{
    // The work area itself: a stretched piece floats over a larger rectangle.
    return EraseSelection(*canvas_, canvas_->WorkArea->Bounds, StatusProgress);
}

TMessageCode TMoveCopyForm::CopyToImage(int32_t x, int32_t y)
{
    if (MirrorViewOf(canvas_).On())
        return Reflection_CopyToImage(x, y);
    return WriteFloatingView(*canvas_, x, y, "MoveCopy_F", "TMoveCopyForm::CopyToImage", -1, StatusProgress);
}

TMessageCode TMoveCopyForm::Reflection_CopyToImage(int32_t x, int32_t y)
{
    return WriteFloatingView(*canvas_, x, y, "MoveCopy_F", "TMoveCopyForm::Reflection_CopyToImage", -1, StatusProgress);
}
