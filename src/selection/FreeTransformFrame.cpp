/*
 * Keeps a quadrilateral frame as nine points: corners 0 to 3, the edge midpoints derived from
 * them, and a pivot. Start lays it on a rectangle; after that SetMode applies menu turns and
 * flips, and Drag derives a new frame from a saved one. Both move corners first and refresh the
 * midpoints afterwards, because hit testing and GetRotationAngle read the midpoints. MenuAngle and
 * shaped_ decide whether ResetFrame may still rebuild the corners from two opposite ones.
 * IsFrameValid and GetFrameBounds both write Mirrored, so their order matters.
 */
#include "selection/FreeTransformFrame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HalfTurn = 3.141592653589793;
constexpr double FullTurn = 2 * HalfTurn;

double positiveAngle(double dy, double dx)
{
    const double a = std::atan2(dy, dx);
    return a < 0 ? a + FullTurn : a;
}

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

} // namespace

void TFreeTransformFrame::Start(float left, float top, float right, float bottom)
{
    MenuAngle = 0;
    shaped_ = false;
    ResetFrame(true, TFramePoint { right, bottom }, TFramePoint { left, top });
}

void TFreeTransformFrame::ResetFrame(bool pivotRequest, TFramePoint corner2, TFramePoint corner0)
{
    // Two opposite corners describe the frame only while its sides are axis-parallel. After a menu
    // turn or a reshaping drag, rebuilding from them would flatten the frame, so the corners stay
    // as they are.
    if (MenuAngle == 0 && !shaped_) {
        P[0] = corner0;
        P[1] = TFramePoint { corner0.x, corner2.y };
        P[2] = corner2;
        P[3] = TFramePoint { corner2.x, corner0.y };
    }
    midpoints();
    if (PivotFollowsCentre && pivotRequest)
        P[8] = TFramePoint { P[0].x + (P[2].x - P[0].x) * 0.5f, P[0].y + (P[2].y - P[0].y) * 0.5f };
}

void TFreeTransformFrame::midpoints()
{
    for (int i = 0; i < 4; ++i) {
        const TFramePoint& a = P[size_t(i)];
        const TFramePoint& b = P[size_t((i + 1) % 4)];
        P[size_t(4 + i)] = TFramePoint { a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f };
    }
}

bool TFreeTransformFrame::IsPivotCentred() const
{
    const double mx = (P[0].x + P[2].x) * 0.5, my = (P[0].y + P[2].y) * 0.5;
    return mx - 0.5 <= P[8].x && P[8].x <= mx + 0.5 && my - 0.5 <= P[8].y && P[8].y <= my + 0.5;
}

// Angles are measured with y upward. A square as started has corner 0 at 3/4 pi and corner 1 at
// 5/4 pi, giving pi/2; flipped left to right they lie at pi/4 and 7/4 pi, giving 3/2 pi. Turning
// the frame shifts both angles alike and leaves the result unchanged.
double TFreeTransformFrame::CornerAngle() const
{
    const double cx = (double(P[0].x) + P[2].x) * 0.5, cy = (double(P[0].y) + P[2].y) * 0.5;
    const double a0 = positiveAngle(cy - P[0].y, P[0].x - cx);
    const double a1 = positiveAngle(cy - P[1].y, P[1].x - cx);
    return a0 > a1 ? FullTurn - (a0 - a1) : a1 - a0;
}

bool TFreeTransformFrame::IsFrameValid()
{
    const double r = CornerAngle();
    // Near 0, pi or 2 pi, corners 0 and 1 lie almost on one line through the centre, so the frame
    // has practically no area and its orientation cannot be told.
    if (r < 0.015 || (r > 3.126592653589793 && r < 3.1565926535897932) || r > 6.2681853071795866)
        Mirrored = 2;
    else
        Mirrored = r < HalfTurn ? 0 : 1;
    // How far the angle is from the nearest collinear case. The last branch matters only above
    // 6.14, since the test below ignores the angles in between.
    double s;
    if (r < 0.14)
        s = r;
    else if (r > 3.0 && r < 3.28)
        s = std::fabs(r - HalfTurn);
    else
        s = FullTurn - r;
    const double diagonal = std::fabs(double(P[2].x) - P[0].x) + std::fabs(double(P[2].y) - P[0].y);
    // A side of two pixels or less: the copy would have no rows to turn.
    if ((r < 0.14 || (r > 3.0 && r < 3.28) || r > 6.14) && 5.0 / s > diagonal)
        Mirrored = 2;
    if (diagonal < 8.0)
        Mirrored = 2;
    return Mirrored != 2;
}

TFreeTransformFrame::Bounds TFreeTransformFrame::GetFrameBounds()
{
    float minX = P[0].x, maxX = P[0].x, minY = P[0].y, maxY = P[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, P[size_t(i)].x);
        maxX = std::max(maxX, P[size_t(i)].x);
        minY = std::min(minY, P[size_t(i)].y);
        maxY = std::max(maxY, P[size_t(i)].y);
    }
    // This overwrites a 2 left by IsFrameValid, so use that result before asking for the bounds.
    Mirrored = CornerAngle() < HalfTurn ? 0 : 1;
    return Bounds { int32_t(minX), int32_t(minY), int32_t(maxX), int32_t(maxY) };
}

long double TFreeTransformFrame::GetRotationAngle() const
{
    const long double cx = (P[0].x + static_cast<long double>(P[2].x)) * 0.5L;
    const long double cy = (P[0].y + static_cast<long double>(P[2].y)) * 0.5L;
    // Midpoint 4 lies straight left of the centre at the start, where atan2 gives pi and the
    // result is 0. A left-to-right flip puts it on the right and reads as pi, so the angle has to
    // be taken together with Mirrored.
    return 3.141592653589793238462643383279502884L - std::atan2(cy - P[4].y, P[4].x - cx);
}

void TFreeTransformFrame::GetFrameSize(double& width, double& height) const
{
    width = std::hypot(double(P[3].x) - P[0].x, double(P[3].y) - P[0].y);
    height = std::hypot(double(P[1].x) - P[0].x, double(P[1].y) - P[0].y);
}

// Counter-clockwise on the screen by `angle` about the pivot, with y
// measured upward.
void TFreeTransformFrame::turnCorners(double angle)
{
    const double px = P[8].x, py = P[8].y;
    const double c = std::cos(-angle), s = std::sin(-angle);
    for (int i = 0; i < 4; ++i) {
        TFramePoint& p = P[size_t(i)];
        const double dx = p.x - px, dy = py - p.y;
        p.x = float(px + c * dx + s * dy);
        p.y = float(py - (-s * dx + c * dy));
    }
}

void TFreeTransformFrame::SetMode(int tag)
{
    switch (tag) {
    case 3:
    case 4:
    case 5: {
        static constexpr float Turns[3] = { 3.1415927f, -1.5707964f, 1.5707964f };
        // Set before ResetFrame runs below, which would otherwise square the turned corners up
        // again.
        MenuAngle = Turns[tag - 3];
        turnCorners(double(MenuAngle));
        break;
    }
    case 6:
        for (int i = 0; i < 4; ++i)
            P[size_t(i)].x = P[size_t(i)].x - 2 * (P[size_t(i)].x - P[8].x);
        break;
    case 7:
        for (int i = 0; i < 4; ++i)
            P[size_t(i)].y = float(P[size_t(i)].y - 2 * (double(P[size_t(i)].y) - P[8].y));
        break;
    case 8:
        PivotFollowsCentre = 1;
        ResetFrame(true, P[2], P[0]);
        return;
    default:
        return;
    }
    // The half-pixel shift keeps a centred pivot on the pixel grid's middle
    // after odd-sized turns.
    if (IsPivotCentred()) {
        P[0].x -= 0.5f;
        ResetFrame(true, P[2], P[0]);
    } else {
        // A pivot placed off centre stays put; only the midpoints, and the corners of an unturned,
        // undragged frame, are rebuilt.
        ResetFrame(false, P[2], P[0]);
    }
}

bool TFreeTransformFrame::contains(double x, double y) const
{
    // The point is inside when it lies on the same side of all four edges. Either sign will do,
    // since a flip reverses the corner order, and a zero, on an edge line, does not decide.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const TFramePoint& a = P[size_t(i)];
        const TFramePoint& b = P[size_t((i + 1) % 4)];
        const double c = cross(double(b.x) - a.x, double(b.y) - a.y, x - a.x, y - a.y);
        const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign)
            return false;
        if (s != 0)
            sign = s;
    }
    return true;
}

int TFreeTransformFrame::HandleAt(double x, double y, double reach) const
{
    auto near = [&](int i) {
        return std::fabs(x - P[size_t(i)].x) <= reach && std::fabs(y - P[size_t(i)].y) <= reach;
    };
    if (near(fhPivot))
        return fhPivot;
    for (int i = 0; i < 8; ++i)
        if (near(i))
            return i;
    return contains(x, y) ? fhInside : fhNone;
}

void TFreeTransformFrame::Drag(const TFreeTransformFrame& start, int handle, int kind, double fromX, double fromY,
    double dx, double dy)
{
    *this = start;
    auto move = [](TFramePoint& p, double x, double y) {
        p.x = float(p.x + x);
        p.y = float(p.y + y);
    };
    if (handle == fhPivot) {
        move(P[8], dx, dy);
        PivotFollowsCentre = 0;
        return;
    }
    // Moving the whole frame shifts all nine points alike, so neither the midpoints nor shaped_
    // need an update.
    if (handle == fhInside && kind != fdRotate) {
        for (TFramePoint& p : P)
            move(p, dx, dy);
        return;
    }
    if (handle < 0 || handle > fhInside)
        return;
    if (kind == fdRotate) {
        const double px = P[8].x, py = P[8].y;
        // The angle the pointer has swept about the pivot since the press. A jump of 2 pi between
        // the two atan2 values is harmless, as only its sine and cosine are used.
        const double turn = std::atan2(fromY + dy - py, fromX + dx - px) - std::atan2(fromY - py, fromX - px);
        const double c = std::cos(turn), s = std::sin(turn);
        for (int i = 0; i < 4; ++i) {
            TFramePoint& p = P[size_t(i)];
            const double x = p.x - px, y = p.y - py;
            p = TFramePoint { float(px + c * x - s * y), float(py + s * x + c * y) };
        }
    } else if (handle < fhMidpoint4) {
        // The opposite corner stays and the neighbours slide along their
        // edges: the frame stays a rectangle, which is what Enter writes.
        const int k = handle, a = (k + 1) % 4, o = (k + 2) % 4, b = (k + 3) % 4;
        const double ox = P[size_t(o)].x, oy = P[size_t(o)].y;
        const double ux = P[size_t(a)].x - ox, uy = P[size_t(a)].y - oy;
        const double vx = P[size_t(b)].x - ox, vy = P[size_t(b)].y - oy;
        const double det = cross(ux, uy, vx, vy);
        if (det == 0)
            return;
        const double qx = P[size_t(k)].x + dx - ox, qy = P[size_t(k)].y + dy - oy;
        // Solves q = su * u + sv * v for the pointer in the edge directions from the fixed corner.
        // Dragging corner 2 of a 100 by 50 frame by (20, 10) gives su = sv = 1.2, hence 120 by 60.
        // A negative factor carries the corner past the opposite side and mirrors the frame.
        const double su = cross(qx, qy, vx, vy) / det, sv = cross(ux, uy, qx, qy) / det;
        P[size_t(a)] = TFramePoint { float(ox + su * ux), float(oy + su * uy) };
        P[size_t(b)] = TFramePoint { float(ox + sv * vx), float(oy + sv * vy) };
        P[size_t(k)] = TFramePoint { float(ox + su * ux + sv * vx), float(oy + su * uy + sv * vy) };
    } else {
        // Along the neighbouring edges only: no shear.
        const int i = handle - fhMidpoint4, j = (i + 1) % 4, side = (i + 3) % 4;
        const double wx = P[size_t(side)].x - P[size_t(i)].x, wy = P[size_t(side)].y - P[size_t(i)].y;
        const double length = wx * wx + wy * wy;
        // Projects the drag onto the neighbouring edge; length is its square. On a 100 by 50
        // frame, pulling the right edge by (20, 7) gives w = (-100, 0) and t = -0.2, so the edge
        // moves by (20, 0).
        const double t = length > 0 ? (dx * wx + dy * wy) / length : 0;
        move(P[size_t(i)], t * wx, t * wy);
        move(P[size_t(j)], t * wx, t * wy);
    }
    shaped_ = true;
    midpoints();
    // A rotation turns about the pivot, which therefore must not move; after a resize it returns
    // to the new centre unless it was placed by hand.
    if (kind != fdRotate && PivotFollowsCentre)
        P[8] = TFramePoint { P[0].x + (P[2].x - P[0].x) * 0.5f, P[0].y + (P[2].y - P[0].y) * 0.5f };
}
