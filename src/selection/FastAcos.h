// An arc cosine without the library's extra-precision steps, for loops that
// take the library's std::acos only where its last bits could matter: the
// rational approximation of the classic fdlibm acos, which stays within a
// few units in the last place of the true value over [-1, 1].
#pragma once

#include <cmath>

// The bound callers allow between FastAcos and std::acos, in radians, with
// room to spare over the true errors of both (about 1e-16 each).
constexpr double FastAcosError = 1e-14;

inline double fastAcosRatio(double z)
{
    constexpr double p0 = 1.66666666666666657415e-01, p1 = -3.25565818622400915405e-01,
                     p2 = 2.01212532134862925881e-01, p3 = -4.00555345006794114027e-02,
                     p4 = 7.91534994289814532176e-04, p5 = 3.47933107596021167570e-05;
    constexpr double q1 = -2.40339491173441421878e+00, q2 = 2.02094576023350569471e+00,
                     q3 = -6.88283971605453293030e-01, q4 = 7.70381505559019352791e-02;
    const double p = z * (p0 + z * (p1 + z * (p2 + z * (p3 + z * (p4 + z * p5)))));
    const double q = 1.0 + z * (q1 + z * (q2 + z * (q3 + z * q4)));
    return p / q;
}

// x in [-1, 1].
inline double FastAcos(double x)
{
    constexpr double halfPiHigh = 1.57079632679489655800e+00, halfPiLow = 6.12323399573676603587e-17;
    constexpr double pi = 3.14159265358979311600e+00;
    if (std::fabs(x) < 0.5)
        return halfPiHigh - (x - (halfPiLow - x * fastAcosRatio(x * x)));
    if (x < 0) {
        const double z = (1.0 + x) * 0.5, s = std::sqrt(z);
        return pi - 2.0 * (s + (fastAcosRatio(z) * s - halfPiLow));
    }
    const double z = (1.0 - x) * 0.5, s = std::sqrt(z);
    return 2.0 * (s + fastAcosRatio(z) * s);
}
