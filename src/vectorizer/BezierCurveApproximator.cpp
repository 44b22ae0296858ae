#include "vectorizer/BezierCurveApproximator.h"

#include <array>
#include <cmath>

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
    const tagDPOINT* p = Points.data() + first;
    if (n == 2 || n == 3) {
        record.P0 = p[0];
        record.P1 = n == 2 ? p[0] : p[1];
        record.P2 = record.P3 = p[n - 1];
        record.StartBend = record.EndBend = 0.0;
        record.StartStraight = record.EndStraight = 1;
        return true;
    }
    std::vector<double> t(size_t(n), 0.0);
    for (int i = 1; i < n; ++i)
        t[size_t(i)] = t[size_t(i - 1)] + std::sqrt(norm2(minus(p[i], p[i - 1])));
    const double total = t[size_t(n - 1)];
    for (double& value : t)
        value = total > 0 ? value / total : 0.0;
    Matrix m {};
    std::array<double, 4> ax {}, ay {};
    for (int i = 0; i < n; ++i) {
        const double ti = t[size_t(i)];
        const std::array<double, 4> row { ti * ti * ti, ti * ti, ti, 1.0 };
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                m[size_t(r)][size_t(c)] += row[size_t(r)] * row[size_t(c)];
            ax[size_t(r)] += row[size_t(r)] * p[i].x;
            ay[size_t(r)] += row[size_t(r)] * p[i].y;
        }
    }
    Matrix inverse {};
    if (!invert(m, inverse))
        return false;
    std::array<double, 4> cx {}, cy {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            cx[size_t(r)] += inverse[size_t(r)][size_t(c)] * ax[size_t(c)];
            cy[size_t(r)] += inverse[size_t(r)][size_t(c)] * ay[size_t(c)];
        }
    double ex = 0, ey = 0;
    for (int i = 0; i < n; ++i) {
        const double ti = t[size_t(i)];
        const double fx = ((cx[0] * ti + cx[1]) * ti + cx[2]) * ti + cx[3];
        const double fy = ((cy[0] * ti + cy[1]) * ti + cy[2]) * ti + cy[3];
        ex += std::trunc((fx - p[i].x) * (fx - p[i].x));
        ey += std::trunc((fy - p[i].y) * (fy - p[i].y));
    }
    if (!(ex < Tolerance && ey < Tolerance))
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

void BezierCurveApproximator::FitRange(int first, int last)
{
    if (last - first < 2)
        return;
    int c = first;
    while (c < last) {
        int b = last;
        BezierCurvePoints record;
        for (;;) {
            const int h = (b - c) / 2;
            if (FitSegment(c, b, record) || h == 0)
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
