/*
 * Loads and saves the stipple settings and parses the angle box's text. Reading forces each value
 * into the window's range, so a hand-edited or missing file still gives usable settings.
 */
#include "effects/StippleSettings.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cmath>

TStippleSettings ReadStippleSettings(const QString& file)
{
    const platform::TIniFile ini(file);
    TStippleSettings s;
    const int type = ini.ReadInteger(QStringLiteral("Type"), QStringLiteral("typ"), stLine);
    // An unknown type falls back to line instead of the nearest value: 7 becomes stLine, not
    // stPattern.
    s.Type = type >= stLine && type <= stPattern ? type : stLine;
    s.SizeMax = std::clamp(ini.ReadInteger(QStringLiteral("SizeMax"), QStringLiteral("s_max"), 10), StippleSizeLow,
        StippleSizeHigh);
    // SizeMax must be read first, as it is the upper limit here: a file with 5 as largest and 8 as
    // smallest gives 5 for both.
    s.SizeMin = std::clamp(ini.ReadInteger(QStringLiteral("SizeMin"), QStringLiteral("s_min"), 1), StippleSizeLow,
        s.SizeMax);
    s.GapHorz = std::clamp(ini.ReadInteger(QStringLiteral("GabHor"), QStringLiteral("g_hor"), 20), StippleGapLow,
        StippleGapHigh);
    s.GapVert = std::clamp(ini.ReadInteger(QStringLiteral("GabVer"), QStringLiteral("g_ver"), 20), StippleGapLow,
        StippleGapHigh);
    const double degree = ini.ReadFloat(QStringLiteral("Degree"), QStringLiteral("deg"), 0);
    // NaN would pass through the clamp unchanged, so it is caught first; infinity becomes 0 as
    // well, not 360.
    s.Degree = std::isfinite(degree) ? std::clamp(degree, double(StippleAngleLow), double(StippleAngleHigh)) : 0;
    return s;
}

// Writes the values as given, without clamping. Sections and keys must stay spelled as in
// ReadStippleSettings, "GabHor" included, or saved values would be read as defaults.
bool WriteStippleSettings(const QString& file, const TStippleSettings& s)
{
    platform::TIniFile ini(file);
    ini.WriteInteger(QStringLiteral("SizeMax"), QStringLiteral("s_max"), s.SizeMax);
    ini.WriteInteger(QStringLiteral("SizeMin"), QStringLiteral("s_min"), s.SizeMin);
    ini.WriteInteger(QStringLiteral("GabHor"), QStringLiteral("g_hor"), s.GapHorz);
    ini.WriteInteger(QStringLiteral("GabVer"), QStringLiteral("g_ver"), s.GapVert);
    ini.WriteFloat(QStringLiteral("Degree"), QStringLiteral("deg"), s.Degree);
    ini.WriteInteger(QStringLiteral("Type"), QStringLiteral("typ"), s.Type);
    return ini.UpdateFile();
}

QString StippleSettingsFile()
{
    return UserDezudezFile(QStringLiteral("Stipple.ini"));
}

// Surrounding blanks are accepted, so " 45 " gives 45. Empty text, "45.5" and "361" return false
// and leave degrees untouched.
bool StippleAngleOf(const QString& text, int32_t& degrees)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < StippleAngleLow || value > StippleAngleHigh)
        return false;
    degrees = value;
    return true;
}
