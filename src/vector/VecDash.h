// The dash array of an object's custom dash, in pen widths, for a smoothed
// pen: the stored entries with empty dash-gap pairs merged into their
// neighbours so that no zero entry reaches the pen.
#pragma once

#include "vector/VecData.h"

#include <QPainterPath>
#include <QPen>

#include <vector>

// A dashed pen strokes a path with at most this many repeats of its pattern.
constexpr double MaxDashRepeats = 100000;
// A pattern longer than this (target pixels) is longer than any path a
// target shows: it strokes solid.
constexpr double MaxDashPeriod = 1e8;

// Empty for other dash styles and for counts other than 2, 4 and 6.
std::vector<double> BuildDashArray(const TVecData& object);

// The pen as given, or solid when its dash pattern would repeat more than
// MaxDashRepeats times along the path (measured along its control points,
// never shorter than the curves), or when an entry is not a finite length
// or the pattern is longer than MaxDashPeriod: a stroker walks every dash,
// so a damaged object stretched over a huge length would take minutes and
// gigabytes, and one infinite entry never ends.
QPen BoundedDashPen(const QPen& pen, const QPainterPath& path);
