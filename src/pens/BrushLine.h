// The brush line: one segment of a taper line, stepped one pixel at a time
// along its longer axis, with the brush size and colour value interpolated
// from the segment's start to its end; a dab is stamped at every step.
// Coordinates on the stepping line are truncated; size and value are rounded
// (0.5 added before truncating).
#pragma once

#include <cstdint>

struct TBrushSegment {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t Size = 0;  // brush size at the start point
    uint32_t Value = 0;  // colour value at the start point
};

// Called per step with the image point, colour value and brush size.
using TDabCallback = void (*)(void* context, int32_t x, int32_t y, uint32_t value, int32_t size);

// Steps from (X1, Y1) to (X2, Y2) inclusive towards endSize / endValue. A
// point segment draws one dab of the end size and value, and only when the
// start size is below the end size.
void DrawBrushSegment(const TBrushSegment& segment, int32_t endSize, uint32_t endValue, TDabCallback dab, void* context);

struct TBrushRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};
// The rectangle a segment's dabs may touch, as the view repaints it.
TBrushRect BrushSegmentRect(const TBrushSegment& segment, int32_t endSize);

// Start and end of a segment of a taper line whose size runs from s0 to s1
// and which covers the positions t1..t2 (0..1) of the whole stroke.
struct TBrushLineEnds {
    int32_t StartSize = 0;
    int32_t EndSize = 0;
    uint32_t StartValue = 0;
    uint32_t EndValue = 0;
};
// Values: with the colour spread on an 8-bit image, the palette index on the
// run from first to second at t; with the spread on a full-colour image and a
// tablet, the position maxPressure x t; otherwise the palette index itself.
TBrushLineEnds BrushLineEnds(double s0, double s1, double t1, double t2, uint32_t index, bool colourSpread,
    int bitsPerPixel, uint8_t first, uint8_t second, bool hasTablet, uint32_t maxPressure);
