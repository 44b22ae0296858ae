// The stroke pass of a scratch run: short straight scratches, each repeating
// the colour of one source pixel along a segment at the chosen angle, drawn
// band by band into a work copy of the region.
//
// Invariant: colours are read only from the source plane, which the pass
// never writes, so no scratch ever picks up the colour of an earlier one.
// Coordinates are image coordinates; the planes hold the region's rows from
// (Left, Top). Every write tests the region (and the area mask) first, so
// nothing is written outside the work plane.
#pragma once

#include <cstdint>
#include <functional>

struct TScratchSettings {
    double Angle = 0;  // degrees 0..179; 0 horizontal, 90 vertical, turning towards +y
    int32_t Density = 3;  // 1..5: tenths of the bands that are scratched
    int32_t Length = 3;  // reaches are drawn from 0 .. Length - 1
    int32_t Width = 3;  // 1..30 pixels share one decision
};

// The sweep a pass takes for an angle.
enum class TScratchSweep { Horizontal, Vertical, SlantedRows, SlantedColumns };
TScratchSweep ScratchSweepOf(double angle);

// The region planes of one pass. Source and Work have the same layout: rows
// Stride bytes apart, 1 byte (8 bits) or 3 bytes (24 bits, B,G,R) a pixel.
// Mask, when given, is the work-area mask over the same rectangle: a byte
// per pixel (non-zero selects) or, with MaskBits, a bit per pixel, most
// significant first (set selects).
struct TScratchPlanes {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
    int32_t BitsPerPixel = 8;
    const uint8_t* Source = nullptr;
    uint8_t* Work = nullptr;
    int32_t Stride = 0;
    const uint8_t* Mask = nullptr;
    int32_t MaskStride = 0;
    bool MaskBits = false;
};

// A non-negative 31-bit random number per call.
using TScratchRandom = std::function<int32_t()>;
// The start of each outer line: its offset from the region's left or top
// and the extent of the sweep.
using TScratchProgress = std::function<void(int32_t position, int32_t extent)>;

void ScratchPass(const TScratchPlanes& planes, const TScratchSettings& settings, const TScratchRandom& random,
    const TScratchProgress& progress = {});

// The pixels of a scratch segment from (x1, y1) to (x2, y2), both ends
// included, in the order they are written.
template <class Plot>
void ScratchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot&& plot)
{
    if (x1 == x2) {
        for (int32_t y = y1 < y2 ? y1 : y2, end = y1 < y2 ? y2 : y1; y <= end; ++y)
            plot(x1, y);
        return;
    }
    if (y1 == y2) {
        for (int32_t x = x1 < x2 ? x1 : x2, end = x1 < x2 ? x2 : x1; x <= end; ++x)
            plot(x, y1);
        return;
    }
    const double s = double(y2 - y1) / double(x2 - x1);
    if (s > 1 || s < -1) {
        for (int32_t y = y1 < y2 ? y1 : y2, end = y1 < y2 ? y2 : y1; y <= end; ++y)
            plot(int32_t(x1 + (y - y1) / s + 0.5), y);
    } else {
        for (int32_t x = x1 < x2 ? x1 : x2, end = x1 < x2 ? x2 : x1; x <= end; ++x)
            plot(x, int32_t(y1 + s * (x - x1) + 0.5));
    }
}
