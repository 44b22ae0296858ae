// Placing copies of the motif along a path or shape: where each copy goes
// and how it is turned. The run hands every copy to a callback as (angle,
// x, y), the angle in hundredths of a degree in screen orientation (y grows
// downwards, so positive angles turn clockwise); the callback draws it and
// may end the run.
#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

enum TPatternShape : uint8_t {
    psFreeLine = 0, psObliqueLine = 1, psHVLine = 2, psRectangle = 3, psCircle = 4, psEllipse = 5, psCurve = 6,
};
constexpr int PatternShapeCount = 7;

enum TPatternPosition : uint8_t { ppCenter = 0, ppLeft = 1, ppRight = 2, ppBothSide = 3 };

// A point of a curve with the curve's direction there, hundredths of a degree.
struct TCurveSample {
    int32_t X = 0;
    int32_t Y = 0;
    double Direction = 0;
};

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The slope angle of the line through the two points, -9000 .. +9000: a line
// drawn to the left gets the angle of one drawn to the right.
double PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Ramanujan's perimeter of the ellipse in the box of two opposite corners.
double EllipsePerimeter(const QPoint& corner1, const QPoint& corner2);

struct TPlacementSettings {
    uint8_t Shape = psFreeLine;
    bool UseCount = true;  // Count chosen: MotifCount copies spread over the path
    int32_t SpacingDots = 80;
    int32_t AngleStep = 4;  // Circle, whole degrees
    int32_t MotifCount = 3;
    QPoint ShapeStart;  // Circle: centre; Ellipse, Rectangle: a corner
    QPoint ShapeEnd;  // Circle: a point on it; Ellipse, Rectangle: the other corner
};

// The spacing a run uses: with Count the path's length (an ellipse's
// perimeter) divided by the count, truncated; 1 for a curve; otherwise the
// spacing set. Never below 1.
int32_t RunSpacing(const TPlacementSettings& settings, const std::vector<QPoint>& points);

// The angle of a copy at (x, y) heading towards (nextX, nextY), 0 .. 35998:
// rectangles snap it to a side, ellipses take the tangent at the point.
int32_t DirectionAngle(const TPlacementSettings& settings, int32_t x, int32_t y, int32_t nextX, int32_t nextY);

// Places the copies of one run: false from place ends the run. progress,
// when set, gets (step, maximum) as the run goes.
using TPlaceMotif = std::function<bool(int32_t angle, int32_t x, int32_t y)>;
using TPlaceProgress = std::function<void(int32_t step, int32_t maximum)>;
void RunPlacement(const TPlacementSettings& settings, const std::vector<QPoint>& points,
    const std::vector<TCurveSample>& curve, const TPlaceMotif& place, const TPlaceProgress& progress = {});
