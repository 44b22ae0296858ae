#include "vector/VecTransform.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecPatternMask.h"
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

int32_t scaled(int32_t v, double anchor, double f)
{
    return int32_t(std::trunc(anchor + (v - anchor) * f));
}

} // namespace

QPointF TTransformFrame::Centre() const
{
    return QPointF(std::trunc((Left + Right) / 2), std::trunc((Top + Bottom) / 2));
}

QPointF RotatedPoint(const QPointF& p, const QPointF& c, double a)
{
    const double dx = p.x() - c.x(), dy = c.y() - p.y();
    return QPointF(c.x() + std::cos(-a) * dx + std::sin(-a) * dy, c.y() - (std::cos(-a) * dy - std::sin(-a) * dx));
}

double DirectionFrom(const QPointF& c, const QPointF& p)
{
    return std::atan2(c.y() - p.y(), p.x() - c.x());
}

QPointF ScaleForLengths(const TVecList& list, int32_t layerKey, double xPixels, double yPixels)
{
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
    const double w = std::abs(maxX - minX), h = std::abs(maxY - minY);
    return QPointF(maxX >= minX && w > 0 ? xPixels / w : 1, maxY >= minY && h > 0 ? yPixels / h : 1);
}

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
        if (undo_)
            undo_->Record(UndoModify, int32_t(i), &list_, 0, !open);
        open = true;
        const int margin = StrokeMargin(object) + 2;
        UniteArea(Dirty, GrownRect(object.Bounds, margin));
        change(object);
        if (object.HasPattern)
            BuildObjectMask(object);
        UniteArea(Dirty, GrownRect(object.Bounds, margin));
    }
}

TTransformFrame TVecTransform::ComputeSelectionFrame() const
{
    TTransformFrame frame;
    for (const auto& pointer : list_) {
        const TVecData& object = *pointer;
        if (!object.IsOnLayer(layerKey_) || !object.Selected || object.Kind == VecPathText)
            continue;
        const TileRect& b = object.Bounds;
        double left = b.left, top = b.top, right = b.right, bottom = b.bottom;
        if (object.Kind == VecPlainText) {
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

void TVecTransform::ScaleSelectedBy(const TTransformFrame& frame, double sx, double sy, bool keep)
{
    if (!(sx > 0) || !(sy > 0))
        return;
    const double s = std::min(sx, sy);
    const double fx = keep ? s : sx, fy = keep ? s : sy;
    const QPointF anchor(frame.Left, frame.Top);
    const auto scalable = [](const TVecData& object) { return object.Kind <= VecPlainText; };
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
            b = { scaled(b.left, anchor.x(), fx), scaled(b.top, anchor.y(), fy), scaled(b.right, anchor.x(), fx),
                scaled(b.bottom, anchor.y(), fy) };
            b = { std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                std::max(b.top, b.bottom) };
            break;
        case VecPlainText:
            b = { scaled(b.left, anchor.x(), s), scaled(b.top, anchor.y(), s), scaled(b.right, anchor.x(), s),
                scaled(b.bottom, anchor.y(), s) };
            object.Font.lfHeight = std::max(1, int32_t(std::trunc(object.Font.lfHeight * s)));
            break;
        default:
            break;
        }
    });
}

void TVecTransform::RotateSelected(const TTransformFrame& frame, double degrees)
{
    const QPointF c = frame.Centre();
    const double a = degrees * std::numbers::pi / 180;
    eachSelected([](const TVecData& object) { return object.IsCurve(); }, [&](TVecData& object) {
        for (QPointF& p : object.Points)
            p = RotatedPoint(p, c, a);
        object.UpdateBounds();
    });
}
