/*
 * Bends a line of text between two guide curves and paints it into the canvas image and, if there
 * is one, its mask. MakeTunnelFrame sets a second line parallel to the base line, and
 * PlaceTunnelPoints spreads control points along both. TunnelTextOut takes two such rows, turns
 * them with TTextFrame so that the base line runs along x, then renders the glyphs in turn and
 * finds the canvas box of each. drawTunnelGlyph walks the pixels of that box and looks up the
 * glyph bit behind each one. FitHeightToWidth stands apart and searches for a text height by
 * measuring.
 */
#include "text/TunnelText.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double TunnelPi = 3.141592653589793;
constexpr double TunnelHalfPi = 1.5707963267948966;
constexpr double TunnelTwoPi = 6.283185307179586;

// The straight line through (sx, sy) and (cx, cy) at x; flat when the two
// share an x.
int tunnelExtrapolate(QPoint s, QPoint c, int x)
{
    if (c.x() == s.x())
        return s.y();
    return int(std::trunc(s.y() + double(c.y() - s.y()) / double(c.x() - s.x()) * double(x - s.x())));
}

// The canvas box of a glyph in the tunnel: largest x and y, smallest x and y.
struct TunnelBox {
    int maxX = 0, maxY = 0, minX = 0, minY = 0;
    bool found = false;
    void widen(QPoint p)
    {
        // The first point sets all four edges; starting from the zeros would stretch every box to
        // the canvas origin.
        if (!found) {
            maxX = minX = p.x();
            maxY = minY = p.y();
            found = true;
            return;
        }
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
    }
};

} // namespace

// Point of segment j of a uniform quadratic B-spline, for t from 0 to 1. The three weights add up
// to 1; t = 0 gives the midpoint of points j and j + 1, and t = 1 that of j + 1 and j + 2. So the
// curve passes through midpoints and not, in general, through the control points. The caller must
// keep j + 2 inside the row.
QPoint GuideSplinePoint(const TGuideRow& c, int j, double t)
{
    const double a = 0.5 - t + 0.5 * t * t, b = t - t * t + 0.5, d = 0.5 * t * t;
    const QPoint p = c[size_t(j)], q = c[size_t(j + 1)], r = c[size_t(j + 2)];
    return QPoint(int(std::trunc(p.x() * a + q.x() * b + r.x() * d)), int(std::trunc(p.y() * a + q.y() * b + r.y() * d)));
}

// Finds the point of a guide at a given x, in whatever coordinates the row uses. Returns 0 with
// point set, or -1 when there are fewer than 3 control points or no segment gives a solution. The
// points are expected to run from small to large x, since the ends are told apart by comparing x
// with the first and last curve points.
int FrameCurveAt(const TGuideRow& c, int n, double x, QPoint& point)
{
    if (n < 3)
        return -1;
    const QPoint start = GuideSplinePoint(c, 0, 0), end = GuideSplinePoint(c, n - 3, 1);
    const int tx = int(std::trunc(x));
    // The curve starts halfway between the first two control points, so x before that follows the
    // straight line through the start and the first point. This line continues the curve's own
    // slope there; the far end works the same way.
    if (x < start.x()) {
        point = QPoint(tx, tunnelExtrapolate(start, c[0], tx));
        return 0;
    }
    if (x > end.x()) {
        point = QPoint(tx, tunnelExtrapolate(end, c[size_t(n - 1)], tx));
        return 0;
    }
    // Keeps the solution nearest the middle of a segment in case none lies within 0 to 1. This can
    // happen at the ends: start and end are truncated, so an x of 5.2 passes the test against a
    // start of 5 although the curve really begins at 5.5.
    int fallbackSegment = -1;
    double fallback = 0;
    auto consider = [&](int j, double t) {
        if (t >= 0 && t <= 1)
            return true;
        if (fallbackSegment < 0 || std::abs(t - 0.5) < std::abs(fallback - 0.5)) {
            fallbackSegment = j;
            fallback = t;
        }
        return false;
    };
    for (int j = 0; j <= n - 3; ++j) {
        const double p = c[size_t(j)].x(), q = c[size_t(j + 1)].x(), r = c[size_t(j + 2)].x();
        // Twice the spline's x minus twice the wanted x, written as A t² + B t + K = 0. Evenly
        // spaced points make A zero and leave a linear equation: for 0, 10, 20 and x = 10, B = 20
        // and K = -10, so t = 0.5.
        const double A = p + r - 2 * q, B = 2 * q - 2 * p, K = p + q - 2 * x;
        if (A != 0) {
            const double D = B * B - 4 * A * K;
            if (D > 0) {
                const double root = std::sqrt(D);
                for (double t : {(root - B) / (2 * A), (-B - root) / (2 * A)})
                    if (consider(j, t)) {
                        point = GuideSplinePoint(c, j, t);
                        return 0;
                    }
            }
        } else if (B != 0) {
            const double t = -K / B;
            if (consider(j, t)) {
                point = GuideSplinePoint(c, j, t);
                return 0;
            }
        }
    }
    if (fallbackSegment < 0)
        return -1;
    point = GuideSplinePoint(c, fallbackSegment, fallback);
    return 0;
}

// Puts p3 and p4 at distance h from p1 and p2, at right angles to the base line and on the side of
// the glyph tops. For a line running right that is above it (smaller y), for one running left
// below it, for one running down to its right. The result is the slope angle; exactly 0 and
// exactly half pi mark the flat and the upright line, and PlaceTunnelPoints compares for just
// these values.
double MakeTunnelFrame(QPoint p1, QPoint p2, int32_t h, QPoint& p3, QPoint& p4)
{
    const int x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    if (x1 == x2) {
        const QPoint off(y1 < y2 ? h : -h, 0);
        p3 = p1 + off;
        p4 = p2 + off;
        return TunnelHalfPi;
    }
    if (y1 == y2) {
        const QPoint off(0, x1 < x2 ? -h : h);
        p3 = p1 + off;
        p4 = p2 + off;
        return 0;
    }
    const double a = std::atan(double(y1 - y2) / double(x2 - x1));
    const double s = std::sin(a) * h, c = std::cos(a) * h;
    const double sign = x1 < x2 ? -1 : 1;
    p3 = QPoint(int(std::trunc(x1 + sign * s)), int(std::trunc(y1 + sign * c)));
    p4 = QPoint(int(std::trunc(x2 + sign * s)), int(std::trunc(y2 + sign * c)));
    return a;
}

void PlaceTunnelPoints(double a, int n, QPoint p1, QPoint p2, QPoint p3, QPoint p4, TGuideRow& lower, TGuideRow& upper)
{
    // At least 3 points keeps the divisions by n - 1 valid and gives the spline one segment.
    n = std::clamp(n, 3, MaxTunnelCount);
    const int x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    lower[0] = p1;
    lower[size_t(n - 1)] = p2;
    upper[0] = p3;
    upper[size_t(n - 1)] = p4;
    // Whole-pixel steps leave the remainder to the last gap: from x = 0 to 100 with 7 points the
    // step is 16, the inner points end at 80 and the last gap is 20.
    const int sx = std::abs((x2 - x1) / (n - 1));
    for (int i = 1; i < n - 1; ++i) {
        QPoint offset;
        if (a == 0) {
            offset = QPoint(i * ((x2 - x1) / (n - 1)), 0);
        } else if (a == TunnelHalfPi || sx == 0) {
            offset = QPoint(0, i * ((y2 - y1) / (n - 1)));
        } else {
            const int gx = x2 < x1 ? -1 : 1, gy = y2 < y1 ? -1 : 1;
            const int dy = int(std::trunc(i * std::abs(std::tan(a)) * sx));
            offset = QPoint(gx * sx * i, gy * dy);
        }
        // Both rows get the same offset, which keeps the two guides parallel until a point is
        // moved.
        lower[size_t(i)] = p1 + offset;
        upper[size_t(i)] = p3 + offset;
    }
}

// Measures at height 100 and scales in proportion: a width of 250 there and a wanted 500 give 200
// as the first guess. Steps of one then try the neighbouring heights, as measured widths need not
// grow evenly. The result stays within 1 to 10000, and is 1 if either width is not positive.
int32_t FitHeightToWidth(int32_t width, const std::function<int32_t(int32_t)>& measure)
{
    constexpr int32_t MaxHeight = 10000;
    const int32_t w100 = measure(100);
    if (w100 <= 0 || width <= 0)
        return 1;
    int32_t h = std::clamp(int32_t(int64_t(width) * 100 / w100), int32_t(1), MaxHeight);
    const int32_t e0 = measure(h) - width;
    if (e0 < 0) {
        while (h < MaxHeight && std::abs(measure(h + 1) - width) < std::abs(e0))
            ++h;
    } else {
        while (h > 1 && std::abs(measure(h - 1) - width) < std::abs(e0))
            --h;
    }
    return h;
}

// The cosine and sine of the axis directions are exact: the rounding noise
// of cos(pi / 2) or sin(2 pi) would move truncated points by a pixel.
static double tunnelExactUnit(double v)
{
    for (double exact : {-1.0, 0.0, 1.0})
        if (std::abs(v - exact) < 1e-12)
            return exact;
    return v;
}

// Takes the direction from p1 to p2 as the x axis, with p1 as origin. The arctangent alone cannot
// tell a line from its reverse, so a line running left gets a further half turn. Two equal points
// count as a line running up.
TTextFrame::TTextFrame(QPoint p1, QPoint p2) : origin_(p1)
{
    if (p1.x() == p2.x())
        b_ = p1.y() < p2.y() ? TunnelHalfPi : 4.71238898038469;
    else
        b_ = std::atan(double(p2.y() - p1.y()) / double(p2.x() - p1.x())) + (p1.x() < p2.x() ? TunnelTwoPi : TunnelPi);
    cos_ = tunnelExactUnit(std::cos(b_));
    sin_ = tunnelExactUnit(std::sin(b_));
}

// Canvas to frame: x runs along the base line, and y is negative on the side of the glyph tops.
// From goes the other way, but both truncate, so a round trip can be off by a pixel.
QPoint TTextFrame::To(QPoint p) const
{
    const double dx = p.x() - origin_.x(), dy = p.y() - origin_.y();
    return QPoint(int(std::trunc(cos_ * dx + sin_ * dy)), int(std::trunc(-sin_ * dx + cos_ * dy)));
}

QPoint TTextFrame::From(QPoint p) const
{
    return QPoint(int(std::trunc(p.x() * cos_ - p.y() * sin_ + origin_.x())), int(std::trunc(p.x() * sin_ + p.y() * cos_ + origin_.y())));
}

// ---- output ---------------------------------------------------------------------------

namespace {

// Holds references only, so it must not outlive the call that builds it. The two guide rows are in
// frame coordinates, not canvas ones.
struct TunnelPen {
    const TTextCanvas& canvas;
    const TTextFrame& frame;
    const TGuideRow& lower;
    const TGuideRow& upper;
    int n;
    int32_t height;
};

// Works backwards from canvas pixel to glyph bit, so a stretched glyph gets no holes. Needs line
// access to be open on the image and on the mask; left is the frame x of the glyph's first column.
void drawTunnelGlyph(const TunnelPen& t, const TTextGlyph& glyph, double left, const TunnelBox& box)
{
    TUnionBitmap* image = t.canvas.Image;
    TUnionBitmap* mask = t.canvas.Mask;
    const bool eightBit = image->BitsPerPixel == 8;
    const int k = t.height - glyph.OriginY;
    const uint8_t blue = uint8_t(glyph.Color >> 16), green = uint8_t(glyph.Color >> 8), red = uint8_t(glyph.Color);
    // The box's largest x and y belong to it: the glyph's last column lies there.
    const int x0 = std::max(0, box.minX), x1 = std::min(image->Width, box.maxX + 1);
    if (x1 <= x0)
        return;
    for (int y = std::max(0, box.minY); y < std::min(image->Height, box.maxY + 1); ++y) {
        uint8_t* line = image->ReadLineSpan(y, x0, x1 - x0);
        uint8_t* maskLine = mask ? mask->ReadLineSpan(y, x0, x1 - x0) : nullptr;
        if (!line || (mask && !maskLine))
            continue;
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x) {
            const QPoint f = t.frame.To(QPoint(x, y));
            const int c = int(std::trunc(f.x() - left));
            if (c < 0 || c >= int(glyph.BlackBoxX))
                continue;
            QPoint g0, g1;
            if (FrameCurveAt(t.lower, t.n, f.x(), g0) != 0 || FrameCurveAt(t.upper, t.n, f.x(), g1) != 0)
                break;
            // Guides that meet leave no height to scale by, and the division below would be by
            // zero.
            if (g0.y() == g1.y())
                continue;
            // The span from upper to lower guide stands for 1.2 times the height, so glyph row
            // OriginY falls five sixths of the way down. With height 100, OriginY 70 and guides at
            // -100 and 0, a pixel at y = -50 gives 120 * 50 / 100 - 30 = row 30.
            const int r = int(std::trunc(t.height * 1.2 * double(f.y() - g1.y()) / double(g0.y() - g1.y()) - k));
            if (r < 0 || r >= int(glyph.BlackBoxY) || !glyph.Bit(uint32_t(c), uint32_t(r)))
                continue;
            // An 8-bit image takes the colour's low byte and has a mask of one byte per pixel.
            // Otherwise pixels are three bytes in blue, green, red order and the mask has one bit
            // per pixel, highest bit first: x = 10 clears 0x20 in byte 1.
            if (eightBit) {
                line[x] = red;
                if (maskLine)
                    maskLine[x] = 0;
            } else {
                uint8_t* p = line + size_t(x) * 3;
                p[0] = blue, p[1] = green, p[2] = red;
                if (maskLine)
                    maskLine[x >> 3] = uint8_t(maskLine[x >> 3] & ~(0x80u >> (x & 7)));
            }
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        // Only the stretch from the first to the last changed pixel is written back; untouched
        // rows are not written at all.
        image->WriteLineSpan(y, first, last - first + 1);
        if (maskLine)
            mask->WriteLineSpan(y, first, last - first + 1);
    }
}

} // namespace

// Draws nothing and still returns NoError without a source, an image, a positive height or two
// distinct base points. If a glyph fails to render, those before it are already in the image,
// while layout.GlyphList keeps its former content.
TMessageCode TunnelTextOut(TTextLayout& layout, const TTunnel& tunnel, const QString& text, int32_t height, int32_t interval)
{
    const int n = std::clamp(tunnel.Count, 3, MaxTunnelCount);
    TTextCanvas& canvas = layout.Canvas;
    if (!layout.Source || !canvas.Image || height <= 0 || tunnel.P1 == tunnel.P2)
        return NoError;
    const TTextFrame frame(tunnel.P1, tunnel.P2);
    TGuideRow lower {}, upper {};
    for (int i = 0; i < n; ++i) {
        lower[size_t(i)] = frame.To(tunnel.Lower[size_t(i)]);
        upper[size_t(i)] = frame.To(tunnel.Upper[size_t(i)]);
    }
    TGlyphList list = SplitTextToGlyphs(text);
    if (!canvas.Image->BeginLineAccess())
        return ErrNoMemory;
    if (canvas.Mask && !canvas.Mask->BeginLineAccess()) {
        canvas.Image->EndLineAccess();
        return ErrNoMemory;
    }
    // Each way out after this point must call it, or the line access stays open.
    auto end = [&] {
        if (canvas.Mask)
            canvas.Mask->EndLineAccess();
        canvas.Image->EndLineAccess();
    };
    const TunnelPen pen {canvas, frame, lower, upper, n, height};
    QPoint at = tunnel.P1;
    for (const auto& glyph : list) {
        glyph->Color = layout.Colour;
        // Glyphs are rendered upright; the slope of the base line comes in through the frame when
        // the pixels are looked up.
        if (const TMessageCode code = layout.Source->Render(*glyph, GlyphRotation(0))) {
            end();
            return code;
        }
        const double d = glyph->ExactAdvance();
        const double left = frame.To(at).x() + glyph->OriginX;
        TunnelBox box;
        // Follows both guides across the glyph's columns and turns the points back to canvas
        // coordinates. A glyph without columns, such as a blank, finds no box and is not drawn,
        // but still moves the position on.
        for (uint32_t i = 0; i < glyph->BlackBoxX; ++i)
            for (const TGuideRow* guide : {&lower, &upper}) {
                QPoint p;
                if (FrameCurveAt(*guide, n, left + i, p) == 0)
                    box.widen(frame.From(p));
            }
        if (box.found)
            drawTunnelGlyph(pen, *glyph, left, box);
        at = QPoint(int(std::trunc(at.x() + (interval + d) * frame.Cos())), int(std::trunc(at.y() + (interval + d) * frame.Sin())));
    }
    end();
    layout.GlyphList = std::move(list);
    return NoError;
}
