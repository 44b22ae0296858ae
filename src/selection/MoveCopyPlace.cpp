// The floating image on the canvas: it follows the pointer, shows only the
// pixels the canvas would take (protection, mask area, gauze), and a click
// lays it down as a copy or a move in one history step.
#include "selection/MoveCopyForm.h"

#include "foundation/ErrorLog.h"
#include "imaging/LineItr.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/MirrorView.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

// ---- the pointer ---------------------------------------------------------------------------

// The floating image's top-left for the pointer at (x, y): the anchor at the
// pointer (the rotation kinds always by the centre), kept on the image.
std::pair<int32_t, int32_t> TMoveCopyForm::floatCornerAt(int32_t x, int32_t y) const
{
    int32_t left = x - FloatWidth / 2, top = y - FloatHeight / 2;
    if (!State.IsRotationKind()) {
        switch (Anchor) {
        case 1: left = x; top = y; break;
        case 2: left = x - FloatWidth; top = y; break;
        case 3: left = x; top = y - FloatHeight; break;
        case 4: left = x - FloatWidth; top = y - FloatHeight; break;
        default: break;
        }
    }
    const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    left = std::max(0, std::min(left, image->Width - FloatWidth));
    top = std::max(0, std::min(top, image->Height - FloatHeight));
    return { left, top };
}

void TMoveCopyForm::MouseMoveAt(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    const uint8_t type = State.Type();
    if (type == mctBend && State.Phase() == MoveCopyState::PhaseFollow) {
        BendMouseMove(x, y);
        return;
    }
    const auto [left, top] = floatCornerAt(x, y);
    if (type == mctRotate || type == mctRotatingMirror)
        RotateMouseMove(left, top);
    else
        SymmetryMouseMove(left, top);
}

void TMoveCopyForm::MouseUpAt(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    const uint8_t type = State.Type();
    if (type == mctBend && State.Phase() == MoveCopyState::PhaseFollow) {
        Bend = BendFromPointer(Source, x, y, rzmtbtBendFan->isChecked());
        RunBend();
        State.ClearPhaseBitsOrFix(MoveCopyState::PhaseFollow);
        MouseMoveAt(x, y);
        return;
    }
    const auto [left, top] = floatCornerAt(x, y);
    if (type == mctRotate || type == mctRotatingMirror)
        RotateMouseUp(left, top);
    else
        SymmetryMouseDown(left, top);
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
    if (move)
        rect = TileRect { std::min(rect.left, SelLeft), std::min(rect.top, SelTop), std::max(rect.right, SelRight),
            std::max(rect.bottom, SelBottom) };
    rect = FloatingDesignRect(*canvas_, rect);
    if (!canvas_->SaveUndo(move ? hkAll : hkImage, rect)) {
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__);
        return false;
    }
    // A failure after the step was recorded takes the step back whole: the
    // erased source, the moved work area and what was written return.
    auto takeBack = [&](TMessageCode code) {
        canvas_->Undo->CancelNewest();
        RefreshImageViews();
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__, code);
        return false;
    };
    if (move) {
        if (!EraseWorkAreaIn())
            return takeBack(ErrNoMemory);
        area->SetFromMask(*view->SubMask, FloatLeft, FloatTop, FloatLeft + view->SubMask->Width,
            FloatTop + view->SubMask->Height);
        if (!area->Mask) {
            // Nothing of the piece lands on the design: the tool closes.
            canvas_->Undo->CancelNewest();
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
    return EraseSelection(*canvas_, QRect(SelLeft, SelTop, SelWidth, SelHeight));
}

TMessageCode TMoveCopyForm::CopyToImage(int32_t x, int32_t y)
{
    if (MirrorViewOf(canvas_).On())
        return Reflection_CopyToImage(x, y);
    return WriteFloatingView(*canvas_, x, y, "MoveCopy_F", "TMoveCopyForm::CopyToImage");
}

TMessageCode TMoveCopyForm::Reflection_CopyToImage(int32_t x, int32_t y)
{
    return WriteFloatingView(*canvas_, x, y, "MoveCopy_F", "TMoveCopyForm::Reflection_CopyToImage");
}
