/*
 * Turns the tool state's current points into pen segments: one straight piece, a tapered one, a
 * row of dashes, or a curve cut into short pieces. A bent curve starts at the bend point and runs
 * outward in two arms, one to each end. Pieces are passed to the pen through state_.Start and
 * state_.End, so the routines that cut a stroke up save both first and put them back afterwards.
 * The pen's EndStroke is called when the outermost batch ends.
 */
#include "draw/DrawStroke.h"

#include "draw/DrawPenHost.h"

#include <algorithm>
#include <cmath>

namespace {

double distance(const DrawPoint& a, const DrawPoint& b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double boundFraction(double f)
{
    if (!(f >= 0.0))  // also NaN
        return 0.0;
    return std::min(f, 1.0);
}

// The parabola arm from the bend point C toward one end point P, in the
// frame whose axis runs from C along (n, c): t along (c, -n), k t^2 along the
// axis.
struct Arm {
    // u and v are P's coordinates in this frame and k = v / u^2, so t = 0 gives C and t = u gives
    // P. With u = 10 and v = 20, k is 0.2 and t = 5 lies 5 along the axis.
    double x2 = 0, y2 = 0, c = 0, n = 0, u = 0, v = 0, k = 0;
    double X(double t) const { return x2 + c * t + n * k * t * t; }
    double Y(double t) const { return y2 + c * k * t * t - n * t; }
    // P on the axis (u = 0, or 0 but for rounding) leaves k undefined: the
    // arm is drawn straight.
    bool degenerate() const { return std::abs(u) <= 1e-9 * (std::abs(v) + 1.0) || !std::isfinite(k); }
};

Arm makeArm(const DrawPoint& c, double cosine, double sine, const DrawPoint& p)
{
    Arm arm;
    arm.x2 = c.x;
    arm.y2 = c.y;
    arm.c = cosine;
    arm.n = sine;
    const double px = double(p.x) - c.x;
    const double py = double(p.y) - c.y;
    arm.u = px * cosine - py * sine;
    arm.v = px * sine + py * cosine;
    arm.k = arm.u != 0.0 ? arm.v / (arm.u * arm.u) : 0.0;
    return arm;
}

DrawPoint truncated(double x, double y)
{
    return DrawPoint { TruncToInt32(x), TruncToInt32(y) };
}

} // namespace

DrawStroke::Batch::Batch(DrawStroke& stroke) : stroke_(stroke)
{
    ++stroke_.depth_;
}

DrawStroke::Batch::~Batch()
{
    // Batches nest, and only the outermost one brings the count to 0, so the segments drawn within
    // it belong to one pen stroke.
    if (--stroke_.depth_ == 0)
        stroke_.pen_.EndStroke();
}

DrawStroke::DrawStroke(DrawToolState& state, DrawPenHost& pen) : state_(state), pen_(pen) { }

double DrawStroke::CurveStep(int32_t penSize)
{
    // At least 1, so a curve always advances (s is never negative for a real pen).
    return std::max(0.1 * penSize + 1.0, 1.0);
}

// Compares slopes by cross-multiplying, so vertical lines need no division. Coinciding points
// count as collinear too, which keeps zero distances away from the divisions in the curve
// routines.
bool DrawStroke::Collinear(const DrawPoint& p0, const DrawPoint& p1, const DrawPoint& c)
{
    // Differences of 32-bit coordinates take 33 bits, so their products
    // are formed in 128 bits.
    using Wide = __int128;
    return Wide(int64_t(c.y) - p0.y) * (int64_t(p1.x) - p0.x) == Wide(int64_t(c.x) - p0.x) * (int64_t(p1.y) - p0.y);
}

// ---- segments -----------------------------------------------------------------

void DrawStroke::DrawSegment(uint32_t color)
{
    Scope scope(*this);
    pen_.MirrorSegment(state_.Start.x, state_.Start.y, color, state_.End.y, state_.End.x);
}

void DrawStroke::showLineAngle(int64_t dx, int64_t dy, double length)
{
    state_.ShownAngle = SegmentAngle(dx, dy);
    if (const auto shown = LengthInUnit(length, state_.Unit, state_.Dpi))
        state_.ShownLength = *shown;
}

void DrawStroke::DrawTaperSegment(int32_t startSize, int32_t endSize, uint32_t color, double endFraction,
    double startFraction)
{
    Scope scope(*this);
    // The last pieces of a tapered curve can hand in fractions past either end; they are brought
    // back to 0..1 here.
    startFraction = boundFraction(startFraction);
    endFraction = boundFraction(endFraction);
    // Only an undashed line updates the readout: a segment of 30 by 40 with pen size 5 gives 50 +
    // 5 = 55 before the unit is applied.
    if (state_.Function() == dfLine && !state_.Dot(dfLine).On) {
        const int64_t dx = int64_t(state_.End.x) - state_.Start.x;
        const int64_t dy = int64_t(state_.End.y) - state_.Start.y;
        showLineAngle(dx, dy, std::sqrt(double(dx) * dx + double(dy) * dy) + pen_.PenSize());
    }
    pen_.DrawTaperedSegment(state_.Start.x, state_.Start.y, pen_.ChosenIndex(), endFraction, startFraction, endSize,
        startSize, state_.End.y, state_.End.x);
}

void DrawStroke::piece(const DrawPoint& from, const DrawPoint& to, uint32_t color)
{
    state_.Start = from;
    state_.End = to;
    DrawSegment(color);
}

void DrawStroke::taperPiece(const DrawPoint& from, const DrawPoint& to, uint32_t color, double startFraction,
    double endFraction)
{
    state_.Start = from;
    state_.End = to;
    DrawTaperSegment(state_.StartSize, state_.EndSize, color, endFraction, startFraction);
}

// ---- dashes -------------------------------------------------------------------

void DrawStroke::dashes(const DrawPoint& from, const DrawPoint& to, uint32_t color, const DotSetting& dot)
{
    // Length and Gap count in pen sizes. With Length 3, Gap 2 and size 4 the period is 20 and a
    // dash runs from w to w + 8, because a round pen adds 2 at both ends and so covers 12. On a
    // length of 45 the dashes start at 0, 20 and 40, and the last is cut at 45 instead of 48.
    const int64_t s = pen_.PenSize();
    const int64_t period = (int64_t(dot.Length) + dot.Gap) * s;
    if (period <= 0)
        return;
    const double ex = double(to.x) - from.x;
    const double ey = double(to.y) - from.y;
    const double alpha = from == to ? 0.0 : std::atan2(ey, ex);
    const double length = std::sqrt(ex * ex + ey * ey);
    const double ca = std::cos(alpha);
    const double sa = std::sin(alpha);
    const int64_t count = int64_t(length / double(period) + 1);
    for (int64_t i = 0; i < count; ++i) {
        const double w = double(i * period);
        if (w > length)
            break;
        const DrawPoint a = truncated(from.x + w * ca + 0.5, from.y + w * sa + 0.5);
        const double b = w + double((int64_t(dot.Length) - 1) * s);
        const DrawPoint e = b <= length ? truncated(from.x + b * ca + 0.5, from.y + b * sa + 0.5)
                                        : truncated(from.x + length * ca, from.y + length * sa);
        piece(a, e, color);
    }
}

// The dashes run from DotStart to DotEnd, while the angle and length shown come from Start and End
// as they were on entry.
void DrawStroke::DrawDotLine(uint32_t color, const DotSetting& dot)
{
    Scope scope(*this);
    const DrawPoint start = state_.Start;
    const DrawPoint end = state_.End;
    dashes(state_.DotStart, state_.DotEnd, color, dot);
    state_.Start = start;
    state_.End = end;
    const int64_t dx = int64_t(end.x) - start.x;
    const int64_t dy = int64_t(end.y) - start.y;
    const double ax = double(std::abs(dx)) + 1;
    const double ay = double(std::abs(dy)) + 1;
    showLineAngle(dx, dy, std::sqrt(ax * ax + ay * ay) + pen_.PenSize());
}

// ---- curves -------------------------------------------------------------------

void DrawStroke::DrawCurve(uint32_t color)
{
    curve(CurveKind::Plain, color, nullptr);
}

void DrawStroke::DrawTaperCurve(uint32_t color)
{
    curve(CurveKind::Taper, color, nullptr);
}

void DrawStroke::DrawDotCurve(uint32_t color, const DotSetting& dot)
{
    curve(CurveKind::Dash, color, &dot);
}

// A level chord with the bend midway takes the symmetric path, for example (0, 0) and (20, 0) with
// the bend at (10, 15). Dashes skip it, because symmetricCurve draws unbroken pieces.
void DrawStroke::curve(CurveKind kind, uint32_t color, const DotSetting* dot)
{
    Scope scope(*this);
    const DrawPoint p0 = state_.Start;
    const DrawPoint p1 = state_.End;
    const DrawPoint c = state_.Third;
    if (Collinear(p0, p1, c))
        straightCurve(kind, color, dot);
    else if (kind != CurveKind::Dash && p0.y == p1.y && int64_t(c.x) - p0.x == int64_t(p1.x) - c.x)
        symmetricCurve(color);
    else
        generalCurve(kind, color, dot);
    state_.Start = p0;
    state_.End = p1;
}

void DrawStroke::straightCurve(CurveKind kind, uint32_t color, const DotSetting* dot)
{
    switch (kind) {
    case CurveKind::Plain:
        DrawSegment(color);
        break;
    case CurveKind::Taper:
        DrawTaperSegment(state_.StartSize, state_.EndSize, color, 1.0, 0.0);
        break;
    case CurveKind::Dash:
        state_.DotStart = state_.Start;
        state_.DotEnd = state_.End;
        DrawDotLine(color, *dot);
        break;
    }
}

// Start and end level with the bend point midway: two mirrored half
// parabolas from the bend point, plain pieces only.
void DrawStroke::symmetricCurve(uint32_t color)
{
    const DrawPoint p0 = state_.Start;
    const DrawPoint p1 = state_.End;
    const DrawPoint c = state_.Third;
    const double w = std::abs(double(c.x) - p0.x);  // > 0: equal points are collinear
    // Chosen so that the parabola reaches p0.y at t = w: for p0 (0, 0) and c (10, 20), w is 10 and
    // a is -0.2, so t = 2 gives y = 19.2 and t = 10 gives 0.
    const double a = (double(p0.y) - c.y) / (w * w);
    const double h = CurveStep(pen_.PenSize());
    for (const int side : { 1, -1 }) {
        DrawPoint previous = c;
        for (int64_t i = 0;; ++i) {
            const double t = double(i) * h;
            if (t > w)
                break;
            const DrawPoint next = truncated(c.x + side * t, c.y + a * t * t);
            piece(previous, next, color);
            previous = next;
        }
        // The steps can stop short of the end, so a last piece goes to it exactly: the right end
        // for side 1, the left for -1.
        const int32_t x = side > 0 ? std::max(p0.x, p1.x) : std::min(p0.x, p1.x);
        piece(previous, DrawPoint { x, p0.y }, color);
    }
}

void DrawStroke::generalCurve(CurveKind kind, uint32_t color, const DotSetting* dot)
{
    const DrawPoint p0 = state_.Start;
    const DrawPoint p1 = state_.End;
    const DrawPoint c = state_.Third;
    double d0 = distance(p0, c);
    double d1 = distance(p1, c);
    const double d01 = distance(p0, p1);
    // When one end is much farther away than the other, square roots soften the weights. Distances
    // 100 and 400 with a chord of 350 put the point Q (qx, qy) a third of the way from p0 to p1
    // instead of a fifth.
    if (std::min(d0, d1) * 1.8 < std::max(d0, d1) && d01 < std::max(d0, d1)) {
        d0 = std::sqrt(d0);
        d1 = std::sqrt(d1);
    }
    // Not collinear, so both ends differ from the bend point: d0 + d1 > 0.
    const double qx = (p0.x * d1 + p1.x * d0) / (d0 + d1);
    // With plain distances as weights, Q is where the bisector of the angle at C meets the chord.
    const double qy = (p0.y * d1 + p1.y * d0) / (d0 + d1);
    const double m = qx != c.x ? (qy - c.y) / (qx - c.x) : qy - c.y;
    const double theta = M_PI / 2 - std::atan(m);
    const double cosine = std::cos(theta);
    const double sine = std::sin(theta);
    const double h = CurveStep(pen_.PenSize());

    if (kind == CurveKind::Dash) {
        const int64_t period = (int64_t(dot->Length) + dot->Gap) * int64_t(pen_.PenSize());
        if (period <= 0)
            return;
    }
    for (const bool toStart : { true, false }) {
        const DrawPoint p = toStart ? p0 : p1;
        const Arm arm = makeArm(c, cosine, sine, p);
        if (kind == CurveKind::Dash) {
            if (arm.degenerate()) {
                dashes(c, p, color, *dot);
                continue;
            }
            const int64_t ld = dot->Length;
            const int64_t lg = dot->Gap;
            const int64_t U = int64_t(std::trunc(arm.u));
            const int64_t V = int64_t(std::trunc(arm.v));
            const double measure = std::sqrt(double(U + 1) * double(U + 1) + double(V + 1) * double(V + 1));
            const int64_t N = int64_t(measure / double((ld + lg) * pen_.PenSize()) + 1);
            const int64_t K = 2 * (ld + lg);
            const int64_t L = N * K;
            for (int64_t i = 0; i < N; ++i) {
                // Counted in half pen sizes, each period holds half a gap, a dash and half a gap.
                // For Length 3, Gap 2 and N = 2, K is 10 and L is 20, so the dashes span 3/20 to
                // 7/20 and 13/20 to 17/20 of U.
                const int64_t M = K * i + lg + 1;
                const double ts = double(__int128(U) * M) / double(L);
                const double te = double(__int128(U) * (M + 2 * ld - 2)) / double(L);
                piece(truncated(arm.X(ts) + 0.5, arm.Y(ts) + 0.5), truncated(arm.X(te) + 0.5, arm.Y(te) + 0.5),
                    color);
            }
            continue;
        }
        if (arm.degenerate()) {
            if (kind == CurveKind::Plain)
                piece(c, p, color);
            else
                taperPiece(c, p, color, 0.5, toStart ? 0.0 : 1.0);
            continue;
        }
        const double u = arm.u;
        // Progress over the whole curve: 0 at the start, 0.5 at the bend point, 1 at the end.
        // Halfway along an arm it is 0.25 or 0.75.
        const auto fraction = [u, toStart](double t) {
            const double r = std::abs(t / u);
            return toStart ? 0.5 - 0.5 * r : 0.5 + 0.5 * r;
        };
        // t carries the sign of u: with u = -10 and h = 3 it takes 0, -3, -6 and -9, then stops at
        // -12.
        const double step = u >= 0 ? h : -h;
        DrawPoint previous = c;
        double t = 0;
        for (int64_t i = 0;; ++i) {
            t = double(i) * step;
            if (u >= 0 ? t > u : t < u)
                break;
            const DrawPoint next = truncated(arm.X(t), arm.Y(t));
            if (kind == CurveKind::Plain)
                piece(previous, next, color);
            else
                taperPiece(previous, next, color, fraction(t), fraction(t - h));
            previous = next;
        }
        // The last step lies at or before P, so this piece closes the arm onto P itself.
        if (kind == CurveKind::Plain)
            piece(previous, p, color);
        else
            taperPiece(previous, p, color, fraction(t), toStart ? fraction(t - h) : fraction(t + h));
    }
}
