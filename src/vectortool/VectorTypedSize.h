// The size of the next object typed into the drawing panel: a length and
// an angle for lines, a side, a radius, or a width and height for shapes.
// A shape with its size given follows the pointer, centred on it, and a
// click puts it down; the next point of a line or curve lies at the typed
// length and angle from the last one placed.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdint>

struct TVectorTypedSize {
    uint8_t ToolType = 0;
    bool LengthGiven = false;
    bool SecondGiven = false;
    // Pixels; Second is the angle in degrees with the line tool.
    double Length = 0;
    double Second = 0;

    // The rectangle (left, top, width, height) the size gives about the
    // last placed point s and the pointer c; unchanged for a shape whose
    // values are not all given.
    QRect Rect(const QPoint& s, const QPoint& c, const QRect& unchanged) const;
    // A square, rectangle, circle or ellipse with every value it needs.
    bool ShapeReady() const;
    // Line and curve: where the next point goes for the pointer c. The
    // length runs toward the pointer, the angle counter-clockwise from the
    // right; without either the pointer itself.
    QPointF LineEnd(const QPointF& s, const QPointF& c) const;
};

// A typed value of the canvas unit (0 dot, 1 inch, 2 cm) in pixels.
double TypedSizePixels(double value, int unit, int dpi);

// Whether Enter in the first or the second size edit takes the value v:
// lengths above 0 and short of the image height less 100 (a circle's half
// the height less 100), an angle of the line tool above 0 up to 360.
bool TypedSizeAccepted(int toolType, bool second, double v, int unit, int dpi, int imageHeight);
