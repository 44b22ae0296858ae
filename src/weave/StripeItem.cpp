/*
 * Converts stripe lengths between pixels, inches and centimetres and repairs stripes with negative
 * values. The setters write the three length fields together, and those that can refuse a value
 * check it before they touch the stripe.
 */
#include "weave/StripeItem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double InchPerCm = 0.39370078740157477;

bool fitsLength(double pixels)
{
    // Tested before the cast to 16 bits; a NaN fails both comparisons and is refused too.
    return pixels >= 0 && pixels <= MaxStripeLength;
}

} // namespace

int16_t OneCentimetre(int dpi)
{
    // At 160 dpi this is 62.99 + 0.5, cut to 63; a negative dpi gives 0.
    return int16_t(std::clamp(std::trunc(dpi * InchPerCm + 0.5), 0.0, double(MaxStripeLength)));
}

TStripeItem DefaultStripe(int dpi)
{
    TStripeItem stripe;
    stripe.Method = smNormal;
    stripe.Length = OneCentimetre(dpi);
    stripe.Inches = float(InchPerCm);
    // Set to exactly 1 rather than derived: 63 pixels at 160 dpi would show as 1.000125.
    stripe.Centimetres = 1.0f;
    stripe.Repetition = 1;
    stripe.Set = 1;
    return stripe;
}

void SetStripePixels(TStripeItem& stripe, int16_t pixels, int dpi)
{
    stripe.Length = pixels;
    stripe.Inches = dpi > 0 ? float(double(pixels) / dpi) : 0.0f;
    stripe.Centimetres = dpi > 0 ? float(double(pixels) * 2.54 / dpi) : 0.0f;
}

bool SetStripeLength(TStripeItem& stripe, float value, int unit, int dpi)
{
    double pixels = 0;
    float inches = 0, centimetres = 0;
    switch (unit) {
    case suInch:
        pixels = std::trunc(double(value) * dpi + 0.5);
        inches = value;
        centimetres = float(double(value) * 2.54);
        break;
    case suCm:
        pixels = std::trunc(double(value) * dpi * InchPerCm + 0.5);
        inches = float(double(value) * InchPerCm);
        centimetres = value;
        break;
    default:
        // Only the pixels lose the fraction: 10.7 dots lay 10 pixels, while inches and centimetres
        // come from 10.7.
        pixels = std::trunc(double(value));
        inches = dpi > 0 ? float(double(value) / dpi) : 0.0f;
        centimetres = dpi > 0 ? float(double(value) * 2.54 / dpi) : 0.0f;
        break;
    }
    if (!fitsLength(pixels))
        return false;
    stripe.Length = int16_t(pixels);
    stripe.Inches = inches;
    stripe.Centimetres = centimetres;
    return true;
}

bool TakeTypedLength(TStripeItem& stripe, float inches, float centimetres, int dpi)
{
    if (dpi <= 0 || !std::isfinite(inches) || !std::isfinite(centimetres) || inches < 0 || centimetres < 0)
        return false;
    // Either unit may have been the typed one; the other was computed from it.
    const double fromInches = std::trunc(double(inches) * dpi + 0.5);
    const double fromCentimetres = std::trunc(double(centimetres) * dpi * InchPerCm + 0.5);
    // One match is enough. 1 cm gives 63 pixels at 160 dpi but 118 at 300, so a 63-pixel stripe
    // keeps its pixel-derived lengths there.
    if (fromInches != stripe.Length && fromCentimetres != stripe.Length)
        return false;
    stripe.Inches = inches;
    stripe.Centimetres = centimetres;
    return true;
}

void FixNegativeStripe(TStripeItem& stripe, int dpi)
{
    if (stripe.Length < 0)
        SetStripePixels(stripe, OneCentimetre(dpi), dpi);
    if (stripe.Repetition < 0)
        stripe.Repetition = 1;
}

bool HasPlaceholder(const TStripeList& list)
{
    return std::any_of(list.begin(), list.end(), [](const TStripeItem& s) { return !s.Set; });
}
