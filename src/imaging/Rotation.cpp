/*
 * Builds 3x3 matrices step by step and maps points through them; both classes are thin wrappers
 * over the same helpers. Each Translate or Rotate multiplies on the right, so steps act on a point
 * in the order they were called, and Reset starts over.
 */
#include "imaging/Rotation.h"

#include <cmath>

namespace {

using Matrix = long double[9];

void SetIdentity(Matrix& m)
{
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0L : 0.0L;
}

void ApplyTranslate(Matrix& m, long double x, long double y)
{
    // The third column stays 0, 0, 1, so in effect only the last row changes: the shift adds to
    // m[6] and m[7].
    for (int row = 0; row < 3; ++row) {
        long double* r = m + 3 * row;
        r[0] += x * r[2];
        r[1] += y * r[2];
    }
}

// At an angle of 0.0004 the sine becomes 0 and the cosine, about 0.99999992, becomes 1, so the
// turn vanishes entirely.
long double Snap(long double v)
{
    if (v > 0.9999999L)
        v = 1.0L;
    if (v > -0.001L && v < 0.001L)
        v = 0.0L;
    if (v < -0.9999999L)
        v = -1.0L;
    return v;
}

void ApplyRotate(Matrix& m, long double angle)
{
    const long double s = Snap(std::sin(angle));
    const long double c = Snap(std::cos(angle));
    for (int row = 0; row < 3; ++row) {
        long double* r = m + 3 * row;
        const long double a = r[0];
        const long double b = r[1];
        r[0] = a * c - b * s;
        r[1] = a * s + b * c;
    }
}

// x and y come by value, so the outputs may be the caller's own input variables: outX is written
// before outY is worked out.
void Map(const Matrix& m, long double& outX, long double& outY, long double x, long double y)
{
    outX = x * m[0] + y * m[3] + m[6];
    outY = x * m[1] + y * m[4] + m[7];
}

} // namespace

void VQRotation::Reset() { SetIdentity(m); }
void VQRotation::Translate(long double x, long double y) { ApplyTranslate(m, x, y); }
void VQRotation::Rotate(long double angle) { ApplyRotate(m, angle); }

void VQRotation::Transform(long double& x, long double& y) const
{
    const long double inX = x;
    const long double inY = y;
    Map(m, x, y, inX, inY);
}

VQRotation& VQRotation::TransformPoint(long double& outX, long double& outY, long double x, long double y)
{
    Map(m, outX, outY, x, y);
    return *this;
}

void URotation::Reset() { SetIdentity(m); }
void URotation::Translate(long double x, long double y) { ApplyTranslate(m, x, y); }
void URotation::Rotate(long double angle) { ApplyRotate(m, angle); }

void URotation::TransformPoint(long double& outX, long double& outY, long double x, long double y) const
{
    Map(m, outX, outY, x, y);
}
