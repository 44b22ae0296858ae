/*
 * Reads the autosave interval; a value out of bounds is replaced, not clamped, so 90 gives 5
 * rather than 60.
 */
#include "viewer/AutosaveMinutes.h"

#include "platform/IniFile.h"

int AutosaveMinutesOf(const platform::TIniFile& status)
{
    constexpr int Fallback = 5, Least = 1, Most = 60;
    const int minutes = status.ReadInteger(QStringLiteral("AutoSave"), QStringLiteral("Min"), Fallback);
    return minutes >= Least && minutes <= Most ? minutes : Fallback;
}
