// The move/copy tool's settings file "MoveCopy.ini": copy or move, the type
// (only Normal and the three mirrors are kept) and the last rotation angle.
#pragma once

#include <QString>
#include <cstdint>

struct TMoveCopySettings {
    bool Move = false;
    uint8_t Type = 0;  // 0..3
    float BeforeDeg = 0;  // degrees

    // Missing, unreadable or out-of-range values give the defaults.
    void Load(const QString& fileName);
    // The angle is written truncated toward zero; false when the file could
    // not be replaced.
    bool Save(const QString& fileName) const;
};

// "MoveCopy.ini" in the user's tool-settings folder.
QString MoveCopyIniFileName();
