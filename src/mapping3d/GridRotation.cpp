/*
 * Turns a grid's points about a centre, with RotateGrid and RotatedOutline both going through
 * RotatePoint so that the preview meets the same rounding as the turned grid.
 */
#include "mapping3d/GridRotation.h"

#include <cmath>
#include <numbers>

namespace gridrotation {

TPointI RotationCenter(const TGridData& grid)
{
    if (!grid.HasPoints() || grid.Columns < 1 || grid.Rows < 1)
        return {};
    int64_t sx = 0, sy = 0;
    for (int32_t c = 0; c < grid.Columns; ++c)
        sx += int64_t(grid.At(0, c).X) + grid.At(grid.Rows - 1, c).X;
    for (int32_t r = 0; r < grid.Rows; ++r)
        sy += int64_t(grid.At(r, 0).Y) + grid.At(r, grid.Columns - 1).Y;
    // Each sum takes two points per column or row, hence the doubled divisor: two rows with x at
    // 0, 10, 20 give 60 / 6 = 10.
    return { int32_t(sx / (2 * int64_t(grid.Columns))), int32_t(sy / (2 * int64_t(grid.Rows))) };
}

TCoordi RotatePoint(const TCoordi& point, double angle, TPointI centre)
{
    const double dx = point.X - centre.X, dy = point.Y - centre.Y;
    const double c = std::cos(angle), s = std::sin(angle);
    // The fraction is cut off, so errors add up when a grid is turned again and again.
    return { point.State, int32_t(std::trunc(c * dx - s * dy + centre.X)),
        int32_t(std::trunc(s * dx + c * dy + centre.Y)) };
}

void RotateGrid(TGridData& grid, double angle, TPointI centre)
{
    for (TCoordi& p : grid.Points)
        p = RotatePoint(p, angle, centre);
}

std::vector<TPointI> RotatedOutline(const TGridData& grid, double angle, TPointI centre)
{
    std::vector<TPointI> outline;
    if (!grid.HasPoints())
        return outline;
    auto add = [&](int32_t r, int32_t c) {
        const TCoordi p = RotatePoint(grid.At(r, c), angle, centre);
        outline.push_back({ p.X, p.Y });
    };
    const int32_t R = grid.Rows, C = grid.Columns;
    for (int32_t c = 0; c < C; ++c)
        add(0, c);
    // Each further side starts past the corner already added, and the last ends on the first point
    // again: a 3 x 3 grid gives 3 + 2 + 2 + 2 = 9 points.
    for (int32_t r = 1; r < R; ++r)
        add(r, C - 1);
    for (int32_t c = C - 2; c >= 0; --c)
        add(R - 1, c);
    for (int32_t r = R - 2; r >= 0; --r)
        add(r, 0);
    return outline;
}

double DragAngle(TPointI centre, TPointI from, TPointI to)
{
    const double a = std::atan2(from.Y - centre.Y, from.X - centre.X);
    const double b = std::atan2(to.Y - centre.Y, to.X - centre.X);
    // Fractions are dropped towards zero: 12.7 degrees gives 12 and -12.7 gives -12.
    const double degrees = std::trunc((b - a) * 180 / std::numbers::pi);
    return degrees * std::numbers::pi / 180;
}

} // namespace gridrotation
