// The draw tool's settings: the function, one dash setting per function, the
// line types, the curve input mode and Fill, kept in "Draw.ini"; and the
// typed sizes and angle the tool converts from its edits.
//
// Invariant: a function code read from the file is always 0..6, so it can
// index the dash settings and pick a button.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class TIniFile;
}

// DrawFunction codes, as stored.
enum DrawFunction : int32_t {
    dfLine = 0,
    dfSquare = 1,
    dfRectangle = 2,
    dfCircle = 3,
    dfEllipse = 4,
    dfCurve = 5,
    dfOutline = 6,
};
constexpr int32_t DrawFunctionCount = 7;

// Line types of Line and Curve.
constexpr int32_t SeparateLine = 0;
constexpr int32_t ContinuousLine = 1;

// Canvas measuring units.
constexpr uint8_t UnitDots = 0;
constexpr uint8_t UnitInch = 1;
constexpr uint8_t UnitCm = 2;

constexpr double InchPerCm = 0.39370078740157477;

// Dashes of one function: on flag, dash length and gap, both in pen sizes.
struct DotSetting {
    int32_t On = 0;
    int32_t Length = 3;
    int32_t Gap = 1;
    friend bool operator==(const DotSetting&, const DotSetting&) = default;
};

struct DrawSettings {
    int32_t Function = dfLine;
    std::array<DotSetting, DrawFunctionCount> Dots {};
    int32_t LineTypeLine = ContinuousLine;
    int32_t LineTypeCurve = ContinuousLine;
    int32_t CurveInputMode = 0;
    int32_t Fill = 0;

    // A missing file or key gives the default; a function outside 0..6
    // reads as Line.
    void LoadSettings(const platform::TIniFile& ini);
    // Sections and keys in the order LoadSettings reads them.
    void SaveSettings(platform::TIniFile& ini) const;
    bool LoadSettings(const QString& fileName);
    bool SaveSettings(const QString& fileName) const;

    friend bool operator==(const DrawSettings&, const DrawSettings&) = default;
};

// "Draw.ini" in the tool settings folder.
QString DrawIniFileName();

// What ApplyTypedSize reads besides the edits: the pen size, the canvas unit
// and resolution, and the current layer image's size.
struct TypedSizeInput {
    int32_t Function = dfLine;
    int32_t PenSize = 1;
    uint8_t Unit = UnitDots;
    int32_t Dpi = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    double Length1 = 1.0;  // eLength1 (a blank edit reads 1.0)
    double Length2 = 1.0;  // eLength2
    double Angle = 1.0;  // eAngle (a blank edit reads 1.0)
};

// The typed sizes and their states, as the draw tool window keeps them.
struct TypedSizes {
    int32_t AngleTyped = 0;  // 0 none, 1 typed and pending, 2 applied
    int32_t LengthTyped = 0;  // 0 none or invalid, 1 typed and pending, 2 applied
    bool SizeTyped = false;
    bool SizeApplied = false;
    int32_t Angle = 0;  // integer part of the typed angle, modulo 90
    double LineLength = 0.0;  // typed length in pixels less the pen size
    int32_t CircleSize = 0;
    std::array<int32_t, 2> EllipseSizes {};
    int32_t SquareSide = 0;
    std::array<int32_t, 2> RectangleSizes {};  // width, height
    // Set when the second size edit is to show the first one's value.
    std::optional<double> Length2Shown;
};

// Converts and keeps the typed values of the current function.
void ApplyTypedSize(TypedSizes& sizes, const TypedSizeInput& in);

// The value shown for a length in pixels in the canvas unit; none for an
// unknown unit or a resolution that cannot be divided by.
std::optional<double> LengthInUnit(double pixels, uint8_t unit, int32_t dpi);
// Degrees 0 <= a < 360 of (dx, dy), measured toward +y; 0 for (0, 0).
double SegmentAngle(int64_t dx, int64_t dy);

// Saturating conversion of a real to a 32-bit integer, truncating toward
// zero; NaN gives 0.
int32_t TruncToInt32(double value);
