/*
 * Averages the hue, lightness and saturation of a pool of palette entries, then moves those
 * entries by the difference between the wanted values and that average, reading the base and
 * writing the target.
 */
#include "combo/HueShift.h"

#include "colour/Palette.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double GreyHue = 999;

// fmod keeps the sign, hence the second round: -30 becomes 330.
double wrapDegrees(double h) { return std::fmod(std::fmod(h, 360.0) + 360.0, 360.0); }

} // namespace

THLSMeans PoolHLSMeans(const TPalette& base, const std::vector<int>& pool)
{
    THLSMeans means;
    if (pool.empty())
        return means;
    double sH = 0, sL = 0, sS = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        double h, l, s;
        base.GetHLS(pool[i], h, l, s);
        if (h == GreyHue)
            continue;
        if (i >= 1) {
            // The hue is turned by 360 to lie near the mean so far: 350 followed by 20 counts as
            // 380, the sum 730 gives 365, and the fold below makes it 5 rather than 185.
            const double m = sH / double(i);
            if (m < 180 && h >= m + 180)
                h -= 360;
            else if (m >= 180 && h <= m - 180)
                h += 360;
        }
        sH += h;
        sL += l;
        sS += s;
    }
    const double n = double(pool.size());
    means.Hue = sH / n;
    if (means.Hue < 0)
        means.Hue += 360;
    else if (means.Hue >= 360)
        means.Hue -= 360;
    means.Lightness = sL / n;
    means.Saturation = sS / n;
    return means;
}

void ApplyHLSShift(const TPalette& base, const std::vector<int>& pool, const THLSMeans& means, int hue,
    int lightnessPercent, int saturationPercent, TPalette& target)
{
    const double dh = hue - means.Hue;
    const double dl = lightnessPercent * 0.01 - means.Lightness;
    const double ds = saturationPercent * 0.01 - means.Saturation;
    for (int k : pool) {
        double h, l, s;
        base.GetHLS(k, h, l, s);
        // A grey's hue is undefined: the shifted placeholder is folded back
        // into 0..360 so the colour is still valid (it has no saturation to
        // show a hue unless the saturation is raised).
        h = wrapDegrees(h + dh);
        target.SetHLS(k, h, std::clamp(l + dl, 0.0, 1.0), std::clamp(s + ds, 0.0, 1.0));
    }
}
