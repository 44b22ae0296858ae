/*
 * Samples the cubic segments of an object's path and answers distance queries by walking those
 * samples. Build fills segments_ and geometry_, which share one index. Length and placeTargets
 * both go through measuringWalk, so they add the same chords in the same order. placeTargets turns
 * a distance into a segment and a parameter, and resultAt evaluates the curve itself there. A
 * query overwrites results_, so a reference returned earlier shows the newer points.
 */
#include "vector/BezierPointList.h"

#include "vector/VecData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SamplesPerLeg = 40;

QPointF derivative(const TBezierSegment& s, double t)
{
    const double u = 1 - t;
    // The four weights add up to 0, so shifting the whole segment changes nothing. At t = 0 this
    // is 3 * (s[1] - s[0]), which is zero when the first control point lies on the end.
    return -3 * u * u * s[0] + 3 * (3 * t - 1) * (t - 1) * s[1] - 3 * t * (3 * t - 2) * s[2] + 3 * t * t * s[3];
}

double legLength(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double distance(const TPathSample& a, const TPathSample& b)
{
    const double d = std::hypot(b.X - a.X, b.Y - a.Y);
    // A NaN would stay in the running sum for the rest of the walk, so a chord that is not finite
    // counts as 0.
    return std::isfinite(d) ? d : 0.0;
}

// A derivative this short is rounding noise of a segment that does not move.
bool vanishing(const TBezierSegment& s, double length)
{
    double extent = 1;
    for (const QPointF& p : s)
        extent = std::max({ extent, std::abs(p.x()), std::abs(p.y()) });
    // The limit grows with the coordinates: at 5000 a length up to 0.000005 vanishes. The negated
    // comparison also catches NaN.
    return !(length > 1e-9 * extent) || !std::isfinite(length);
}

double clampedParam(double t)
{
    return t <= 0 ? 0.001 : (t >= 1 ? 0.999 : t);
}

// Walks consecutive samples over all segments; act(previous, latest, step,
// sum) returns false to stop.
template<typename Act>
void measuringWalk(const std::vector<TPointList>& segments, Act act)
{
    // Kept across segments, so the chord over a joint is measured too. It points into Samples, so
    // act must not change the segments.
    const TPathSample* previous = nullptr;
    double sum = 0;
    for (const TPointList& list : segments)
        for (const TPathSample& latest : list.Samples) {
            if (previous) {
                const double step = distance(*previous, latest);
                sum += step;
                if (!act(*previous, latest, step, sum))
                    return;
            }
            previous = &latest;
        }
}

} // namespace

TBezierSegment SegmentOf(const TVecData& object, int i)
{
    const auto& p = object.Points;
    return { p[size_t(3 * i)], p[size_t(3 * i + 1)], p[size_t(3 * i + 2)], p[size_t(3 * i + 3)] };
}

QPointF BezierPoint(const TBezierSegment& s, double t)
{
    const double u = 1 - t;
    return u * u * u * s[0] + 3 * t * u * u * s[1] + 3 * t * t * u * s[2] + t * t * t * s[3];
}

QPointF BezierUnitTangent(const TBezierSegment& s, double t)
{
    // A derivative of zero length (a control point on an end): step a
    // little inside. Bounded, as a segment that is one point has no
    // direction anywhere.
    for (int tries = 0; tries < 100; ++tries) {
        const QPointF d = derivative(s, t);
        const double length = std::hypot(d.x(), d.y());
        if (!vanishing(s, length))
            return d / length;
        const double inside = 0.00001 * tries;
        // From t = 0 the tries go to 0.0001, 0.00011, 0.00012 and so on; from t = 1 they mirror
        // this downward, and in between t drops by 0.00001 a try.
        t = t <= 0.0001 + inside ? 0.0001 + inside : (t >= 0.9999 - inside ? 0.9999 - inside : t - 0.00001);
    }
    return QPointF(0, 0);
}

QPointF BezierPointAt(const TBezierSegment& segment, double t)
{
    return BezierPoint(segment, clampedParam(t));
}

double BezierTangentAngle(const TBezierSegment& segment, double t)
{
    const QPointF d = derivative(segment, clampedParam(t));
    return std::atan2(d.y(), d.x());
}

QPointF BezierNormalPoint(const TBezierSegment& segment, bool side, double distanceAlong, double t)
{
    t = clampedParam(t);
    const QPointF p = BezierPoint(segment, t);
    const QPointF d = derivative(segment, t);
    const double length = std::hypot(d.x(), d.y());
    // Without a direction there is no normal, and dividing by the length would fail, so the point
    // stays on the curve.
    if (distanceAlong == 0 || vanishing(segment, length))
        return p;
    const double dx = d.x() * distanceAlong / length, dy = d.y() * distanceAlong / length;
    // With the path running toward +x and a distance of 5, side set gives (x, y - 5), otherwise
    // (x, y + 5).
    return side ? QPointF(p.x() + dy, p.y() - dx) : QPointF(p.x() - dy, p.y() + dx);
}

void TBezierPointList::Build(const TVecData& object)
{
    segments_.clear();
    geometry_.clear();
    results_.clear();
    // With fewer than 3 * Count + 1 points nothing is built, as SegmentOf would read past the end.
    const int n = object.Points.size() >= size_t(3 * std::max(0, object.Count) + 1) ? object.Count : 0;
    segments_.resize(size_t(std::max(0, n)));
    geometry_.reserve(segments_.size());
    for (int i = 0; i < n; ++i) {
        const TBezierSegment s = SegmentOf(object, i);
        geometry_.push_back(s);
        const double a = legLength(s[0], s[1]), b = legLength(s[1], s[2]), c = legLength(s[2], s[3]);
        const double D = SamplesPerLeg * (a + b + c);
        std::vector<TPathSample>& samples = segments_[size_t(i)].Samples;
        samples.reserve(3 * SamplesPerLeg + 1);
        for (int j = 0; j <= 3 * SamplesPerLeg; ++j) {
            // k is the control leg and r the step within it; j = 120 gives k = 3 and keeps t at
            // exactly 1.
            const int k = j / SamplesPerLeg, r = j % SamplesPerLeg;
            double t = 1.0;
            if (k < 3) {
                // All four points coincide and there is nothing to divide by; such a segment keeps
                // just its sample at t = 1.
                if (D == 0)
                    continue;
                // Each leg gets 40 steps and a share of t equal to its share of the total leg
                // length. Legs 1, 2 and 1 give D = 160, so j = 60 (k = 1, r = 20) has t = (40 +
                // 40) / 160 = 0.5.
                t = k == 0 ? a * j / D : (k == 1 ? (SamplesPerLeg * a + b * r) / D
                                                 : (SamplesPerLeg * (a + b) + c * r) / D);
            }
            const QPointF p = BezierPoint(s, t);
            samples.push_back(TPathSample { i, t, p.x(), p.y() });
        }
    }
}

double TBezierPointList::Length() const
{
    double length = 0;
    measuringWalk(segments_, [&](const TPathSample&, const TPathSample&, double, double sum) {
        length = sum;
        return true;
    });
    return length;
}

TPathSample TBezierPointList::resultAt(int segment, double t) const
{
    const TBezierSegment& s = geometry_[size_t(segment)];
    const QPointF p = BezierPoint(s, t);
    const QPointF d = BezierUnitTangent(s, t);
    return TPathSample { segment, t, p.x(), p.y(), d.x(), d.y(), -d.y(), d.x() };
}

void TBezierPointList::placeTargets(const std::vector<double>& targets)
{
    results_.clear();
    // Targets must be in ascending order, as the samples are walked once and next never goes back.
    size_t next = 0;
    measuringWalk(segments_, [&](const TPathSample& previous, const TPathSample& latest, double step, double sum) {
        // One long step may hold several targets. Steps of length 0 are passed over because the
        // step is a divisor below; a target of 0 is met by the first step that moves, with g = 0.
        while (next < targets.size() && step > 0 && sum >= targets[next]) {
            // How far into this step the target lies: step 2, sum 10 and target 9 give g = 1, so
            // parameters 0.4 and 0.5 yield 0.45.
            const double g = step - (sum - targets[next]);
            if (previous.Segment == latest.Segment) {
                const double t = previous.Param + g * (latest.Param - previous.Param) / step;
                results_.push_back(resultAt(previous.Segment, t));
            } else {
                // Across a joint the latest segment's parameter counts on from 1, so h = 1.25
                // means 0.25 in that segment.
                const double h = previous.Param + g * (latest.Param + 1 - previous.Param) / step;
                results_.push_back(h >= 1 ? resultAt(latest.Segment, h - 1) : resultAt(previous.Segment, h));
            }
            ++next;
        }
        return next < targets.size();
    });
}

const std::vector<TPathSample>& TBezierPointList::PointsAtDistances(const TVecData& object,
    const std::vector<double>& increments)
{
    Build(object);
    std::vector<double> targets;
    targets.reserve(increments.size());
    double target = 0;
    for (double increment : increments)
        targets.push_back(target += increment);
    placeTargets(targets);
    return results_;
}

bool TBezierPointList::DividePath(const TVecData& object, int32_t n)
{
    Build(object);
    return DivideBuilt(n);
}

bool TBezierPointList::DivideBuilt(int32_t n)
{
    results_.clear();
    const double length = Length();
    if (!(length > 0) || n < 1)
        return false;
    std::vector<double> targets;
    targets.reserve(size_t(n));
    for (int32_t i = 1; i < n; ++i)
        targets.push_back(length * i / n);
    // The exact length, not length * n / n, which could round above the walk's final sum and lose
    // the last point.
    targets.push_back(length);
    placeTargets(targets);
    return true;
}
