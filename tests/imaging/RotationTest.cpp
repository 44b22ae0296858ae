/*
 * Checks that the two rotation classes map points alike: a translation is applied first, then the
 * turn, and successive turns add up. The typed tests run once for each class and read results
 * through Map, which leaves the rotation's state to the test. Many comparisons are exact, because
 * sines and cosines very near 0 or 1 in size are expected to snap to whole values. A last test
 * covers the in-place and chained calls of VQRotation alone.
 */
#include "imaging/Rotation.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

template <typename T> class RotationTest : public testing::Test {};
using RotationTypes = testing::Types<VQRotation, URotation>;
TYPED_TEST_SUITE(RotationTest, RotationTypes);

template <typename T> std::pair<long double, long double> Map(T& r, long double x, long double y)
{
    long double ox = 0, oy = 0;
    r.TransformPoint(ox, oy, x, y);
    return { ox, oy };
}

TYPED_TEST(RotationTest, QuarterTurnsMapUnitVectorsExactly)
{
    struct Case {
        long double angle;
        long double x1, y1; // image of (1, 0)
    };
    // A positive quarter turn takes (1, 0) to (0, 1). Without snapping, the cosine of the rounded
    // Pi / 2 would leave a tiny remainder and the exact comparisons would fail.
    for (const Case& c : { Case { Pi / 2, 0, 1 }, Case { Pi, -1, 0 }, Case { 3 * Pi / 2, 0, -1 },
             Case { -Pi / 2, 0, -1 }, Case { 2 * Pi, 1, 0 } }) {
        TypeParam r;
        r.Rotate(c.angle);
        const auto [x, y] = Map(r, 1, 0);
        EXPECT_EQ(x, c.x1) << double(c.angle);
        EXPECT_EQ(y, c.y1) << double(c.angle);
        // (0, 1) goes to the image of (1, 0) turned a further quarter.
        const auto [x2, y2] = Map(r, 0, 1);
        EXPECT_EQ(x2, -c.y1) << double(c.angle);
        EXPECT_EQ(y2, c.x1) << double(c.angle);
    }
}

TYPED_TEST(RotationTest, TinyAngleSnapsTheSineToZero)
{
    // The cosine (0.999999875) is not within the snapping distance of 1.
    TypeParam r;
    // The sine, about 0.0005, becomes 0, while the cosine, only 0.000000125 short of 1, is kept:
    // the two do not share one snapping distance.
    r.Rotate(0.0005L);
    const long double c = std::cos(0.0005L);
    const auto [x, y] = Map(r, 1, 0);
    EXPECT_EQ(x, c);
    EXPECT_EQ(y, 0);
    const auto [x2, y2] = Map(r, 0, 1);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(y2, c);
}

TYPED_TEST(RotationTest, SnapsNearlyWholeCosines)
{
    // cos(0.0004) = 0.99999992 lies within the distance and becomes 1.
    TypeParam r;
    r.Rotate(0.0004L);
    const auto [x, y] = Map(r, 1234.5L, -77);
    EXPECT_EQ(x, 1234.5L);
    EXPECT_EQ(y, -77);
    r.Reset();
    r.Rotate(Pi - 0.0004L);
    const auto [nx, ny] = Map(r, 3, 5);
    EXPECT_EQ(nx, -3);
    EXPECT_EQ(ny, -5);
}

TYPED_TEST(RotationTest, TranslateMovesTheCentreToTheOrigin)
{
    TypeParam r;
    r.Translate(-10, -20);
    const auto [x, y] = Map(r, 10, 20);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TYPED_TEST(RotationTest, RotatesAboutACentre)
{
    // A pixel grid turned a quarter about (100, 50) lands on the grid again.
    TypeParam r;
    r.Translate(-100, -50);
    r.Rotate(Pi / 2);
    // Relative to the centre the point is (3, 7), which turns to (-7, 3). The result stays
    // relative to the centre, so the test adds (100, 50) back to get (93, 53).
    const auto [x, y] = Map(r, 103, 57);
    EXPECT_EQ(x + 100, 93);
    EXPECT_EQ(y + 50, 53);

    r.Reset();
    const auto [ix, iy] = Map(r, 103, 57);
    EXPECT_EQ(ix, 103);
    EXPECT_EQ(iy, 57);
}

TYPED_TEST(RotationTest, OtherAnglesUseExtendedPrecision)
{
    TypeParam r;
    r.Rotate(Pi / 6);
    const auto [x, y] = Map(r, 2, 0);
    EXPECT_NEAR(double(x), 1.7320508075688772, 1e-15);
    EXPECT_EQ(y, 2 * std::sin(Pi / 6));
    // Two sixths of a turn compose into one third.
    r.Rotate(Pi / 6);
    const auto [x3, y3] = Map(r, 1, 0);
    // Neighbouring doubles here lie more than 1e-17 apart, so this tolerance accepts only the very
    // same double after rounding.
    EXPECT_NEAR(double(x3), 0.5, 1e-17);
    EXPECT_NEAR(double(y3), 0.8660254037844386, 1e-17);
}

TEST(VQRotation, TransformMapsInPlaceAndTransformPointChains)
{
    VQRotation r;
    r.Translate(-1, -1);
    r.Rotate(Pi / 2);
    long double x = 2, y = 1;
    r.Transform(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);

    long double ax = 0, ay = 0, bx = 0, by = 0;
    // Each call maps its own input, not the result of the call before: (1, 2) moves to (0, 1) and
    // turns to (-1, 0).
    VQRotation& same = r.TransformPoint(ax, ay, 1, 1).TransformPoint(bx, by, 1, 2);
    EXPECT_EQ(&same, &r);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    EXPECT_EQ(bx, -1);
    EXPECT_EQ(by, 0);
}

} // namespace
