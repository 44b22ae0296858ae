/*
 * Turns a path, curve or shape into a series of (angle, x, y) calls to place, ending when place
 * returns false. RunPlacement chooses the walk: circles come from the settings alone, curves from
 * their samples, oblique lines from their first two points, and other shapes from a walk along the
 * points. Positions and angles are cut to whole numbers on the way, and nothing is kept between
 * runs.
 */
#include "repeat/PatternPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Counts and spacings serve as divisors and loop steps, so a zero would divide by zero or never
// end.
int32_t atLeastOne(int32_t v)
{
    return std::max<int32_t>(v, 1);
}

// Hundredths of a degree from radians, truncated; negative angles wrap to
// 35999 + angle.
int32_t angleOf(long double g)
{
    // The cast cuts towards zero, so -0.5 gives 0 and needs no wrap, while -1 gives 35998, the
    // largest result.
    int32_t angle = int32_t(g * 18000.0L / Pi);
    if (angle < 0)
        angle += 35999;
    return angle;
}

// Moves an angle between two sides to the next side clockwise for a positive sign, otherwise to
// the next one anticlockwise: 10 degrees becomes 90 or 0. Exact sides match none of the strict
// tests, so an angle is moved at most once.
long double snapToSide(long double g, int32_t sign)
{
    const long double h = Pi / 2;
    if (sign > 0) {
        if (-Pi < g && g < -h)
            g = -h;
        if (-h < g && g < 0)
            g = 0;
        if (0 < g && g < h)
            g = h;
        if (h < g && g < Pi)
            g = Pi;
    } else {
        if (-Pi < g && g < -h)
            g = Pi;
        if (-h < g && g < 0)
            g = -h;
        if (0 < g && g < h)
            g = 0;
        if (h < g && g < Pi)
            g = h;
    }
    return g;
}

void runCircle(const TPlacementSettings& s, const TPlaceMotif& place, const TPlaceProgress& progress)
{
    const double r = PointDistance(s.ShapeStart.x(), s.ShapeStart.y(), s.ShapeEnd.x(), s.ShapeEnd.y());
    auto at = [&](int32_t t) {
        const long double rad = t * Pi / 180.0L;
        const int32_t x = int32_t(std::cos(rad) * r + s.ShapeStart.x());
        const int32_t y = int32_t(std::sin(rad) * r + s.ShapeStart.y());
        // The tangent lies 90 degrees ahead of the radius: the copy at t = 0, right of the centre,
        // faces down (9000), and t = 300 gives 39000, wrapped to 3000.
        int32_t w = t * 100 + 9000;
        if (w >= 36000)
            w -= 36000;
        if (progress)
            progress(t, 360);
        return place(w, x, y);
    };
    if (s.UseCount) {
        const int32_t count = atLeastOne(s.MotifCount);
        // Whole degrees: 7 copies stand at 0, 51, 102, 154 and so on; a count above 360 repeats
        // some angles.
        for (int32_t i = 0; i < count; ++i)
            if (!at(i * 360 / count))
                return;
        return;
    }
    const int32_t step = atLeastOne(s.AngleStep);
    for (int32_t t = 0; t < 360; t += step)
        if (!at(t))
            return;
}

void runCurve(const TPlacementSettings& s, const std::vector<TCurveSample>& curve, const TPlaceMotif& place,
    const TPlaceProgress& progress)
{
    const int32_t n = int32_t(curve.size());
    auto at = [&](int32_t k, int32_t step, int32_t maximum) {
        if (progress)
            progress(step, maximum);
        const TCurveSample& c = curve[size_t(k)];
        return place(int32_t(c.Direction), c.X, c.Y);
    };
    if (n == 0)
        return;
    if (s.UseCount) {
        const int32_t count = atLeastOne(s.MotifCount);
        // Spreads the count over the samples by index: 10 samples and 3 copies use 0, 3 and 6. The
        // index stays below n, and a count above n repeats samples.
        for (int32_t i = 0; i < count; ++i)
            if (!at(int32_t(int64_t(i) * n / count), i, count))
                return;
        return;
    }
    for (int32_t k = 0; k < n; ++k)
        if (!at(k, k, n))
            return;
}

void runOblique(const TPlacementSettings& s, const std::vector<QPoint>& points, const TPlaceMotif& place,
    const TPlaceProgress& progress)
{
    const QPoint p0 = points[0], p1 = points[1];
    const double length = PointDistance(p1.x(), p1.y(), p0.x(), p0.y());
    const int32_t angle = int32_t(PointAngle(p1.x(), p1.y(), p0.x(), p0.y()));
    const int32_t dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
    if (s.UseCount) {
        const int32_t count = atLeastOne(s.MotifCount);
        // The copies divide the line into count parts and start at p0, so p1 gets none: dx = 100
        // with 3 copies gives offsets 0, 33 and 66.
        for (int32_t j = 0; j < count; ++j) {
            if (progress)
                progress(j, count);
            if (!place(angle, p0.x() + int32_t(int64_t(dx) * j / count), p0.y() + int32_t(int64_t(dy) * j / count)))
                return;
        }
        return;
    }
    // Guards the divisions by length below.
    if (length <= 0)
        return;
    const int32_t spacing = atLeastOne(s.SpacingDots);
    // The step is truncated once and then multiplied, which keeps the gaps equal; a line shorter
    // than the spacing gets no copy.
    const int32_t stepX = int32_t(dx * double(spacing) / length), stepY = int32_t(dy * double(spacing) / length);
    const int32_t count = int32_t(length / spacing);
    for (int32_t i = 0; i < count; ++i) {
        if (progress)
            progress(i, count);
        if (!place(angle, p0.x() + i * stepX, p0.y() + i * stepY))
            return;
    }
}

// Lines, rectangles and ellipses: a walk along the points that drops a copy
// every spacing dots, each turned towards the next drop.
void runPath(const TPlacementSettings& s, const std::vector<QPoint>& points, const TPlaceMotif& place,
    const TPlaceProgress& progress)
{
    const int32_t n = int32_t(points.size());
    const int32_t spacing = RunSpacing(s, points);
    QPoint start = points[0], last = points[0];
    // Distance walked since the last drop, carried over corners. With spacing 30, a first segment
    // of 100 drops at 30, 60 and 90 and leaves 10, so the next segment drops after 20.
    double travelled = 0;
    int32_t placed = 0;
    auto placeAt = [&](const QPoint& from, const QPoint& to) {
        return place(DirectionAngle(s, from.x(), from.y(), to.x(), to.y()), from.x(), from.y());
    };
    for (int32_t k = 1; k < n; ++k) {
        if (progress)
            progress(k, n - 1);
        const QPoint p = points[size_t(k)];
        const double d = PointDistance(p.x(), p.y(), start.x(), start.y());
        travelled += d;
        bool first = true;
        while (spacing <= travelled) {
            const int32_t ddx = p.x() - start.x(), ddy = p.y() - start.y();
            const double direction = ddx == 0 && ddy == 0 ? 0.0 : std::atan2(double(ddy), double(ddx));
            const int32_t h = first ? int32_t(spacing - (travelled - d)) : spacing;
            const QPoint next(int32_t(std::cos(direction) * h + start.x()), int32_t(std::sin(direction) * h + start.y()));
            // RunSpacing truncates its lengths, so the walk can reach more drops than were asked
            // for; this holds the copies to the count.
            if (s.UseCount && placed >= atLeastOne(s.MotifCount))
                return;
            // The copy goes to the previous drop, since its heading is known only once the next
            // one is found.
            if (!placeAt(last, next))
                return;
            ++placed;
            travelled = first ? d - h : travelled - spacing;
            start = last = next;
            first = false;
        }
        start = p;
    }
    // The last drop still waits for its copy, turned towards the path's end. With Count the loop
    // has done the placing.
    if (!s.UseCount)
        placeAt(last, start);
}

} // namespace

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
    return std::sqrt(double(dx * dx + dy * dy));
}

double PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t dx = x1 - x2, dy = y1 - y2;
    // Vertical lines have no finite slope: downwards gives 9000, upwards or coincident points
    // -9000.
    if (dx == 0)
        return dy > 0 ? 9000.0 : -9000.0;
    return std::atan(double(dy) / double(dx)) * 18000.0 / double(Pi);
}

double EllipsePerimeter(const QPoint& corner1, const QPoint& corner2)
{
    // The half axes are whole pixels, as the division is done on integers: a width of 101 gives
    // 50.
    const double a = std::abs(corner1.x() - corner2.x()) / 2, b = std::abs(corner1.y() - corner2.y()) / 2;
    return double(Pi) * (3 * a + 3 * b - std::sqrt((3 * a + b) * (a + 3 * b)));
}

int32_t RunSpacing(const TPlacementSettings& s, const std::vector<QPoint>& points)
{
    if (!s.UseCount)
        return atLeastOne(s.SpacingDots);
    if (s.Shape == psCurve)
        return 1;
    if (s.Shape == psCircle || points.empty())
        return atLeastOne(s.SpacingDots);
    double length = 0;
    if (s.Shape == psEllipse) {
        length = int32_t(EllipsePerimeter(s.ShapeStart, s.ShapeEnd));
    } else {
        // Each segment is truncated before adding, so a diagonal step of one pixel counts 1, not
        // 1.41.
        for (size_t k = 1; k < points.size(); ++k)
            length += int32_t(PointDistance(points[k].x(), points[k].y(), points[k - 1].x(), points[k - 1].y()));
    }
    return atLeastOne(int32_t(length / atLeastOne(s.MotifCount)));
}

int32_t DirectionAngle(const TPlacementSettings& s, int32_t x, int32_t y, int32_t nextX, int32_t nextY)
{
    const int32_t dx = nextX - x, dy = nextY - y;
    if (s.Shape == psEllipse) {
        const int32_t x1 = s.ShapeStart.x(), y1 = s.ShapeStart.y(), x2 = s.ShapeEnd.x(), y2 = s.ShapeEnd.y();
        const int64_t a = (x1 - x2) / 2, b = (y1 - y2) / 2;
        const int64_t ex = x - (x1 + x2) / 2, ey = y - (y1 + y2) / 2;
        // Level with the centre the tangent is vertical: down on the right, up on the left.
        // Elsewhere it runs clockwise on screen, for example rightwards at the top.
        if (ey == 0)
            return angleOf(ex > 0 ? Pi / 2 : -Pi / 2);
        return angleOf(std::atan2((long double)(b * b * ex), (long double)(-(a * a) * ey)));
    }
    if (dx == 0 && dy == 0)
        return 0;
    long double g = std::atan2((long double)dy, (long double)dx);
    if (s.Shape == psRectangle)
        g = snapToSide(g, s.ShapeStart.x() - s.ShapeEnd.x());
    return angleOf(g);
}

void RunPlacement(const TPlacementSettings& s, const std::vector<QPoint>& points,
    const std::vector<TCurveSample>& curve, const TPlaceMotif& place, const TPlaceProgress& progress)
{
    switch (s.Shape) {
    case psCircle:
        runCircle(s, place, progress);
        break;
    case psCurve:
        runCurve(s, curve, place, progress);
        break;
    case psObliqueLine:
        if (points.size() >= 2)
            runOblique(s, points, place, progress);
        break;
    default:
        if (!points.empty())
            runPath(s, points, place, progress);
        break;
    }
}
