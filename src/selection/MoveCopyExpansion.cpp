// Expansion: while the box is checked the point drags a band from the
// area's edges and the floating image is shown stretched into it; the place
// step commits the band. A mirror or plain image then floats at its new
// size; for the rotation kinds the stretched image is stamped into the design
// (what lay under it, and the work area's region, kept in memory) and
// becomes the work area the turn or bend works on, until the next placement,
// type or Expansion change or the tool's close takes the stamp off again.
#include "selection/MoveCopyForm.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitRegion.h"
#include "selection/FloatingCanvas.h"
#include "selection/MoveCopyUnderStamp.h"
#include "selection/WindowForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QRegion>
#include <algorithm>

void TMoveCopyForm::rebuildFromWorkArea()
{
    const uint8_t type = State.Type();
    ResetSelection();
    if (MoveCopyState::IsRotationKind(type)) {
        State.SetType(mctNormal);
        SetMoveCopyImage(false);
        State.SetType(type);
        State.SetPhaseBits(MoveCopyState::PhaseFollow);
    } else {
        SetMoveCopyImage(false);
    }
}

void TMoveCopyForm::rzcbExpClick()
{
    if (!canvas_)
        return;
    clearOverlay();
    const bool on = rzcbExp->isChecked();
    if (Stamped) {
        State.ClearPhaseBits(MoveCopyState::PhaseFollow);
        RestoreUnderExpansion();
        State.SetExpansion(on ? 1 : 0);
    }
    if (on) {
        State.SetExpansion(1);
        setAngleControls(false);
        if (State.Stage() != 1)
            rebuildFromWorkArea();
        State.SetPhaseBits(MoveCopyState::PhaseExpansion);
    } else {
        State.SetExpansion(0);
        State.ClearPhaseBits(MoveCopyState::PhaseExpansion);
        if (State.Phase() == MoveCopyState::PhaseFollow)
            hideFloating();
        setAngleControls(true);
        canvas_->iMainImage->setSubPaintType(0);
        ResetSelection();
        if (State.Stage() != 1) {
            if (State.Type() == mctBend) {
                BendFigure = BendFigureAt(areaRect(), SelLeft + SelWidth / 2, SelTop + SelHeight / 2, true);
                Bend = TBendInput();
            }
            rebuildFromWorkArea();
        } else {
            SymmetryMouseMove(FloatLeft, FloatTop);
        }
    }
    Cross.ExpansionClicked(on);
    crossesGone();
}

void TMoveCopyForm::ExpansionMouseMove(int32_t x, int32_t y)
{
    VQLayerImage* view = canvas_->iMainImage;
    const TUnionBitmap* image = view->CurrentBitmap;
    const TMcRect band = ExpansionBand(areaRect(), x, y, image->Width, image->Height);
    BandRect = band;
    view->SubRect = QRect(band.Left, band.Top, std::max(band.Width(), 0), std::max(band.Height(), 0));
    if (band.Width() <= 0 || band.Height() <= 0 || SelWidth <= 0 || SelHeight <= 0) {
        view->SetSubVisible(false);
        view->Invalidate();
        return;
    }
    view->setSubPaintType(1);
    view->setSubPaintRatio(double(band.Width()) / SelWidth, double(band.Height()) / SelHeight);
    view->SetSubVisible(true);
    view->Invalidate();
}

bool TMoveCopyForm::CommitExpansion(int32_t x, int32_t y)
{
    VQLayerImage* view = canvas_->iMainImage;
    const TUnionBitmap* image = view->CurrentBitmap;
    x = std::clamp(x, 0, image->Width);
    y = std::clamp(y, 0, image->Height);
    const int32_t bw = BandRect.Width(), bh = BandRect.Height();
    if (bw <= 0 || bh <= 0)
        return false;
    const TMcRect expanded = ExpansionCommitRect(areaRect(), bw, bh, x, y, image->Width, image->Height);
    if (expanded.Width() <= 0 || expanded.Height() <= 0)
        return false;
    ExpandedRect = expanded;
    PreviousAreaRect = areaRect();
    if (State.IsRotationKind()) {
        StampRect = ExpandedRect;
        if (!SaveUnderExpansion()) {
            fail("TMoveCopyForm::PlaceAt", __LINE__);
            return false;
        }
        hideFloating();
        if (!ExpandImage()) {
            RestoreUnderExpansion();
            fail("TMoveCopyForm::ExpandImage", __LINE__);
            return false;
        }
        // The stamped shape is the work area the turn or bend reads.
        SetFloatingRect(expanded.Left, expanded.Top, expanded.Right, expanded.Bottom, expanded.Width(),
            expanded.Height());
        if (showPiece())
            canvas_->WorkArea->SetFromMask(*view->SubMask, expanded.Left, expanded.Top, expanded.Right,
                expanded.Bottom);
        hideFloating();
        canvas_->UpdatePenManager();
        ResetSelection();
        // The turn's and bend's geometry come from the stamped source; one
        // that cannot be read takes the stamp off again.
        if (!readSource()) {
            RestoreUnderExpansion();
            ResetSelection();
            fail("TMoveCopyForm::PlaceAt", __LINE__);
            return false;
        }
        RefreshImageViews();
        if (State.Type() == mctBend) {
            BendFigure = BendFigureAt(areaRect(), SelLeft + SelWidth / 2, SelTop + SelHeight / 2, true);
            Bend = TBendInput();
            State.SetPhaseBits(MoveCopyState::PhaseFollow);
        }
    } else {
        TFloatPiece stretched;
        if (!StretchFloatPiece(FloatImage, expanded.Width(), expanded.Height(), stretched)) {
            fail("TMoveCopyForm::PlaceAt", __LINE__);
            return false;
        }
        FloatImage = std::move(stretched);
        SelLeft = expanded.Left;
        SelTop = expanded.Top;
        SelRight = expanded.Right;
        SelBottom = expanded.Bottom;
        SelWidth = expanded.Width();
        SelHeight = expanded.Height();
        SetFloatingRect(SelLeft, SelTop, SelRight, SelBottom, SelWidth, SelHeight);
    }
    State.SetExpansion(0);
    State.SetStage(2);
    State.ClearPhaseBitsOrFix(MoveCopyState::PhaseExpansion);
    view->setSubPaintType(0);
    if (!State.IsRotationKind() && showPiece())
        SymmetryMouseMove(FloatLeft, FloatTop);
    return true;
}

bool TMoveCopyForm::ExpandImage()
{
    TFloatPiece stretched;
    if (!StretchFloatPiece(FloatImage, ExpandedRect.Width(), ExpandedRect.Height(), stretched))
        return false;
    FloatImage = std::move(stretched);
    State.SetExpansion(0);
    State.SetStage(2);
    State.ClearPhaseBitsOrFix(MoveCopyState::PhaseExpansion);
    return StampExpandedImage();
}

bool TMoveCopyForm::StampExpandedImage()
{
    return StampFloatPiece(*canvas_, FloatImage, ExpandedRect.Left, ExpandedRect.Top);
}

bool TMoveCopyForm::SaveUnderExpansion()
{
    auto under = std::make_unique<TUnderStamp>();
    if (!SaveDesignPatch(*canvas_, QRect(StampRect.Left, StampRect.Top, StampRect.Width(), StampRect.Height()),
            under->Patch))
        return false;
    if (kit::KitBitmap* carrier = canvas_->WorkArea->ExistingCarrier(); carrier && kit::HasRegion(*carrier))
        kit::GetRegionHandle(*carrier, under->Region);
    UnderStamp = std::move(under);
    Stamped = true;
    return true;
}

void TMoveCopyForm::RestoreUnderExpansion()
{
    if (canvas_ && Stamped && UnderStamp) {
        RestoreDesignPatch(*canvas_, UnderStamp->Patch);
        // The region comes back as a region file read back would bring it,
        // in its place (none when there was none).
        VQWorkArea* area = canvas_->WorkArea.get();
        area->PutBackRegion(area->Carrier(), UnderStamp->Region, true, RegionFileMode(canvas_));
        canvas_->UpdatePenManager();
    }
    Stamped = false;
    UnderStamp.reset();
    if (canvas_)
        RefreshImageViews();
}
