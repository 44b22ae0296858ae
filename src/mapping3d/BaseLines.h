// Base lines of the 3D mapping tool: up to five clicked polylines in each
// direction (set 0 "vertical", set 1 "horizontal"), each of up to 50 image
// points, and the plane geometry the grid construction measures them with.
#pragma once

#include "mapping3d/Data3D.h"

#include <array>

constexpr int32_t MaxBaseLines = 5;
constexpr int32_t MaxBasePoints = 50;

struct TBaseLine {
    int32_t Count = 0;
    std::array<TPointI, MaxBasePoints> Points {};
    // Entry 0 the whole length; entry k >= 1 the length up to point k.
    std::array<int32_t, MaxBasePoints> Lengths {};
    const TPointI& First() const { return Points[0]; }
    const TPointI& Last() const { return Points[size_t(Count - 1)]; }
    // Length of the polyline up to point k (0 for the first point).
    int32_t LengthTo(int32_t k) const { return k <= 0 ? 0 : Lengths[size_t(k)]; }
    void MeasureLengths();
    void Reverse();
};

struct TBaseLineSet {
    int32_t Count = 1;
    std::array<TBaseLine, MaxBaseLines> Lines {};
    TBaseLine& LastLine() { return Lines[size_t(std::max(Count, 1) - 1)]; }
    const TBaseLine& LastLine() const { return Lines[size_t(std::max(Count, 1) - 1)]; }
    // One empty line.
    void Reset();
};

using TBaseLines = std::array<TBaseLineSet, 2>;

namespace basegeo {

TPointI Midpoint(TPointI a, TPointI b);
int32_t Distance(TPointI a, TPointI b);
// The crossing of the straight line through p and q with the one through r
// and s, clamped to 0..width-1 x 0..height-1; parallel or degenerate lines
// meet at the midpoint of q and s.
TPointI IntersectLines(TPointI p, TPointI q, TPointI r, TPointI s, int32_t width, int32_t height);
// The point of the line at length t from its first point (integer
// interpolation between the line's points).
TPointI PointAtTarget(const TBaseLine& line, int32_t t);
// The point at fraction a / b of the line's whole length.
TPointI PointAtLength(const TBaseLine& line, int32_t a, int32_t b);

} // namespace basegeo
