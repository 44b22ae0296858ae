// Mouse input of the HLS picker. Only the left button counts: a move changes
// the colour while the left button alone is down. In the Union layout the
// button-down decides whether a drag moves the hue (ring) or lightness and
// saturation (triangle); the choice stays until the next button-down.
#include "colour_controls/VQHLS.h"

#include <QMouseEvent>
#include <cmath>
#include <numbers>

namespace {

constexpr double HlsMouseDegrees = 180.0 / std::numbers::pi;

// buttons() reports the whole set held during the move, so comparing for equality turns down left
// plus right, where a mask test would let it through. Holding Shift or Ctrl also stops the drag.
bool leftAloneDown(const QMouseEvent* event)
{
    return event->buttons() == Qt::LeftButton
        && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

} // namespace

void VQHLS::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    CalculatePosition();
    const QPoint pos = event->position().toPoint();
    if (Kind == TKindHLS::Union)
        unionMouse(pos, true);
    else
        separationMouse(pos);
    ChangeColor();
    update();
}

void VQHLS::mouseMoveEvent(QMouseEvent* event)
{
    if (leftAloneDown(event)) {
        CalculatePosition();
        const QPoint pos = event->position().toPoint();
        if (Kind == TKindHLS::Union)
            unionMouse(pos, false);
        else
            separationMouse(pos);
        ChangeColor();
    }
    update();
}

void VQHLS::separationMouse(const QPoint& pos)
{
    if (geo_.HSRect.contains(pos))
        CMoveHS(pos.x() - geo_.HSRect.left(), pos.y() - geo_.HSRect.top());
    else if (geo_.LRect.contains(pos))
        CMoveL(pos.y() - geo_.LRect.top());
}

void VQHLS::CMoveHS(int x, int y)
{
    // R divides below, so a layout without a radius leaves Sat and Hue alone and fires nothing.
    const int R = geo_.R;
    if (R <= 0)
        return;
    // The centre has no direction, so its hue is pinned to 180; Sat becomes 0 there because d is
    // 0.
    if (x == R && y == R)
        Hue = 180;
    else
        Change_HS(x, y);
    const double d = std::sqrt(double(x - R) * (x - R) + double(y - R) * (y - R));
    // Saturation is the distance from the centre as a percentage of R. The hit area is a
    // rectangle, so its corners lie outside the circle: with R = 100 the point (0, 0) is 141 away
    // and is capped to 100.
    Sat = std::min(100, int(d * 100 / R));
    fire(OnHueChange);
    fire(OnSatChange);
}

void VQHLS::CMoveL(int y)
{
    const int R = geo_.R;
    if (R <= 0)
        return;
    // The bar is 2 * R high with the lightest end on top: with R = 50, y = 0 gives 100, y = 25
    // gives 75 and y = 100 gives 0.
    Lig = std::clamp(int(100 - y * 100.0 / (2 * R)), 0, 100);
    fire(OnLigChange);
}

void VQHLS::unionMouse(const QPoint& pos, bool buttonDown)
{
    if (!geo_.HSRect.contains(pos))
        return;
    const int x = pos.x() - geo_.HSRect.left(), y = pos.y() - geo_.HSRect.top();
    const int R = geo_.R;
    const double d = std::sqrt(double(x - R) * (x - R) + double(y - R) * (y - R));
    // Ri to R is the ring, below Ri the triangle's area; beyond R nothing happens. A drag begun in
    // the ring stops moving the hue while the pointer is inside Ri and resumes when it comes back,
    // because ringDrag_ is kept.
    if (d >= geo_.Ri && d <= R) {
        if (buttonDown) {
            ringDrag_ = true;
            triangleDrag_ = false;
        }
        if (ringDrag_)
            Change_HS(x, y);
        fire(OnHueChange);
    } else if (d < geo_.Ri) {
        if (buttonDown) {
            triangleDrag_ = true;
            ringDrag_ = false;
        }
        if (triangleDrag_)
            Change_LS(x, y);
        fire(OnLigChange);
        fire(OnSatChange);
    }
}

void VQHLS::Change_HS(int x, int y)
{
    const int R = geo_.R;
    // Angles run counter-clockwise from the right, and screen y grows downwards, hence R - y. The
    // lower half negates both arguments and adds 180, which keeps the result from going negative:
    // straight up gives 90, straight down 270, and due right, where y equals R, 360.
    if (y < R)
        Hue = int(std::atan2(double(R - y), double(x - R)) * HlsMouseDegrees);
    else
        Hue = int(std::atan2(double(y - R), double(R - x)) * HlsMouseDegrees + 180);
}

void VQHLS::Change_LS(int x, int y)
{
    const int R = geo_.R, Ht = geo_.Ht;
    if (Ht <= 0 || geo_.K <= 0)
        return;
    Lig = std::clamp((Ht + R - y) * 100 / (2 * Ht), 0, 100);
    // n is the triangle's width on this row, widest at y = R and 0 at the tips, where Sat is set
    // to 0 to avoid dividing by it. With Ht = 80, K = 2 and y = R + 40, Lig is 25 and n is 20, so
    // x = X0 + 10 gives Sat 50.
    const int n = int((Ht - std::abs(y - R)) / geo_.K);
    Sat = n == 0 ? 0 : std::clamp((x - geo_.X0) * 100 / n, 0, 100);
}
