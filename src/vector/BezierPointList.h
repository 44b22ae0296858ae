// Points at given distances along the Bezier path of an object, with the
// path's direction there. Every cubic segment is sampled densely (121
// samples spread in proportion to its control legs), the path is measured by
// the chords between samples, and the parameter of a wanted distance is
// interpolated between the two samples around it. Document pixels.
#pragma once

#include <QPointF>
#include <array>
#include <cstdint>
#include <vector>

class TVecData;

// One point of a sampled path. Direction and normal are unit vectors
// (zero in the raw samples); the normal is (-DirY, DirX).
struct TPathSample {
    int32_t Segment = 0;
    double Param = 0;
    double X = 0;
    double Y = 0;
    double DirX = 0;
    double DirY = 0;
    double NormX = 0;
    double NormY = 0;
};

// The samples of one segment in order of increasing Param, with a cursor.
class TPointList {
public:
    void First() { Cursor = 0; }
    TPointList& Next()
    {
        ++Cursor;
        return *this;
    }
    bool AtEnd() const { return Cursor >= int32_t(Samples.size()); }
    double CurrentParam() const { return Current() ? Current()->Param : 1.0; }
    const TPathSample* Current() const { return AtEnd() ? nullptr : &Samples[size_t(Cursor)]; }
    const TPathSample* TakeNext()
    {
        const TPathSample* sample = Current();
        ++Cursor;
        return sample;
    }

    std::vector<TPathSample> Samples;
    int32_t Cursor = 0;
};

using TBezierSegment = std::array<QPointF, 4>;

// Segment i of a kind-0/1 object: Points[3i] .. Points[3i + 3].
TBezierSegment SegmentOf(const TVecData& object, int i);

class TBezierPointList {
public:
    // The raw samples of every segment of the object's path.
    void Build(const TVecData& object);
    // The length of the built path.
    double Length() const;
    // One result per increment, targets being the running sums of the
    // increments; targets past the end give none. The results of the last
    // query, in path order.
    const std::vector<TPathSample>& PointsAtDistances(const TVecData& object, const std::vector<double>& increments);
    // n results dividing the path into n parts of equal length, the last
    // one at the path's end; false (no results) when the length is not
    // positive.
    bool DividePath(const TVecData& object, int32_t n);
    // DividePath over the path built last.
    bool DivideBuilt(int32_t n);
    const std::vector<TPathSample>& Results() const { return results_; }
    int SegmentCount() const { return int(segments_.size()); }
    const TPointList& SegmentSamples(int i) const { return segments_[size_t(i)]; }

private:
    void placeTargets(const std::vector<double>& targets);
    TPathSample resultAt(int segment, double t) const;

    std::vector<TPointList> segments_;
    std::vector<TBezierSegment> geometry_;
    std::vector<TPathSample> results_;
};

// The point of a cubic segment at t; the tangent angle there (radians,
// atan2 of the derivative); the point moved by distance along the normal:
// (x + dy, y - dx) with side set, else (x - dy, y + dx), (dx, dy) being the
// derivative scaled to the distance. t is clamped into [0.001, 0.999] first.
QPointF BezierPointAt(const TBezierSegment& segment, double t);
double BezierTangentAngle(const TBezierSegment& segment, double t);
QPointF BezierNormalPoint(const TBezierSegment& segment, bool side, double distance, double t);
// The unclamped point and unit tangent at t. A vanishing derivative takes the
// tangent a little inside the segment; a segment that is a single point
// gives (0, 0).
QPointF BezierPoint(const TBezierSegment& segment, double t);
QPointF BezierUnitTangent(const TBezierSegment& segment, double t);
