// The pattern repeat tool on the canvas: the hooks through which pen
// strokes reach the painters, the capture of SPRAY paths by the mouse, and
// the run that places turned copies of the motif along them.
//
// Paths: Free Line follows the drag; H/V Line follows it held to the
// horizontal or vertical through the press point, whichever the pointer is
// nearer; Oblique Line runs from press to release; Rectangle and Ellipse
// take the drag's corners and walk their outline; Circle runs from its
// centre (the press) to its rim (the release); Curve takes the drag's points
// with the direction at each, or, with Continuous, clicked points until Run
// or Enter. The run starts on release.
#include "repeat/PatternRepeat.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusProgress.h"
#include "imaging/HistoryData.h"
#include "imaging/SarvikRandom.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushDab.h"
#include "pens/BrushStamps.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "tools/ToolForm.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr TMessageCode PatternBlendFull = 0xC0000001;
// One full turn is cut into this many steps, so outline points lie a degree apart: at a radius of
// 1000 dots neighbours are about 17 dots from each other.
constexpr int EllipseOutlineSteps = 360;

// The outline of the ellipse in the box of two corners, starting at the
// first corner's side and running the way the drag went.
std::vector<QPoint> ellipseOutline(const QPoint& a, const QPoint& b)
{
    const double cx = (a.x() + b.x()) / 2.0, cy = (a.y() + b.y()) / 2.0;
    const double rx = std::abs(b.x() - a.x()) / 2.0, ry = std::abs(b.y() - a.y()) / 2.0;
    std::vector<QPoint> points;
    // The start is the angle from the centre towards the first corner. Corners (0, 0) and (200,
    // 100) give about -153 degrees, and the outline begins at (11, 28).
    const double start = std::atan2(a.y() - cy, a.x() - cx);
    // With y growing downwards a rising angle runs clockwise on the screen. A drag right and down
    // gives 1 and leaves over the top; right and up gives -1 and leaves along the bottom.
    const double turn = (b.x() - a.x()) * (b.y() - a.y()) >= 0 ? 1.0 : -1.0;
    // The last step comes back to the first angle, which closes the outline. Equal neighbours are
    // dropped, so a box of no size yields a single point.
    for (int k = 0; k <= EllipseOutlineSteps; ++k) {
        const double t = start + turn * 2 * M_PI * k / EllipseOutlineSteps;
        const QPoint p(int(std::lround(cx + rx * std::cos(t))), int(std::lround(cy + ry * std::sin(t))));
        if (points.empty() || points.back() != p)
            points.push_back(p);
    }
    return points;
}

} // namespace

// ---- hooks -----------------------------------------------------------------------------

void TPatternRepeatForm::installHooks()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    // The canvas is remembered because another one may be active by the time the hooks are taken
    // out again.
    hooked_ = c;
    c->PenStrokesTool = tiPatternRepeat;
    c->OnPenSpan = [this](int32_t x, int32_t y, int32_t length, uint32_t) { PatternLineCallback(this, x, y, 0, length); };
    if (PenManagerForm) {
        PenManagerForm->DabCallback = &TPatternRepeatForm::PatternPenCallback;
        PenManagerForm->DabCallbackData = this;
    }
}

void TPatternRepeatForm::removeHooks()
{
    // This must come before hooked_ is cleared, since it finds the canvas through that pointer.
    removeCanvasMouse();
    if (hooked_) {
        hooked_->PenStrokesTool = 0;
        hooked_->OnPenSpan = nullptr;
        hooked_->UpdatePenOptions();
        hooked_ = nullptr;
    }
    // The dab callback is handed back only while it is still this form's, so a later taker is not
    // cut off. Function and data change together, because the function casts the data to its own
    // type.
    if (PenManagerForm && PenManagerForm->DabCallbackData == this) {
        PenManagerForm->DabCallback = &TPenManagerForm::DrawBrushDab;
        PenManagerForm->DabCallbackData = PenManagerForm;
    }
}

// The result points into the member arrays protected_ and chosen_, so the next call overwrites
// what an earlier surface refers to. Without a canvas or bitmap the surface comes back without an
// Image.
TPatternSurface TPatternRepeatForm::surface(bool withSelection)
{
    TPatternSurface s;
    TMainImageForm* c = hooked_ ? hooked_.data() : canvas();
    VQLayerImage* view = c ? c->iMainImage : nullptr;
    if (!view || !view->CurrentBitmap)
        return s;
    s.Image = view->CurrentBitmap;
    s.LayerMask = view->CurrentMask;
    s.MaskArea = c->MaskArea && view->Mask ? view->Mask.get() : nullptr;
    // The tables below are indexed by palette entry, so they are filled for 8-bit images only.
    if (s.Image->BitsPerPixel != 8 || !c->Palette)
        return s;
    // This table is filled even when protection is switched off on the canvas, because DrawImage
    // hands it to DrawPlacedMotif separately from s.Protected.
    for (int i = 0; i < 256; ++i)
        protectedAlways_[size_t(i)] = c->Palette->GetColorData(i).GetProtect() ? 1 : 0;
    if (c->Protect) {
        protected_ = protectedAlways_;
        s.Protected = protected_.data();
    }
    // In this selection mode a palette entry counts as chosen when the selector's number for it is
    // anything but 255.
    if (withSelection && PenManagerForm && PenManagerForm->ColorSelectMode == 2 && PenManagerForm->Selector) {
        for (int i = 0; i < 256; ++i)
            chosen_[size_t(i)] = PenManagerForm->Selector->GetNumber(i) != 255 ? 1 : 0;
        s.Chosen = chosen_.data();
    }
    return s;
}

void TPatternRepeatForm::PatternLineCallback(void* context, int32_t x, int32_t y, int32_t, int32_t length)
{
    auto* form = static_cast<TPatternRepeatForm*>(context);
    if (!form || (form->FunctionKind != pfRegular && form->FunctionKind != pfIrregular))
        return;
    // The surface is built anew for each run, so changes to palette protection or the colour
    // selection take effect within a stroke.
    if (!PatternSetHLine(form->surface(true), form->Source, form->FunctionKind, x, y, length))
        form->reportFailure(form->FunctionKind == pfRegular ? "TPatternRepeatForm::RegularSetHLine"
                                                            : "TPatternRepeatForm::IrregularSetHLine",
            __LINE__);
}

void TPatternRepeatForm::PatternPenCallback(void* context, int32_t x, int32_t y, uint32_t, int32_t size)
{
    auto* form = static_cast<TPatternRepeatForm*>(context);
    TPenManagerForm* pen = PenManagerForm;
    if (!form || !pen || !pen->BrushStamps || (form->FunctionKind != pfRegular && form->FunctionKind != pfIrregular))
        return;
    // The threshold of -1 stays in place for the normal pen; the crayon replaces it with one
    // worked out from its density and the dab size. Other pen kinds paint nothing here.
    TPatternDab dab { x, y, size, pen->Pen ? pen->Pen->Shape : 0, -1 };
    if (pen->PenKind == TPenManagerForm::pkCrayon)
        dab.CrayonThreshold = CrayonThreshold(pen->CrayonDensity, size);
    else if (pen->PenKind != TPenManagerForm::pkNormal)
        return;
    if (PatternSpreadDab(form->surface(true), form->Source, form->FunctionKind, *pen->BrushStamps, dab))
        return;
    // The error log names the pen that failed: brush or crayon, regular or irregular.
    static const char* const pens[2][2] = {
        { "TPatternRepeatForm::set_brush_spread_regular_pattern_pen",
            "TPatternRepeatForm::set_brush_spread_irregular_pattern_pen" },
        { "TPatternRepeatForm::set_crayon_brush_spread_regular_pattern_pen",
            "TPatternRepeatForm::set_crayon_brush_spread_irregular_pattern_pen" },
    };
    // The flag serves as the row index: false picks the brush names, true the crayon names.
    const bool crayon = pen->PenKind == TPenManagerForm::pkCrayon;
    form->reportFailure(pens[crayon][form->FunctionKind == pfRegular ? 0 : 1], __LINE__);
}

// ---- path capture ---------------------------------------------------------------------

void TPatternRepeatForm::installCanvasMouse()
{
    TMainImageForm* c = hooked_;
    if (!c)
        return;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { canvasDown(b, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasMove(x, y); };
    mouse.Up = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { canvasUp(b, x, y); };
    // The form passes itself as the owner, and removeCanvasMouse names the same owner to give the
    // hooks back. The lambdas hold this, so they must be gone before the form is.
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
}

void TPatternRepeatForm::removeCanvasMouse()
{
    if (!hooked_)
        return;
    // Only this tool's own hooks go: what it covered (a pen's) is in force again.
    TCanvasHookTakers::GiveBackMouse(*hooked_, this);
}

void TPatternRepeatForm::drawShapeTracker(bool show)
{
    TMainImageForm* c = hooked_;
    if (!c)
        return;
    if (!show) {
        if (trackerShown_)
            c->ClearTrackers(true);
        trackerShown_ = false;
        return;
    }
    trackerShown_ = true;
    const QPoint a = dragStart_, b = dragEnd_;
    switch (Shape) {
    case psRectangle:
        // Right and bottom lie one past the last dot: a drag between (10, 10) and (30, 20) gives
        // the box 10, 10, 31, 21, whichever corner was pressed first.
        c->SetRectTracker({ std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()) + 1,
                              std::max(a.y(), b.y()) + 1 },
            true);
        break;
    case psEllipse:
        c->SetEllipseTracker({ std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()) + 1,
                                 std::max(a.y(), b.y()) + 1 },
            true);
        break;
    case psCircle: {
        // The press is the centre and the distance to the pointer the radius, cut to whole dots.
        // Press (50, 50) and pointer (53, 54) give 5 and the box 45, 45, 56, 56.
        const int r = int(PointDistance(a.x(), a.y(), b.x(), b.y()));
        c->SetEllipseTracker({ a.x() - r, a.y() - r, a.x() + r + 1, a.y() + r + 1 }, true);
        break;
    }
    case psObliqueLine:
        c->SetPolylineTracker(a, 0);
        c->SetPolylineTracker(a, -1);
        c->SetPolylineTracker(b, -1);
        break;
    // The freehand shapes hand over just their newest point, as canvasDown began the line and
    // earlier moves added the rest.
    default:
        if (!StrokePoints.empty())
            c->SetPolylineTracker(StrokePoints.back(), -1);
        break;
    }
    c->iMainImage->update();
}

void TPatternRepeatForm::canvasDown(Qt::MouseButton button, int x, int y)
{
    // RunPlacement handles events between copies, so a press can arrive in the middle of a run;
    // taking it would change the path being walked.
    if (Running || button != Qt::LeftButton || FunctionKind != pfSpray)
        return;
    const QPoint p(x, y);
    if (Shape == psCurve && rzckContinuous->isChecked()) {
        // Clicked points; Run or Enter places the copies.
        if (StrokePoints.empty() && hooked_) {
            hooked_->SetPolylineTracker(p, 0);
            hooked_->SetPolylineTracker(p, -1);
        } else if (hooked_) {
            hooked_->SetPolylineTracker(p, -1);
            hooked_->iMainImage->update();
        }
        trackerShown_ = true;
        // The point is stored after the tracker calls, which tell the first click by the empty
        // list. A second click on the same dot adds nothing. As dragging_ stays false, moves and
        // releases are ignored in this mode.
        if (StrokePoints.empty() || StrokePoints.back() != p)
            StrokePoints.push_back(p);
        return;
    }
    ClearPointLists();
    dragging_ = true;
    dragStart_ = dragEnd_ = p;
    // The press point goes in for all shapes, because canvasMove reads StrokePoints.back() without
    // asking whether the list is empty.
    StrokePoints.push_back(p);
    if (hooked_ && (Shape == psFreeLine || Shape == psHVLine || Shape == psCurve)) {
        hooked_->SetPolylineTracker(p, 0);
        hooked_->SetPolylineTracker(p, -1);
        trackerShown_ = true;
    }
}

void TPatternRepeatForm::canvasMove(int x, int y)
{
    if (!dragging_)
        return;
    QPoint p(x, y);
    if (Shape == psHVLine) {
        const int dx = std::abs(x - dragStart_.x()), dy = std::abs(y - dragStart_.y());
        // The longer distance from the press point wins, and a tie goes to the horizontal: press
        // (10, 10) and pointer (40, 25) give (40, 10).
        p = dx >= dy ? QPoint(x, dragStart_.y()) : QPoint(dragStart_.x(), y);
    }
    dragEnd_ = p;
    if ((Shape == psFreeLine || Shape == psHVLine || Shape == psCurve) && StrokePoints.back() != p)
        StrokePoints.push_back(p);
    drawShapeTracker(true);
}

void TPatternRepeatForm::canvasUp(Qt::MouseButton button, int x, int y)
{
    if (!dragging_ || button != Qt::LeftButton)
        return;
    // The release counts as a last move, so the path ends exactly there and H/V Line is held to
    // its axis once more.
    canvasMove(x, y);
    // The drag ends before the run starts; otherwise moves handled during the run would still add
    // to StrokePoints.
    dragging_ = false;
    finishDrag();
}

void TPatternRepeatForm::finishDrag()
{
    drawShapeTracker(false);
    const QPoint a = dragStart_, b = dragEnd_;
    ShapeStart = a;
    ShapeEnd = b;
    switch (Shape) {
    case psObliqueLine:
    case psCircle:
        StrokePoints = { a, b };
        break;
    case psRectangle:
        // The press corner is repeated at the end so that the fourth side is walked too.
        StrokePoints = { a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a };
        break;
    case psEllipse:
        StrokePoints = ellipseOutline(a, b);
        break;
    case psCurve:
        // The step is kept at 1 or more, since a step of 0 would let repeated points through, and
        // these have no direction.
        buildCurveSamples(StrokePoints, std::max(1, SpacingDots));
        break;
    default:
        break;
    }
    // Comparing the ends is needed besides the size: a plain click with Rectangle still makes a
    // list of five points.
    if (StrokePoints.size() > 1 && a != b)
        RunPlacement();
    ClearPointLists();
}

void TPatternRepeatForm::buildCurveSamples(const std::vector<QPoint>& points, double minimumStep)
{
    CurveSamples.clear();
    if (points.size() < 2)
        return;
    // The direction at a point is that of the line to the next kept point.
    std::vector<QPoint> kept { points.front() };
    // Distance is measured straight from the last kept point, not along the path. With a step of
    // 10, points at x = 0, 4, 8, 12, 20, 23 leave 0, 12 and 23.
    for (const QPoint& p : points)
        if (PointDistance(p.x(), p.y(), kept.back().x(), kept.back().y()) >= minimumStep)
            kept.push_back(p);
    // A path shorter than the step still gets its end point, so the loop below has two points to
    // take a direction from.
    if (kept.size() < 2)
        kept.push_back(points.back());
    for (size_t k = 0; k < kept.size(); ++k) {
        // The last point has no successor and takes the direction of the line leading to it.
        const QPoint from = k + 1 < kept.size() ? kept[k] : kept[k - 1];
        const QPoint to = k + 1 < kept.size() ? kept[k + 1] : kept[k];
        // Directions are in hundredths of a degree from 0 up to 36000, with y downwards: straight
        // down is 9000, and straight up comes out as -9000 and becomes 27000.
        double direction = std::atan2(double(to.y() - from.y()), double(to.x() - from.x())) * 18000.0 / M_PI;
        if (direction < 0)
            direction += 36000.0;
        CurveSamples.push_back({ kept[k].x(), kept[k].y(), direction });
    }
}

void TPatternRepeatForm::rzbtnRunClick()
{
    if (Running || FunctionKind != pfSpray || StrokePoints.size() < 2)
        return;
    // Clicked points are all kept: neighbours in the list differ, so they are at least one dot
    // apart.
    if (Shape == psCurve)
        buildCurveSamples(StrokePoints, 1);
    RunPlacement();
    drawShapeTracker(false);
    ClearPointLists();
}

// ---- the run ------------------------------------------------------------------------------

int32_t TPatternRepeatForm::UpdateSpacing(const std::vector<QPoint>& points)
{
    if (!rzckCount->isChecked()) {
        // An empty, unreadable or zero entry converts to 0 and leaves the last SpacingDots in
        // force.
        if (EditDot->text().trimmed().toDouble() != 0)
            EditDotChange();
        return SpacingDots;
    }
    EditCountChange();
    TPlacementSettings s;
    s.Shape = Shape;
    s.UseCount = true;
    s.SpacingDots = SpacingDots;
    s.MotifCount = MotifCount;
    s.ShapeStart = ShapeStart;
    s.ShapeEnd = ShapeEnd;
    // In count mode the spacing follows from the path and the number of copies and replaces
    // SpacingDots. For Circle it is left as it was.
    if (Shape == psCurve || (Shape != psCircle && !points.empty()))
        SpacingDots = RunSpacing(s, points);
    return SpacingDots;
}

void TPatternRepeatForm::RunPlacement()
{
    TMainImageForm* c = hooked_;
    if (!c || !Motif.Valid() || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    // Set for the whole run, this flag keeps canvasDown and rzbtnRunClick from starting another
    // while events are handled between copies.
    Running = true;
    StopRequested = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undo is saved once, ahead of the first copy, so a single UndoStep in DrawImage takes back
    // the whole run.
    c->SaveUndo(hkAll, TileRect {});
    // This has to precede the settings, which copy the SpacingDots it may change.
    UpdateSpacing(StrokePoints);
    TPlacementSettings s;
    s.Shape = Shape;
    s.UseCount = rzckCount->isChecked();
    s.SpacingDots = SpacingDots;
    s.AngleStep = AngleStep;
    s.MotifCount = MotifCount;
    s.ShapeStart = ShapeStart;
    s.ShapeEnd = ShapeEnd;
    int placed = 0;
    TStatusProgress* bar = StatusProgress;
    int32_t barMaximum = -1;
    const auto progress = [&](int32_t step, int32_t maximum) {
        if (!bar)
            return;
        // The starting value of -1 makes the first call set the maximum; if it is still -1 after
        // the run, no progress was shown and Finish is skipped.
        if (maximum != barMaximum)
            bar->SetMax(maximum);
        barMaximum = maximum;
        bar->SetPosition(step);
    };
    ::RunPlacement(s, StrokePoints, CurveSamples, [&](int32_t angle, int32_t x, int32_t y) {
        if (!DrawImage(angle, x, y))
            return false;
        // Esc on the canvas stops the run after the current copy.
        if (++placed % 16 == 0)
            QCoreApplication::processEvents();
        // Events are let in after copies 16, 32 and so on, which is where a key can set the flag.
        // Returning false ends the walk.
        return StopRequested == 0;
    }, progress);
    StopRequested = 0;
    if (bar && barMaximum >= 0)
        bar->Finish();
    QApplication::restoreOverrideCursor();
    Running = false;
    // The pointer is tested again because the canvas may have been closed by an event handled
    // during the run.
    if (hooked_) {
        hooked_->DrawRepeat(false, true, hooked_->IsRepeat && hooked_->CurrentLayerNo == hooked_->RepeatLayerNo);
        hooked_->RefreshViews(true);
    }
}

bool TPatternRepeatForm::DrawImage(int32_t angle, int32_t x, int32_t y)
{
    // The canvas is looked up for each copy, as it can disappear between two of them; the run then
    // ends here.
    TMainImageForm* c = hooked_;
    if (!c)
        return false;
    // With nothing selected the index is -1, which is raised to 0 before the cast to an unsigned
    // byte.
    Position = uint8_t(std::max(0, rzckPosition->currentIndex()));
    if (!PreparePlacement(Motif, Position, angle, placed_)) {
        // The first failure of a run is told once and ends the run.
        reportFailure("TPatternRepeatForm::DrawImage", __LINE__);
        placed_ = TPlacedMotif {};
        return false;
    }
    const QPoint corner = PlacementCorner(Position, angle, x, y, placed_.Pixels.Width, placed_.Pixels.Height, Motif.Height);
    const int mode = Hooks::Overview().FloatingShowMode();
    // Copies ignore the colour selection but keep to the masks and palette protection. The call
    // also refreshes protectedAlways_, which is passed on below.
    const TPatternSurface s = surface(false);
    const bool palette = Motif.Depth == 8;
    const uint32_t background = palette ? 1u : c->BackgroundColorFor(24);
    TPlacementBlend blend;
    if (mode == pmOverlap) {
        if (!c->CreateOverlapTable()) {
            reportFailure("TPatternRepeatForm::ImageOverlapDrawing", __LINE__);
            return false;
        }
        // The blend reads the overlap table, so it may be called only until FreeOverlapTable.
        blend = [c](uint32_t below, uint32_t above) { return c->GetOverlapColor(below, above); };
    }
    const TPlacementResult result
        = DrawPlacedMotif(s, placed_, mode, corner.x(), corner.y(), background, protectedAlways_.data(), blend);
    // The table is freed before the result is examined, so the failure returns below need not do
    // it.
    if (mode == pmOverlap)
        c->FreeOverlapTable();
    placed_ = TPlacedMotif {};
    if (result == TPlacementResult::AccessFailed) {
        reportFailure("TPatternRepeatForm::DrawImage", __LINE__);
        return false;
    }
    if (result == TPlacementResult::BlendFull) {
        // The palette has no entry left for another blend: the whole run
        // so far is taken back.
        c->UndoStep();
        ShowMessageCode(PatternBlendFull, mbOK);
        StopRequested = 1;
        return false;
    }
    return true;
}
