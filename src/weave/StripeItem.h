// One stripe of the stripe designer and the unit conversions of its length.
//
// A stripe keeps its length three ways: pixels (what is laid) and inches and
// centimetres (what is shown). The conversions mix truncation and rounding
// on purpose: a value typed in dots is truncated, one typed in inches or
// centimetres is rounded to the nearest pixel.
#pragma once

#include <cstdint>
#include <vector>

enum TStripeMethod : uint8_t { smNormal = 0, smReverse = 1, smCenter = 2 };
// The design's measuring units.
enum TStripeUnit : int { suDot = 0, suInch = 1, suCm = 2 };

constexpr int StripeWarp = 0;
constexpr int StripeWeft = 1;
// Rows a stripe grid shows under its header; also the limit Add keeps to.
constexpr int StripeGridRows = 150;
// The most repetitions of a stripe: its field in stripe files and the
// settings is 16 bits, and the readers keep no more.
constexpr int16_t MaxStripeRepetition = 32767;
// The longest stripe in pixels, for the same 16-bit field.
constexpr int16_t MaxStripeLength = 32767;

struct TStripeItem {
    uint8_t ColorIndex = 0;  // 8-bit designs
    uint8_t Blue = 0;  // 24-bit designs
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Reserved = 0;  // copied with the colour, not otherwise read
    uint8_t Method = smNormal;
    int16_t Length = 0;  // pixels
    float Inches = 0;
    float Centimetres = 0;
    int16_t Repetition = 0;
    uint8_t Set = 0;  // 0: a placeholder made by Add

    bool operator==(const TStripeItem&) const = default;
};

using TStripeList = std::vector<TStripeItem>;

// Pixels of one centimetre, the default stripe length.
int16_t OneCentimetre(int dpi);
// A stripe of one centimetre, repetition 1, Normal, set, in no colour yet.
TStripeItem DefaultStripe(int dpi);
// Length from pixels alone (files, settings).
void SetStripePixels(TStripeItem& stripe, int16_t pixels, int dpi);
// Length from a value typed in a unit; false (stripe unchanged) when the
// pixels would not fit a stripe's 16-bit length.
bool SetStripeLength(TStripeItem& stripe, float value, int unit, int dpi);
// The inches and centimetres a stripe was typed with, stored beside its
// pixels, taken back when they still give its pixels at this resolution;
// false (stripe unchanged) otherwise.
bool TakeTypedLength(TStripeItem& stripe, float inches, float centimetres, int dpi);
// A negative length becomes one centimetre and a negative repetition 1.
void FixNegativeStripe(TStripeItem& stripe, int dpi);
// Whether a list holds a placeholder.
bool HasPlaceholder(const TStripeList& list);
