// The stipple tool's settings in "Stipple.ini": type, largest and smallest
// dot, the two gaps, the angle in degrees and, in its own section, the
// chosen colours. Values read from the file are held to the window's ranges.
#pragma once

#include <QString>
#include <cstdint>

enum TStippleType : int32_t { stLine = 0, stCircle = 1, stRectangle = 2, stPattern = 3 };

constexpr int32_t StippleSizeLow = 1, StippleSizeHigh = 100;
constexpr int32_t StippleGapLow = 1, StippleGapHigh = 999;
constexpr int32_t StippleAngleLow = -360, StippleAngleHigh = 360;

struct TStippleSettings {
    int32_t Type = stLine;
    int32_t SizeMax = 10;
    int32_t SizeMin = 1;
    int32_t GapHorz = 20;
    int32_t GapVert = 20;
    double Degree = 0;
};

TStippleSettings ReadStippleSettings(const QString& file);
bool WriteStippleSettings(const QString& file, const TStippleSettings& settings);
QString StippleSettingsFile();

// The angle box's reading of its text: a whole number in -360..360, else
// none (the box then shows "0").
bool StippleAngleOf(const QString& text, int32_t& degrees);
