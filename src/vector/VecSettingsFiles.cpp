/*
 * Loads and saves the spray, text and arrow settings of the vector tools as ini files. Each reader
 * gives every value a fallback, so it returns usable settings even when keys are absent. Each
 * writer uses the same sections and keys as its reader, so a key must be changed in both. Reading
 * text settings also depends on the panel's state, since a stored font or item may not be
 * available there.
 */
#include "vector/VecSettingsFiles.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace {

const QString Outline = QStringLiteral("OutLine");
const QString Spray = QStringLiteral("Spray");
const QString Motive = QStringLiteral("Motive");
const QString Text = QStringLiteral("Text");
const QString Arrow = QStringLiteral("Arrow");

// A float written with either decimal separator.
double readFloat(const platform::TIniFile& ini, const QString& section, const QString& key, double fallback)
{
    // A missing key reads as an empty string, which fails to convert just as bad text does, so
    // both end in the fallback. "2,5" gives 2.5, while "1,234.5" turns into "1.234.5" and is
    // refused.
    const QString text = ini.ReadString(section, key, QString()).trimmed();
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : fallback;
}

// An item index; negative, or "Other" (0) without a custom value, is the
// default item.
int readItem(const platform::TIniFile& ini, const QString& key, int fallback, bool custom)
{
    const int item = ini.ReadInteger(Text, key, fallback);
    // With a fallback of 7, a stored 0 gives 7 without a custom value and stays 0 with one.
    return item < 0 || (item == 0 && !custom) ? fallback : item;
}

QString pickFont(const QString& stored, const TTextPanelState& panel)
{
    // Case is ignored, and what is returned is the list's own spelling: a stored "ARIAL" finds the
    // item "Arial".
    const QString face = panel.Fonts.contains(stored, Qt::CaseInsensitive) ? stored : panel.DefaultGuiFont;
    // Names are the outer loop so that the first choice wins wherever it stands in the list. If
    // neither name is listed, the result is empty.
    for (const QString& name : { face, panel.ProgramFont })
        for (const QString& font : panel.Fonts)
            if (font.compare(name, Qt::CaseInsensitive) == 0)
                return font;
    return QString();
}

} // namespace

TSpraySettings ReadSpraySettings(const QString& fileName, const TSpraySettings& current)
{
    const platform::TIniFile ini(fileName);
    // Starting from current matters only for the one of CountEdit and CmEdit that is not read
    // below. Every other field is overwritten, and a missing key gives the default, not the
    // current value.
    TSpraySettings s = current;
    const TSpraySettings defaults;
    s.OutlineCount = readFloat(ini, Outline, QStringLiteral("edCount"), defaults.OutlineCount);
    s.OutlineMargin = readFloat(ini, Outline, QStringLiteral("edMargin"), defaults.OutlineMargin);
    s.ShapeCombo = ini.ReadInteger(Spray, QStringLiteral("ShapeCombo"), defaults.ShapeCombo);
    s.PositionCombo = ini.ReadInteger(Spray, QStringLiteral("PositionCombo"), defaults.PositionCombo);
    // This must be read before the branch below, which it steers. A missing key counts as on.
    s.UseCount = ini.ReadInteger(Spray, QStringLiteral("rzcbUseCount"), 1) != 0;
    if (s.UseCount)
        s.CountEdit = readFloat(ini, Spray, QStringLiteral("CountEdit"), defaults.CountEdit);
    else
        s.CmEdit = readFloat(ini, Spray, QStringLiteral("CmEdit"), defaults.CmEdit);
    s.MotiveMode = ini.ReadInteger(Motive, QStringLiteral("MotiveModeComboBox"), defaults.MotiveMode);
    s.MotiveCount = readFloat(ini, Motive, QStringLiteral("eMotiveCount"), defaults.MotiveCount);
    s.MotiveGap = readFloat(ini, Motive, QStringLiteral("eMotiveGap"), defaults.MotiveGap);
    s.MotiveProportion = readFloat(ini, Motive, QStringLiteral("eMotiveProportion"), defaults.MotiveProportion);
    s.MotiveCurveConti = ini.ReadInteger(Motive, QStringLiteral("cbMotiveCurveConti"), 0) != 0;
    return s;
}

bool WriteSpraySettings(const QString& fileName, const TSpraySettings& s)
{
    platform::TIniFile ini(fileName);
    ini.WriteFloat(Outline, QStringLiteral("edCount"), s.OutlineCount);
    ini.WriteFloat(Outline, QStringLiteral("edMargin"), s.OutlineMargin);
    ini.WriteInteger(Spray, QStringLiteral("ShapeCombo"), s.ShapeCombo);
    ini.WriteInteger(Spray, QStringLiteral("PositionCombo"), s.PositionCombo);
    ini.WriteInteger(Spray, QStringLiteral("rzcbUseCount"), s.UseCount ? 1 : 0);
    // The branch mirrors the one in ReadSpraySettings, so the value written is the one that will
    // be read back.
    if (s.UseCount)
        ini.WriteFloat(Spray, QStringLiteral("CountEdit"), s.CountEdit);
    else
        ini.WriteFloat(Spray, QStringLiteral("CmEdit"), s.CmEdit);
    ini.WriteInteger(Motive, QStringLiteral("MotiveModeComboBox"), s.MotiveMode);
    ini.WriteFloat(Motive, QStringLiteral("eMotiveCount"), s.MotiveCount);
    ini.WriteFloat(Motive, QStringLiteral("eMotiveGap"), s.MotiveGap);
    ini.WriteFloat(Motive, QStringLiteral("eMotiveProportion"), s.MotiveProportion);
    ini.WriteInteger(Motive, QStringLiteral("cbMotiveCurveConti"), s.MotiveCurveConti ? 1 : 0);
    // The caller learns of success only through this result, taken after the last key is set.
    return ini.UpdateFile();
}

TTextSettings ReadTextSettings(const QString& fileName, const TTextPanelState& panel)
{
    const platform::TIniFile ini(fileName);
    TTextSettings s;
    // Without a file the first choice is the default GUI font, but a file that merely lacks the
    // key gives the program font.
    const QString stored = ini.Loaded() ? ini.ReadString(Text, QStringLiteral("FontNameBox"), panel.ProgramFont)
                                        : panel.DefaultGuiFont;
    s.FontName = pickFont(stored, panel);
    // The font is chosen before this return, so a missing file still gives a listed font where
    // possible. The other fields keep their struct defaults.
    if (!ini.Loaded())
        return s;
    // The fallbacks 7, 6 and 6 repeat the defaults of TTextSettings and must stay equal to them,
    // or a missing key would give another result than a missing file.
    s.FontSize = readItem(ini, QStringLiteral("FontSizeComboBox"), 7, panel.CustomSize);
    // A negative style is raised to 0.
    s.FontStyle = std::max(0, ini.ReadInteger(Text, QStringLiteral("FontStyleBox"), 0));
    s.WidthGap = readItem(ini, QStringLiteral("WidthGapComboBox"), 6, panel.CustomWidthGap);
    s.HeightGap = readItem(ini, QStringLiteral("HeightGapComboBox"), 6, panel.CustomHeightGap);
    s.Antialiasing = ini.ReadInteger(Text, QStringLiteral("cbTextAntialiasing"), 0) != 0;
    return s;
}

bool WriteTextSettings(const QString& fileName, const TTextSettings& s)
{
    platform::TIniFile ini(fileName);
    ini.WriteString(Text, QStringLiteral("FontNameBox"), s.FontName);
    ini.WriteInteger(Text, QStringLiteral("FontSizeComboBox"), s.FontSize);
    ini.WriteInteger(Text, QStringLiteral("FontStyleBox"), s.FontStyle);
    ini.WriteInteger(Text, QStringLiteral("WidthGapComboBox"), s.WidthGap);
    ini.WriteInteger(Text, QStringLiteral("HeightGapComboBox"), s.HeightGap);
    // Stored as 1 or 0, though the reader takes any number other than 0 as on.
    ini.WriteInteger(Text, QStringLiteral("cbTextAntialiasing"), s.Antialiasing ? 1 : 0);
    return ini.UpdateFile();
}

TArrowSettings ReadArrowSettings(const QString& fileName)
{
    const platform::TIniFile ini(fileName);
    TArrowSettings s;
    // Each fallback is the field's own value from the fresh struct, so the arrow defaults are kept
    // in one place.
    s.Fill = ini.ReadBool(Arrow, QStringLiteral("Fill"), s.Fill);
    s.Both = ini.ReadBool(Arrow, QStringLiteral("Both"), s.Both);
    // Limits are applied after reading, so an edited file cannot bring in a value out of range: a
    // WidthScale of 0 becomes 1 and 99 becomes 30.
    s.WidthScale = std::clamp(ini.ReadInteger(Arrow, QStringLiteral("WidthScale"), s.WidthScale), 1, 30);
    s.Width = std::clamp(ini.ReadInteger(Arrow, QStringLiteral("Width"), s.Width), 1, 50);
    s.Height = std::clamp(ini.ReadInteger(Arrow, QStringLiteral("Height"), s.Height), 1, 50);
    return s;
}

bool WriteArrowSettings(const QString& fileName, const TArrowSettings& s)
{
    platform::TIniFile ini(fileName);
    ini.WriteBool(Arrow, QStringLiteral("Fill"), s.Fill);
    ini.WriteBool(Arrow, QStringLiteral("Both"), s.Both);
    // Sizes are written as given; the limits are applied when they are read back.
    ini.WriteInteger(Arrow, QStringLiteral("WidthScale"), s.WidthScale);
    ini.WriteInteger(Arrow, QStringLiteral("Width"), s.Width);
    ini.WriteInteger(Arrow, QStringLiteral("Height"), s.Height);
    return ini.UpdateFile();
}
