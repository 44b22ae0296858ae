// Moving pool colours together in hue, lightness and saturation: the means
// of the pool, and the shift from them applied to a palette always from the
// same base copy, so repeated shifts never accumulate rounding.
#pragma once

#include <vector>

class TPalette;

struct THLSMeans {
    double Hue = 0;  // degrees, 0 <= hue < 360
    double Lightness = 0;  // 0..1
    double Saturation = 0;  // 0..1
};

// Greys add nothing to the sums but count in the divisor; hues are taken
// across 0/360 towards the running mean.
THLSMeans PoolHLSMeans(const TPalette& base, const std::vector<int>& pool);

// Entry k of target, for every pool index k: base entry k moved by (hue -
// mean hue, lightness% - mean, saturation% - mean), lightness and saturation
// held to 0..1.
void ApplyHLSShift(const TPalette& base, const std::vector<int>& pool, const THLSMeans& means, int hue,
    int lightnessPercent, int saturationPercent, TPalette& target);
