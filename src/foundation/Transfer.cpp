/*
 * Builds up an affine matrix from rotations, scalings and translations and maps points through it.
 * Operations act on a point in the order they were called.
 */
#include "foundation/Transfer.h"

#include <cmath>

void TTransfer::init()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0L : 0.0L;
}

void TTransfer::rotation(long double theta)
{
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    for (auto& row : m) {
        // Both old entries are needed for both results, so they are copied before row[0] is
        // overwritten.
        const long double a = row[0];
        const long double b = row[1];
        row[0] = a * c - b * s;
        row[1] = a * s + b * c;
    }
}

void TTransfer::scaling(long double sx, long double sy)
{
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
    }
}

void TTransfer::translation(long double tx, long double ty)
{
    for (auto& row : m) {
        row[0] += tx * row[2];
        row[1] += ty * row[2];
    }
}

void TTransfer::convert2(long double x, long double y, long double& outX, long double& outY) const
{
    outX = x * m[0][0] + y * m[1][0] + m[2][0];
    outY = x * m[0][1] + y * m[1][1] + m[2][1];
}

void TTransfer::convert(long double& x, long double& y) const
{
    // convert2 writes outX before it computes outY from x, so the inputs must not alias the
    // outputs.
    const long double x0 = x;
    const long double y0 = y;
    convert2(x0, y0, x, y);
}
