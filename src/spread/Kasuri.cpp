/*
 * Turns the control points of one or more branches into tapered strokes, then paints them or
 * writes them into a bitmap. BuildShape lays the points out as Rows and BuildTwigs fills the rows
 * between branches. ShapePath moves and scales each row, BuildRibbon outlines it along a
 * Catmull-Rom spline, and WidthAt takes the width there from the profile. Paint and Apply both go
 * through ShapePath, which builds Rows only while Prepared is unset and stores the zoom that
 * WidthAt reads. The crayon strokes use none of this state.
 */
#include "spread/Kasuri.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "platform/RandomSource.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

double kasuriLength(QPoint p, QPoint q)
{
    return std::hypot(double(p.x()) - q.x(), double(p.y()) - q.y());
}

QPoint kasuriMid(QPoint p, QPoint q)
{
    // Integer division truncates toward zero, so -3 and 0 give -1, not -2.
    return QPoint((p.x() + q.x()) / 2, (p.y() + q.y()) / 2);
}

std::vector<QPointF> toReal(const std::vector<QPoint>& points)
{
    return std::vector<QPointF>(points.begin(), points.end());
}

// Length of segment j from t = 0 while t < a, over points 0.01 apart.
double segmentLength(const std::vector<QPointF>& points, int segment, double a)
{
    double sum = 0;
    QPointF last = CatmullRomAt(points, segment, 0.0);
    // For a = 0.035 k runs from 1 to 3, so the sum ends at t = 0.03. With a = 1 it ends at 0.99,
    // and BuildRibbon measures whole segments the same way.
    for (int k = 1; k < 100 && k * 0.01 < a; ++k) {
        const QPointF p = CatmullRomAt(points, segment, k * 0.01);
        sum += std::hypot(p.x() - last.x(), p.y() - last.y());
        last = p;
    }
    return sum;
}

int32_t kasuriRandom()
{
    // As long as each draw fits in 15 bits, the result lies between 0 and 2^30 - 1. It must not be
    // negative, because DrawCrayonStrokes takes a remainder of it.
    return platform::Random15() << 15 | platform::Random15();
}

// The four points that shape segment j of a non-empty list, the end points
// standing in for neighbours past the ends.
std::array<QPointF, 4> catmullRomPoints(const std::vector<QPointF>& points, int j)
{
    const int n = int(points.size());
    // Segment n - 1 is allowed and collapses onto the last point: p1, p2 and p3 are then equal.
    j = std::clamp(j, 0, n - 1);
    const QPointF& p1 = points[size_t(j)];
    const QPointF& p0 = j == 0 ? p1 : points[size_t(j - 1)];
    const QPointF& p2 = j + 1 >= n ? p1 : points[size_t(j + 1)];
    const QPointF& p3 = j + 1 >= n ? p1 : j + 2 >= n ? p2 : points[size_t(j + 2)];
    return { p0, p1, p2, p3 };
}

} // namespace

QPoint KasuriApex(QPoint a, QPoint bp, QPoint r, double distance)
{
    const QPoint mid = kasuriMid(a, bp);
    // Blends the midpoint with r and truncates toward zero: 100 and 200 at distance 0.5 give (500
    // + 1000) / 10 = 150. Distance 0 would keep the midpoint and 1 would reach r.
    auto mix = [&](int m, int ref) { return int(std::trunc((m * (1.0 - distance) * 10.0 + ref * distance * 10.0) / 10.0)); };
    return QPoint(mix(mid.x(), r.x()), mix(mid.y(), r.y()));
}

std::pair<double, double> KasuriWeights(double dA, double dB, double d)
{
    const double lo = std::min(dA, dB), hi = std::max(dA, dB);
    // Square roots damp a lopsided triangle. Lengths 100 and 25 with a base of 90 pass both tests
    // (45 < 100 and 90 < 100) and become 10 and 5, so the ratio falls from 4 to 2.
    if (lo * 1.8 < hi && d < hi)
        return {std::sqrt(dA), std::sqrt(dB)};
    return {dA, dB};
}

std::vector<QPoint> KasuriTwigPoints(QPoint a, QPoint bp, QPoint m, int twigs)
{
    std::vector<QPoint> list(static_cast<size_t>(std::max(twigs, 0)));
    if (twigs <= 0)
        return list;
    // The weights are crossed below: bp is weighted by the distance to a, and a by the distance to
    // bp. The point c therefore lies nearer the end that is closer to the apex, and the line from
    // m to c becomes the axis of the arch.
    const auto [dA, dB] = KasuriWeights(kasuriLength(a, m), kasuriLength(bp, m), kasuriLength(bp, a));
    QPointF c = m;
    if (dA + dB > 0) {
        const double nx = bp.x() * dA + a.x() * dB, ny = bp.y() * dA + a.y() * dB;
        // A whole point, as the control points are: a coordinate that is
        // whole on paper must compare equal to the apex's.
        c = QPointF(nx <= 0 ? 0.0 : std::round(nx / (dA + dB)), ny <= 0 ? 0.0 : std::round(ny / (dA + dB)));
    }
    // A vertical axis has no finite slope, so the height difference stands in and avoids a
    // division by zero. A difference of 100 gives an angle of about 89.4 degrees.
    const double slope = c.x() == m.x() ? c.y() - m.y() : (c.y() - m.y()) / (c.x() - m.x());
    // Rotating by theta carries the axis onto v, so u measures the distance across the arch and v
    // the distance along it.
    const double theta = std::numbers::pi / 2 - std::atan(slope);
    const double cs = std::cos(theta), sn = std::sin(theta);
    const bool odd = twigs % 2 != 0;
    // One side: the A side fills T/2 - 1 down to 0, the Bp side T/2 up to
    // T - 1; only the Bp side of an odd count keeps the apex itself.
    auto side = [&](QPoint end, bool bpSide) {
        const double dx = double(end.x()) - m.x(), dy = double(end.y()) - m.y();
        const double u = dx * cs - dy * sn, v = dx * sn + dy * cs;
        // Each side is a parabola v = k * u * u with its tip at the apex, and k is chosen so that
        // it passes through that side's end. The two sides can have different k.
        const double k = u != 0 ? v / (u * u) : 0.0;
        const int whole = std::abs(int(std::trunc(u)));
        // Spacing leaves room for the end itself. Three twigs over a width of 40 use step 20: one
        // side takes 20, the other 0 and 20. Four twigs over 50 use step 10 and take 10 and 30 on
        // both sides, leaving 20 between neighbours across the apex.
        int step = odd ? whole / (twigs / 2 + 1) : whole / (twigs + 1);
        if (step == 0)
            step = 1;
        const double sign = u < 0 ? -1.0 : 1.0;
        const int places = bpSide ? twigs - twigs / 2 : twigs / 2;
        int filled = 0;
        QPoint last = m;
        int magnitude = bpSide && odd ? 0 : step;
        const int advance = odd ? step : 2 * step;
        while (filled < places && magnitude <= std::abs(u)) {
            const double w = sign * magnitude;
            // Rotates the parabola point back and adds m, the inverse of the u and v formulas
            // above.
            const QPoint p(int(std::trunc(m.x() + w * cs + k * w * w * sn)), int(std::trunc(m.y() + k * w * w * cs - w * sn)));
            last = p;
            const bool apex = magnitude == 0;
            // After truncation a point may land on the end or back on the apex. Such a point uses
            // up no slot, and the walk goes on to the next magnitude.
            if (p != end && (apex || p != m)) {
                const int index = bpSide ? twigs / 2 + filled : twigs / 2 - 1 - filled;
                list[size_t(index)] = p;
                ++filled;
            }
            magnitude += magnitude == 0 ? step : advance;
        }
        // Slots the walk could not fill repeat the last point tried, or m if none was tried, so
        // the list has no unset entries on a very short side.
        for (; filled < places; ++filled)
            list[size_t(bpSide ? twigs / 2 + filled : twigs / 2 - 1 - filled)] = last;
    };
    side(a, false);
    side(bp, true);
    return list;
}

QPointF CatmullRomAt(const std::vector<QPointF>& points, int j, double t)
{
    if (points.empty())
        return {};
    const auto [p0, p1, p2, p3] = catmullRomPoints(points, j);
    const double t2 = t * t, t3 = t2 * t;
    // The weights give p1 at t = 0 and p2 at t = 1, so the curve passes through the points and
    // neighbouring segments join.
    return 0.5 * ((-t3 + 2 * t2 - t) * p0 + (3 * t3 - 5 * t2 + 2) * p1 + (-3 * t3 + 4 * t2 + t) * p2 + (t3 - t2) * p3);
}

QPointF CatmullRomTangent(const std::vector<QPointF>& points, int j, double t)
{
    if (points.empty())
        return {};
    const auto [p0, p1, p2, p3] = catmullRomPoints(points, j);
    const double t2 = t * t;
    // This is the derivative of CatmullRomAt by t; at t = 0 it is (p2 - p0) / 2. It is zero when
    // all four points coincide, so callers must check its length before dividing.
    return 0.5 * ((-3 * t2 + 4 * t - 1) * p0 + (9 * t2 - 10 * t) * p1 + (-9 * t2 + 8 * t + 1) * p2 + (3 * t2 - 2 * t) * p3);
}

void DrawCrayonStrokes(QImage& image, int cx, int cy, int density, int position, QRgb colour)
{
    if (image.isNull())
        return;
    const int width = image.width(), height = image.height();
    const int m = std::max(width, height);
    // The division by 100 is whole: a longer side of 400 at position 50 gives 4 * 50 + 133 = 333,
    // while an image under 100 pixels keeps only the third.
    const int reach = (m / 100) * (100 - position) + m / 3;
    auto below = [](int bound) { return bound > 0 ? kasuriRandom() % bound : 0; };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor::fromRgb(colour), std::max(density, 1));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // x and y are measured from the centre (cx, cy). The + 1 in both steps keeps the loops moving
    // even when density is 0 and below returns 0.
    for (int x = below(2 * density) - cx; x < width - cx; x += below(density) + 1) {
        for (int y = below(density) - cy; y < height - cy; y += below(density) + 1) {
            // Dabs thin out with distance. With reach 333, a point 100 away is drawn for the
            // values 101 to 332, about 70 percent of the time, and nothing is drawn at a distance
            // of reach or more.
            if (below(reach) > int(std::sqrt(double(x) * x + double(y) * y)))
                painter.drawLine(cx + x, cy + y, cx + x + 1, cy + y + 1);
        }
    }
}

TKasuri::TKasuri() = default;

void TKasuri::SetRowCount(int32_t count)
{
    RowCount = count;
}

void TKasuri::SetDistance(int32_t position)
{
    // Position 5 becomes 0.5. Zero or less becomes 0.05, so the arch keeps a small pull toward the
    // reference point.
    Distance = position * 0.1;
    if (Distance <= 0)
        Distance = 0.05;
}

void TKasuri::SetColor(uint32_t colour, uint32_t index)
{
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // The input has red in its low byte and QRgb has blue there, so the two swap: 0xFF8040 is
    // stored as 0xFF4080FF, fully opaque.
    Colour = 0xFF000000u | r << 16 | g << 8 | b;
    PaletteIndex = index;
}

void TKasuri::SetProfile(const std::array<QPointF, 4>& profile, int32_t count, int32_t penSize)
{
    Profile = profile;
    // WidthAt indexes Profile by this count, so it must not exceed the four stored points.
    ProfileCount = std::clamp(count, 0, 4);
    PenSize = penSize;
}

void TKasuri::SetTexture(const QImage& texture, uint32_t background)
{
    // The deep copy keeps the texture independent of the caller's image buffer.
    Texture = texture.copy();
    TextureBackground = background;
}

void TKasuri::BuildShape()
{
    Rows.clear();
    // Prepared is not set on this path, so the next ShapePath call tries again.
    if (Controls.empty() || PointCount <= 0 || BranchCount <= 0)
        return;
    if (BranchCount < 2) {
        Rows.emplace_back(Controls.begin(), Controls.begin() + std::min<size_t>(Controls.size(), size_t(PointCount)));
        Prepared = true;
        return;
    }
    const int step = TwigCount + 1;
    // Branch b sits at row b * step with its twigs right after it: three branches with two twigs
    // take rows 0, 3 and 6 of 7. Further rows asked for by RowCount, and points without a control,
    // stay at (0, 0).
    Rows.assign(size_t(std::max(RowCount, BranchCount + (BranchCount - 1) * TwigCount)), std::vector<QPoint>(size_t(PointCount)));
    for (int b = 0; b < BranchCount; ++b)
        for (int i = 0; i < PointCount; ++i) {
            const size_t entry = size_t(b * PointCount + i);
            if (entry < Controls.size())
                Rows[size_t(b * step)][size_t(i)] = Controls[entry];
        }
    for (int b = 0; b + 1 < BranchCount; ++b)
        BuildTwigs(b);
    Prepared = true;
}

void TKasuri::BuildTwigs(int b)
{
    const int step = TwigCount + 1, T = TwigCount;
    const std::vector<QPoint>& from = Rows[size_t(b * step)];
    const std::vector<QPoint>& to = Rows[size_t((b + 1) * step)];
    // The midpoint between the two branches' first points is the reference that pulls the arches
    // at the later points toward the start.
    const QPoint r = kasuriMid(from[0], to[0]);
    for (int i = 0; i < PointCount; ++i) {
        const QPoint a = from[size_t(i)], bp = to[size_t(i)];
        std::vector<QPoint> list;
        // The first points are spread evenly on a straight line: with three twigs between 0 and 40
        // they fall at 10, 20 and 30.
        if (i == 0) {
            for (int k = 0; k < T; ++k)
                list.emplace_back((a.x() * (T - k) + bp.x() * (k + 1)) / (T + 1), (a.y() * (T - k) + bp.y() * (k + 1)) / (T + 1));
        } else {
            list = KasuriTwigPoints(a, bp, KasuriApex(a, bp, r, Distance), T);
            // A point at exactly (0, 0) counts as unset and takes its predecessor's value; going
            // upward lets one value fill a run of them.
            for (size_t j = 1; j < list.size(); ++j)
                if (list[j].isNull())
                    list[j] = list[j - 1];
        }
        for (int j = 0; j < T; ++j)
            Rows[size_t(b * step + 1 + j)][size_t(i)] = list[size_t(j)];
    }
}

double TKasuri::WidthAt(int32_t length, int32_t position) const
{
    if (ProfileCount < 2)
        return 0;
    const int n = ProfileCount;
    std::vector<double> h(size_t(n), 0.0);
    double top = 0;
    for (int i = 1; i < n; ++i) {
        // Heights are measured upward from the first profile point, as y grows downward, and
        // doubled. Only their ratio to top matters for the result.
        h[size_t(i)] = 2.0 * (Profile[0].y() - Profile[size_t(i)].y());
        top = std::max(top, h[size_t(i)]);
    }
    const double lastX = Profile[size_t(n - 1)].x();
    if (top <= 0 || lastX <= 0)
        return 0;  // a profile without height or length has no width
    const int scale = ZoomOut > 0 ? PenSize * ZoomIn / ZoomOut : PenSize;
    std::vector<QPointF> mapped(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        mapped[size_t(i)] = QPointF(std::trunc(length * (Profile[size_t(i)].x() / lastX)), std::trunc(scale * (h[size_t(i)] / top)));
    int j = 1;
    while (j < n && position > mapped[size_t(j)].x())
        ++j;
    if (j >= n)
        return CatmullRomAt(mapped, n - 2, 1.0).y();
    const double fromX = mapped[size_t(j - 1)].x(), toX = mapped[size_t(j)].x();
    // The share of the x distance serves directly as the spline parameter. An interval without
    // extent uses its start instead of dividing by zero.
    const double t = toX < 1 || toX <= fromX ? 0.0 : (position - fromX) / (toX - fromX);
    return CatmullRomAt(mapped, j - 1, t).y();
}

void TKasuri::BuildRibbon(const std::vector<QPoint>& row, std::vector<QPointF>& first, std::vector<QPointF>& second) const
{
    first.clear();
    second.clear();
    if (row.size() < 2)
        return;
    // The row is walked backwards, so the profile's start falls on the row's last point.
    std::vector<QPointF> points(row.rbegin(), row.rend());
    const int segments = int(points.size()) - 1;
    std::vector<double> whole(static_cast<size_t>(segments));
    double length = 0;
    for (int j = 0; j < segments; ++j)
        length += whole[size_t(j)] = segmentLength(points, j, 1.0);
    std::vector<QPointF> left, right;
    double before = 0;
    for (int j = 0; j < segments; ++j) {
        // Adding 0.1 in doubles reaches 0.9999999999999999 on the tenth pass, still below 1. Each
        // segment therefore gets ten samples, the last practically on the joint; counting 0.1 to
        // 0.9 with integers would lose it.
        for (double t = 0.1; t < 1; t += 0.1) {
            const QPointF spline = CatmullRomAt(points, j, t);
            // Truncated as row points are, past the rounding noise of the
            // tenths of t.
            const QPointF p(std::trunc(spline.x() + std::copysign(1e-7, spline.x())),
                std::trunc(spline.y() + std::copysign(1e-7, spline.y())));
            const double half = WidthAt(int32_t(length), int32_t(before + segmentLength(points, j, t))) * 0.5;
            const QPointF tangent = CatmullRomTangent(points, j, t);
            const double norm = std::hypot(tangent.x(), tangent.y());
            // The scaled tangent is turned by a right angle below to reach the two edges. Where
            // the points coincide there is no direction, and both edges fall on the curve.
            const double dx = norm > 0 ? tangent.x() * half / norm : 0, dy = norm > 0 ? tangent.y() * half / norm : 0;
            left.emplace_back(p.x() + dy, p.y() - dx);
            right.emplace_back(p.x() - dy, p.y() + dx);
        }
        before += whole[size_t(j)];
    }
    const QPointF start = points.front(), end = points.back();
    // The first side runs end to start and the second start to end, so appended they form one
    // closed loop. The bare end points make both tips sharp.
    first.push_back(end);
    first.insert(first.end(), left.rbegin(), left.rend());
    first.push_back(start);
    second.push_back(start);
    second.insert(second.end(), right.begin(), right.end());
    second.push_back(end);
}

QPainterPath TKasuri::ShapePath(int zoomIn, int zoomOut, QPoint origin, QPoint offset)
{
    // Stored before any ribbon is built, because WidthAt scales the pen by them; the lower limit
    // of 1 also guards the divisions in transform.
    ZoomIn = std::max(zoomIn, 1);
    ZoomOut = std::max(zoomOut, 1);
    QPainterPath path;
    // Ribbons that overlap and wind the same way stay filled, where an odd-even rule would cut
    // holes.
    path.setFillRule(Qt::WindingFill);
    if (!Prepared)
        BuildShape();
    auto transform = [&](QPoint p) {
        // Scaling is whole-number: 105 with origin 100, zoom 3 / 2 and offset 2 gives 15 / 2 = 7,
        // then 5. Rows themselves stay unscaled, so a new zoom needs no rebuild.
        return QPoint((p.x() - origin.x()) * ZoomIn / ZoomOut - offset.x(), (p.y() - origin.y()) * ZoomIn / ZoomOut - offset.y());
    };
    std::vector<QPointF> first, second;
    for (const std::vector<QPoint>& row : Rows) {
        std::vector<QPoint> moved(row.size());
        std::transform(row.begin(), row.end(), moved.begin(), transform);
        BuildRibbon(moved, first, second);
        if (first.empty())
            continue;
        QPolygonF outline;
        for (const QPointF& p : first)
            outline << p;
        for (const QPointF& p : second)
            outline << p;
        path.addPolygon(outline);
        path.closeSubpath();
    }
    return path;
}

void TKasuri::Paint(QPainter& painter, int zoomIn, int zoomOut, QPoint origin, QPoint offset, bool black)
{
    // This call must come first, since the texture placement below divides by the ZoomOut it sets.
    const QPainterPath path = ShapePath(zoomIn, zoomOut, origin, offset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (Plain || Vector || Texture.isNull() || black) {
        painter.fillPath(path, black ? QColor(Qt::black) : QColor::fromRgba(Colour));
    } else {
        const TileRect b = ControlBounds();
        QImage shown = Texture.convertToFormat(QImage::Format_ARGB32);
        // An 8-bit grey texture turns value v into the colour (v, v, v), so its background is
        // expanded the same way before comparing. Matching pixels become transparent, ignoring
        // alpha.
        const QRgb empty = Texture.format() == QImage::Format_Grayscale8 ? qRgb(int(TextureBackground), int(TextureBackground), int(TextureBackground))
                                                                         : QRgb(0xFF000000u | (TextureBackground & 0xFFFFFF));
        for (int y = 0; y < shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if ((line[x] | 0xFF000000u) == (empty | 0xFF000000u))
                    line[x] = 0;
        }
        painter.setClipPath(path);
        // The texture's corner sits on the corner of the control bounds, the same anchor Apply
        // uses.
        const QPoint at((b.left - origin.x()) * ZoomIn / ZoomOut - offset.x(), (b.top - origin.y()) * ZoomIn / ZoomOut - offset.y());
        painter.drawImage(QRect(at, QSize(shown.width() * ZoomIn / ZoomOut, shown.height() * ZoomIn / ZoomOut)), shown);
    }
    painter.restore();
}

void TKasuri::PaintPoints(QPainter& painter, int zoomIn, int zoomOut, QPoint origin, QPoint offset) const
{
    zoomIn = std::max(zoomIn, 1);
    zoomOut = std::max(zoomOut, 1);
    auto transform = [&](QPoint p) {
        return QPointF((p.x() - origin.x()) * zoomIn / zoomOut - offset.x(), (p.y() - origin.y()) * zoomIn / zoomOut - offset.y());
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QColor blue(0, 0, 255), red(255, 0, 0);
    // A branch's curve: Bezier pieces of the cardinal spline of tension 0.5.
    auto curve = [&](int from, int count) {
        if (count < 2)
            return;
        std::vector<QPointF> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back(transform(Controls[size_t(from + i)]));
        QPainterPath path(pts[0]);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const QPointF p0 = i == 0 ? pts[i] : pts[i - 1], p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
            // A sixth of the neighbour difference converts the spline tangent into Bezier control
            // points, which gives the same curve as CatmullRomAt. The end points stand in for
            // missing neighbours.
            path.cubicTo(pts[i] + (pts[i + 1] - p0) / 6.0, pts[i + 1] - (p3 - pts[i]) / 6.0, pts[i + 1]);
        }
        painter.setPen(QPen(blue, 1));
        painter.drawPath(path);
    };
    const int n = int(Controls.size());
    if (PointCount > 0) {
        if (BranchCount < 2 && n > PointCount)
            curve(0, PointCount);
        if (BranchCount >= 2)
            for (int b = 0; (b + 1) * PointCount <= n; ++b)
                curve(b * PointCount, PointCount);
    }
    for (int i = 0; i < n; ++i) {
        const QPointF p = transform(Controls[size_t(i)]);
        const bool first = PointCount > 0 && i % PointCount == 0;
        painter.setPen(QPen(i == SelectedPoint ? red : blue, first ? 2 : 1));
        painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
    }
    painter.restore();
}

TileRect TKasuri::ControlBounds() const
{
    if (Controls.empty())
        return {};
    int32_t left = Controls[0].x(), top = Controls[0].y(), right = left, bottom = top;
    for (const QPoint& p : Controls) {
        left = std::min(left, p.x()), right = std::max(right, p.x());
        top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    // Padded by the pen size, with right and bottom excluded: controls from x = 10 to 20 and pen 4
    // give 6 to 25.
    return TileRect {left - PenSize, top - PenSize, right + PenSize + 1, bottom + PenSize + 1};
}

int TKasuri::PointNear(int32_t x, int32_t y) const
{
    // Where points overlap, the lowest index wins. The reach of 3 matches the squares PaintPoints
    // draws at zoom 1.
    for (size_t i = 0; i < Controls.size(); ++i)
        if (std::abs(Controls[i].x() - x) <= 3 && std::abs(Controls[i].y() - y) <= 3)
            return int(i);
    return -1;
}

bool TKasuri::Apply(TUnionBitmap& target, TUnionBitmap* background, bool maskArea, TUnionBitmap* maskAreaBitmap,
    bool maskLayer, bool protect, const TPalette* palette, bool* changed)
{
    Bounds = ControlBounds();
    TileRect area {std::max(Bounds.left, 0), std::max(Bounds.top, 0), std::min(Bounds.right, target.Width),
        std::min(Bounds.bottom, target.Height)};
    if (area.width() <= 0 || area.height() <= 0 || Controls.empty())
        return true;
    const bool eight = target.BitsPerPixel == 8, one = target.BitsPerPixel == 1;
    const bool textured = !Plain && !Texture.isNull();
    if (!maskArea)
        maskAreaBitmap = nullptr;
    // A mask of another size cannot be indexed with the target's coordinates, so it is dropped and
    // masks nothing.
    if (maskAreaBitmap && (maskAreaBitmap->Width != target.Width || maskAreaBitmap->Height != target.Height))
        maskAreaBitmap = nullptr;
    if (background && (background->Width != target.Width || background->Height != target.Height || background->BitsPerPixel != 8))
        background = nullptr;
    std::array<uint8_t, 256> locked {};
    if (protect && palette && eight)
        for (int i = 0; i < 256; ++i)
            locked[size_t(i)] = palette->GetColorData(i).GetProtect() ? 1 : 0;
    // Without a usable background the protection test falls back to the target's own pixels. The
    // check against &target avoids opening the same bitmap twice.
    const bool readBackground = protect && palette && eight && background && background != &target;
    TUnionBitmap* held[3] {};
    int count = 0;
    for (TUnionBitmap* b : {&target, maskAreaBitmap, readBackground ? background : nullptr}) {
        if (!b)
            continue;
        // On failure the bitmaps already opened are closed in reverse order and no pixel has been
        // touched yet.
        if (!b->BeginLineAccess()) {
            while (count > 0)
                held[--count]->EndLineAccess();
            return false;
        }
        held[count++] = b;
    }
    const QPainterPath path = ShapePath(1, 1, QPoint(0, 0), QPoint(0, 0));
    const bool textureIndexed = Texture.format() == QImage::Format_Grayscale8;
    // Bands keep the coverage small on large designs.
    constexpr int Band = 512;
    QImage cover(area.width(), std::min(Band, area.height()), QImage::Format_Grayscale8);
    for (int32_t bandTop = area.top; bandTop < area.bottom; bandTop += Band) {
        // 1300 rows are handled as 512, 512 and 276.
        const int rows = std::min(Band, area.bottom - bandTop);
        cover.fill(0);
        {
            // The inner scope ends the painter before the cover is read or filled again.
            QPainter painter(&cover);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.translate(-area.left, -bandTop);
            painter.fillPath(path, QColor(255, 255, 255));
        }
        for (int r = 0; r < rows; ++r) {
            const int32_t y = bandTop + r;
            const uint8_t* c = cover.constScanLine(r);
            const int ty = y - Bounds.top;
            const uint8_t* textureRow = textured && ty >= 0 && ty < Texture.height() ? Texture.constScanLine(ty) : nullptr;
            // Each covered run goes through the line access on its own, so
            // only the tiles it touches are read and written.
            for (int32_t from = 0; from < area.width();) {
                while (from < area.width() && !c[from])
                    ++from;
                if (from >= area.width())
                    break;
                int32_t to = from;
                while (to + 1 < area.width() && c[to + 1])
                    ++to;
                const int32_t left = area.left + from, length = to - from + 1;
                // Advanced before the checks below, so a skipped run cannot be visited again.
                from = to + 1;
                // The returned pointers are indexed by the absolute x, not from the start of the
                // run.
                uint8_t* line = target.ReadLineSpan(y, left, length);
                const uint8_t* blocked = maskAreaBitmap ? maskAreaBitmap->ReadLineSpan(y, left, length) : nullptr;
                const uint8_t* under = readBackground ? background->ReadLineSpan(y, left, length) : line;
                if (!line || (maskAreaBitmap && !blocked) || !under)
                    continue;
                int32_t first = -1, last = -1;
                for (int32_t x = left; x < left + length; ++x) {
                    // A set mask pixel blocks writing. In a 1-bit mask the leftmost pixel is the
                    // top bit: x = 10 is bit 0x20 of byte 1.
                    if (blocked && (maskAreaBitmap->BitsPerPixel == 8 ? blocked[x] != 0 : (blocked[x >> 3] & (0x80u >> (x & 7))) != 0))
                        continue;
                    if (eight && protect && palette && locked[under[x]])
                        continue;
                    uint32_t value = eight ? PaletteIndex & 0xFF : Colour;
                    if (textured) {
                        const int tx = x - Bounds.left;
                        // Pixels the texture does not reach are left alone rather than filled with
                        // the plain colour.
                        if (!textureRow || tx < 0 || tx >= Texture.width())
                            continue;
                        // A texture that is not Grayscale8 must have 32-bit pixels here, as the
                        // row is read without conversion.
                        value = textureIndexed ? textureRow[tx] : reinterpret_cast<const QRgb*>(textureRow)[tx];
                        if ((textureIndexed ? value : value & 0xFFFFFF) == (TextureBackground & (textureIndexed ? 0xFF : 0xFFFFFF)))
                            continue;
                    }
                    bool differs = false;
                    // On a mask layer the stroke erases: the pixel goes to 0 whatever value was
                    // chosen. A target that is not 1-bit is taken as one byte per pixel.
                    if (maskLayer) {
                        if (one) {
                            differs = (line[x >> 3] & (0x80u >> (x & 7))) != 0;
                            line[x >> 3] = uint8_t(line[x >> 3] & ~(0x80u >> (x & 7)));
                        } else {
                            differs = line[x] != 0;
                            line[x] = 0;
                        }
                    } else if (eight) {
                        differs = line[x] != uint8_t(value);
                        line[x] = uint8_t(value);
                    } else if (!one) {
                        uint8_t* p = line + size_t(x) * 3;
                        differs = p[0] != uint8_t(value) || p[1] != uint8_t(value >> 8) || p[2] != uint8_t(value >> 16);
                        // Bytes are stored blue, green, red, which is the order of value's bytes
                        // from the lowest up.
                        p[0] = uint8_t(value);
                        p[1] = uint8_t(value >> 8);
                        p[2] = uint8_t(value >> 16);
                    }
                    // The flag is only ever raised, so the caller must clear it beforehand.
                    if (differs && changed)
                        *changed = true;
                    if (first < 0)
                        first = x;
                    last = x;
                }
                if (first >= 0)
                    target.WriteLineSpan(y, first, last - first + 1);
            }
        }
    }
    while (count > 0)
        held[--count]->EndLineAccess();
    return true;
}
