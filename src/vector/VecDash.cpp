#include "vector/VecDash.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<double> sixEntries(const std::array<double, 6>& d)
{
    const auto whole = [&](size_t pair) { return d[2 * pair] != 0 && d[2 * pair + 1] != 0; };
    const bool p1 = whole(0), p2 = whole(1), p3 = whole(2);
    if (p1 && p2 && p3)
        return { d[0], d[1], d[2], d[3], d[4], d[5] };
    if (p1 && p2)
        return { d[0], d[1], d[2] + d[4], d[3] + d[5] };
    if (p1 && p3) {
        // A zero gap joins the dashes beside it, a zero dash the gaps.
        if (d[2] != 0)
            return { d[0], d[1], d[2] + d[4], d[5] };
        return { d[0], d[1] + d[3], d[4], d[5] };
    }
    if (p2 && p3)
        return { d[0] + d[2], d[1] + d[3], d[4], d[5] };
    return { d[0] + d[2] + d[4], d[1] + d[3] + d[5] };
}

QPen solidOf(const QPen& pen)
{
    QPen solid(pen);
    solid.setStyle(Qt::SolidLine);
    return solid;
}

} // namespace

std::vector<double> BuildDashArray(const TVecData& object)
{
    if (object.DashStyle != 5)
        return {};
    const std::array<double, 6>& d = object.DashLengths;
    // Any count outside 0..6 (a damaged record's NaN or 1e300 too) draws solid.
    const double count = object.DashCount;
    if (!(count >= 0 && count < 7))
        return {};
    switch (int(count)) {
    case 2:
        return { d[0], d[1] };
    case 4:
        if (d[0] != 0 && d[1] != 0 && d[2] != 0 && d[3] != 0)
            return { d[0], d[1], d[2], d[3] };
        return { d[0] + d[2], d[1] + d[3] };
    case 6:
        return sixEntries(d);
    default:
        return {};
    }
}

std::vector<double> StyleDashArray(int style)
{
    switch (style) {
    case 1:
        return { 3, 1 };
    case 2:
        return { 1, 1 };
    case 3:
        return { 3, 1, 1, 1 };
    case 4:
        return { 3, 1, 1, 1, 1, 1 };
    default:
        return {};
    }
}

QList<qreal> CapAllowedDashPattern(const std::vector<double>& dashes, bool roundCaps)
{
    // A dash of no length draws nothing at all, even with round caps.
    constexpr double Dot = 1.0 / 1024;
    QList<qreal> pattern;
    pattern.reserve(qsizetype(dashes.size()));
    for (size_t i = 0; i < dashes.size(); ++i) {
        const double entry = dashes[i];
        if (!roundCaps)
            pattern.push_back(entry);
        else if (i % 2 == 0)
            pattern.push_back(entry > 1 ? entry - 1 : Dot);
        else
            pattern.push_back(entry + 1);
    }
    return pattern;
}

QPen BoundedDashPen(const QPen& pen, const QPainterPath& path)
{
    if (pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen || path.elementCount() < 2)
        return pen;
    // A stroker walks the pattern entry by entry: an entry that is not a
    // finite length, or one that a sum cannot take in beside the others,
    // never brings it to the path's end.
    double period = 0;
    for (const qreal entry : pen.dashPattern()) {
        if (!std::isfinite(entry) || entry < 0)
            return solidOf(pen);
        period += entry;
    }
    period *= std::max(1.0, pen.widthF());
    if (!std::isfinite(period) || period > MaxDashPeriod)
        return solidOf(pen);
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element& to = path.elementAt(i);
        if (to.isMoveTo())
            continue;
        const QPainterPath::Element& from = path.elementAt(i - 1);
        length += std::hypot(to.x - from.x, to.y - from.y);
    }
    if (period > 0 && length / period <= MaxDashRepeats)
        return pen;
    return solidOf(pen);
}
