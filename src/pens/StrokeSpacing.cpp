/*
 * Lays dabs along a stroke, with carry_ taking the leftover length from piece to piece.
 */
#include "pens/StrokeSpacing.h"

#include <cmath>

void TStrokeSpacing::Piece(const QPoint& from, const QPoint& to, bool first, double step, const Dab& dab)
{
    if (first) {
        carry_ = 0;
        dab(from.x(), from.y());
        return;
    }
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    double d = step - carry_;
    for (; d <= length; d += step)
        dab(int32_t(std::lround(from.x() + dx * d / length)), int32_t(std::lround(from.y() + dy * d / length)));
    // With step 10 and carry 4, a length of 25 has dabs at 6 and 16 and leaves 9.
    carry_ = length - (d - step);
}
