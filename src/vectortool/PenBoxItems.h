// The items of the vector tool window's width and pen style boxes.
#pragma once

#include "vectorio/SvgNumbers.h"

#include <QString>
#include <algorithm>
#include <cmath>

// Width boxes: the typed width, the separator that stands for several
// widths, then 0.25, 0.5, 0.75, 1 ... 10, 20 ... 50.
constexpr int WidthOther = 0;
constexpr int WidthSeveral = 1;
constexpr int WidthQuarter = 2;
constexpr int WidthOne = 5;
constexpr double WidthLeast = 0.001;
constexpr double WidthMost = 1000;

// Pen style boxes: SOLID, DASH, DOT, DASHDOT, DASHDOTDOT, ARROW, ZIGZAG.
constexpr int StyleSolid = 0;
constexpr int StyleDash = 1;
constexpr int StyleDot = 2;
constexpr int StyleDashDot = 3;
constexpr int StyleDashDotDot = 4;
constexpr int StyleArrow = 5;
constexpr int StyleZigzag = 6;
// The dash style of typed lengths.
constexpr int CustomDash = 5;
// A typed dash or gap length is at least 0 and at most this. In pen widths
// of the thinnest pen the width box types it stays a number the SVG reader
// takes; a thinner pen (from a file) has its lengths held where it is saved.
constexpr double DashLengthMost = 10000;
static_assert(DashLengthMost / WidthLeast <= SvgLargestNumber);

// The dash and gap edits a style shows: one pair for dash and dot, two
// for dash-dot, three for dash-dot-dot.
inline int DashEditsOf(int style)
{
    if (style == StyleDash || style == StyleDot)
        return 2;
    if (style == StyleDashDot)
        return 4;
    return style == StyleDashDotDot ? 6 : 0;
}

// A dash or gap length as its edit shows it: "4 pt".
inline QString DashText(double length)
{
    return QString::number(length) + QStringLiteral(" pt");
}

// A typed length: the number, else the text without its last three
// characters (" pt"); false when neither reads. From 0 to DashLengthMost.
inline bool ReadDashLength(const QString& text, double& length)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok)
        value = text.left(std::max<qsizetype>(0, text.size() - 3)).toDouble(&ok);
    if (!ok || std::isnan(value))
        return false;
    length = std::clamp(value, 0.0, DashLengthMost);
    return true;
}
