/*
 * Collects the pointer input of one stroke as anchors, a box or a free-hand track, and turns it
 * into a Bezier object on request. The Make methods are const, so they can be called repeatedly
 * for a preview while the stroke goes on; Clear ends it. They all build one flat list, a start
 * point followed by two handles and an end point per segment, and pass it to MakeBezierObject.
 * Closed paths repeat their first point at the end of that list.
 */
#include "vectortool/VectorStroke.h"

#include "vectorizer/BezierCurveApproximator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The handles of a straight segment from a to b: at 1/3 and 2/3.
void straightSegment(std::vector<QPointF>& points, const QPointF& a, const QPointF& b)
{
    points.push_back(a + (b - a) / 3.0);
    points.push_back(a + (b - a) * 2.0 / 3.0);
    points.push_back(b);
}

// A segment between two anchors: straight when neither handle was pulled.
void anchorSegment(std::vector<QPointF>& points, const TVectorStroke::Anchor& a, const TVectorStroke::Anchor& b)
{
    // One pulled handle is enough for a curve; the handle that was not pulled then lies on its own
    // anchor.
    if (a.Out == a.At && b.In == b.At) {
        straightSegment(points, a.At, b.At);
        return;
    }
    points.push_back(a.Out);
    points.push_back(b.In);
    points.push_back(b.At);
}

} // namespace

std::unique_ptr<TVecData> MakeBezierObject(int32_t layerKey, const std::vector<QPointF>& points, bool closed)
{
    // Seven points give (7 - 1) / 3 = 2 segments. An empty list wraps to -1 in the cast, and -1 /
    // 3 is 0, so it ends in the null return like a single point.
    const int count = int(points.size() - 1) / 3;
    if (count < 1)
        return nullptr;
    auto object = std::make_unique<TVecData>(layerKey);
    object->Kind = VecBezier;
    object->Count = count;
    object->ResizePoints(3 * count + 1);
    for (int i = 0; i < 3 * count + 1; ++i)
        object->Points[size_t(i)] = points[size_t(i)];
    object->Closed = closed ? 1 : 0;
    object->LineWidth = 2.0;
    object->AntiAlias = 1;
    // The bounds are computed from the points, so this has to follow the copy loop.
    object->UpdateBounds();
    return object;
}

void TVectorStroke::Clear()
{
    anchors_.clear();
    free_.clear();
    boxing_ = false;
}

void TVectorStroke::AddAnchor(const QPointF& at)
{
    anchors_.push_back({ at, at, at });
}

bool TVectorStroke::RemoveLastAnchor()
{
    if (anchors_.empty())
        return false;
    anchors_.pop_back();
    return true;
}

void TVectorStroke::PullHandles(const QPointF& towards, bool tangent)
{
    if (anchors_.empty())
        return;
    Anchor& a = anchors_.back();
    a.Out = tangent ? towards : a.At;
    // The incoming handle is the pointer mirrored through the anchor: an anchor at (10, 10) pulled
    // to (14, 12) gets In at (6, 8). This happens for a corner too, so the segment before it still
    // bends.
    a.In = a.At * 2.0 - towards;
}

bool TVectorStroke::NearFirstAnchor(const QPointF& at) const
{
    if (anchors_.empty())
        return false;
    const QPointF d = at - anchors_.front().At;
    // The limit itself counts as near: an offset of (3, 4) is exactly 5 away and closes the path.
    return std::hypot(d.x(), d.y()) <= CloseDistance;
}

void TVectorStroke::StartBox(const QPointF& at)
{
    boxing_ = true;
    // Both corners start at the press, so a click without a drag has no size and MakeBox returns
    // nothing for it.
    boxFrom_ = boxTo_ = at;
}

void TVectorStroke::DragBox(const QPointF& to, bool square)
{
    if (!square) {
        boxTo_ = to;
        return;
    }
    const QPointF d = to - boxFrom_;
    // The longer side wins and each axis keeps its direction. From (10, 10) to (30, 5) the offset
    // is (20, -5), the side 20 and the far corner (30, -10).
    const double side = std::max(std::fabs(d.x()), std::fabs(d.y()));
    boxTo_ = boxFrom_ + QPointF(d.x() < 0 ? -side : side, d.y() < 0 ? -side : side);
}

void TVectorStroke::AddFreePoint(const QPointF& at)
{
    // Only a repeat of the latest point is dropped, so a track may cross itself.
    if (free_.empty() || free_.back() != at)
        free_.push_back(at);
}

std::unique_ptr<TVecData> TVectorStroke::MakePath(int32_t layerKey, bool closed, const QPointF* rubber,
    size_t anchors) const
{
    // The default of SIZE_MAX is cut down here to all the anchors placed.
    anchors = std::min(anchors, anchors_.size());
    if (anchors == 0)
        return nullptr;
    std::vector<QPointF> points { anchors_.front().At };
    for (size_t i = 1; i < anchors; ++i)
        anchorSegment(points, anchors_[i - 1], anchors_[i]);
    const Anchor& last = anchors_[anchors - 1];
    // The pointer acts as an anchor without handles, so this segment is straight unless the last
    // anchor's outgoing handle was pulled.
    if (rubber)
        anchorSegment(points, last, Anchor { *rubber, *rubber, *rubber });
    if (closed)
        anchorSegment(points, last, anchors_.front());
    return MakeBezierObject(layerKey, points, closed);
}

std::unique_ptr<TVecData> TVectorStroke::MakeBox(int32_t layerKey, bool ellipse) const
{
    const double left = std::min(boxFrom_.x(), boxTo_.x()), right = std::max(boxFrom_.x(), boxTo_.x());
    const double top = std::min(boxFrom_.y(), boxTo_.y()), bottom = std::max(boxFrom_.y(), boxTo_.y());
    if (!boxing_ || right - left < 1 || bottom - top < 1)
        return nullptr;
    std::vector<QPointF> points;
    if (!ellipse) {
        // The first corner is listed again so that the loop makes four sides: 1 + 4 * 3 = 13
        // points.
        const QPointF corners[] = { { left, top }, { right, top }, { right, bottom }, { left, bottom }, { left, top } };
        points.push_back(corners[0]);
        for (int i = 1; i < 5; ++i)
            straightSegment(points, corners[i - 1], corners[i]);
        return MakeBezierObject(layerKey, points, true);
    }
    // Four quarter arcs from the top, clockwise on the screen.
    const double k = 0.5522847498307936;
    const QPointF c((left + right) / 2, (top + bottom) / 2);
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    // Entries 0, 3, 6, 9 and 12 lie on the ellipse, the others are handles set k of a radius from
    // them. With rx 100 the first handle is about 55.2 right of the top point.
    points = { c + QPointF(0, -ry), c + QPointF(k * rx, -ry), c + QPointF(rx, -k * ry), c + QPointF(rx, 0),
        c + QPointF(rx, k * ry), c + QPointF(k * rx, ry), c + QPointF(0, ry), c + QPointF(-k * rx, ry),
        c + QPointF(-rx, k * ry), c + QPointF(-rx, 0), c + QPointF(-rx, -k * ry), c + QPointF(-k * rx, -ry),
        c + QPointF(0, -ry) };
    return MakeBezierObject(layerKey, points, true);
}

std::unique_ptr<TVecData> TVectorStroke::MakeFree(int32_t layerKey, int16_t tolerance) const
{
    if (free_.size() < 2)
        return nullptr;
    BezierCurveApproximator fit;
    fit.Tolerance = tolerance;
    for (const QPointF& p : free_)
        fit.AddPoint({ p.x(), p.y() });
    fit.FitRange(0, int(fit.Points.size()));
    std::vector<QPointF> points;
    for (const BezierCurvePoints& curve : fit.Curves) {
        // Only the first curve gives its start point; each later one is taken to start where the
        // one before it ended.
        if (points.empty())
            points.push_back(QPointF(curve.P0.x, curve.P0.y));
        points.push_back(QPointF(curve.P1.x, curve.P1.y));
        points.push_back(QPointF(curve.P2.x, curve.P2.y));
        points.push_back(QPointF(curve.P3.x, curve.P3.y));
    }
    return MakeBezierObject(layerKey, points, false);
}
