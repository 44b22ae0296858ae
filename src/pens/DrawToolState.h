// The state of the shape the draw tool is drawing, shared by its stroke
// routines, its point list and its window: the settings, the current segment
// or three-point curve, the dashed segment, the taper sizes and what the
// window's edits show.
//
// Invariant: the stroke routines leave Start and End as they found them;
// only the point list's operations move them between pieces.
#pragma once

#include "pens/DrawSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct DrawPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const DrawPoint&, const DrawPoint&) = default;
};

struct DrawToolState {
    DrawSettings Settings;
    bool Taper = false;  // "Pressure" is on
    int32_t StartSize = 1;  // integer parts of the taper size boxes
    int32_t EndSize = 1;

    DrawPoint Start;  // current segment, pixels of the current layer image
    DrawPoint End;
    DrawPoint Third;  // bend point of a curve, centre of a circle or ellipse
    DrawPoint First;  // first point of the current line
    DrawPoint DotStart;  // the segment the dash routine draws
    DrawPoint DotEnd;
    int32_t PointState = 0;  // 0 idle, 1 start set, 2 start and end set
    int32_t NewLine = 0;

    // The canvas's measuring unit and resolution, for the shown lengths.
    uint8_t Unit = UnitDots;
    int32_t Dpi = 0;

    // What the window's edits show. The routines set the angle and length
    // of a plain Line piece; the point list's redraw sets the dash edits and
    // which option controls a redrawn run shows.
    std::optional<double> ShownAngle;
    std::optional<double> ShownLength;
    int32_t ShownDotLength = 3;
    int32_t ShownDotGap = 1;
    bool DotEditsShown = false;
    bool FillShown = false;
    // First point and Delete point are enabled (more than one point recorded).
    bool PointButtonsEnabled = false;

    int32_t Function() const { return Settings.Function; }
    // A code outside 0..6 reads Line's setting.
    DotSetting& Dot(int32_t function) { return Settings.Dots[slot(function)]; }
    const DotSetting& Dot(int32_t function) const { return Settings.Dots[slot(function)]; }
    // The dash setting of the current function.
    DotSetting& CurrentDot() { return Dot(Settings.Function); }
    const DotSetting& CurrentDot() const { return Dot(Settings.Function); }

private:
    static size_t slot(int32_t function)
    {
        return function >= 0 && function < DrawFunctionCount ? size_t(function) : size_t(dfLine);
    }
};
