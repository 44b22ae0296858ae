// The workspace's own selection over its working image: the shape tool
// (Square, Rectangle, Circle, Ellipse) and the irregular polygon (straight,
// curved and free-hand segments), combined by Set, Addition or Subtraction;
// Full, Invert and Off; and the lasso of the filter panel, whose closing
// release runs the chosen clean-up inside it. Every change of the
// selection is one undo step.
#include "grouping/NewGrouping_F.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/WaitCursor.h"
#include "grouping/Grouping_lib2.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/WorkspaceOverlay.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <cstdlib>

namespace {

constexpr int PanelTop = 106, ShapeToolHeight = 180, IrregularToolHeight = 162;
constexpr int FreeHandGap = 6;  // a free-hand point needs more than this Manhattan distance
// Highest value selectionCount may reach before ApplySelection tells the user and goes back to
// Set.
constexpr int CombinationLimit = 998;
constexpr int TxtSizeCaption = 31;  // of "Common"
constexpr int TxtTooManyCombinations = 5;  // of "Message"
const QString SelectionSource = QStringLiteral("NewGroupingSelection");

void checkable(std::initializer_list<QToolButton*> buttons)
{
    for (QToolButton* b : buttons)
        b->setCheckable(true);
}

// The whole image, made the selection: what Full selects and what Off
// inverts into nothing.
void selectWholeImage(VQWorkArea& area, const TUnionBitmap& shown)
{
    // The region is built on the carrier and then read back into the work area, as ApplySelection
    // does. Without a carrier the selection stays as it was.
    if (kit::KitBitmap* carrier = area.Carrier()) {
        kit::SetRegionRect(*carrier, QRect(0, 0, shown.Width, shown.Height), kit::RegionSet);
        QRegion region;
        kit::GetRegionHandle(*carrier, region);
        area.SetRegion(&region);
    }
}

} // namespace

void TNewGroupingForm::wireSelectionControls()
{
    // This comes before the setChecked call below, since Qt ignores setChecked on a button that is
    // not checkable.
    checkable({ sbShape, sbIrregular, sbShapeSquare, sbShapeRectangle, sbShapeCircle, sbShapeEllipse });
    sbShapeSquare->setChecked(true);
    connect(sbShape, &QToolButton::clicked, this, [this] { sbShapeClick(false); });
    connect(sbIrregular, &QToolButton::clicked, this, [this] { sbShapeClick(true); });
    const std::pair<QToolButton*, uint8_t> kinds[] = { { sbShapeSquare, skSquare }, { sbShapeRectangle, skRectangle },
        { sbShapeCircle, skCircle }, { sbShapeEllipse, skEllipse } };
    // The capture kind = kind makes a plain copy, because a structured binding cannot be captured
    // by name before C++20.
    for (const auto& [button, kind] : kinds)
        connect(button, &QToolButton::clicked, this, [this, kind = kind] { sbShapeSquareClick(kind); });
    connect(sbFullBtn, &QToolButton::clicked, this, &TNewGroupingForm::sbFullBtnClick);
    connect(sbInvertBtn, &QToolButton::clicked, this, &TNewGroupingForm::sbInvertBtnClick);
    connect(sbOff, &QToolButton::clicked, this, &TNewGroupingForm::sbOffClick);
    connect(cancelButton, &QToolButton::clicked, this, &TNewGroupingForm::cancelButtonClick);
    connect(closeButton, &QToolButton::clicked, this, &TNewGroupingForm::closeButtonClick);
    connect(sbIrreDelete, &QToolButton::clicked, this, &TNewGroupingForm::sbIrreDeleteClick);
    // Both lasso buttons share one handler, and lassoDown accepts either of them.
    for (QToolButton* noose : { nooseBtn, nooseBtn1 }) {
        noose->setEnabled(true);
        noose->setToolTip(QStringLiteral("Lasso"));
        connect(noose, &QToolButton::clicked, this, &TNewGroupingForm::nooseBtnClick);
    }
    PenSize->setEnabled(true);
    PenSize->setToolTip(QString());
    // Both tool panels start hidden and disabled; EnterSelectionTool shows the one that belongs to
    // the chosen tool.
    for (QWidget* panel : { pnShape, pnIrregular }) {
        panel->setEnabled(false);
        panel->hide();
    }
    cbIrreCurve->setEnabled(false);
    UpdateSelectionButtons();
}

// ---- tools ---------------------------------------------------------------------------------

void TNewGroupingForm::sbShapeClick(bool irregular)
{
    // The old tool is left first: LeaveSelectionTool reads selectionTool to know which panel to
    // close, and EnterSelectionTool overwrites it.
    LeaveSelectionTool();
    EnterSelectionTool(irregular ? 1 : 0);
}

// The buttons are set by hand so that exactly one stays down. A click on the button already down
// would otherwise release it and leave no shape marked.
void TNewGroupingForm::sbShapeSquareClick(uint8_t kind)
{
    shapeKind = kind;
    const std::pair<QToolButton*, uint8_t> kinds[] = { { sbShapeSquare, skSquare }, { sbShapeRectangle, skRectangle },
        { sbShapeCircle, skCircle }, { sbShapeEllipse, skEllipse } };
    for (const auto& [button, k] : kinds)
        button->setChecked(k == kind);
}

// Tool 0 is the shape tool, any other value the irregular polygon. Each installs its own painter
// on the view, which LeaveSelectionTool removes again.
void TNewGroupingForm::EnterSelectionTool(uint8_t tool)
{
    selectionTool = tool;
    if (tool == 0) {
        Image->OnPaintZoom = [this](VQImage* view, HDC dc) { PaintShapeFrame(view, dc); };
        pnIrregular->hide();
        pnShape->setEnabled(true);
        pnShape->move(0, PanelTop);
        pnShape->show();
        WorkAreaPanel->resize(WorkAreaPanel->width(), ShapeToolHeight);
        const std::pair<QToolButton*, uint8_t> kinds[] = { { sbShapeRectangle, skRectangle },
            { sbShapeEllipse, skEllipse }, { sbShapeSquare, skSquare }, { sbShapeCircle, skCircle } };
        // shapeKind is taken from the button that is down, so the kind used for drawing agrees
        // with the panel the user sees.
        for (const auto& [button, kind] : kinds)
            if (button->isChecked())
                shapeKind = kind;
        sbShape->setChecked(true);
        sbIrregular->setChecked(false);
    } else {
        Image->OnPaintZoom = [this](VQImage* view, HDC dc) { PaintPolygon(view, dc); };
        pnShape->hide();
        pnIrregular->setEnabled(true);
        pnIrregular->move(0, PanelTop);
        pnIrregular->show();
        WorkAreaPanel->resize(WorkAreaPanel->width(), IrregularToolHeight);
        // This works only because selectionTool has been set above; UpdatePolygonButtons returns
        // at once for any tool but 1.
        UpdatePolygonButtons();
        sbIrregular->setChecked(true);
        sbShape->setChecked(false);
        cbIrreCurve->setEnabled(true);
    }
    UpdateSelectionButtons();
}

// Drops an unfinished shape or polygon without an undo step. The selection made so far is not
// touched.
void TNewGroupingForm::LeaveSelectionTool()
{
    Image->OnPaintZoom = nullptr;
    selectionDrawState = 0;
    hideShapeSize();
    if (selectionTool == 0) {
        pnShape->setEnabled(false);
        pnShape->hide();
    } else {
        ClearPolygon();
        cbIrreCurve->setChecked(false);
        cbIrreCurve->setEnabled(false);
        pnIrregular->setEnabled(false);
        pnIrregular->hide();
    }
    Image->Invalidate();
}

// Pressing a lasso button starts the polygon tool; releasing it changes nothing here.
void TNewGroupingForm::nooseBtnClick()
{
    if (lassoDown())
        EnterSelectionTool(1);
}

bool TNewGroupingForm::lassoDown() const
{
    return nooseBtn->isChecked() || nooseBtn1->isChecked();
}

// ---- shapes -------------------------------------------------------------------------------

void TNewGroupingForm::ShapeMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // A shape takes two presses: the first fixes the anchor and enters state 11, the second fixes
    // the opposite corner and applies the shape. With Set chosen the old selection goes at the
    // first press.
    if (selectionDrawState != 11) {
        if (rbSet->isChecked())
            ClearSelection();
        dragRect = QRect(QPoint(x, y), QPoint(x, y));
        selectionDrawState = 11;
        Image->Invalidate();
        return;
    }
    dragRect.setBottomRight(QPoint(x, y));
    hideShapeSize();
    // ApplySelection reads dragRect, so the corner has to be final by now. The undo step is pushed
    // after the selection has changed, unlike the steps for pixel changes, which are pushed
    // before.
    ApplySelection();
    RecordStep(NewGrouingUndo::kSelection, colorPreviewOn);
    selectionDrawState = 0;
    Image->Invalidate();
}

void TNewGroupingForm::ShapeMouseMove(int x, int y)
{
    if (selectionDrawState != 11)
        return;
    dragRect.setBottomRight(QPoint(x, y));
    // Plain distances between the corners are passed; ShapeSizeText adds the pixel that makes both
    // ends count.
    const QString size = ShapeSizeText(std::abs(dragRect.left() - x), std::abs(dragRect.top() - y));
    const QString unit = MainImageForm ? MainImageForm->GetUnitText() : QString();
    lbShape->setText(CommonStrings.GetString(TxtSizeCaption) + QStringLiteral(" : ") + size + unit);
    showShapeSize(size, QPoint(x, y));
    InvalidatePolygon(0);
}

// The size beside the moving corner, 5 view pixels away on the side the
// drag goes to, or on the other side where the label would leave the view.
void TNewGroupingForm::showShapeSize(const QString& text, QPoint corner)
{
    // The label is made at the first drag and used again afterwards. As a child of the view it is
    // deleted along with it.
    if (!shapeSizeLabel_) {
        shapeSizeLabel_ = new QLabel(Image);
        shapeSizeLabel_->setObjectName(QStringLiteral("TempLabel"));
        shapeSizeLabel_->setAutoFillBackground(true);
        shapeSizeLabel_->setFrameShape(QFrame::Box);
    }
    QLabel& label = *shapeSizeLabel_;
    label.setText(text);
    label.adjustSize();
    constexpr int Gap = 5;
    // Places the label on one axis. With anchor 50, size 40 and limit 300, a corner at 100 gives
    // 105, and one at 280 would pass the limit and gives 235. Going the other way, a corner at 30
    // would give -15, so the label goes to 35.
    const auto place = [](int at, int anchor, int size, int limit) {
        if (at < anchor) {
            const int before = at - Gap - size;
            return before < 0 ? at + Gap : before;
        }
        return at + size > limit ? at - Gap - size : at + Gap;
    };
    // dragRect is in image pixels and the label in view pixels, so both corners are converted
    // before they are compared.
    const int x = Image->BitmapToCanvasX(corner.x()), y = Image->BitmapToCanvasY(corner.y());
    const int x0 = Image->BitmapToCanvasX(dragRect.left()), y0 = Image->BitmapToCanvasY(dragRect.top());
    label.move(place(x, x0, label.width(), Image->width()), place(y, y0, label.height(), Image->height()));
    label.show();
    label.raise();
}

void TNewGroupingForm::hideShapeSize()
{
    if (shapeSizeLabel_)
        shapeSizeLabel_->hide();
}

// The text for a drag of the given extent. A square or circle takes the shorter side for both
// numbers. Without a known resolution, or with another unit type, the size is given in pixels.
QString TNewGroupingForm::ShapeSizeText(int w, int h) const
{
    if (shapeKind == skSquare || shapeKind == skCircle)
        w = h = std::min(w, h);
    const int dpi = MainImageForm && MainImageForm->CanvasSize.DPI > 0 ? MainImageForm->CanvasSize.DPI : 0;
    const int unit = MainImageForm ? MainImageForm->UnitType : 0;
    // Both end pixels belong to the shape: a drag from 10 to 19 has a distance of 9 and a width of
    // 10.
    const double across = std::abs(w) + 1, down = std::abs(h) + 1;
    // Pixels divided by dots per inch give inches, and 2.54 turns them into centimetres: 300
    // pixels at 300 DPI read 1.00 here and 2.54 in the branch below.
    if (dpi > 0 && unit == 1)
        return QString::asprintf("%.2f x %.2f", across / dpi, down / dpi);
    if (dpi > 0 && unit == 2)
        return QString::asprintf("%.2f x %.2f", across * 2.54 / dpi, down * 2.54 / dpi);
    return QString::asprintf("%d x %d", int(across), int(down));
}

// ---- polygon ------------------------------------------------------------------------------

void TNewGroupingForm::AddPolygonPoint(bool curve, QPoint point, QPoint control)
{
    // A straight segment has no use for the control point; its callers pass the point itself
    // twice.
    polygonPoints.push_back(TPolygonPoint { curve, point, control });
}

void TNewGroupingForm::RemoveLastPolygonPoint()
{
    if (!polygonPoints.empty())
        polygonPoints.pop_back();
}

// dragRect's first corner is the point under the pointer (or a curve's end
// point), its second the anchor, normally the last placed point.
void TNewGroupingForm::PolygonMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    QPoint p(x, y);
    // selectionDrawState leads through the polygon: 0 is no polygon yet, 21 a point just placed,
    // 22 a line following the pointer from the last point, 23 a curve whose end is set and whose
    // control point is still to come.
    if (selectionDrawState == 0) {
        if (rbSet->isChecked())
            ClearSelection();
        dragRect = QRect(p, p);
        UpdateSelectionButtons();
        AddPolygonPoint(false, p, p);
        cbIrreCurve->setEnabled(true);
        selectionDrawState = 21;
    } else if (cbIrreCurve->isChecked()) {
        // A curve takes two presses, first its end and then its control point. The end waits in
        // dragRect's first corner, and the curve box is disabled meanwhile so that the mode cannot
        // change halfway.
        if (selectionDrawState == 23) {
            const QPoint end = dragRect.topLeft();
            AddPolygonPoint(true, end, p);
            cbIrreCurve->setEnabled(true);
            selectionDrawState = 22;
            // The curve's end becomes the anchor of the next segment; while the control point was
            // being chosen, this corner followed the pointer.
            dragRect.setBottomRight(end);
        } else {
            dragRect.setTopLeft(p);
            cbIrreCurve->setEnabled(false);
            selectionDrawState = 23;
        }
    } else {
        // With orthoNextSegment set, the longer direction wins and the other coordinate is taken
        // from the anchor. From (100, 100), a press at (103, 140) has dx 3 and dy 40 and places
        // (100, 140). The flag holds for one segment and is then cleared.
        const QPoint anchor = dragRect.bottomRight();
        if (selectionTool == 1 && orthoNextSegment) {
            const int dx = std::abs(x - anchor.x()), dy = std::abs(y - anchor.y());
            if (dy >= dx)
                p.setX(anchor.x());
            if (dx >= dy)
                p.setY(anchor.y());
            orthoNextSegment = 0;
        }
        dragRect = QRect(p, p);
        AddPolygonPoint(false, p, p);
        selectionDrawState = 21;
    }
    UpdatePolygonButtons();
    Image->Invalidate();
}

// With the button held the move draws free hand, unless the curve box is checked; with it released
// only the line or curve to the pointer follows.
void TNewGroupingForm::PolygonMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (selectionDrawState == 0)
        return;
    const QPoint p(x, y);
    const QPoint anchor = dragRect.bottomRight();
    if (leftHeld && !cbIrreCurve->isChecked()) {
        // Free hand: a point each time the pointer is far enough from the
        // last one. The point placed is where the pointer is, so that the
        // outline ends where the drag does.
        dragRect.setTopLeft(p);
        // The distance is measured from the last placed point, not the last move, so slow movement
        // adds up. From (10, 10), a pointer at (13, 13) is 6 away and places nothing, while (14,
        // 13) is 7 away and places a point.
        if (std::abs(x - anchor.x()) + std::abs(y - anchor.y()) > FreeHandGap && !orthoNextSegment) {
            AddPolygonPoint(false, p, p);
            InvalidatePolygon(-1);
            UpdatePolygonButtons();
            // The anchor moves only when a point has been placed; moving it each time would keep
            // the distance below the limit in a slow drag.
            dragRect.setBottomRight(p);
        }
    } else if (!leftHeld) {
        // In state 23 the first corner holds the curve's end and must not be overwritten, so the
        // pointer goes into the second one.
        if (selectionDrawState == 23) {
            dragRect.setBottomRight(p);
            InvalidatePolygon(-4);
        } else {
            dragRect.setTopLeft(p);
            InvalidatePolygon(-2);
            // State 22 tells sbIrreDeleteClick that a line to the pointer is in progress.
            if (selectionDrawState == 21)
                selectionDrawState = 22;
        }
    }
    UpdatePolygonButtons();
    // From the third point on the polygon can be closed, and Off is disabled while it is being
    // drawn.
    if (polygonPoints.size() > 2)
        sbOff->setEnabled(false);
}

// Closing needs at least three points, the fewest that enclose an area; closeButtonClick tests the
// same limit.
void TNewGroupingForm::UpdatePolygonButtons()
{
    if (selectionTool != 1)
        return;
    sbIrreDelete->setEnabled(!polygonPoints.empty());
    closeButton->setEnabled(polygonPoints.size() > 2);
}

// The state is stored only where a polygon can be drawn: in work area mode, or in filter mode with
// a lasso button down. The view is repainted in any mode, which is why ShapeMouseMove can use this
// as well.
void TNewGroupingForm::InvalidatePolygon(int state)
{
    if (functionMode.GetMode() == fmWorkArea || (functionMode.GetMode() == fmFilter && lassoDown()))
        polygonRubberState = state;
    Image->Invalidate();
}

void TNewGroupingForm::closeButtonClick()
{
    if (polygonPoints.size() > 2)
        CommitPolygon();
}

// Throws the unfinished polygon away without applying it or recording a step. State 0 makes the
// next press start a new polygon.
void TNewGroupingForm::cancelButtonClick()
{
    InvalidatePolygon(-2);
    ClearPolygon();
    selectionDrawState = 0;
    UpdatePolygonButtons();
}

// Goes back by one placed point. Whatever was still following the pointer, a line or a half-made
// curve, is given up at the same time.
void TNewGroupingForm::sbIrreDeleteClick()
{
    pointDeleted = 1;
    // The curve's pending end lives only in dragRect, so leaving state 23 is enough to forget it.
    // The curve box, disabled when the end was set, has to be enabled again.
    if (selectionDrawState == 23) {
        InvalidatePolygon(-4);
        selectionDrawState = 21;
        cbIrreCurve->setEnabled(true);
    } else if (selectionDrawState == 22) {
        InvalidatePolygon(-2);
        selectionDrawState = 21;
    } else {
        InvalidatePolygon(-1);
    }
    RemoveLastPolygonPoint();
    // With no point left the next press must begin a new polygon, including the clearing that Set
    // asks for, and state 0 brings that about.
    if (polygonPoints.empty())
        selectionDrawState = 0;
    else {
        // The anchor returns to the last remaining point. Otherwise the free-hand distance and the
        // straightened segment would be measured from the deleted point.
        dragRect.setBottomRight(polygonPoints.back().Point);
        InvalidatePolygon(-1);
    }
    UpdatePolygonButtons();
    Image->Invalidate();
}

// Turns the polygon into selection. The points are cleared only after ApplySelection, which builds
// the outline from them. The number of points is not tested here, so the caller has to do that.
void TNewGroupingForm::CommitPolygon()
{
    cbIrreCurve->setChecked(false);
    ApplySelection();
    RecordStep(NewGrouingUndo::kSelection, colorPreviewOn);
    InvalidatePolygon(-2);
    ClearPolygon();
    selectionDrawState = 0;
    UpdatePolygonButtons();
}

// ---- the selection -------------------------------------------------------------------------

void TNewGroupingForm::ApplySelection()
{
    // The new piece is combined with the region on the carrier, and the result is handed to the
    // work area. Set needs no case of its own in the mode below: ClearSelection already ran when
    // the first corner or point was placed.
    TWaitCursor wait;
    kit::KitBitmap* carrier = workArea->Carrier();
    if (!carrier)
        return;
    // The first piece of a selection sets it, whatever the combination.
    const int mode = !kit::HasRegion(*carrier) ? kit::RegionSet
        : rbSubtraction->isChecked()           ? kit::RegionAndNot
                                               : kit::RegionOr;
    if (selectionTool == 0) {
        const QPoint first = dragRect.topLeft();
        QPoint second = dragRect.bottomRight();
        // The second corner is adjusted before the frame is made, so a square or circle does not
        // take the free proportions of the drag.
        if (shapeKind == skSquare || shapeKind == skCircle)
            second = SquareDragCorner(first, second);
        const QRect shape = DragFrame(first, second);
        if (shapeKind == skCircle || shapeKind == skEllipse)
            kit::SetRegionEllipse(*carrier, shape, mode);
        else
            kit::SetRegionRect(*carrier, shape, mode);
    } else if (!polygonPoints.empty()) {
        // The outline begins with the first point, so that outline.back() is the start of each
        // following segment. A curve is flattened from there through its control point to its end,
        // which is why the points must be taken in the order they were placed.
        std::vector<QPointF> outline { QPointF(polygonPoints.front().Point) };
        for (size_t i = 1; i < polygonPoints.size(); ++i) {
            const TPolygonPoint& p = polygonPoints[i];
            if (p.Curve)
                kit::FlattenCubic(outline.back(), QPointF(p.Control), QPointF(p.Point), outline);
            else
                outline.emplace_back(p.Point);
        }
        kit::SetRegionHandle(*carrier, kit::PolygonRegion(outline), mode);
    }
    // The work area takes the combined region from the carrier, not just the new piece.
    QRegion region;
    kit::GetRegionHandle(*carrier, region);
    workArea->SetRegion(&region);
    Image->OutlineBitmapRgn(workArea->Complex != 0);
    Image->Invalidate();

    if (rbSet->isChecked()) {
        selectionCount = 1;
    } else if (++selectionCount > CombinationLimit) {
        // The piece that passes the limit has already been applied. After a Set the count is 1, so
        // the 998th combination brings it to 999 and shows the message; Set is then chosen and the
        // count starts again at 0.
        TMessageRequest request;
        request.Kind = mtInformation;
        request.Text = MessageStrings.GetString(TxtTooManyCombinations);
        request.Buttons = mbYes;
        RunMessageDialog(request);
        rbSet->setChecked(true);
        selectionCount = 0;
    }
    UpdateSelectionButtons();
}

// Empties the work area and repaints only if there was something to clear. It records no undo
// step; that is left to the callers.
void TNewGroupingForm::ClearSelection()
{
    const QRect bounds = workArea->ClearAndInvalidate(nullptr);
    if (!bounds.isEmpty())
        Image->Invalidate();
}

void TNewGroupingForm::sbFullBtnClick()
{
    if (!Image->CurrentBitmap)
        return;
    {
        // The inner block ends the wait cursor before the step is recorded and the mode is left.
        TWaitCursor wait;
        ClearSelection();
        selectWholeImage(*workArea, *Image->CurrentBitmap);
        Image->Invalidate();
        UpdateSelectionButtons();
        sbOff->setEnabled(true);
    }
    RecordStep(NewGrouingUndo::kSelection, colorPreviewOn);
    LeaveFunctionMode();
}

// Does nothing until a selection has been made. The step is recorded after the inversion, like the
// other selection steps.
void TNewGroupingForm::sbInvertBtnClick()
{
    if (!workArea->Mask)
        return;
    workArea->Invert();
    RecordStep(NewGrouingUndo::kSelection, colorPreviewOn);
    UpdateSelectionButtons();
    Image->Invalidate();
}

// Selects everything and inverts it, instead of stopping at ClearSelection, and records that as
// one step. The function mode is left even when there was nothing to switch off.
void TNewGroupingForm::sbOffClick()
{
    if (workArea->Mask && Image->CurrentBitmap) {
        ClearSelection();
        selectWholeImage(*workArea, *Image->CurrentBitmap);
        workArea->Invert();
        RecordStep(NewGrouingUndo::kSelection, colorPreviewOn);
        UpdateSelectionButtons();
        Image->Invalidate();
    }
    LeaveFunctionMode();
}

// Addition and Subtraction need an earlier piece to work on, so they are offered only while
// selectionCount is above 0. The work area is tested for null as well as for its mask.
void TNewGroupingForm::UpdateSelectionButtons()
{
    sbOff->setEnabled(workArea && workArea->Mask);
    rbAddition->setEnabled(selectionCount > 0);
    rbSubtraction->setEnabled(selectionCount > 0);
}

// ---- the lasso ---------------------------------------------------------------------------

void TNewGroupingForm::RunLassoCleanup()
{
    // The lasso serves as a selection for a single run: it is applied, the clean-up works inside
    // it, and it is cleared at the end. The points go right after ApplySelection, once the region
    // has been made from them.
    ApplySelection();
    InvalidatePolygon(-2);
    ClearPolygon();
    selectionDrawState = 0;
    // Without a mask there is nothing to clean, so this returns before any undo step is recorded.
    if (!workArea->Mask) {
        ClearSelection();
        return;
    }
    TWaitCursor wait;
    // The step is recorded before the filter touches the pixels, which is why a failed run has to
    // drop it again.
    RecordStep(NewGrouingUndo::kFilter, colorPreviewOn);
    // Under the colour preview this is the full image in the backup, so the filter sees the real
    // colours and not the whitened view.
    TUnionBitmap& target = *WorkingImage();
    bool done = true;
    // The first matching choice runs. Outline erasing needs a filter colour and uses only the
    // first one; with an empty list the next choice is tested. If none applies, done stays true
    // and no error is shown.
    if (EraseOrganizationBtn->isChecked())
        done = EraseOrganization_WA_IRRE(target, groupingColors, *workArea, progress.get());
    else if (EraseOutLineBtn->isChecked() && !filterColors.empty())
        done = EraseOutLine_WA_IRRE(target, groupingColors, filterColors.front(), *workArea);
    else if (filterBigScaleBtn->isChecked())
        done = FilterBigScale(target, filterColors, imageColors, workArea.get(), progress.get(), RxSpinEdit1->value());
    if (!done) {
        // The filter left the image as it was: its step goes too.
        undo->DropLast();
        // The dropped step may have been the only one, so the undo button is set from the history
        // again.
        UndoBtn->setEnabled(undo->CanUndo());
        WriteErrorLog(ErrNoMemory, SelectionSource, QStringLiteral("TNewGroupingForm::RunLassoCleanup"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
    }
    ClearSelection();
    // The view is rebuilt from the changed backup. The argument true keeps the filter colours,
    // which are still needed below and for the next lasso.
    if (colorPreviewOn)
        ShowColorPreview(true);
    else
        Image->Invalidate();
    // Only a list with colours replaces the remembered one.
    if (!filterColors.empty())
        lastFilterColors = filterColors;
}
