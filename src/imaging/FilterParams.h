// The parameter records of the sixteen image filter kinds, the values the
// frame's Image menu hands in, and the kit operation behind each kind.
//
// Kinds 0..14 use TFilterParameter (values by kind: 0 low, high, channel
// flags, in colour, out colour; 1..6 one value; 7 level, channel; 8 depth,
// direction; 9..14 the spatial filter number); kind 15 uses
// TGrayScaleParameter. Both point at the kit bitmap of the caller's working
// copy; the filter dialog reads it and never changes it.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>

enum TFilterKind : uint8_t {
    fkIntensityDetect = 0,
    fkSolarize,
    fkPosterize,
    fkMosaic,
    fkAverage,
    fkMedian,
    fkSharpen,
    fkAddNoise,
    fkEmboss,
    fkGradient,
    fkLaplacian,
    fkSobel,
    fkPrewitt,
    fkShiftDifference,
    fkLineSegment,
    fkGrayScale,
};
constexpr int FilterKindCount = 16;

struct TFilterParameter {
    uint32_t Size = 32;  // 48 for kind 0, 36 for kinds 7 and 8
    kit::KitBitmap* Bitmap = nullptr;
    uint32_t Reserved = 0;
    int32_t Values[5] {};
    uint32_t Further[4] {};  // carried through unchanged
    friend bool operator==(const TFilterParameter&, const TFilterParameter&) = default;
};

struct TGrayScaleParameter {
    int16_t Red = 0;
    int16_t Green = 0;
    int16_t Blue = 0;
    kit::KitBitmap* Bitmap = nullptr;
    friend bool operator==(const TGrayScaleParameter&, const TGrayScaleParameter&) = default;
};

// The record of one kind as the frame fills it: Filter for kinds 0..14,
// GrayScale for kind 15.
struct FilterParams {
    TFilterParameter Filter;
    TGrayScaleParameter GrayScale;
    friend bool operator==(const FilterParams&, const FilterParams&) = default;
};

// The frame's initial values of the kind, pointing at bitmap.
FilterParams DefaultFilterParams(int kind, kit::KitBitmap* bitmap);

// Runs the kind's kit operation with the record's values on bitmap; the kit's
// result (kit::Success is 1).
int RunFilterKind(int kind, const FilterParams& params, kit::KitBitmap& bitmap);

// The first step of edge enhance: edges becomes the 4-neighbour Laplacian
// (spatial filter 16) of source; the second adds it to source
// (kit::AddBitmaps). kit::Success or the failing step's result.
int EdgeEnhanceEdges(const kit::KitBitmap& source, kit::KitBitmap& edges);
