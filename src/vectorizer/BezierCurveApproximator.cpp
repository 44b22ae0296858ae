#include "vectorizer/BezierCurveApproximator.h"

#include <array>
#include <cmath>
#include <emmintrin.h>

namespace {

using Matrix = std::array<std::array<double, 4>, 4>;

double cross(const tagDPOINT& u, const tagDPOINT& v)
{
    return u.x * v.y - v.x * u.y;
}

tagDPOINT minus(const tagDPOINT& a, const tagDPOINT& b)
{
    return { a.x - b.x, a.y - b.y };
}

double norm2(const tagDPOINT& v)
{
    return v.x * v.x + v.y * v.y;
}

// Determinant of the 3 x 3 minor of m without row r and column c.
double minor3(const Matrix& m, int r, int c)
{
    std::array<double, 9> a {};
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c)
                a[size_t(k++)] = m[size_t(i)][size_t(j)];
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// The inverse through the adjugate; false for a determinant of exactly 0.
bool invert(const Matrix& m, Matrix& inverse)
{
    Matrix cofactor {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cofactor[size_t(i)][size_t(j)] = ((i + j) % 2 ? -1.0 : 1.0) * minor3(m, i, j);
    double det = 0;
    for (int j = 0; j < 4; ++j)
        det += m[0][size_t(j)] * cofactor[0][size_t(j)];
    if (det == 0.0)
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inverse[size_t(i)][size_t(j)] = cofactor[size_t(j)][size_t(i)] / det;
    return true;
}

double straightness(const tagDPOINT& u, const tagDPOINT& v)
{
    const double length = std::sqrt(norm2(u) + norm2(v));
    return length > 0 ? std::fabs(std::trunc(cross(u, v))) / length : 0.0;
}

} // namespace

void BezierCurveApproximator::AddPoint(const tagDPOINT& point)
{
    if (!Points.empty() && Points.back() == point)
        return;
    Points.push_back(point);
}

bool BezierCurveApproximator::FitSegment(int first, int last, BezierCurvePoints& record) const
{
    const int n = last - first;
    if (n < 2 || first < 0 || last > int(Points.size()))
        return n < 2;
    if (n > 3)
        measure(first, last);
    return fit(first, last, record);
}

// lengths_[i] becomes the distance along the path from point first to point
// first + i, summed step by step from point first. A fit of first .. b for
// any b up to last reads the same sums, so a halving search measures once.
void BezierCurveApproximator::measure(int first, int last) const
{
    const tagDPOINT* p = Points.data() + first;
    const int n = last - first;
    lengths_.resize(size_t(n));
    lengths_[0] = 0.0;
    for (int i = 1; i < n; ++i)
        lengths_[size_t(i)] = lengths_[size_t(i - 1)] + std::sqrt(norm2(minus(p[i], p[i - 1])));
}

// FitSegment on lengths_ already measured from first up to last or beyond.
bool BezierCurveApproximator::fitMeasured(int first, int last, BezierCurvePoints& record) const
{
    const int n = last - first;
    if (n < 2 || first < 0 || last > int(Points.size()))
        return n < 2;
    return fit(first, last, record);
}

// Fits points first .. last - 1 (two or more, in range) with lengths_
// measured from first up to last or beyond.
bool BezierCurveApproximator::fit(int first, int last, BezierCurvePoints& record) const
{
    const int n = last - first;
    const tagDPOINT* p = Points.data() + first;
    if (n == 2 || n == 3) {
        record.P0 = p[0];
        record.P1 = n == 2 ? p[0] : p[1];
        record.P2 = record.P3 = p[n - 1];
        record.StartBend = record.EndBend = 0.0;
        record.StartStraight = record.EndStraight = 1;
        return true;
    }
    std::array<double, 4> cx {}, cy {};
    if (!solve(p, n, cx, cy) || !withinTolerance(p, n, cx, cy))
        return false;
    auto control = [](const std::array<double, 4>& c, int k) {
        switch (k) {
        case 0: return c[3];
        case 1: return c[3] + c[2] / 3.0;
        case 2: return c[3] + 2.0 * c[2] / 3.0 + c[1] / 3.0;
        default: return c[0] + c[1] + c[2] + c[3];
        }
    };
    record.P0 = { control(cx, 0), control(cy, 0) };
    record.P1 = { control(cx, 1), control(cy, 1) };
    record.P2 = { control(cx, 2), control(cy, 2) };
    record.P3 = { control(cx, 3), control(cy, 3) };
    auto step = [&](int k) { return minus(p[k], p[k - 1]); };
    record.StartBend = std::fabs(std::trunc(cross(step(1), step(2))));
    record.EndBend = std::fabs(std::trunc(cross(step(n - 2), step(n - 1))));
    record.StartStraight = straightness(minus(p[1], p[0]), minus(p[3], p[0])) < 0.5 ? 1 : 0;
    record.EndStraight = straightness(step(n - 2), step(n - 1)) < 0.5 ? 1 : 0;
    if (last < int(Points.size()))
        record.JoinBend = straightness(step(n - 1), minus(Points[size_t(last)], p[n - 1]));
    return true;
}

// The least-squares cubic in the chord parameter: the normal matrix and
// right-hand sides summed point by point in order (the matrix is symmetric,
// so each product is summed once for both its places; pairs of sums share
// a register, each lane adding exactly as a lone sum would), then the
// coefficients through the inverse. Fills params_ with the parameters.
bool BezierCurveApproximator::solve(const tagDPOINT* p, int n, std::array<double, 4>& cx, std::array<double, 4>& cy) const
{
    const double total = lengths_[size_t(n - 1)];
    params_.resize(size_t(n));
    const __m128d one = _mm_set1_pd(1.0);
    __m128d m00_01 = _mm_setzero_pd(), m02_03 = _mm_setzero_pd(), m12_13 = _mm_setzero_pd();
    __m128d m11_22 = _mm_setzero_pd(), m23_33 = _mm_setzero_pd();
    __m128d ax01 = _mm_setzero_pd(), ax23 = _mm_setzero_pd(), ay01 = _mm_setzero_pd(), ay23 = _mm_setzero_pd();
    for (int i = 0; i < n; ++i) {
        const double ti = total > 0 ? lengths_[size_t(i)] / total : 0.0;
        params_[size_t(i)] = ti;
        const double t2 = ti * ti;
        const double t3 = t2 * ti;
        const __m128d high = _mm_set_pd(t2, t3);  // row[0], row[1]
        const __m128d low = _mm_set_pd(1.0, ti);  // row[2], row[3]
        m00_01 = _mm_add_pd(m00_01, _mm_mul_pd(_mm_set1_pd(t3), high));
        m02_03 = _mm_add_pd(m02_03, _mm_mul_pd(_mm_set1_pd(t3), low));
        m12_13 = _mm_add_pd(m12_13, _mm_mul_pd(_mm_set1_pd(t2), low));
        const __m128d diagonal = _mm_set_pd(ti, t2);
        m11_22 = _mm_add_pd(m11_22, _mm_mul_pd(diagonal, diagonal));
        m23_33 = _mm_add_pd(m23_33, _mm_mul_pd(low, one));
        const __m128d x = _mm_set1_pd(p[i].x), y = _mm_set1_pd(p[i].y);
        ax01 = _mm_add_pd(ax01, _mm_mul_pd(high, x));
        ax23 = _mm_add_pd(ax23, _mm_mul_pd(low, x));
        ay01 = _mm_add_pd(ay01, _mm_mul_pd(high, y));
        ay23 = _mm_add_pd(ay23, _mm_mul_pd(low, y));
    }
    auto lane = [](__m128d v, int k) {
        double out[2];
        _mm_storeu_pd(out, v);
        return out[k];
    };
    Matrix m {};
    m[0][0] = lane(m00_01, 0), m[0][1] = lane(m00_01, 1), m[0][2] = lane(m02_03, 0), m[0][3] = lane(m02_03, 1);
    m[1][1] = lane(m11_22, 0), m[1][2] = lane(m12_13, 0), m[1][3] = lane(m12_13, 1);
    m[2][2] = lane(m11_22, 1), m[2][3] = lane(m23_33, 0), m[3][3] = lane(m23_33, 1);
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < r; ++c)
            m[size_t(r)][size_t(c)] = m[size_t(c)][size_t(r)];
    const std::array<double, 4> ax { lane(ax01, 0), lane(ax01, 1), lane(ax23, 0), lane(ax23, 1) };
    const std::array<double, 4> ay { lane(ay01, 0), lane(ay01, 1), lane(ay23, 0), lane(ay23, 1) };
    Matrix inverse {};
    if (!invert(m, inverse))
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            cx[size_t(r)] += inverse[size_t(r)][size_t(c)] * ax[size_t(c)];
            cy[size_t(r)] += inverse[size_t(r)][size_t(c)] * ay[size_t(c)];
        }
    return true;
}

// Whether the truncated squared residuals of each axis sum below the
// tolerance. The terms are never negative, so the sums only grow: the test
// stops at the first point that takes either sum over (or makes it NaN).
bool BezierCurveApproximator::withinTolerance(
    const tagDPOINT* p, int n, const std::array<double, 4>& cx, const std::array<double, 4>& cy) const
{
    double ex = 0, ey = 0;
    for (int i = 0; i < n; ++i) {
        const double ti = params_[size_t(i)];
        const double fx = ((cx[0] * ti + cx[1]) * ti + cx[2]) * ti + cx[3];
        const double fy = ((cy[0] * ti + cy[1]) * ti + cy[2]) * ti + cy[3];
        ex += std::trunc((fx - p[i].x) * (fx - p[i].x));
        ey += std::trunc((fy - p[i].y) * (fy - p[i].y));
        if (!(ex < Tolerance && ey < Tolerance))
            return false;
    }
    return true;
}

void BezierCurveApproximator::FitRange(int first, int last)
{
    if (last - first < 2)
        return;
    int c = first;
    while (c < last) {
        int b = last;
        BezierCurvePoints record;
        if (c >= 0 && last <= int(Points.size()) && last - c > 3)
            measure(c, last);
        for (;;) {
            const int h = (b - c) / 2;
            if (fitMeasured(c, b, record) || h == 0)
                break;
            b -= h;
        }
        Curves.push_back(record);
        if (b == last)
            break;
        c = b - 1;
    }
}

void BezierCurveApproximator::Clear()
{
    Points.clear();
    Curves.clear();
}
