/*
 * Loads and stores the scratch tool's four numbers through an ini file. Reading clamps each value
 * on its way in; writing puts the numbers down as given and returns the result of the file update,
 * so the ranges are enforced on the read side.
 */
#include "effects/ScratchSettings.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {

int32_t heldScratchValue(int v, int32_t low, int32_t high)
{
    return std::clamp<int32_t>(v, low, high);
}

const QString ScratchSection = QStringLiteral("Value");

} // namespace

TScratchSettings ReadScratchSettings(const QString& file)
{
    const platform::TIniFile ini(file);
    TScratchSettings s;
    s.Angle = heldScratchValue(ini.ReadInteger(ScratchSection, QStringLiteral("Angle"), 0), ScratchAngleRange.Low,
        ScratchAngleRange.High);
    s.Density = heldScratchValue(ini.ReadInteger(ScratchSection, QStringLiteral("Density"), 3),
        ScratchDensityRange.Low, ScratchDensityRange.High);
    // The low end is 0 rather than ScratchLengthRange.Low, so a stored 0 stays 0, while -4 becomes
    // 0 and 80 becomes 50.
    s.Length = heldScratchValue(ini.ReadInteger(ScratchSection, QStringLiteral("Length"), 3), 0,
        ScratchLengthRange.High);
    s.Width = heldScratchValue(ini.ReadInteger(ScratchSection, QStringLiteral("Width"), 3), ScratchWidthRange.Low,
        ScratchWidthRange.High);
    return s;
}

bool WriteScratchSettings(const QString& file, const TScratchSettings& s)
{
    platform::TIniFile ini(file);
    ini.WriteInteger(ScratchSection, QStringLiteral("Angle"), int(s.Angle));
    ini.WriteInteger(ScratchSection, QStringLiteral("Density"), s.Density);
    ini.WriteInteger(ScratchSection, QStringLiteral("Length"), s.Length);
    ini.WriteInteger(ScratchSection, QStringLiteral("Width"), s.Width);
    return ini.UpdateFile();
}

QString ScratchSettingsFile()
{
    return UserDezudezFile(QStringLiteral("Scratch.ini"));
}
