// Button pictures drawn in code on a 16 x 16 grid (the program ships no
// bitmaps for its buttons), rendered at twice the size so that they stay sharp
// on fine screens.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>

#include <functional>

class QPainter;

// The picture `draw` paints, antialiased, on a transparent 16 x 16 grid.
QIcon DrawnGlyph(const std::function<void(QPainter&)>& draw);

// A pen with round caps and joins, as the pictures' lines use.
QPen GlyphPen(qreal width, const QColor& colour);
