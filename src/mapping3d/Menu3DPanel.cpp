// The 3D tool window's grid page state: the base-line buttons and their
// canvas input, the button-state refresh, grid undo to base lines, the
// rotation with its preview, the cell-size edits, the overlay colours and
// the fitting-point crosses.
#include "mapping3d/Menu3D_F.h"

#include "colour_controls/ColorPicker_F.h"
#include "foundation/Configuration.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/FittingPoints.h"
#include "mapping3d/GridRotation.h"
#include "platform/gdi/DeviceContext.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <numbers>

namespace {

// These numbers index the "Menu3D" section that the constructor loads into StringTable, so they
// must match the order of its texts.
enum : int {
    MtGridUndo = 30,
    // The first of seven consecutive texts: EditGridColors adds 0 to 6 to it, so the picker's
    // captions are texts 31 to 37.
    MtPickerFirst = 31,
    MtNoGridChosen = 54,
    MtTooFewLines = 57,
    MtNextGrid = 59,
    MtAngle = 60,
};

// Texts of the program's common section.
enum : int {
    CtCopy = 63,
    CtMove = 64,
};

} // namespace

// buildControls calls this near its end, because the new buttons go after the base buttons and
// sbRotate must exist. Both widgets need a QGridLayout beforehand, since their layouts are cast
// without a test. With seven base buttons in columns 0 to 6 of row 3, the next-grid button lands
// in column 7 and the undo button in column 8.
void TMenu3DForm::buildPanelControls(QWidget* grid, QWidget* fields)
{
    auto* gridLayout = static_cast<QGridLayout*>(grid->layout());
    sbGBNextGrid = button(grid, "sbGBNextGrid", StringTable.GetString(MtNextGrid), StringTable.GetString(MtNextGrid));
    sbGridUndo = button(grid, "sbGridUndo", StringTable.GetString(MtGridUndo), StringTable.GetString(MtGridUndo));
    gridLayout->addWidget(sbGBNextGrid, 3, int(BaseButtons.size()));
    gridLayout->addWidget(sbGridUndo, 3, int(BaseButtons.size()) + 1);
    connect(sbGBNextGrid, &QToolButton::clicked, this, [this] { BaseClick(sbGBNextGrid); });
    connect(sbGridUndo, &QToolButton::clicked, this, [this] { sbGridUndo_Click(); });
    // Vertical, Horizontal and Modify stand for a lasting Base.Direction of 0, 1 and 2, which
    // UpdateBaseButtons shows as the checked button. The other base buttons act once and keep no
    // checked state.
    for (size_t i : { size_t(0), size_t(1), size_t(3) })
        BaseButtons[i]->setCheckable(true);
    sbRotate->setCheckable(true);

    ptAngle = new QWidget(fields);
    ptAngle->setObjectName(QStringLiteral("ptAngle"));
    auto* angle = new QHBoxLayout(ptAngle);
    angle->setContentsMargins(0, 0, 0, 0);
    lbAngle = new QLabel(StringTable.GetString(MtAngle), ptAngle);
    lbAngle->setObjectName(QStringLiteral("lbAngle"));
    edAngle = new QSpinBox(ptAngle);
    edAngle->setObjectName(QStringLiteral("edAngle"));
    edAngle->setRange(-360, 360);
    rbCopy = new QRadioButton(CommonStrings.GetString(CtCopy), ptAngle);
    rbCopy->setObjectName(QStringLiteral("rbCopy"));
    rbMove = new QRadioButton(CommonStrings.GetString(CtMove), ptAngle);
    rbMove->setObjectName(QStringLiteral("rbMove"));
    rbMove->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*> { lbAngle, edAngle, rbCopy, rbMove })
        angle->addWidget(w);
    angle->addStretch(1);
    connect(edAngle, &QSpinBox::valueChanged, this, [this] { edAngle_Change(); });
    // valueChanged stays silent when the number does not change. sbRotate_Click zeroes typedAngle_
    // but leaves the box alone, so finishing the edit takes over a value such as 30 that was
    // already standing there.
    connect(edAngle, &QSpinBox::editingFinished, this, [this] {
        edAngle_Change();
        if (canvas_ && canvas_->iMainImage)
            canvas_->iMainImage->setFocus();
    });
    static_cast<QGridLayout*>(fields->layout())->addWidget(ptAngle, 2, 0, 1, 4);
    ptAngle->hide();
}

// ---- base lines ---------------------------------------------------------------------

void TMenu3DForm::BaseClick(QToolButton* sender)
{
    // Serves the seven base buttons and the next-grid button. UpdateBaseButtons comes last, since
    // a click toggles a checkable button by itself and the checked state has to follow
    // Base.Direction instead.
    LeaveRotation();
    clearModeButtons();
    // Entering from another mode empties the old lines through ClearWorkState and Base.Reset. Both
    // are chosen by GridMode, so it is set first. A click while already in this mode keeps the
    // lines drawn so far.
    if (GridMode != gmBase) {
        GridMode = gmBase;
        ShowBasePanel();
    }
    // The hovered line is kept as an index, which deleting a line could make stale, so it is
    // dropped until the next mouse move.
    BaseHoverLine = -1;
    Base.Edited = false;
    const auto is = [&](int i) { return sender == BaseButtons[size_t(i)]; };
    if (is(0)) {
        Base.StartVertical();
    } else if (is(1)) {
        Base.StartHorizontal();
    } else if (is(2)) {
        Base.NextLine();
    } else if (is(3)) {
        if (Base.Defined)
            baseFinish();
        Base.Direction = 2;
    } else if (is(4)) {
        baseFinish();
        Base.Direction = 2;
    } else if (is(5)) {
        Base.DeletePoint();
    } else if (is(6)) {
        Base.DeleteLine();
    } else if (sender == sbGBNextGrid) {
        // Fresh lines for another grid; the built grid stays.
        Base.StartVertical();
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
    UpdateBaseButtons();
}

// The cell size, group and picture size are copied into Base just before Build, so the grid gets
// the values in force now; without a picture the size is 0 by 0. A failed snapshot is reported
// only when the grid was built all the same, as the other results get their message from
// reportBase.
void TMenu3DForm::baseFinish()
{
    TMainImageForm* c = canvas_;
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    Base.NewCellWidth = NewCellWidth;
    Base.NewCellHeight = NewCellHeight;
    Base.MakeGroup = MakeGroup;
    Base.ImageWidth = image ? image->Width : 0;
    Base.ImageHeight = image ? image->Height : 0;
    const TBaseResult result = Base.Build(true);
    reportSnapshot(!Base.SnapshotFailed || result != TBaseResult::Built, "TMenu3DForm::base_data_arrange");
    if (result == TBaseResult::Built) {
        changed();
        sbGridUndo->setEnabled(true);
    }
    reportBase(result);
}

void TMenu3DForm::reportBase(TBaseResult result)
{
    if (result == TBaseResult::TooFewLines)
        ShowPlainInformation(StringTable.GetString(MtTooFewLines));
    else if (result == TBaseResult::GridsFull)
        ShowPlainInformation(StringTable.GetString(MtGridsFull));
}

void TMenu3DForm::baseDown(int x, int y)
{
    if (Base.AddPoint(x, y)) {
        Base.Edited = true;
        UpdateBaseButtons();
        if (canvas_ && canvas_->iMainImage)
            canvas_->iMainImage->Invalidate();
    }
}

void TMenu3DForm::canvasDoubleClick(int, int)
{
    // The double click's first press added the point; the line ends here.
    if (Page == pgGrid && GridMode == gmBase && Base.NextLine()) {
        UpdateBaseButtons();
        if (canvas_ && canvas_->iMainImage)
            canvas_->iMainImage->Invalidate();
    }
}

// PaintOverlay calls this after it has tested canvas_ and iMainImage, which are used here without
// a test. The line in progress is joined to MousePoint, which baseHover keeps up to date.
void TMenu3DForm::paintBaseLines(QPainter& painter)
{
    VQLayerImage& view = *canvas_->iMainImage;
    auto at = [&view](TPointI p) { return QPoint(view.BitmapToCanvasX(p.X), view.BitmapToCanvasY(p.Y)); };
    for (int direction = 0; direction < 2; ++direction) {
        const TBaseLineSet& set = Base.Lines[size_t(direction)];
        const int linePen = direction == 0 ? 6 : 9, pointPen = direction == 0 ? 8 : 0;
        for (int i = 0; i < std::max(set.Count, 1); ++i) {
            const TBaseLine& line = set.Lines[size_t(i)];
            const bool hovered = BaseHoverLine == direction * MaxBaseLines + i;
            for (int k = 0; k < line.Count; ++k) {
                // Set anew for each point, because markPoint leaves its own pen in the painter.
                painter.setPen(penColor(hovered ? 4 : linePen));
                if (k + 1 < line.Count)
                    painter.drawLine(at(line.Points[size_t(k)]), at(line.Points[size_t(k + 1)]));
                markPoint(painter, at(line.Points[size_t(k)]), hovered ? (BaseHoverPoint == k ? 10 : 4) : pointPen);
            }
        }
        if (Base.Direction == direction && set.LastLine().Count > 0) {
            painter.setPen(penColor(linePen));
            painter.drawLine(at(set.LastLine().Last()), at(MousePoint));
            markPoint(painter, at(MousePoint), pointPen);
        }
    }
}

// Finds the base point nearest to the mouse by comparing squared distances. If the reach were 10,
// best would start at 100: an offset of 6, 8 gives 100 and still counts, while 7, 8 gives 113 and
// does not. Of two equally near points the one visited later wins.
void TMenu3DForm::baseHover(int x, int y)
{
    MousePoint = { x, y };
    BaseHoverLine = BaseHoverPoint = -1;
    int64_t best = int64_t(PointReach) * PointReach;
    for (int direction = 0; direction < 2; ++direction) {
        const TBaseLineSet& set = Base.Lines[size_t(direction)];
        for (int i = 0; i < std::max(set.Count, 1); ++i)
            for (int k = 0; k < set.Lines[size_t(i)].Count; ++k) {
                const TPointI p = set.Lines[size_t(i)].Points[size_t(k)];
                const int64_t dx = p.X - x, dy = p.Y - y;
                if (dx * dx + dy * dy <= best) {
                    best = dx * dx + dy * dy;
                    BaseHoverLine = direction * MaxBaseLines + i;
                    BaseHoverPoint = k;
                }
            }
    }
}

// ---- button states ------------------------------------------------------------------

void TMenu3DForm::UpdateButtons()
{
    // The second call unchecks the tool buttons, so a caller that wants one to stay checked must
    // check it afterwards, as sbRotate_Click does.
    refreshStates();
    ReleaseToolButtons();
}

// The order matters: the loop and UpdateDefineButtons enable many buttons merely because a grid
// exists, and UpdateModifyButtons and UpdateFunctionButtons then narrow that. Run earlier, their
// stricter states would be overwritten.
void TMenu3DForm::refreshStates()
{
    const int count = data() ? data()->GridCount : 0;
    if (count == 0 && (GridMode == gmModify || GridMode == gmFunction))
        GridMode = gmIdle;
    for (QWidget* w : std::initializer_list<QWidget*> { sbGMSet, sbGMMove, sbGMFix, sbGMBlockFix, sbGMDeletePoint,
             sbGFNormal, sbGFMirror, sbRotate, ptAngle, edAngle, rbCopy, rbMove })
        w->setEnabled(count > 0);
    UpdateDefineButtons();
    UpdateBaseButtons();
    UpdateModifyButtons();
    UpdateFunctionButtons();
}

void TMenu3DForm::UpdateBaseButtons()
{
    const TBaseLines& lines = Base.Lines;
    const int count = data() ? data()->GridCount : 0;
    // Direction 2 is the modify state and is not one of the two line sets drawn, so it must not be
    // used as an index below.
    const bool drawing = Base.Direction == 0 || Base.Direction == 1;
    BaseButtons[3]->setEnabled(lines[0].Lines[0].Count > 0 || lines[1].Lines[0].Count > 0);
    sbGBNextGrid->setEnabled(Base.Defined && count < MaxGrids);
    BaseButtons[2]->setEnabled(Base.CanNextLine());
    const bool hasPoints = drawing && lines[size_t(Base.Direction)].Lines[0].Count > 0;
    BaseButtons[5]->setEnabled(hasPoints);
    BaseButtons[6]->setEnabled(hasPoints);
    BaseButtons[4]->setEnabled(Base.CanFinish());
    const bool base = GridMode == gmBase;
    BaseButtons[0]->setChecked(base && Base.Direction == 0);
    BaseButtons[1]->setChecked(base && Base.Direction == 1);
    BaseButtons[3]->setChecked(base && Base.Direction == 2);
    sbGridUndo->setEnabled(count > 0 && Base.Defined);
}

void TMenu3DForm::UpdateModifyButtons()
{
    const TGridData* g = Editor.Current();
    sbGMDeleteBlock->setEnabled(g && Editor.Block.Valid);
    sbGMLast->setEnabled(g && Editor.Restore.Count > 0);
    sbGMAll->setEnabled(g && std::any_of(g->Points.begin(), g->Points.end(), [](const TCoordi& p) {
        return p.State == StateHole;
    }));
    if (!RotationPanelShown)
        sbRotate->setChecked(false);
}

// Normal, Mirror and Rotate can add a grid when Copy is chosen, so they go off once MaxGrids is
// reached. Insert needs 25 in both directions: a cell of 24 by 40 is refused. sbGFunctionClick
// repeats that test.
void TMenu3DForm::UpdateFunctionButtons()
{
    const int count = data() ? data()->GridCount : 0;
    for (QToolButton* b : { sbGFNormal, sbGFMirror, sbRotate })
        b->setEnabled(count > 0 && count < MaxGrids);
    const TGridData* g = Editor.Current();
    sbGFInsert->setEnabled(g && g->CellWidth >= 25 && g->CellHeight >= 25);
}

void TMenu3DForm::ReleaseToolButtons()
{
    clearModeButtons();
    for (QToolButton* b : BaseButtons)
        b->setChecked(false);
    if (!RotationPanelShown)
        sbRotate->setChecked(false);
}

// ---- grid operations ----------------------------------------------------------------

void TMenu3DForm::ClearWorkState()
{
    // Setting the counts to 0 is enough to empty the lines, since drawing and hovering stop at
    // Count; the old points may stay in the arrays.
    if (GridMode == gmBase) {
        for (TBaseLineSet& set : Base.Lines) {
            set.Count = 0;
            for (TBaseLine& line : set.Lines)
                line.Count = 0;
        }
    } else if (GridMode == gmModify) {
        Editor.ClearBlock();
        Editor.Restore.Reset(0);
    }
}

// The common end of a grid operation. The caller sets GridMode beforehand, and it decides what is
// reset. Undo is a passing mode: it falls back to idle here while UndoSwap does the work.
void TMenu3DForm::FinishGridOperation()
{
    HoverColumn = HoverRow = 0;
    switch (GridMode) {
    case gmUndo:
        GridMode = gmIdle;
        Editor.UndoSwap();
        break;
    case gmModify:
        if (const TGridData* g = Editor.Current())
            Editor.Restore.Reset(g->Columns * g->Rows);
        break;
    case gmBase:
        Base.Reset();
        break;
    case gmFunction:
        // canvasUp acts on 1 and 2, so 6 means that no function is armed and a drag moves nothing.
        FunctionOp = 6;
        LeaveRotation();
        break;
    default:
        break;
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
    UpdateButtons();
}

void TMenu3DForm::ShowBasePanel()
{
    AngleEditing = false;
    GBasePanel->setVisible(true);
    ClearWorkState();
    FinishGridOperation();
}

// With several grids the undo swap runs and the base lines come back for editing; otherwise the
// current grid is deleted. RestoreBaseLines has to follow FinishGridOperation, which leaves the
// mode at idle. Both ways clear Base.Defined, and that keeps this button disabled in later
// refreshes.
void TMenu3DForm::sbGridUndo_Click()
{
    LeaveRotation();
    const int count = data() ? data()->GridCount : 0;
    if (count > 1) {
        GridMode = gmUndo;
        FinishGridOperation();
        RestoreBaseLines();
    } else {
        DeleteCurrentGrid();
    }
    if (canvas_)
        canvas_->SetModified(true);
    changed();
    UpdateBaseButtons();
    sbGridUndo->setEnabled(false);
}

void TMenu3DForm::DeleteCurrentGrid()
{
    DefineOp = 1;
    // Also out of the slot lists, with the fitting points of later grids
    // moving down with their grids.
    Editor.DeleteGrid(false);
    DefineOp = 6;
    Base.Defined = false;
    UpdateButtons();
}

void TMenu3DForm::RestoreBaseLines()
{
    Base.Defined = false;
    Base.Lines = Base.Shown;
    GridMode = gmBase;
}

// ---- rotation -----------------------------------------------------------------------

void TMenu3DForm::sbRotate_Click()
{
    // The click has already toggled the checkable button, so without a grid it is put back.
    if (!Editor.Current()) {
        sbRotate->setChecked(false);
        return;
    }
    if (GridMode != gmModify) {
        // ShowBasePanel ends by unchecking the tool buttons while RotationPanelShown is still
        // false, so the panel and the checked state are set up after it.
        GridMode = gmModify;
        ShowBasePanel();
    }
    clearModeButtons();
    showAnglePanel(true);
    RotationPanelShown = true;
    sbRotate->setChecked(true);
    AngleEditing = true;
    RotationPreviewShown = false;
    typedAngle_ = 0;
    edAngle->setEnabled(true);
}

// Rotation alone needs the angle box. Normal and Mirror pass false and get just the Copy and Move
// choice of the same panel.
void TMenu3DForm::showAnglePanel(bool angle)
{
    lbAngle->setVisible(angle);
    edAngle->setVisible(angle);
    ptAngle->show();
    adjustSize();
}

// Converts the typed degrees to radians, 90 to about 1.571, and shows the preview. The grid itself
// is not turned yet: rotateUp applies typedAngle_ when the canvas is clicked without dragging.
void TMenu3DForm::edAngle_Change()
{
    const TGridData* g = Editor.Current();
    if (!edAngle->isEnabled() || !RotationPanelShown || !g)
        return;
    RotationAngle = edAngle->value() * std::numbers::pi / 180;
    typedAngle_ = RotationAngle;
    const TPointI centre = gridrotation::RotationCenter(*g);
    RotationCenterX = centre.X;
    RotationCenterY = centre.Y;
    AngleEditing = false;
    RotationPreviewShown = true;
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::LeaveRotation()
{
    // ptAngle is tested besides the flags, because Normal and Mirror show it without setting
    // RotationPanelShown.
    if (!RotationPanelShown && !RotationPreviewShown && ptAngle->isHidden())
        return;
    AngleEditing = false;
    RotationPreviewShown = false;
    RotationPanelShown = false;
    rotating_ = false;
    ptAngle->hide();
    sbRotate->setChecked(false);
    adjustSize();
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::rotateDown(int x, int y)
{
    const TGridData* g = Editor.Current();
    if (!g)
        return;
    rotating_ = true;
    pressAt_ = dragAt_ = QPoint(x, y);
    const TPointI centre = gridrotation::RotationCenter(*g);
    RotationCenterX = centre.X;
    RotationCenterY = centre.Y;
}

// The angle is measured from the press point and not from the previous move, so no error adds up
// along the drag.
void TMenu3DForm::rotateMove(int x, int y)
{
    dragAt_ = QPoint(x, y);
    RotationAngle = gridrotation::DragAngle(
        { RotationCenterX, RotationCenterY }, { pressAt_.x(), pressAt_.y() }, { x, y });
    RotationPreviewShown = true;
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::rotateUp(int x, int y)
{
    rotating_ = false;
    // The distance is |dx| + |dy|: a release 1, 1 away gives 2 and is a click, one 2, 1 away gives
    // 3 and is a drag.
    const bool click = (QPoint(x, y) - pressAt_).manhattanLength() < 3;
    // A click applies the typed angle; a drag its own.
    const double angle = click ? typedAngle_
                               : gridrotation::DragAngle({ RotationCenterX, RotationCenterY },
                                     { pressAt_.x(), pressAt_.y() }, { x, y });
    RotationPreviewShown = false;
    if (angle != 0 && Editor.Current()) {
        reportSnapshot(Editor.Snapshot(), "TMenu3DForm::t3d_grid_movecopy");
        bool turned = true;
        if (rbCopy->isChecked()) {
            turned = Editor.MoveGrid(0, 0, true);
            if (!turned)
                ShowPlainInformation(StringTable.GetString(MtGridsFull));
        }
        if (turned)
            gridrotation::RotateGrid(*Editor.Current(), angle, { RotationCenterX, RotationCenterY });
        changed();
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::paintRotationPreview(QPainter& painter)
{
    const TGridData* g = Editor.Current();
    if (!g)
        return;
    VQLayerImage& view = *canvas_->iMainImage;
    const std::vector<TPointI> outline
        = gridrotation::RotatedOutline(*g, RotationAngle, { RotationCenterX, RotationCenterY });
    painter.setPen(penColor(ColorSlots[0]));
    for (size_t i = 1; i < outline.size(); ++i)
        painter.drawLine(view.BitmapToCanvasX(outline[i - 1].X), view.BitmapToCanvasY(outline[i - 1].Y),
            view.BitmapToCanvasX(outline[i].X), view.BitmapToCanvasY(outline[i].Y));
}

// ---- edits, colours, fitting marks --------------------------------------------------

void TMenu3DForm::eGIMWHChange(QSpinBox* sender)
{
    if (!eGIMWidth->isEnabled() && !eGIMHeight->isEnabled())
        return;
    const int value = sender->value();
    if (value < 10 || value > 100)
        return;
    // Both boxes are read, whichever one changed. UpdateGridInfo writes the values back with
    // signals blocked, so this method is not called again.
    NewCellWidth = eGIMWidth->value();
    NewCellHeight = eGIMHeight->value();
    UpdateGridInfo();
}

void TMenu3DForm::EditGridColors()
{
    TColorPicker picker(this);
    // Captions follow the order of the texts, panels that of ColorSlots, so one index means two
    // things: index 2 gives text 33 to rzrbNew, but the colour of ColorSlots[2] to plBlock. The
    // panel order matches PaintOverlay: 0 grid lines, 1 to 4 point states, 5 hover mark, 6 other
    // grids.
    QRadioButton* captions[] = { picker.rzrbGrid, picker.rzrbBlock, picker.rzrbNew, picker.rzrbOther,
        picker.rzrbNormal, picker.rzrbFixed, picker.rzrbSelect };
    for (int i = 0; i < 7; ++i)
        captions[i]->setText(StringTable.GetString(MtPickerFirst + i));
    QFrame* panels[] = { picker.plGridLine, picker.plNormal, picker.plBlock, picker.plFixed, picker.plNew,
        picker.plSelect, picker.plOther };
    for (int i = 0; i < 7; ++i)
        TColorPicker::SetSwatchColor(panels[i], Colors[size_t(ColorSlots[size_t(i)])]);
    picker.move(mapToGlobal(QPoint(-picker.width(), 46)));
    const int result = ExecModal ? ExecModal(picker) : picker.exec();
    sbGSetting->setDown(false);
    if (result != QDialog::Accepted)
        return;
    for (int i = 0; i < 7; ++i)
        Colors[size_t(ColorSlots[size_t(i)])] = TColorPicker::SwatchColor(panels[i]);
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

// The block is cleared because its rows and columns belong to the grid being left. DefineOp 6
// disarms Create, so the next drag makes no grid.
void TMenu3DForm::SelectGrid(int grid)
{
    Editor.ClearBlock();
    Editor.CurrentGrid = grid;
    UpdateGridInfo();
    DefineOp = 6;
    if (FabricForm)
        FabricForm->ShowGroupGridIndex();
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::SetFabricGroup(int group)
{
    TData3D* d = data();
    if (!FabricForm || !d || group < 0 || group >= SlotCount)
        return;
    FabricForm->SetCurrentGroup(group);
    FabricForm->ShowPattern(d->Slots[size_t(group)].Bitmap);
}

// The arms of 5 pixels are added after the conversion to canvas coordinates, so a cross keeps its
// size at any zoom. Grids with a negative cell coordinate are left out.
void TMenu3DForm::Show_s_point(QPainter& painter)
{
    TData3D* d = data();
    if (!d || !canvas_ || !canvas_->iMainImage)
        return;
    VQLayerImage& view = *canvas_->iMainImage;
    const uint32_t c = d->FittingPointColor;
    painter.setPen(QPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), 2));
    for (int g = 0; g < d->GridCount; ++g) {
        if (d->FittingCells[size_t(g)].X < 0 || d->FittingCells[size_t(g)].Y < 0)
            continue;
        const int x = view.BitmapToCanvasX(d->FittingImagePoints[size_t(g)].X);
        const int y = view.BitmapToCanvasY(d->FittingImagePoints[size_t(g)].Y);
        painter.drawLine(x, y - 5, x, y + 5);
        painter.drawLine(x - 5, y, x + 5, y);
    }
}

void TMenu3DForm::fittingClick(int x, int y)
{
    TData3D* d = data();
    if (!d || !FabricForm || !FabricForm->FittingMode())
        return;
    if (!fitting::SetImagePoint(*d, FabricForm->CurrentGrid(), x, y)) {
        ShowPlainInformation(StringTable.GetString(MtNoGridChosen));
        return;
    }
    // Switched on here so that the new point shows even if the crosses were hidden before.
    d->ShowFittingPoints = 1;
    FittingPointPlaced(FabricForm->CurrentGrid(), true);
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::FittingPointPlaced(int grid, bool imageSide)
{
    if (TData3D* d = data())
        Editor.Undo.KeepFittingPoint(*d, grid, imageSide);
    if (canvas_)
        canvas_->SetModified(true);
}
