// The fabric window's fitting-point mode: the pattern view opened on the
// current group's fabric, the overlay that marks the photograph points.
#include "mapping3d/Fabric3D_F.h"

#include "mapping3d/FittingPoints.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/ViewPattern_F.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

void TFabric3DForm::cbPointClick()
{
    TData3D* d = tool_ ? tool_->Data() : nullptr;
    const uint8_t was = d ? d->ShowFittingPoints : 0;
    if (cbPoint->isChecked()) {
        SetFittingPoint();
    } else {
        HideFittingPoint();
        if (d)
            d->ShowFittingPoints = 0;
    }
    if (d && d->ShowFittingPoints != was)
        markModified();
}

void TFabric3DForm::SetFittingPoint()
{
    TData3D* d = tool_ ? tool_->Data() : nullptr;
    if (!d || d->GridCount < 1 || d->CopyCount != 0) {
        ShowPlainInformation(QStringLiteral("Grid doesn't exist"));
        HideFittingPoint();
        if (d)
            d->ShowFittingPoints = 0;
        showFittingFlag();
        return;
    }
    if (!PatternView) {
        PatternView = new TPatternForm(this);
        PatternView->OnSelectGrid = [this](int grid) {
            if (tool_ && grid >= 0)
                tool_->SelectGrid(grid);
        };
        PatternView->OnMarkerColour = [this] {
            if (tool_)
                tool_->InstallOverlay(true);
        };
        PatternView->OnPointPicked = [this](int grid) {
            if (tool_)
                tool_->FittingPointPlaced(grid, false);
        };
        PatternView->OnNoGrid = [this] { ShowPlainInformation(tool_->StringTable.GetString(54)); };
        PatternView->OnClosed = [this] {
            if (tool_ && tool_->Page == TMenu3DForm::pgFabric)
                tool_->InstallOverlay(false);
        };
    }
    PatternView->Data = d;
    PatternView->SetSwatchColor(d->FittingPointColor);
    PatternView->CurrentGroup = 0;
    if (fitting::RemoveDuplicateGrids(*d))
        markModified();
    const TSlotGrids& list = d->SlotGrids[0];
    PatternView->UpdateGridButtons();
    PatternView->ShowGroupFabric();
    PatternView->show();
    PatternView->raise();
    d->ShowFittingPoints = 1;
    tool_->InstallOverlay(true);
    PatternView->CurrentGrid = list.Count > 0 ? list.Grids[0] : -1;
    if (PatternView->CurrentGrid >= 0)
        tool_->SelectGrid(PatternView->CurrentGrid);
    PatternView->ShowGroupGridIndex();
    // The point placed before, also on an earlier visit to the Fabric page.
    PatternView->ShowStoredPoint();
}

void TFabric3DForm::HideFittingPoint()
{
    if (PatternView)
        PatternView->hide();
    if (tool_ && tool_->Page == TMenu3DForm::pgFabric)
        tool_->InstallOverlay(false);
}

// The mode may end while the points placed stay in use by the simulation:
// the box stays ticked until it is unticked.
void TFabric3DForm::showFittingFlag()
{
    const TData3D* d = tool_ ? tool_->Data() : nullptr;
    const QSignalBlocker blocker(cbPoint);
    cbPoint->setChecked(d && d->ShowFittingPoints);
}

// A fabric chosen, replaced or deleted here may be the one the open view
// shows: it shows the group's fabric as it is now, with the grid's point.
void TFabric3DForm::groupFabricsChanged()
{
    if (!PatternView || !PatternView->isVisible())
        return;
    PatternView->ShowGroupFabric();
    PatternView->UpdateGridButtons();
    if (!PatternView->Pattern.isNull())
        PatternView->ShowStoredPoint();
}

void TFabric3DForm::ShowGroupGridIndex()
{
    if (PatternView)
        PatternView->ShowGroupGridIndex();
}

void TFabric3DForm::ShowPattern(const VQBitmap* bitmap)
{
    if (PatternView)
        PatternView->ShowPattern(bitmap);
}

void TFabric3DForm::SetCurrentGroup(int group)
{
    if (PatternView)
        PatternView->CurrentGroup = group;
}

int TFabric3DForm::CurrentGrid() const { return PatternView ? PatternView->CurrentGrid : -1; }

bool TFabric3DForm::FittingMode() const { return PatternView && PatternView->isVisible() && cbPoint->isChecked(); }

void TFabric3DForm::CopiesCleared()
{
    sbStandard->setChecked(true);
    sbSelect->setEnabled(false);
}
