/*
 * Fills a parameter record with a kind's starting values, and runs the kit operation that matches
 * a kind. The Values slots have no names, so both switches must agree on what each slot holds for
 * a kind. RunFilterKind works on the bitmap it is given and does not read the Bitmap pointers in
 * the record.
 */
#include "imaging/FilterParams.h"

#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitEffects.h"

FilterParams DefaultFilterParams(int kind, kit::KitBitmap* bitmap)
{
    FilterParams p;
    p.Filter.Bitmap = bitmap;
    p.GrayScale.Bitmap = bitmap;
    p.Filter.Further[0] = 12;
    int32_t* v = p.Filter.Values;
    switch (kind) {
    case fkIntensityDetect:
        p.Filter.Size = 48;
        // v[0] stays 0, so the starting range is 0 to 255.
        v[1] = 255;
        break;
    case fkPosterize:
    case fkMosaic:
        v[0] = 2;
        break;
    case fkAverage:
    case fkMedian:
        v[0] = 3;
        break;
    case fkAddNoise:
        p.Filter.Size = 36;
        break;
    case fkEmboss:
        p.Filter.Size = 36;
        v[0] = 50;
        v[1] = 4;
        break;
    case fkGradient: v[0] = 9; break;
    case fkLaplacian: v[0] = 18; break;
    case fkSobel: v[0] = 22; break;
    case fkPrewitt: v[0] = 24; break;
    case fkShiftDifference: v[0] = 27; break;
    case fkLineSegment: v[0] = 31; break;
    case fkGrayScale:
        // The three weights add up to 1000, with blue taking the rounding remainder.
        p.GrayScale.Red = 333;
        p.GrayScale.Green = 333;
        p.GrayScale.Blue = 334;
        break;
    default:
        break;
    }
    return p;
}

int RunFilterKind(int kind, const FilterParams& params, kit::KitBitmap& bitmap)
{
    const int32_t* v = params.Filter.Values;
    switch (kind) {
    // The slot order differs from the argument order: the channel flags sit in slot 2 but are
    // passed last, after the two colours.
    case fkIntensityDetect: return kit::IntensityDetect(bitmap, v[0], v[1], uint32_t(v[3]), uint32_t(v[4]), uint32_t(v[2]));
    case fkSolarize: return kit::Solarize(bitmap, v[0]);
    case fkPosterize: return kit::Posterize(bitmap, v[0]);
    case fkMosaic: return kit::Mosaic(bitmap, v[0]);
    case fkAverage: return kit::AverageFilter(bitmap, v[0]);
    case fkMedian: return kit::MedianFilter(bitmap, v[0]);
    case fkSharpen: return kit::Sharpen(bitmap, v[0]);
    case fkAddNoise: return kit::AddNoise(bitmap, v[0], v[1]);
    // The record keeps depth before direction and the call takes direction first, so the defaults
    // go out as 4, then 50.
    case fkEmboss: return kit::Emboss(bitmap, v[1], v[0]);
    case fkGradient:
    case fkLaplacian:
    case fkSobel:
    case fkPrewitt:
    case fkShiftDifference:
    case fkLineSegment: return kit::SpatialFilter(bitmap, v[0]);
    case fkGrayScale:
        return kit::GrayScale(bitmap, params.GrayScale.Red, params.GrayScale.Green, params.GrayScale.Blue);
    default: return kit::ErrorBadArgument;
    }
}

int EdgeEnhanceEdges(const kit::KitBitmap& source, kit::KitBitmap& edges)
{
    // The filter works in place, so it runs on a copy and source stays unchanged.
    const int rc = kit::CopyBitmap(edges, source);
    return rc == kit::Success ? kit::SpatialFilter(edges, 16) : rc;
}
