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

// The dash array of dash styles 1 (dash), 2 (dot), 3 (dash-dot) and 4
// (dash-dot-dot) in pen widths: a dash is 3 widths, a dot and a gap 1.
// Empty for other styles.
std::vector<double> StyleDashArray(int style);

// The pattern a pen is given for a dash array in pen widths. Round caps
// reach half a width past both ends of every dash, so with them each dash
// is given a width shorter (one of a width or less becomes a dot) and each
// gap a width longer: the dashes show as long as the array says.
QList<qreal> CapAllowedDashPattern(const std::vector<double>& dashes, bool roundCaps);

// The pen as given, or solid when its dash pattern would repeat more than
// MaxDashRepeats times along the path (measured along its control points,
// never shorter than the curves), or when an entry is not a finite length
// or the pattern is longer than MaxDashPeriod: a stroker walks every dash,
// so a damaged object stretched over a huge length would take minutes and
// gigabytes, and one infinite entry never ends.
QPen BoundedDashPen(const QPen& pen, const QPainterPath& path);
