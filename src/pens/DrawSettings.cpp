/*
 * Moves the draw tool's settings to and from an ini file, and turns sizes typed in dots, inches or
 * centimetres into pixel sizes for the shape being drawn. Loading and saving use the same sections
 * and keys, so a change to one needs the same change in the other. For typed sizes, ApplyTypedSize
 * branches on the function: a line takes its angle and length, the other shapes their sizes, and
 * flags in TypedSizes keep a value from being applied twice. Two helpers at the end convert pixels
 * back to a unit and measure a segment's angle.
 */
#include "pens/DrawSettings.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <cmath>
#include <limits>

namespace {

const QString SectionDraw = QStringLiteral("Draw");
const QString SectionLineType = QStringLiteral("LineType");
const QString SectionLine = QStringLiteral("Line");
const QString SectionCurve = QStringLiteral("Curve");
const QString SectionFill = QStringLiteral("Fill");
// Shared by three sections: the function under Draw, the line type under Line and under Curve.
const QString KeyType = QStringLiteral("Type");

// The function code is part of the key, as in "Dot" and 2 giving "Dot2", so renumbering the
// functions would attach stored dot settings to other ones.
QString dotKey(const char* prefix, int code)
{
    return QString::fromLatin1(prefix) + QString::number(code);
}

} // namespace

void DrawSettings::LoadSettings(const platform::TIniFile& ini)
{
    Function = ini.ReadInteger(SectionDraw, KeyType, dfLine);
    // A number outside the known functions falls back to the line; the other values are taken as
    // read.
    if (Function < 0 || Function >= DrawFunctionCount)
        Function = dfLine;
    for (int code = 0; code < DrawFunctionCount; ++code) {
        DotSetting& dot = Dots[size_t(code)];
        dot.On = ini.ReadInteger(SectionLineType, dotKey("DS", code), 0);
        dot.Length = ini.ReadInteger(SectionLineType, dotKey("Dot", code), 3);
        dot.Gap = ini.ReadInteger(SectionLineType, dotKey("Gap", code), 1);
    }
    LineTypeLine = ini.ReadInteger(SectionLine, KeyType, ContinuousLine);
    LineTypeCurve = ini.ReadInteger(SectionCurve, KeyType, ContinuousLine);
    CurveInputMode = ini.ReadInteger(SectionCurve, QStringLiteral("Input"), 0);
    Fill = ini.ReadInteger(SectionFill, QStringLiteral("Ok"), 0);
}

void DrawSettings::SaveSettings(platform::TIniFile& ini) const
{
    ini.WriteInteger(SectionDraw, KeyType, Function);
    for (int code = 0; code < DrawFunctionCount; ++code) {
        const DotSetting& dot = Dots[size_t(code)];
        ini.WriteInteger(SectionLineType, dotKey("DS", code), dot.On);
        ini.WriteInteger(SectionLineType, dotKey("Dot", code), dot.Length);
        ini.WriteInteger(SectionLineType, dotKey("Gap", code), dot.Gap);
    }
    ini.WriteInteger(SectionLine, KeyType, LineTypeLine);
    ini.WriteInteger(SectionCurve, KeyType, LineTypeCurve);
    ini.WriteInteger(SectionCurve, QStringLiteral("Input"), CurveInputMode);
    ini.WriteInteger(SectionFill, QStringLiteral("Ok"), Fill);
}

bool DrawSettings::LoadSettings(const QString& fileName)
{
    const platform::TIniFile ini(fileName);
    LoadSettings(ini);
    // The settings have been assigned by now even when this returns false.
    return ini.Loaded();
}

bool DrawSettings::SaveSettings(const QString& fileName) const
{
    platform::TIniFile ini(fileName);
    SaveSettings(ini);
    return ini.UpdateFile();
}

QString DrawIniFileName()
{
    return UserDezudezFile(QStringLiteral("Draw.ini"));
}

// ---- typed sizes -------------------------------------------------------------

int32_t TruncToInt32(double value)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    constexpr double low = double(std::numeric_limits<int32_t>::min());
    constexpr double high = double(std::numeric_limits<int32_t>::max());
    if (value <= low)
        return std::numeric_limits<int32_t>::min();
    if (value >= high)
        return std::numeric_limits<int32_t>::max();
    // In range here, so the cast just drops the fraction toward zero: 2.7 gives 2 and -2.7 gives
    // -2.
    return int32_t(value);
}

namespace {

// A typed value in pixels; `truncDots` takes the integer part on a dots canvas.
double toPixels(double v, const TypedSizeInput& in, bool truncDots)
{
    switch (in.Unit) {
    case UnitInch:
        return v * in.Dpi + 0.5;
    case UnitCm:
        return v * InchPerCm * in.Dpi + 0.5;
    default:
        return truncDots ? std::trunc(v) : v;
    }
}

// One size: stored when its pixels exceed the threshold, else 0 when the
// zero test holds, otherwise left as it was.
void storeSize(int32_t& size, double pixels, double threshold, bool zero)
{
    if (pixels > threshold)
        size = TruncToInt32(pixels);
    else if (zero)
        size = 0;
}

void boundAbove(int32_t& size, int32_t limit)
{
    if (size > limit)
        size = limit;
}

void applyShapeSize(TypedSizes& sizes, const TypedSizeInput& in)
{
    const double s = in.PenSize;
    const double diagonal = std::sqrt(double(in.Width) * in.Width + double(in.Height) * in.Height);
    const bool dots = in.Unit != UnitInch && in.Unit != UnitCm;
    switch (in.Function) {
    case dfCircle:
        // Dots keep their fraction for the comparison here: 5.5 with a pen of 5 passes and is
        // stored as 5, whereas a square truncates first and fails.
        storeSize(sizes.CircleSize, toPixels(in.Length1, in, false), s, in.Length1 == 0.0);
        sizes.Length2Shown = in.Length1;
        // The bound also applies to a size kept from before. A 300 by 400 canvas has a diagonal of
        // 500, so the limit is 250.
        boundAbove(sizes.CircleSize, TruncToInt32(diagonal * 0.5));
        break;
    case dfEllipse:
        storeSize(sizes.EllipseSizes[0], toPixels(in.Length1, in, true), s / 2, std::trunc(in.Length1) == 0.0);
        storeSize(sizes.EllipseSizes[1], toPixels(in.Length2, in, true), s / 2, std::trunc(in.Length2) == 0.0);
        boundAbove(sizes.EllipseSizes[0], TruncToInt32(diagonal));
        boundAbove(sizes.EllipseSizes[1], TruncToInt32(diagonal));
        break;
    case dfSquare:
        storeSize(sizes.SquareSide, toPixels(in.Length1, in, true), s, std::trunc(in.Length1) == 0.0);
        sizes.Length2Shown = in.Length1;
        boundAbove(sizes.SquareSide, in.Width);
        boundAbove(sizes.SquareSide, in.Height);
        break;
    case dfRectangle: {
        // In inches or centimetres just an exact 0 clears a side; a fraction too small to pass the
        // threshold keeps the old one. In dots, 0.4 already counts as zero.
        const auto isZero = [dots](double v) { return dots ? std::trunc(v) == 0.0 : v == 0.0; };
        storeSize(sizes.RectangleSizes[0], toPixels(in.Length1, in, true), s, isZero(in.Length1));
        storeSize(sizes.RectangleSizes[1], toPixels(in.Length2, in, true), s, isZero(in.Length2));
        boundAbove(sizes.RectangleSizes[0], in.Width);
        boundAbove(sizes.RectangleSizes[1], in.Height);
        break;
    }
    default:
        // Other functions leave SizeApplied unset, so the typed size stays pending.
        return;
    }
    sizes.SizeApplied = true;
}

void applyLineValues(TypedSizes& sizes, const TypedSizeInput& in)
{
    // State 1 is a typed value still to be taken and 2 one that has been, so a repeated call
    // changes nothing.
    if (sizes.AngleTyped == 1) {
        // The remainder keeps the sign of the typed angle: 135 gives 45 and -100 gives -10.
        sizes.Angle = TruncToInt32(in.Angle) % 90;
        sizes.AngleTyped = 2;
    }
    if (sizes.LengthTyped == 1) {
        double length = in.Length1;
        if (in.Unit == UnitInch)
            length = in.Length1 * in.Dpi;
        else if (in.Unit == UnitCm)
            length = in.Length1 * InchPerCm * in.Dpi;
        // The pen's size comes off the typed length, so 100 pixels with a pen of 10 give 90.
        // Exactly 0 is still accepted; below that the typed state is dropped and LineLength keeps
        // its old value.
        length -= in.PenSize;
        if (length < 0) {
            sizes.LengthTyped = 0;
        } else {
            const double diagonal = std::sqrt(double(in.Width) * in.Width + double(in.Height) * in.Height);
            sizes.LineLength = std::min(length, diagonal);
            sizes.LengthTyped = 2;
        }
    }
}

} // namespace

void ApplyTypedSize(TypedSizes& sizes, const TypedSizeInput& in)
{
    // Cleared on each call, even one that applies nothing; just the circle and the square set it
    // again.
    sizes.Length2Shown.reset();
    if (in.Function == dfLine) {
        applyLineValues(sizes, in);
        return;
    }
    if (sizes.SizeTyped && !sizes.SizeApplied)
        applyShapeSize(sizes, in);
}

std::optional<double> LengthInUnit(double pixels, uint8_t unit, int32_t dpi)
{
    switch (unit) {
    case UnitDots:
        return pixels;
    case UnitInch:
        // Guards the division; dots need no resolution and are returned above whatever dpi is.
        if (dpi <= 0)
            return std::nullopt;
        return pixels / dpi;
    case UnitCm:
        if (dpi <= 0)
            return std::nullopt;
        return pixels / dpi * 2.54;
    default:
        return std::nullopt;
    }
}

double SegmentAngle(int64_t dx, int64_t dy)
{
    if (dx == 0 && dy == 0)
        return 0.0;
    double a = std::atan2(double(dy), double(dx));
    // atan2 gives negative angles for a negative dy; a full turn brings them above 180 degrees, so
    // (0, -1) becomes 270 instead of -90.
    if (dy < 0)
        a += 2 * M_PI;
    return a * 180.0 / M_PI;
}
