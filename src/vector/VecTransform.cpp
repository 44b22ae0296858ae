/*
 * Scales and turns the selected objects of one layer in place, and measures the frame both
 * operations work about. ScaleSelectedBy and RotateSelected first pass the points to mapsInReach,
 * so a refusal comes before an object is touched or a step recorded. eachSelected then walks the
 * list and, for each object taken, records the undo step, applies the change, rebuilds the pattern
 * mask and lays a text along the path again, adding the old and new areas to Dirty. Boxed rich
 * texts go through helpers that keep Bounds, Points, TextOrigin and TextCentre in step. The
 * preview pair scales one object without undo and puts it back.
 */
#include "vector/VecTransform.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecReach.h"
#include "vector/LineTextBox.h"
#include "vector/RichTextLayout.h"
#include "vector/SaturatedInt.h"
#include "vector/VecPatternMask.h"
#include "vector/WordList.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A frame side of 0 is not yet set: the first value sets it.
void takeMin(double& side, double value)
{
    side = side == 0 ? value : std::min(side, value);
}

void takeMax(double& side, double value)
{
    side = side == 0 ? value : std::max(side, value);
}

// The sum is cut toward zero once, at the end: v = 13 about anchor 10 with f = 1.5 gives 14.5,
// stored as 14.
int32_t scaled(int32_t v, double anchor, double f)
{
    return int32_t(std::trunc(anchor + (v - anchor) * f));
}

// Each side is mapped by itself, so a negative factor gives a box whose left lies beyond its
// right; a caller that needs ordered sides must sort them.
TileRect scaledBox(const TileRect& b, const QPointF& anchor, double fx, double fy)
{
    return { scaled(b.left, anchor.x(), fx), scaled(b.top, anchor.y(), fy), scaled(b.right, anchor.x(), fx),
        scaled(b.bottom, anchor.y(), fy) };
}

// A rich text in a box (not one laid along a path).
bool boxedText(const TVecData& object)
{
    // A text without Words counts as boxed too.
    return object.Kind == VecPathText && !(object.Words && object.Words->Path);
}

int32_t firstLineHeight(const TVecData& text)
{
    // A text without lines gives 0, which puts TextOrigin on the top edge of the box.
    return text.Words && !text.Words->Lines.empty() ? text.Words->Lines.front()->LineHeight : 0;
}

QPoint middleOf(const QPointF& a, const QPointF& b)
{
    // Cutting toward zero matches the integer division that makes TextCentre, so turnRichText can
    // compare the two for equality.
    return QPoint(int(std::trunc((a.x() + b.x()) / 2)), int(std::trunc((a.y() + b.y()) / 2)));
}

// The box corners (left, top), (left, bottom), (right, bottom), (right,
// top), (left, top) turned by textAngle about the middle of the bounds.
void fitTextBox(TVecData& text)
{
    const TileRect& b = text.Bounds;
    // TextOrigin and TextCentre describe the unturned box; the angle enters only through Points.
    text.TextOrigin = QPoint(b.left, b.top + firstLineHeight(text));
    text.TextCentre = QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const QPointF corners[5] = { { double(b.left), double(b.top) }, { double(b.left), double(b.bottom) },
        { double(b.right), double(b.bottom) }, { double(b.right), double(b.top) }, { double(b.left), double(b.top) } };
    // The fifth point repeats the first to close the outline. Points 0 and 2 must stay opposite
    // corners, since turnRichText takes the box's middle from them.
    text.ResizePoints(5);
    for (int i = 0; i < 5; ++i)
        text.Points[size_t(i)] = RotatedPoint(corners[i], text.TextCentre, text.TextAngle * std::numbers::pi / 180);
}

// Glyph sizes and line heights times s (at least 1), the box scaled about
// the anchor.
void scaleRichText(TVecData& text, const QPointF& anchor, double s)
{
    if (text.Words)
        for (auto& line : text.Words->Lines) {
            line->LineHeight = std::max(1, SaturatedInt(std::trunc(line->LineHeight * s)));
            for (auto& glyph : line->Glyphs) {
                // The sign of lfHeight tells cell height from character height, so the size is
                // scaled without it and the sign put back. At least 1 is kept because a height of
                // 0 asks the font mapper for its default size.
                int32_t& h = glyph->GlyphFont.lfHeight;
                const int32_t scaledHeight = FontHeightInReach(std::abs(double(h)) * s);
                h = (h < 0 ? -1 : 1) * std::max(1, scaledHeight);
                glyph->CellWidth = SaturatedInt(std::trunc(glyph->CellWidth * s));
                glyph->CellHeight = SaturatedInt(std::trunc(glyph->CellHeight * s));
                // Four fifths of the width just scaled, in whole numbers: a cell width of 12 gives
                // 48 / 5 = 9.
                glyph->Advance = glyph->CellWidth * 4 / 5;
            }
        }
    TileRect& b = text.Bounds;
    b = scaledBox(b, anchor, s, s);
    // This comes last because it reads the new Bounds and the new first line height to make the
    // origin and corners.
    fitTextBox(text);
}

// The box turns by a about c; the text angle grows by textDegrees.
void turnRichText(TVecData& text, const QPointF& c, double a, double textDegrees)
{
    text.TextAngle += textDegrees;
    // Only angles above 360 are brought down: 350 turned by 20 becomes 370 and then 10, while 360
    // itself stays.
    while (text.TextAngle > 360)
        text.TextAngle -= 360;
    // lfEscapement counts tenths of a degree, so a text angle of 12.34 is stored as 123. Each
    // glyph gets the text's whole angle, not the increment.
    if (text.Words)
        for (auto& line : text.Words->Lines)
            for (auto& glyph : line->Glyphs)
                glyph->GlyphFont.lfEscapement = int32_t(std::trunc(text.TextAngle * 10));
    // Without the box corners there is nothing to turn; the angle and the glyphs have already been
    // changed.
    if (text.Points.size() < 5)
        return;
    for (QPointF& p : text.Points) {
        // The offset from c is cut to whole dots before the turn, but the turned point keeps its
        // fraction.
        const QPointF offset(std::trunc(p.x() - c.x()), std::trunc(p.y() - c.y()));
        p = RotatedPoint(c + offset, c, a);
    }
    // Bounds stays the unturned box, so it is not turned but shifted by as much as the middle of
    // the corners moved; its width and height are kept.
    const QPoint middle = middleOf(text.Points[0], text.Points[2]);
    if (middle == text.TextCentre)
        return;
    const QPoint shift = middle - text.TextCentre;
    TileRect& b = text.Bounds;
    b = { b.left + shift.x(), b.top + shift.y(), b.right + shift.x(), b.bottom + shift.y() };
    // Origin and centre are taken again from the shifted Bounds, as fitTextBox does, while the
    // corners keep the positions they were turned to.
    text.TextOrigin = QPoint(b.left, b.top + firstLineHeight(text));
    text.TextCentre = QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

} // namespace

QPointF TTransformFrame::Centre() const
{
    // Cut to whole dots: sides 0 and 25 give 12.
    return QPointF(std::trunc((Left + Right) / 2), std::trunc((Top + Bottom) / 2));
}

QPointF RotatedPoint(const QPointF& p, const QPointF& c, double a)
{
    // dy is measured upward, against the screen's y, which makes a positive angle
    // counter-clockwise. With c = (0, 0), p = (10, 0) and a quarter turn, the result is (0, -10),
    // straight above c.
    const double dx = p.x() - c.x(), dy = c.y() - p.y();
    return QPointF(c.x() + std::cos(-a) * dx + std::sin(-a) * dy, c.y() - (std::cos(-a) * dy - std::sin(-a) * dx));
}

double DirectionFrom(const QPointF& c, const QPointF& p)
{
    // The result runs from -pi to pi and has the same sense as RotatedPoint's angle, so the
    // difference of two directions is a turn that can be given to it.
    return std::atan2(c.y() - p.y(), p.x() - c.x());
}

QPointF ScaleForLengths(const TVecList& list, int32_t layerKey, double xPixels, double yPixels)
{
    // The minimum starts above the maximum, which is how the last line recognises that no curve
    // was met.
    double minX = 99999, minY = 99999, maxX = 0, maxY = 0;
    for (const auto& object : list) {
        if (!object->IsOnLayer(layerKey) || !object->Selected || !object->IsCurve())
            continue;
        for (const QPointF& p : object->Points) {
            minX = std::min(minX, std::trunc(p.x()));
            minY = std::min(minY, std::trunc(p.y()));
            maxX = std::max(maxX, std::trunc(p.x()));
            maxY = std::max(maxY, std::trunc(p.y()));
        }
    }
    // Points from x = 10.7 to 60.2 count as 10 to 60, so 100 wanted pixels give 100 / 50 = 2. The
    // test of maxX against minX is needed because w would be 99999, not 0, when no curve was
    // selected.
    const double w = std::abs(maxX - minX), h = std::abs(maxY - minY);
    return QPointF(maxX >= minX && w > 0 ? xPixels / w : 1, maxY >= minY && h > 0 ? yPixels / h : 1);
}

TScalePreviewSave ApplyScalePreview(TVecData& object, const TTransformFrame& frame, double sx, double sy, bool keep)
{
    // Taken before the switch, while the object still has its old geometry.
    TScalePreviewSave saved { object.Bounds, object.Points, object.Font.lfHeight };
    // With keep, and for texts in either case, the signs of the factors are dropped; without keep,
    // a negative factor mirrors paths and boxes.
    const double s = std::min(std::abs(sx), std::abs(sy));
    const double fx = keep ? s : sx, fy = keep ? s : sy;
    const QPointF anchor(frame.Left, frame.Top);
    TileRect& b = object.Bounds;
    const auto scalePoints = [&](double ax, double ay) {
        for (QPointF& p : object.Points)
            p = QPointF(anchor.x() + (p.x() - anchor.x()) * ax, anchor.y() + (p.y() - anchor.y()) * ay);
    };
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier:
        scalePoints(fx, fy);
        object.UpdateBounds();
        break;
    case VecRectangle:
    case VecEllipse:
        b = scaledBox(b, anchor, fx, fy);
        break;
    case VecPlainText:
        b = scaledBox(b, anchor, s, s);
        object.Font.lfHeight = std::max(1, FontHeightInReach(object.Font.lfHeight * s));
        break;
    case VecPathText:
        // The picture is made before scalePoints runs, so that it starts from the unscaled text
        // and s is applied once.
        if (boxedText(object))
            saved.Text = std::make_unique<TTextScalePreview>(MakeTextScalePreview(object, anchor, s));
        scalePoints(s, s);
        break;
    default:
        break;
    }
    // The text takes its place from the path's points, so it is laid out after they have moved.
    if (object.PathOwner)
        LayoutTextOnPath(*object.PathOwner);
    return saved;
}

void RestoreScalePreview(TVecData& object, TScalePreviewSave&& saved)
{
    // Text glyphs and line heights are not altered by the preview, so these three fields are
    // enough. The points are moved out, so a save serves for one restore.
    object.Bounds = saved.Bounds;
    object.Points = std::move(saved.Points);
    object.Font.lfHeight = saved.FontHeight;
    if (object.PathOwner)
        LayoutTextOnPath(*object.PathOwner);
}

// The list is held by reference and must outlive this object. A null undo is allowed: the changes
// are then made without steps.
TVecTransform::TVecTransform(TVecList& list, int32_t layerKey, VQAbstractUndo* undo)
    : list_(list), layerKey_(layerKey), undo_(undo)
{
}

template <typename Takes, typename Change> void TVecTransform::eachSelected(Takes takes, Change change)
{
    bool open = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!object.IsOnLayer(layerKey_) || !object.Selected || !takes(object))
            continue;
        // Recorded before the change, so that the step can hold the earlier state. The last
        // argument is true for the first object only, which gathers the later ones into the same
        // bundle.
        if (undo_)
            undo_->Record(UndoModify, int32_t(i), &list_, 0, !open);
        open = true;
        changed_ = true;
        const int margin = StrokeMargin(object) + 2;
        // Both the place the object leaves and the one it takes need repainting, so its bounds are
        // added before and after the change, with the same margin.
        UniteArea(Dirty, GrownRect(object.Bounds, margin));
        if (object.PathOwner)
            UniteArea(Dirty, GetObjectExtent(*object.PathOwner));
        change(object);
        // The mask is made from the object's shape, so it has to follow the change.
        if (object.HasPattern)
            BuildObjectMask(object);
        UniteArea(Dirty, GrownRect(object.Bounds, margin));
        // A text along the path follows it.
        if (object.PathOwner) {
            LayoutTextOnPath(*object.PathOwner);
            UniteArea(Dirty, GetObjectExtent(*object.PathOwner));
        }
    }
}

template <typename Takes, typename Map> bool TVecTransform::mapsInReach(Takes takes, Map map) const
{
    for (const auto& pointer : list_) {
        const TVecData& object = *pointer;
        if (!object.IsOnLayer(layerKey_) || !object.Selected || !takes(object))
            continue;
        const bool text = object.Kind == VecPathText;
        // Only curves and rich texts are tested point by point.
        if (!object.IsCurve() && !text)
            continue;
        for (const QPointF& p : object.Points) {
            const QPointF q = map(p);
            // A text corner mapped to x = -500 is tested as 502.
            const double room = text ? 2 : 0;
            if (!InVecReach(std::abs(q.x()) + room) || !InVecReach(std::abs(q.y()) + room))
                return false;
        }
    }
    return true;
}

TTransformFrame TVecTransform::ComputeSelectionFrame() const
{
    // With nothing selected the sides stay 0 and Empty() holds.
    TTransformFrame frame;
    for (const auto& pointer : list_) {
        const TVecData& object = *pointer;
        // A text laid along a path does not count towards the frame.
        if (!object.IsOnLayer(layerKey_) || !object.Selected || (object.Kind == VecPathText && !boxedText(object)))
            continue;
        const TileRect& b = object.Bounds;
        double left = b.left, top = b.top, right = b.right, bottom = b.bottom;
        if (object.Kind == VecPlainText) {
            // lfEscapement is in tenths of a degree. An unturned text keeps its bounds, as sin 0
            // is 0; at 30 degrees with a height of 20, left and right each move out by 10.
            const double a = object.Font.lfEscapement / 10.0 * std::numbers::pi / 180;
            const double h = object.Font.lfHeight;
            if (a < std::numbers::pi / 2 || (a > std::numbers::pi && a < 3 * std::numbers::pi / 2)) {
                left -= std::sin(a) * h;
                right += std::sin(a) * h;
            } else {
                top -= std::cos(a) * h;
                bottom += std::cos(a) * h;
            }
        } else {
            frame.Margin = int(std::trunc(std::max<double>(frame.Margin, object.LineWidth)));
        }
        takeMin(frame.Left, left);
        takeMin(frame.Top, top);
        takeMax(frame.Right, right);
        takeMax(frame.Bottom, bottom);
    }
    return frame;
}

bool TVecTransform::ScaleSelectedBy(const TTransformFrame& frame, double sx, double sy, bool keep)
{
    changed_ = false;
    // Written as a negation so that NaN is caught too. The answer is true with Changed() false,
    // because false is kept for points out of reach.
    if (!(sx > 0) || !(sy > 0))
        return true;
    const double s = std::min(sx, sy);
    const double fx = keep ? s : sx, fy = keep ? s : sy;
    // The same size: nothing moves (a rich text would only have its box
    // made again from its bounds).
    if (fx == 1 && fy == 1)
        return true;
    const QPointF anchor(frame.Left, frame.Top);
    // This relies on the kinds before VecPathText being the scalable ones, so a new kind must be
    // placed in the enum with care. A text along a path is left out, as it follows when its path
    // is scaled.
    const auto scalable = [](const TVecData& object) { return object.Kind < VecPathText || boxedText(object); };
    // Hides the integer helper of the same name within this method; this one keeps fractions.
    const auto scaled = [&](const QPointF& p) {
        return QPointF(anchor.x() + (p.x() - anchor.x()) * fx, anchor.y() + (p.y() - anchor.y()) * fy);
    };
    if (!mapsInReach(scalable, scaled))
        return false;
    eachSelected(scalable, [&](TVecData& object) {
        TileRect& b = object.Bounds;
        switch (object.Kind) {
        case VecPolyLine:
        case VecBezier:
            for (QPointF& p : object.Points)
                p = QPointF(anchor.x() + (p.x() - anchor.x()) * fx, anchor.y() + (p.y() - anchor.y()) * fy);
            object.UpdateBounds();
            break;
        case VecRectangle:
        case VecEllipse:
            b = scaledBox(b, anchor, fx, fy);
            // Positive factors keep the order of the sides, so this matters for a box that was
            // held with its sides swapped.
            b = { std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                std::max(b.top, b.bottom) };
            break;
        case VecPlainText:
            // A font has a single height, so a text takes the smaller factor both ways even
            // without keep.
            b = scaledBox(b, anchor, s, s);
            object.Font.lfHeight = std::max(1, FontHeightInReach(object.Font.lfHeight * s));
            break;
        case VecPathText:
            scaleRichText(object, anchor, s);
            break;
        default:
            break;
        }
    });
    return true;
}

bool TVecTransform::RotateSelected(const TTransformFrame& frame, double degrees, double textDegrees)
{
    changed_ = false;
    // No turn: nothing moves (a rich text's box points would only be cut
    // to whole dots).
    if (degrees == 0 && textDegrees == 0)
        return true;
    const QPointF c = frame.Centre();
    const double a = degrees * std::numbers::pi / 180;
    // Objects that are neither curves nor boxed texts are passed over and get no undo step.
    const auto turnable = [](const TVecData& object) {
        return object.IsCurve() || boxedText(object);
    };
    if (!mapsInReach(turnable, [&](const QPointF& p) { return RotatedPoint(p, c, a); }))
        return false;
    eachSelected(turnable, [&](TVecData& object) {
        if (object.Kind == VecPathText) {
            // The box turns by a, the glyphs by textDegrees. With degrees 0 and textDegrees 15 the
            // glyphs turn while the box stays, apart from the cut to whole dots.
            turnRichText(object, c, a, textDegrees);
            return;
        }
        for (QPointF& p : object.Points)
            p = RotatedPoint(p, c, a);
        object.UpdateBounds();
    });
    return true;
}
