// The pictures of the Draw tool's function and line-type buttons, drawn in
// code on the 16 x 16 grid the program's other button pictures use.
#pragma once

#include <QIcon>

enum class TDrawGlyph {
    Line,
    Curve,
    Rectangle,
    Square,
    Ellipse,
    Circle,
    Outline,
    ContinuousLine,
    SeparateLine,
    CurveEndsFirst,  // the curve's start and end are set before its bend
    CurveInOrder,  // start, bend and end in the order they lie
    Fill,
};

QIcon DrawGlyph(TDrawGlyph glyph);
