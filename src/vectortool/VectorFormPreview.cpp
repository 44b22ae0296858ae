// The stroke under way on the view: the part already placed drawn as the
// object it will become, the part that follows the pointer (the rubber
// segment, the curve being pulled, the box being dragged) by the pen
// preview.
#include "vectortool/VectorForm.h"
#include "vectortool/VecDraw.h"

#include "vector/VecPainter.h"
#include "vector/VecPreview.h"
#include "vector/VecSelectionOverlay.h"
#include "vectortool/VectorSprayPage.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QPainter>

#include <cmath>

namespace {

// Rounds down rather than toward zero, so that positions left of or above the origin fall in the
// right pixel: -0.5 gives -1, where a plain cast would give 0, and 3.7 gives 3.
QPoint whole(const QPointF& p)
{
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

} // namespace

// Builds the finished part of the stroke as an object, which both paintPreview and closesPath use.
// The box tools have no placed part and get null, so callers must test the result.
std::unique_ptr<TVecData> TVectorForm::placedPart() const
{
    switch (VectorToolType) {
    case vtLine:
        return stroke_.MakePath(0, false);
    case vtCurve:
        // While a handle is pulled its segment belongs to the preview.
        return stroke_.MakePath(0, false, nullptr, dragging_ ? size_t(stroke_.AnchorCount() - 1) : SIZE_MAX);
    case vtFreeDraw:
        // Without VecDraw the tolerance falls back to 1.
        return stroke_.MakeFree(0, VecDraw ? VecDraw->Approximator.Tolerance : int16_t(1));
    default:
        return nullptr;
    }
}

// Fills in what does not depend on the stroke: pen, colours, arrow and mirror. The mirror helpers
// below also call it, with an empty colour, just to read MirrorMode and MirrorAxis, so the rule
// for when a mirror counts stands in one place.
TPenPreview TVectorForm::basePenPreview(const QColor& ink) const
{
    TPenPreview preview;
    preview.LineWidth = DrawPenWidth;
    preview.DashStyle = DrawDashStyle;
    preview.DashCount = DrawDashCount;
    preview.DashLengths = DrawDashLengths;
    preview.Color = ink;
    preview.SelectionColor = VecDraw ? VecDraw->PathQColor() : SelectionColorOf(VecSelectionColor);
    preview.PreviewOn = 1;
    preview.ArrowOn = ArrowOn != 0;
    preview.Arrow = DrawArrowCap;
    // Line ends as the drawn line gets them: from the pen window's pen.
    preview.RoundPen = Hooks::PenWindow().PenShape() == 0;
    if (form_) {
        const TVecDocumentState& state = form_->VectorState;
        // Modes other than 1 and 2 are not passed on, so the helpers treat them as no mirror. Mode
        // 1 takes the axis from MirrorAxisX, a fixed x; mode 2 takes it from MirrorAxisY, a fixed
        // y.
        if (state.MirrorOn && (state.MirrorMode == 1 || state.MirrorMode == 2)) {
            preview.MirrorMode = state.MirrorMode;
            preview.MirrorAxis = state.MirrorMode == 1 ? state.MirrorAxisX : state.MirrorAxisY;
        }
    }
    return preview;
}

QPointF TVectorForm::mirrorSnapped(const QPointF& at) const
{
    const TPenPreview mirror = basePenPreview(QColor());
    if (!mirror.MirrorMode || (VectorToolType != vtLine && VectorToolType != vtCurve))
        return at;
    const QPoint snapped = SnappedToMirrorAxis(whole(at), mirror.MirrorMode, mirror.MirrorAxis);
    // When snapping moves nothing, the original point is returned with its fraction: 10.6 stays
    // 10.6 and does not become 10.
    return snapped == whole(at) ? at : QPointF(snapped);
}

// Puts the point on the axis however far away it is, unlike mirrorSnapped. Mode 1 replaces x, mode
// 2 replaces y, and the other coordinate is kept.
QPointF TVectorForm::ontoMirrorAxis(const QPointF& at) const
{
    const TPenPreview mirror = basePenPreview(QColor());
    if (mirror.MirrorMode == 1)
        return QPointF(mirror.MirrorAxis, at.y());
    if (mirror.MirrorMode == 2)
        return QPointF(at.x(), mirror.MirrorAxis);
    return at;
}

// Returns true when the key was used, false when there is no mirror or the pointer is too far from
// the axis.
bool TVectorForm::axisSnapKey()
{
    const TPenPreview mirror = basePenPreview(QColor());
    if (!mirror.MirrorMode)
        return false;
    const double along = mirror.MirrorMode == 1 ? pointer_.x() : pointer_.y();
    // The limit is inclusive: with the axis at 100, a pointer at 105 is accepted and one at 105.5
    // is not.
    if (std::abs(along - mirror.MirrorAxis) > 5.0)
        return false;
    axisSnapFlag_ = 1;
    // The rubber band shows at once where the point will go.
    if (ToolMode == 1 && !dragging_) {
        // Only mouse_, which the preview follows, is moved; pointer_ keeps the real position.
        mouse_ = ontoMirrorAxis(pointer_);
        repaintView();
    }
    return true;
}

// Tells whether a click at this point would close the line or curve under way. At least two
// anchors must be placed. The test gets the placed part as drawn and the segment from the last
// anchor to the point.
bool TVectorForm::closesPath(const QPointF& at)
{
    if (drawState() == 0 || (VectorToolType != vtLine && VectorToolType != vtCurve) || stroke_.AnchorCount() < 2)
        return false;
    const std::unique_ptr<TVecData> drawn = placedPart();
    TClosingTest test;
    test.Drawn = drawn.get();
    test.B = whole(stroke_.Anchors().back().At);
    test.C = whole(at);
    test.LineTool = VectorToolType == vtLine;
    return RunClosingTest(test).OnStartPoint;
}

TPenPreview TVectorForm::penPreview(const QColor& ink) const
{
    TPenPreview preview = basePenPreview(ink);
    const std::vector<TVectorStroke::Anchor>& anchors = stroke_.Anchors();
    switch (VectorToolType) {
    case vtLine:
    case vtCurve:
        if (anchors.empty())
            break;
        preview.ToolType = VectorToolType;
        // With a single anchor there is no finished segment yet.
        preview.NewPathPending = anchors.size() == 1;
        preview.B = whole(anchors.back().At);
        preview.C = whole(typedLineEnd(mouse_));
        if (VectorToolType == vtCurve && dragging_) {
            // The segment into the last anchor, its handles pulled: from
            // the anchor before with that anchor's outgoing handle.
            const TVectorStroke::Anchor& from = anchors.size() > 1 ? anchors[anchors.size() - 2] : anchors.back();
            // While a handle is pulled the points change roles: A is the last anchor, B the one
            // before it, and LastControlPoint that earlier anchor's outgoing handle. With one
            // anchor, A and B are the same point.
            preview.PreviewOn = 2;
            preview.CurveMode = 3;
            preview.A = whole(anchors.back().At);
            preview.B = whole(from.At);
            // The incoming handle mirrored through the anchor gives the opposite end of the pull:
            // an anchor at (100, 50) with In at (90, 50) gives (110, 50).
            preview.C = whole(anchors.back().At * 2.0 - anchors.back().In);
            preview.LastControlPoint = whole(from.Out);
            preview.NewPathPending = anchors.size() == 1;
        }
        break;
    case vtSquare:
    case vtRectangle:
        // Squares share the rectangle preview, which sees just the two corners from the stroke.
        preview.ToolType = vtRectangle;
        preview.A = preview.B = whole(stroke_.BoxFrom());
        preview.C = whole(stroke_.BoxTo());
        break;
    case vtCircle:
    case vtEllipse: {
        // The ellipse about the middle of the box dragged.
        const QPointF from = stroke_.BoxFrom(), to = stroke_.BoxTo();
        preview.ToolType = vtEllipse;
        // B is the centre and C a corner of the box: a drag from (10, 10) to (30, 20) gives B (20,
        // 15) and C (30, 20).
        preview.B = whole((from + to) / 2);
        preview.C = whole(to);
        preview.A = preview.B;
        break;
    }
    default:
        break;
    }
    return preview;
}

// Paints what lies over the view for the current tool. The object tools and the point tools paint
// their own marks and return, so the stroke drawing at the end is reached only by the remaining
// modes.
void TVectorForm::paintPreview(QPainter& painter, const TVecPaintSettings& settings)
{
    paintTextCaret(painter, settings);
    // Left out for the two cases below, where objectMode_.Paint runs instead.
    if (form_ && ToolMode != 2 && !pointTool())
        objectMode_.PaintEditedTextPath(painter, settings, *form_);
    if (form_ && ToolMode == 2) {
        objectMode_.Paint(painter, settings, *form_);
        paintFrame(painter, settings);
        paintPatternDrag(painter, settings);
        return;
    }
    if (form_ && pointTool()) {
        objectMode_.Paint(painter, settings, *form_);
        pointMode_.Paint(painter, settings);
        return;
    }
    // A typed shape takes the place of the stroke preview.
    if (form_ && paintTypedShape(painter, settings))
        return;
    if (!form_ || drawState() == 0 || stroke_.Empty())
        return;
    TVecPainter objects(painter, settings);
    const QColor ink = objects.TargetColor(penColor());
    // Null for the box tools, which then show the pen preview alone. The placed part is given the
    // current pen first, so it looks like the object it will become.
    if (std::unique_ptr<TVecData> placed = placedPart()) {
        placed->LineColor = penColor();
        applyDrawPen(*placed);
        objects.Draw(*placed);
    }
    TPenPreview preview = penPreview(ink);
    DrawPenPreview(painter, settings, preview);
}
