/*
 * Reads and writes three stitch lines, two spaces and two draw types as integers of an ini file. A
 * read starts from a constructed TStitchSettings, so each line has a valid kind and default pairs
 * before stored values arrive. A line's kind is settled first, because it decides whether a dot
 * and gap are looked up and which pair takes them. Writing uses the same sections and key helpers,
 * so a key changed for one direction must change for the other.
 */
#include "effects/StitchSettings.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {

constexpr int32_t StitchDefaultKinds[3] = { 5, 0, 5 };

QString stitchLineKey(int line)
{
    return QStringLiteral("Line%1").arg(line + 1);
}

QString stitchValueKey(const char* name, int line)
{
    // Counts from zero, while the Line keys count from one: the dot of the first line is "Dot[0]"
    // beside "Line1".
    return QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(line);
}

} // namespace

TStitchPair TStitchLine::DefaultPair(int kind)
{
    switch (kind) {
    case 0:
    case 3:
        return { 3, 1 };
    case 1:
    case 2:
        return { 3, 3 };
    // These zeros lie below StitchValueLow but are not clamped, as reading skips the kinds without
    // a pair.
    default:
        return { 0, 0 };
    }
}

void TStitchLine::SetDefaultPairs()
{
    for (int k = 0; k < KindCount; ++k)
        pair[size_t(k)] = DefaultPair(k);
}

TStitchSettings::TStitchSettings()
{
    for (int i = 0; i < 3; ++i) {
        Line[size_t(i)].kind = StitchDefaultKinds[i];
        Line[size_t(i)].SetDefaultPairs();
    }
}

TStitchSettings ReadStitchSettings(const QString& file)
{
    const platform::TIniFile ini(file);
    TStitchSettings s;
    auto space = [&](const char* key) {
        return std::clamp(ini.ReadInteger(QStringLiteral("Space"), QLatin1String(key), 2), StitchSpaceLow,
            StitchSpaceHigh);
    };
    s.SpaceFirst = space("First");
    s.SpaceSecond = space("Second");
    for (int i = 0; i < 3; ++i) {
        TStitchLine& line = s.Line[size_t(i)];
        const int kind = ini.ReadInteger(QStringLiteral("Kind"), stitchLineKey(i), StitchDefaultKinds[i]);
        // An out-of-range kind gives the line's default, not the nearest kind: 9 on the second
        // line becomes 0, not 5. This must come before Current(), which indexes pair by kind.
        line.kind = kind >= 0 && kind < TStitchLine::KindCount ? kind : StitchDefaultKinds[i];
        if (line.kind >= TStitchLine::PairedKinds)
            continue;
        const TStitchPair d = TStitchLine::DefaultPair(line.kind);
        // Current() is the slot of the kind just read, so a stored dot of 150 for kind 1 ends as
        // 99 in pair[1].
        line.Current().Dot = std::clamp(ini.ReadInteger(QStringLiteral("Value"), stitchValueKey("Dot", i), d.Dot),
            StitchValueLow, StitchValueHigh);
        line.Current().Gap = std::clamp(ini.ReadInteger(QStringLiteral("Value"), stitchValueKey("Gap", i), d.Gap),
            StitchValueLow, StitchValueHigh);
    }
    auto drawType = [&](const char* key) {
        return std::clamp(ini.ReadInteger(QStringLiteral("DrawType"), QLatin1String(key), 0), 0, 1);
    };
    s.DrawTypeFirst = drawType("First");
    s.DrawTypeSecond = drawType("Second");
    return s;
}

bool WriteStitchSettings(const QString& file, const TStitchSettings& s)
{
    platform::TIniFile ini(file);
    ini.WriteInteger(QStringLiteral("Space"), QStringLiteral("First"), s.SpaceFirst);
    ini.WriteInteger(QStringLiteral("Space"), QStringLiteral("Second"), s.SpaceSecond);
    for (int i = 0; i < 3; ++i) {
        const TStitchLine& line = s.Line[size_t(i)];
        ini.WriteInteger(QStringLiteral("Kind"), stitchLineKey(i), line.kind);
        // Besides skipping kinds without a pair, this keeps a negative kind from reaching
        // Current() as an index.
        if (line.kind < 0 || line.kind >= TStitchLine::PairedKinds)
            continue;
        ini.WriteInteger(QStringLiteral("Value"), stitchValueKey("Dot", i), line.Current().Dot);
        ini.WriteInteger(QStringLiteral("Value"), stitchValueKey("Gap", i), line.Current().Gap);
    }
    ini.WriteInteger(QStringLiteral("DrawType"), QStringLiteral("First"), s.DrawTypeFirst);
    ini.WriteInteger(QStringLiteral("DrawType"), QStringLiteral("Second"), s.DrawTypeSecond);
    return ini.UpdateFile();
}

QString StitchSettingsFile()
{
    return UserDezudezFile(QStringLiteral("Stitch.ini"));
}
