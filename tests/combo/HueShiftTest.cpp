// Pool means and the hue, lightness and saturation shift taken from a base
// palette.
#include "colour/Palette.h"
#include "combo/HueShift.h"

#include <gtest/gtest.h>

namespace {

// Reads an entry's hue back through the palette, so the callers allow a degree or so for rounding.
double hueOf(const TPalette& p, int k)
{
    double h, l, s;
    p.GetHLS(k, h, l, s);
    return h;
}

TEST(HueShiftTest, MeansOfThePool)
{
    struct Row {
        double h1, l1, s1, h2, l2, s2;
        double hue, lightness, saturation;
        const char* what;
    };
    for (const Row& r : { Row { 350, 0.5, 1, 10, 0.5, 1, 0, 0.5, 1, "across 0: 10 taken as 370" },
             Row { 10, 0.5, 1, 350, 0.5, 1, 0, 0.5, 1, "across 0: 350 taken as -10" },
             Row { 100, 0.4, 0.2, 140, 0.6, 0.6, 120, 0.5, 0.4, "plain mean" } }) {
        TPalette p;
        p.SetHLS(1, r.h1, r.l1, r.s1);
        p.SetHLS(2, r.h2, r.l2, r.s2);
        const THLSMeans m = PoolHLSMeans(p, { 1, 2 });
        // Folds hues from 180 up to negative ones, so that a mean of 359.6 counts as -0.4 and lies
        // close to the expected 0.
        EXPECT_NEAR(m.Hue < 180 ? m.Hue : m.Hue - 360, r.hue, 1.0) << r.what;
        EXPECT_NEAR(m.Lightness, r.lightness, 0.01) << r.what;
        EXPECT_NEAR(m.Saturation, r.saturation, 0.01) << r.what;
    }
    TPalette p;
    p.SetRGB(1, 128, 128, 128);
    p.SetRGB(2, 255, 0, 0);
    const THLSMeans m = PoolHLSMeans(p, { 1, 2 });
    // Only the red adds its 0.5, but the sum is divided by both entries: 0.5 / 2 = 0.25.
    // Saturation follows the same way, 1 / 2 = 0.5.
    EXPECT_NEAR(m.Lightness, 0.25, 0.01) << "the grey counts in the divisor only";
    EXPECT_NEAR(m.Saturation, 0.5, 0.01);
    EXPECT_NEAR(m.Hue, 0, 0.5);
}

TEST(HueShiftTest, AGreyBesideColoursEitherSideOfZeroKeepsTheMeanHueAtZero)
{
    // The grey has no hue: the colours at 10 and 350 degrees still meet at 0,
    // whichever place the grey takes in the pool.
    for (const std::vector<int>& order : { std::vector<int> { 1, 2, 3 }, { 2, 1, 3 }, { 2, 3, 1 } }) {
        // The three entries are the same in each round, so only the order of the pool differs.
        TPalette p;
        p.SetRGB(1, 128, 128, 128);
        p.SetHLS(2, 10, 0.5, 1);
        p.SetHLS(3, 350, 0.5, 1);
        const THLSMeans m = PoolHLSMeans(p, order);
        EXPECT_NEAR(m.Hue < 180 ? m.Hue : m.Hue - 360, 0, 1.0) << order[0] << order[1] << order[2];
    }
}

TEST(HueShiftTest, ShiftMovesEveryPoolColourFromTheBase)
{
    TPalette base;
    base.SetHLS(1, 350, 0.5, 1);
    base.SetHLS(2, 10, 0.5, 1);
    base.SetRGB(3, 40, 50, 60);
    const THLSMeans m = PoolHLSMeans(base, { 1, 2 });
    TPalette target;
    // The target needs a full copy first, because the shift writes pool entries only and entry 3
    // is compared with the base below.
    target.Assign(base);
    // The numbers are the wanted means, not offsets. The pool's means are hue 0, lightness 0.5 and
    // saturation 1, so 30, 50, 100 turns the hue by 30 and leaves the rest: 350 becomes 20 and 10
    // becomes 40.
    ApplyHLSShift(base, { 1, 2 }, m, 30, 50, 100, target);
    EXPECT_NEAR(hueOf(target, 1), 20, 1.5);
    EXPECT_NEAR(hueOf(target, 2), 40, 1.5);
    EXPECT_EQ(target.GetColorRef(3), base.GetColorRef(3)) << "outside the pool nothing moves";

    // Back and forth many times from the same base: no drift.
    const uint32_t first = target.GetColorRef(1), second = target.GetColorRef(2);
    // The target is overwritten with varied shifts. Since each is worked out from the base, the
    // last call alone decides the colours.
    for (int i = 0; i < 50; ++i)
        ApplyHLSShift(base, { 1, 2 }, m, (i * 37) % 360, 30 + i % 40, 100 - i, target);
    ApplyHLSShift(base, { 1, 2 }, m, 30, 50, 100, target);
    EXPECT_EQ(target.GetColorRef(1), first);
    EXPECT_EQ(target.GetColorRef(2), second);

    // Lightness and saturation stop at their ends.
    ApplyHLSShift(base, { 1, 2 }, m, 0, 100, 100, target);
    // The mean is 0.5, so asking for 100 adds 0.5 to each lightness. The mask leaves the top byte
    // of the reference out of the comparison.
    EXPECT_EQ(target.GetColorRef(1) & 0xFFFFFF, 0xFFFFFFu) << "white at lightness 1";
    ApplyHLSShift(base, { 1, 2 }, m, 0, 0, 100, target);
    EXPECT_EQ(target.GetColorRef(2) & 0xFFFFFF, 0u) << "black at lightness 0";
}

TEST(HueShiftTest, AGreyInThePoolStaysAValidColour)
{
    TPalette base;
    base.SetRGB(1, 128, 128, 128);
    base.SetRGB(2, 255, 0, 0);
    const THLSMeans m = PoolHLSMeans(base, { 1, 2 });
    TPalette target;
    target.Assign(base);
    // The pool's means are already lightness 0.25 and saturation 0.5, so this call changes the hue
    // alone and the grey must keep its lightness of 0.5.
    ApplyHLSShift(base, { 1, 2 }, m, 90, 25, 50, target);
    double h, l, s;
    target.GetHLS(1, h, l, s);
    EXPECT_NEAR(l, 0.5, 0.01);
    EXPECT_NEAR(s, 0, 0.01) << "a grey keeps no saturation";
    EXPECT_EQ(target.GetColorRef(1) & 0xFF, (target.GetColorRef(1) >> 8) & 0xFF) << "still grey";
}

} // namespace
