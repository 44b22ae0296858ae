// Enter on the free transform: the selection flipped, scaled and turned as
// the frame says, then written at the frame's bounding box as a copy or a
// move, in one history step that a failure takes back whole.
#include "selection/CtrlTFunc.h"

#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/FreeTransformImage.h"
#include "selection/MirrorView.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int FrameTooLargeText = 11;

} // namespace

bool TCtrlTFunc::Apply()
{
    TUnionBitmap* image = canvas_ ? canvas_->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return false;
    double w = 0, h = 0;
    Frame.GetFrameSize(w, h);
    if (image->Width < w || image->Height < h) {
        TMessageRequest request;
        request.Kind = mtInformation;
        request.PlainBox = true;
        request.Caption = QStringLiteral("Information");
        request.Text = Strings.GetString(FrameTooLargeText);
        request.Buttons = mbOK;
        RunMessageDialog(request);
        return false;
    }
    TWaitCursor wait;
    TFloatPiece piece;
    if ((BuildFault && BuildFault()) || !BuildTransformed(piece))
        return failBuild("TCtrlTFunc::MakeRotateImage", __LINE__);
    const TFreeTransformFrame::Bounds box = Frame.GetFrameBounds();
    if (!ShowFloatPiece(*canvas_, piece, box.left, box.top))
        return failBuild("TCtrlTFunc::CreateBitmaps", __LINE__);
    canvas_->iMainImage->SetSubVisible(false);
    if (!SymmetryMouseDown(box.left, box.top, piece))
        return false;
    // The repeat view's copies take the written piece within the same step;
    // a piece that changed nothing has no step to spread.
    if (placementKept_ && canvas_->IsRepeat && canvas_->CurrentLayerNo == canvas_->RepeatLayerNo)
        canvas_->DrawRepeat(false, true, true);
    shown_ = false;
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
    return true;
}

bool TCtrlTFunc::failBuild(const char* method, int line)
{
    fail(method, line);
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
    return false;
}

bool TCtrlTFunc::BuildTransformed(TFloatPiece& piece)
{
    if (Source.Width <= 0 || Source.Height <= 0)
        return false;
    double w = 0, h = 0;
    Frame.GetFrameSize(w, h);
    const bool sizeChanged = w != WorkWidth || h != WorkHeight;
    Frame.GetFrameBounds();  // sets Mirrored
    const bool isMirrored = Frame.Mirrored == 1;
    // The mirrored frame turns an upside-down copy; the flip comes before
    // the scaling so the nearest-pixel rows match the frame's.
    TMoveCopySource work = Source;
    work.Left = work.Top = 0;
    if (isMirrored)
        FlipSourceRows(work);
    if (sizeChanged) {
        TMoveCopySource scaled;
        if (!ScaleSource(work, int32_t(w), int32_t(h), scaled))
            return false;
        work = std::move(scaled);
    }
    return TurnForFrame(work, Frame.GetRotationAngle(), FloatingPasteStyle(), piece, StatusProgress);
}

// The piece written with its top-left at (x, y): one history step over where
// it lands (and, for a move, where it came from); a move erases the source
// and takes the work area along.
bool TCtrlTFunc::SymmetryMouseDown(int32_t x, int32_t y, const TFloatPiece& piece)
{
    VQLayerImage* view = canvas_->iMainImage;
    VQWorkArea& area = *canvas_->WorkArea;
    const bool move = MoveMode == 1;
    placementKept_ = false;
    TileRect rect { x, y, x + piece.Width, y + piece.Height };
    if (move)
        rect = TileRect { std::min(rect.left, WorkLeft), std::min(rect.top, WorkTop),
            std::max(rect.right, WorkLeft + WorkWidth), std::max(rect.bottom, WorkTop + WorkHeight) };
    const TPlacementWatch watch(*canvas_, QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    if (!canvas_->SaveUndo(move ? hkAll : hkImage, FloatingDesignRect(*canvas_, rect))) {
        fail("TCtrlTFunc::SymmetryMouseDown", __LINE__);
        return false;
    }
    // Whatever happened before a failure is undone and the step dropped:
    // pixels and work area as before, nothing to redo.
    auto takeBack = [&](TMessageCode code, int line) {
        canvas_->Undo->CancelNewest();
        ClearOverlapInOverview(*canvas_);
        // Overlap blends may have taken palette entries the step gave back.
        RefreshImageViews();
        RefreshImageAndPalette();
        if (code == ErrNoMemory)
            WriteErrorLog(code, QStringLiteral("CtrlT_func"), QStringLiteral("TCtrlTFunc::SymmetryMouseDown"), line);
        ShowMessageCode(code, mbOK);
        return false;
    };
    if (move && !EraseSelection(*canvas_, QRect(WorkLeft, WorkTop, WorkWidth, WorkHeight)))
        return takeBack(ErrNoMemory, __LINE__);
    ShowOverlapInOverview(*canvas_, x, y);
    if (move) {
        area.SetFromMaskUnclipped(*view->SubMask, x, y, x + piece.Width, y + piece.Height);
        if (!area.Mask)
            return takeBack(ErrNoMemory, __LINE__);
        canvas_->UpdatePenManager();
    }
    MaskFloatingView(*canvas_, piece, x, y, false);
    if (CommitFault && CommitFault())
        return takeBack(ErrNoMemory, __LINE__);
    if (const TMessageCode code = CopyToImage(x, y))
        return takeBack(code, __LINE__);
    if (watch.ChangedNothing())
        canvas_->CancelNewestStep();
    else
        placementKept_ = true;
    RefreshImageViews();
    return true;
}

TMessageCode TCtrlTFunc::CopyToImage(int32_t x, int32_t y)
{
    if (MirrorViewOf(canvas_).On())
        return Reflection_CopyToImage(x, y);
    return WriteFloatingView(*canvas_, x, y, "CtrlT_func", "TCtrlTFunc::CopyToImage");
}

TMessageCode TCtrlTFunc::Reflection_CopyToImage(int32_t x, int32_t y)
{
    return WriteFloatingView(*canvas_, x, y, "CtrlT_func", "TCtrlTFunc::Reflection_CopyToImage", -1, StatusProgress);
}
