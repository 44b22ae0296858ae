/*
 * Works out where a floating selection goes while it is clicked, dragged, bent, rotated or
 * expanded, in whole image pixels, and stretches a finished piece to a new size. For a bend,
 * BendFigureAt turns the pointer into an angle and a radius, and that figure then feeds the input
 * for the build, the outline and the preview corner. The outline and preview steps take the figure
 * by reference and may replace its angle, so a later step sees the changed value. Expansion takes
 * two steps: a band that follows the pointer, then the rectangle committed from the band's size.
 */
#include "selection/MoveCopyFigures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr long double BendPi = 3.141592653589793238462643383279502884L;

// Cuts toward zero, so 7.5 gives 7 and -1.5 gives -1; the value must fit an int32_t.
int32_t trunc32(long double v)
{
    return int32_t(v);
}

} // namespace

uint8_t AnchorOfClick(int x, int y, int w, int h, uint8_t current)
{
    // The middle half wins over the quadrants, so it is tested first: with w = h = 100, 26 to 75
    // on both axes gives 5.
    if (x > w / 4 && x <= 3 * w / 4 && y > h / 4 && y <= 3 * h / 4)
        return 5;
    if (x < 0 || x > w || y < 0 || y > h)
        return current;
    // Quadrants count 1 and 2 across the top, 3 and 4 across the bottom; a click exactly on the
    // half line belongs to the left or upper one.
    return uint8_t((x <= w / 2 ? 1 : 2) + (y <= h / 2 ? 0 : 2));
}

// Takes (x, y) as the place of the anchor and returns the piece's top left corner. Anchor 5, like
// centred, keeps the corner computed from the middle.
TMcPoint FloatCornerFor(uint8_t anchor, bool centred, int32_t x, int32_t y, int32_t w, int32_t h, int32_t imageWidth,
    int32_t imageHeight)
{
    TMcPoint p { trunc32(x - w / 2.0L), trunc32(y - h / 2.0L) };
    if (!centred) {
        switch (anchor) {
        case 1: p = { x, y }; break;
        case 2: p = { x - w, y }; break;
        case 3: p = { x, y - h }; break;
        case 4: p = { x - w, y - h }; break;
        default: break;
        }
    }
    // The upper limit is applied last, so a piece larger than the image gets a negative corner: w
    // = 120 in an image of 100 gives -20. std::clamp would not allow such crossed limits.
    p.X = std::min(std::max(p.X, 0), imageWidth - w);
    p.Y = std::min(std::max(p.Y, 0), imageHeight - h);
    return p;
}

// Each axis that the top left corner's snap left in place gets a second try with the bottom right
// corner. If that does not move either, adding and taking off w or h gives the old position back.
TMcPoint SnapFloatCorner(TMcPoint corner, int32_t w, int32_t h, const std::function<TMcPoint(TMcPoint)>& snap)
{
    TMcPoint s = snap(corner);
    if (s.X == corner.X || s.Y == corner.Y) {
        const TMcPoint t = snap(TMcPoint { corner.X + w, corner.Y + h });
        if (s.X == corner.X)
            s.X = t.X - w;
        if (s.Y == corner.Y)
            s.Y = t.Y - h;
    }
    return s;
}

// ---- bend ------------------------------------------------------------------------------

TBendFigure BendFigureAt(const TMcRect& area, int32_t x, int32_t y, bool fan)
{
    TBendFigure f;
    f.Area = area;
    const int32_t w = area.Width(), h = area.Height();
    f.CentreX = area.Left + w / 2;
    f.CentreY = area.Top + h / 2;
    // Centre minus pointer: positive when the pointer is above or left, the sign BendFan reads,
    // and opposite to Direction.
    f.OffsetX = f.CentreX - x;
    f.OffsetY = f.CentreY - y;
    const long double half = std::max(w, h) / 2.0L;
    long double distance;
    if (f.Vertical()) {
        f.Direction = f.CentreY < y ? 1 : -1;
        distance = f.Direction > 0 ? y - f.CentreY : f.CentreY - y;
    } else {
        f.Direction = f.CentreX < x ? 1 : -1;
        distance = f.Direction > 0 ? x - f.CentreX : f.CentreX - x;
    }
    // The angle grows with the pointer's distance and reaches its cap of pi at half the longer
    // side. For a 200 x 100 area pulled 50 pixels vertically it is pi / 2, and the radius below
    // becomes 200. A zero angle gets radius 0 to avoid the division.
    f.Theta = half > 0 ? std::min(std::fabs(distance * BendPi / half), BendPi) : 0;
    f.Rho = f.Theta == 0 ? 0 : (f.Vertical() ? w : h) * BendPi / (2 * f.Theta);
    // A fan's radius times its angle must equal the side being bent: the example above becomes pi
    // and 200 / pi, whose product is 200.
    if (fan) {
        f.Theta *= 2;
        f.Rho /= BendPi;
    }
    return f;
}

// BendFan takes the axis from the larger offset and the side from its sign, and may replace Angle
// in this copy, not in the figure.
TBendInput BendInputOf(const TBendFigure& figure)
{
    TBendInput in;
    in.DX = figure.OffsetX;
    in.DY = figure.OffsetY;
    in.Angle = figure.Theta;
    in.Radius = figure.Rho;
    return in;
}

namespace {

struct FanLengths {
    long double Inner = 0;
    long double Outer = 0;
    // Added to the outline's centre along the bend axis: 1 for a ring sector, 0 for a pie.
    int K = 0;
};

// The fan's inner and outer radius across the area's thickness; a radius
// inside half the thickness makes a full sector with a new angle.
FanLengths fanLengths(TBendFigure& f)
{
    const long double across = f.Vertical() ? f.Area.Height() : f.Area.Width();
    const long double along = f.Vertical() ? f.Area.Width() : f.Area.Height();
    if (f.Rho >= across / 2)
        return { f.Rho - across / 2, f.Rho + across / 2, 1 };
    // Keeps the middle line's length: 200 along and 100 across give 4 radians, and 4 times the
    // middle radius 50 is 200 again. Rho is left alone, so a second call on the same figure gives
    // the same result.
    f.Theta = across > 0 ? 2 * along / across : 0;
    return { 0, across, 0 };
}

TBendOutline fanOutline(TBendFigure& f)
{
    // Must come before Theta is read, since it may replace the angle.
    const FanLengths l = fanLengths(f);
    const long double h2 = f.Area.Height() / 2.0L, w2 = f.Area.Width() / 2.0L;
    const long double t = f.Theta;
    TBendOutline o;
    o.Edges = false;
    o.Fan = true;
    o.Length1 = double(l.Outer);
    o.Length2 = double(l.Inner);
    if (f.Vertical()) {
        o.CentreX = f.CentreX;
        o.CentreY = f.Direction > 0 ? trunc32(f.CentreY - h2 + l.Outer + l.K) : trunc32(f.CentreY - h2 - l.Inner + l.K);
        // Angles run counterclockwise from the right. With Direction positive the centre lies
        // below the band, so the sector opens about pi / 2, upward; otherwise about 3 pi / 2,
        // downward.
        o.Start = double(f.Direction > 0 ? (BendPi - t) / 2 : (3 * BendPi - t) / 2);
        o.End = double(f.Direction > 0 ? (BendPi + t) / 2 : (3 * BendPi + t) / 2);
    } else {
        o.CentreX = f.Direction > 0 ? trunc32(f.CentreX - w2 + l.Outer + l.K) : trunc32(f.CentreX - w2 - l.Inner + l.K);
        o.CentreY = f.CentreY;
        o.Start = double(f.Direction > 0 ? BendPi - t / 2 : -t / 2);
        o.End = double(f.Direction > 0 ? BendPi + t / 2 : t / 2);
    }
    return o;
}

TBendOutline tubeOutline(const TBendFigure& f)
{
    const int32_t w = f.Area.Width(), h = f.Area.Height();
    const long double w2 = w / 2.0L, h2 = h / 2.0L;
    const long double rho = f.Rho;
    TBendOutline o;
    o.Edges = false;
    o.Fan = false;
    if (f.Vertical()) {
        o.CentreX = f.CentreX;
        o.Length2 = h;
        if (rho > w / 2) {
            // The bent edge is a chord of the circle: s is the centre's distance from it and a the
            // angle at which it meets the arc. With w = 120 and rho = 100, s is 80 and the cosine
            // of a is 0.6.
            const long double s = std::sqrt(std::fabs(rho * rho - w2 * w2)), a = std::acos(w2 / rho);
            o.CentreY = trunc32(f.Direction < 0 ? f.CentreY - h2 + s + 1 : f.CentreY - h2 - s + 1);
            o.Length1 = double(rho);
            o.Start = double(f.Direction < 0 ? a : BendPi + a);
            o.End = double(f.Direction < 0 ? BendPi - a : -a);
        } else {
            // At the smallest radius the arc is a half circle centred on the edge itself.
            o.CentreY = trunc32(f.CentreY - h2);
            o.Length1 = w / 2;
            o.Start = double(f.Direction < 0 ? 0 : BendPi);
            o.End = double(f.Direction < 0 ? BendPi : 0);
        }
    } else {
        o.CentreY = f.CentreY;
        o.Length2 = w;
        if (rho > h / 2) {
            const long double s = std::sqrt(std::fabs(rho * rho - h2 * h2)), a = std::acos(h2 / rho);
            o.CentreX = trunc32(f.Direction < 0 ? f.CentreX - w2 + s + 1 : f.CentreX + w2 - s + 1);
            o.Length1 = double(rho);
            o.Start = double(f.Direction < 0 ? a + BendPi / 2 : a - BendPi / 2);
            o.End = double(f.Direction < 0 ? 3 * BendPi / 2 - a : BendPi / 2 - a);
        } else {
            o.CentreX = trunc32(f.Direction < 0 ? f.CentreX - w2 : f.CentreX + w2);
            o.Length1 = h / 2;
            o.Start = double(f.Direction < 0 ? BendPi / 2 : -BendPi / 2);
            o.End = double(f.Direction < 0 ? 3 * BendPi / 2 : BendPi / 2);
        }
    }
    return o;
}

} // namespace

// The fan branch may change figure.Theta; a straight figure gives a default outline.
TBendOutline BendOutlineOf(TBendFigure& figure, bool fan)
{
    if (figure.Straight())
        return TBendOutline {};
    return fan ? fanOutline(figure) : tubeOutline(figure);
}

namespace {

TMcPoint fanPreviewCorner(TBendFigure& f)
{
    const FanLengths l = fanLengths(f);
    const long double t = f.Theta, s = std::sin(t / 2), c = std::cos(t / 2), wide = std::sin((t - BendPi) / 2);
    const TMcRect& a = f.Area;
    TMcPoint p;
    if (f.Vertical()) {
        // Past a half turn the sector reaches the full outer radius sideways; below that only its
        // ends at sin(t / 2) count.
        p.X = trunc32(t > BendPi ? f.CentreX - l.Outer : f.CentreX - s * l.Outer);
        if (f.OffsetY < 0) {
            // Truncated twice, as BendFan does for its box: Top 10 and Outer 75.5 give 85, then 9.
            const int32_t v = trunc32(a.Top + l.Outer);
            p.Y = trunc32(v - l.Outer);
        } else {
            const int32_t v = trunc32(a.Bottom - l.Outer);
            p.Y = trunc32(t > BendPi ? v - wide * l.Outer : v + c * l.Inner);
        }
    } else {
        p.Y = trunc32(t > BendPi ? f.CentreY - l.Outer : f.CentreY - s * l.Outer);
        if (f.OffsetX < 0) {
            const int32_t u = trunc32(a.Left + l.Outer);
            p.X = trunc32(u - l.Outer);
        } else {
            const int32_t u = trunc32(a.Right - l.Outer);
            p.X = trunc32(t > BendPi ? u - wide * l.Outer : u + c * l.Inner);
        }
    }
    return p;
}

// The tube's bent size along its axis from the sagitta of its arc. The
// arc's far point v and its centre k are whole numbers (k by an integer
// division); when v does not pass the edge the last size stays.
bool tubeBentSize(int64_t edge, int64_t v, int64_t j, bool beyond, long double& size, int64_t otherEdge,
    bool grows)
{
    if (!beyond || v == edge)
        return false;
    // k, v and the arc's end, j off the axis, form a right triangle, hence (v - edge) * (edge - k)
    // = j * j. With v 25 past the edge and j = -50, k lies 100 before it, r is about 111.8 and the
    // arc peaks about 11.8 past the edge.
    const int64_t k = edge - j * j / (v - edge);
    const long double r = std::sqrt(static_cast<long double>((k - edge) * (k - edge) + j * j));
    size = grows ? k + r - otherEdge : otherEdge - (k - r);
    return true;
}

TMcPoint tubePreviewCorner(TBendFigure& f, double& tubeSize)
{
    // Keeps the tangent below finite and away from zero, as it is divided by; the limited angle
    // stays in the figure.
    if (f.Theta <= 0)
        f.Theta = BendPi / 20;
    else if (f.Theta >= BendPi)
        f.Theta = 19 * BendPi / 20;
    const long double q = std::tan((BendPi - f.Theta) / 2);
    const TMcRect& a = f.Area;
    const long double w = a.Width(), h = a.Height();
    // tubeSize carries the last size between calls and stands when tubeBentSize returns false.
    long double size = tubeSize;
    TMcPoint p { a.Left, a.Top };
    if (f.Vertical()) {
        const int64_t xm = trunc32(a.Left + w / 2);
        if (f.OffsetY < 1) {
            const int64_t v = trunc32(a.Bottom + w / (4 * q));
            if (tubeBentSize(a.Bottom, v, xm - a.Right, a.Bottom < v, size, a.Top, true))
                tubeSize = double(size);
        } else {
            const int64_t v = trunc32(a.Top - w / (4 * q));
            if (tubeBentSize(a.Top, v, xm - a.Left, v < a.Top, size, a.Bottom, false))
                tubeSize = double(size);
            // Bending upward keeps the bottom edge fixed, so the corner moves up with the size,
            // even with one kept from before.
            p.Y = trunc32(a.Bottom - tubeSize);
        }
    } else {
        const int64_t ym = trunc32(a.Top + h / 2);
        if (f.OffsetX < 1) {
            const int64_t v = trunc32(a.Right + h / (4 * q));
            if (tubeBentSize(a.Right, v, ym - a.Bottom, a.Right < v, size, a.Left, true))
                tubeSize = double(size);
        } else {
            const int64_t v = trunc32(a.Left - h / (4 * q));
            if (tubeBentSize(a.Left, v, ym - a.Top, v < a.Left, size, a.Right, false))
                tubeSize = double(size);
            p.X = trunc32(a.Right - tubeSize);
        }
    }
    return p;
}

} // namespace

// tubeSize changes only for a tube that is not straight.
TMcPoint BendPreviewCorner(TBendFigure& figure, bool fan, double& tubeSize)
{
    if (figure.Straight())
        return { figure.Area.Left, figure.Area.Top };
    return fan ? fanPreviewCorner(figure) : tubePreviewCorner(figure, tubeSize);
}

TMcPoint RotatingMirrorPreviewCorner(const TRotateGeometry& box, long double angle, int32_t width, int32_t height)
{
    // Widened before multiplying, as squares of large sides overflow an int32_t. For 30 x 40, d is
    // 50, and angle 0 puts the corner 50 above BoxTop.
    const long double d = std::sqrt((long double)width * width + (long double)height * height);
    return { trunc32(box.BoxLeft - std::sin(angle) * d), trunc32(box.BoxTop - std::cos(angle) * d) };
}

// ---- Expansion -------------------------------------------------------------------------

TMcRect ExpansionBand(const TMcRect& area, int32_t x, int32_t y, int32_t imageWidth, int32_t imageHeight)
{
    x = std::clamp(x, 0, imageWidth);
    y = std::clamp(y, 0, imageHeight);
    TMcRect band;
    // The band runs from the pointer to the area's far side, or from its near side to the pointer:
    // for an area from 20 to 50, x = 5 gives 5 to 50 and x = 80 gives 20 to 80.
    band.Left = x < area.Left ? x : area.Left;
    band.Right = x < area.Left ? area.Right : x;
    band.Top = y < area.Top ? y : area.Top;
    band.Bottom = y < area.Top ? area.Bottom : y;
    return band;
}

TMcRect ExpansionCommitRect(const TMcRect& area, int32_t bandWidth, int32_t bandHeight, int32_t x, int32_t y,
    int32_t imageWidth, int32_t imageHeight)
{
    TMcRect r;
    // The pointer sits on the band's right edge when past area.Left, otherwise on its left edge: x
    // = 80 with a width of 60 starts at 20.
    r.Left = x > area.Left ? x - bandWidth : x;
    r.Top = y > area.Top ? y - bandHeight : y;
    r.Right = std::min(r.Left + bandWidth, imageWidth);
    r.Bottom = std::min(r.Top + bandHeight, imageHeight);
    return r;
}

// Takes the nearest source pixel at or before each position, without blending. out must be another
// piece than source, because it is created before the source rows are read.
bool StretchFloatPiece(const TFloatPiece& source, int32_t w, int32_t h, TFloatPiece& out)
{
    if (source.Width <= 0 || source.Height <= 0 || !out.Create(w, h, source.Bpp, source.Background, false))
        return false;
    const size_t bytes = size_t(source.Bytes());
    // Source column for each target column, worked out once for all rows: 3 columns stretched to 5
    // give 0, 0, 1, 1, 2. The 64-bit product cannot overflow, and the result stays below
    // source.Width.
    std::vector<int32_t> columns(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        columns[size_t(x)] = int32_t(int64_t(x) * source.Width / w);
    // No source row is -1, so the first row is always sampled and row y - 1 exists whenever a copy
    // is made. Source rows never go back, so comparing with the last one is enough.
    int32_t previous = -1;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = int32_t(int64_t(y) * source.Height / h);
        if (sy == previous) {
            // A repeated source row: the row above once more.
            std::memcpy(out.Pixel(y, 0), out.Pixel(y - 1, 0), size_t(w) * bytes);
            std::memcpy(out.Mask.data() + size_t(y) * size_t(w), out.Mask.data() + size_t(y - 1) * size_t(w), size_t(w));
            continue;
        }
        previous = sy;
        const uint8_t* from = source.Pixel(sy, 0);
        const uint8_t* fromMask = source.Mask.data() + size_t(sy) * size_t(source.Width);
        uint8_t* to = out.Pixel(y, 0);
        uint8_t* toMask = out.Mask.data() + size_t(y) * size_t(w);
        if (bytes == 1) {
            for (int32_t x = 0; x < w; ++x)
                to[x] = from[columns[size_t(x)]];
        } else {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = from + size_t(columns[size_t(x)]) * 3;
                to[3 * x] = p[0];
                to[3 * x + 1] = p[1];
                to[3 * x + 2] = p[2];
            }
        }
        for (int32_t x = 0; x < w; ++x)
            toMask[x] = fromMask[columns[size_t(x)]];
    }
    return true;
}
