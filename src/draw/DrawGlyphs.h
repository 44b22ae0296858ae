// The pictures of the Draw tool's function and line-type buttons, drawn in
// code on the 16 x 16 grid the program's other button pictures use.
#pragma once

#include <QIcon>

enum class TDrawGlyph { Line, Curve, Rectangle, Square, Ellipse, Circle, Outline, ContinuousLine, SeparateLine };

QIcon DrawGlyph(TDrawGlyph glyph);
