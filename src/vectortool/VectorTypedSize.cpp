/*
 * Turns a size typed in the canvas unit into pixels, checks it against the image height and places
 * the next object by it. The two free functions work on the typed value itself, while
 * TVectorTypedSize holds values already in pixels (or degrees) and derives a rectangle or a line
 * end from them without changing its own state.
 */
#include "vectortool/VectorTypedSize.h"

#include "vectortool/VectorStroke.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double InchPerCm = 0.393700787401575;

int whole(double v)
{
    return int(std::trunc(v));
}

} // namespace

double TypedSizePixels(double value, int unit, int dpi)
{
    // At 300 dpi, 2 inches give 600 pixels and 2.54 cm about 300; any other unit is taken as
    // pixels already.
    if (unit == 1)
        return value * dpi;
    if (unit == 2)
        return value * dpi * InchPerCm;
    return value;
}

bool TypedSizeAccepted(int toolType, bool second, double v, int unit, int dpi, int imageHeight)
{
    // Written as a negation so that NaN is refused as well.
    if (!(v > 0))
        return false;
    if (second && toolType == vtLine)
        return v <= 360;
    // At an image height of 600 a circle's radius must stay below 200 pixels and other lengths
    // below 500; at a height of 100 or less no length passes.
    const double limit = !second && toolType == vtCircle ? imageHeight / 2.0 - 100 : imageHeight - 100.0;
    return TypedSizePixels(v, unit, dpi) < limit;
}

bool TVectorTypedSize::ShapeReady() const
{
    switch (ToolType) {
    case vtSquare:
    case vtCircle:
        return LengthGiven;
    case vtRectangle:
    case vtEllipse:
        return LengthGiven && SecondGiven;
    default:
        return false;
    }
}

QRect TVectorTypedSize::Rect(const QPoint& s, const QPoint& c, const QRect& unchanged) const
{
    const double l = LengthGiven ? Length : 0, a = SecondGiven ? Second : 0;
    switch (ToolType) {
    case vtLine:
    case vtCurve: {
        // With only an angle typed, the square's side is the distance from s to c.
        const int q = SecondGiven && !LengthGiven ? whole(std::hypot(s.x() - c.x(), s.y() - c.y())) : whole(l);
        return QRect(s.x() < c.x() ? s.x() : s.x() - q, s.y() < c.y() ? s.y() : s.y() - q, q, q);
    }
    case vtSquare:
        if (LengthGiven)
            return QRect(whole(c.x() - l / 2), whole(c.y() - l / 2), whole(l), whole(l));
        break;
    case vtRectangle:
    case vtEllipse:
        if (LengthGiven && SecondGiven)
            return QRect(whole(c.x() - l / 2), whole(c.y() - a / 2), whole(l), whole(a));
        break;
    case vtCircle:
        if (LengthGiven)
            return QRect(whole(c.x() - l), whole(c.y() - l), whole(2 * l), whole(2 * l));
        break;
    default:
        break;
    }
    return unchanged;
}

QPointF TVectorTypedSize::LineEnd(const QPointF& s, const QPointF& c) const
{
    const bool angle = SecondGiven && ToolType == vtLine;
    if (!LengthGiven && !angle)
        return c;
    const QPointF d = c - s;
    const double distance = std::hypot(d.x(), d.y());
    const double length = LengthGiven ? Length : distance;
    double radians = 0;
    if (angle)
        radians = Second * std::numbers::pi / 180;
    else if (distance > 0)
        radians = std::atan2(-d.y(), d.x());
    // Screen y grows downward, hence the minus: from (100, 100), length 50 at 90 degrees ends at
    // (100, 50). With the pointer on s and no angle typed, radians stays 0 and the line runs to
    // the right.
    return s + QPointF(length * std::cos(radians), -length * std::sin(radians));
}
