/*
 * Keeps the tool's choices between sessions as integers in an INI file, with the same range checks
 * on reading and on writing, so a value outside its range becomes 0 in either direction.
 */
#include "selection/MoveCopySettings.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <cmath>

namespace {

const QString SectionMoveCopy = QStringLiteral("MoveCopy");
const QString SectionRotate = QStringLiteral("Rotate");

// An angle beyond a few turns is no angle the tool wrote.
constexpr int MaxBeforeDeg = 3600;

} // namespace

void TMoveCopySettings::Load(const QString& fileName)
{
    const platform::TIniFile ini(fileName);
    Move = ini.ReadInteger(SectionMoveCopy, QStringLiteral("State"), 0) != 0;
    const int type = ini.ReadInteger(SectionMoveCopy, QStringLiteral("Type"), 0);
    Type = type >= 0 && type <= 3 ? uint8_t(type) : 0;
    const int degrees = ini.ReadInteger(SectionRotate, QStringLiteral("BeforeDeg"), 0);
    BeforeDeg = degrees >= -MaxBeforeDeg && degrees <= MaxBeforeDeg ? float(degrees) : 0.0f;
}

bool TMoveCopySettings::Save(const QString& fileName) const
{
    platform::TIniFile ini(fileName);
    ini.WriteInteger(SectionMoveCopy, QStringLiteral("State"), Move ? 1 : 0);
    // A rotation or bend type (4 to 6) is stored as 0, so the next Load gives the plain copy.
    ini.WriteInteger(SectionMoveCopy, QStringLiteral("Type"), Type >= 1 && Type <= 3 ? Type : 0);
    // Infinity and NaN become 0 here, and the range test precedes the cast because converting an
    // unrepresentable float to int is undefined. An angle of -12.7 is stored as -12.
    const float degrees = std::isfinite(BeforeDeg) ? std::trunc(BeforeDeg) : 0.0f;
    ini.WriteInteger(SectionRotate, QStringLiteral("BeforeDeg"),
        degrees >= -MaxBeforeDeg && degrees <= MaxBeforeDeg ? int(degrees) : 0);
    return ini.UpdateFile();
}

QString MoveCopyIniFileName()
{
    return UserDezudezFile(QStringLiteral("MoveCopy.ini"));
}
