// An arc cosine without the library's extra-precision steps, for loops that
// take the library's std::acos only where its last bits could matter: the
// rational approximation of the classic fdlibm acos, which stays within a
// few units in the last place of the true value over [-1, 1].
#pragma once

#include <emmintrin.h>

// The bound callers allow between FastAcos and std::acos, in radians, with
// room to spare over the true errors of both (about 1e-16 each).
constexpr double FastAcosError = 1e-14;

// The ratio R(z) of the approximation, two lanes at once.
inline __m128d fastAcosRatio(__m128d z)
{
    const auto c = [](double v) { return _mm_set1_pd(v); };
    __m128d p = c(3.47933107596021167570e-05);
    p = _mm_add_pd(c(7.91534994289814532176e-04), _mm_mul_pd(z, p));
    p = _mm_add_pd(c(-4.00555345006794114027e-02), _mm_mul_pd(z, p));
    p = _mm_add_pd(c(2.01212532134862925881e-01), _mm_mul_pd(z, p));
    p = _mm_add_pd(c(-3.25565818622400915405e-01), _mm_mul_pd(z, p));
    p = _mm_add_pd(c(1.66666666666666657415e-01), _mm_mul_pd(z, p));
    p = _mm_mul_pd(z, p);
    __m128d q = c(7.70381505559019352791e-02);
    q = _mm_add_pd(c(-6.88283971605453293030e-01), _mm_mul_pd(z, q));
    q = _mm_add_pd(c(2.02094576023350569471e+00), _mm_mul_pd(z, q));
    q = _mm_add_pd(c(-2.40339491173441421878e+00), _mm_mul_pd(z, q));
    q = _mm_add_pd(c(1.0), _mm_mul_pd(z, q));
    return _mm_div_pd(p, q);
}

inline __m128d fastAcosSelect(__m128d mask, __m128d yes, __m128d no)
{
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}

// Two lanes in [-1, 1]: below 0.5 in size the odd series about pi/2, else
// twice the arc sine of sqrt((1 - |x|) / 2), from pi for negative x.
inline __m128d FastAcos2(__m128d x)
{
    const __m128d halfPiHigh = _mm_set1_pd(1.57079632679489655800e+00);
    const __m128d halfPiLow = _mm_set1_pd(6.12323399573676603587e-17);
    const __m128d pi = _mm_set1_pd(3.14159265358979311600e+00), two = _mm_set1_pd(2.0);
    const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    const __m128d small = _mm_cmplt_pd(size, _mm_set1_pd(0.5));
    const __m128d zLarge = _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), size), _mm_set1_pd(0.5));
    const __m128d r = fastAcosRatio(fastAcosSelect(small, _mm_mul_pd(x, x), zLarge));
    const __m128d s = _mm_sqrt_pd(zLarge), rs = _mm_mul_pd(r, s);
    const __m128d nearZero = _mm_sub_pd(halfPiHigh, _mm_sub_pd(x, _mm_sub_pd(halfPiLow, _mm_mul_pd(x, r))));
    const __m128d positive = _mm_mul_pd(two, _mm_add_pd(s, rs));
    const __m128d negative = _mm_sub_pd(pi, _mm_mul_pd(two, _mm_add_pd(s, _mm_sub_pd(rs, halfPiLow))));
    const __m128d large = fastAcosSelect(_mm_cmplt_pd(x, _mm_setzero_pd()), negative, positive);
    return fastAcosSelect(small, nearZero, large);
}

inline double FastAcos(double x)
{
    return _mm_cvtsd_f64(FastAcos2(_mm_set1_pd(x)));
}
