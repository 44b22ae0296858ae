// The scratch tool's four settings in "Scratch.ini" (section "Value"), held
// to the ranges of the tool's edits whatever the file says.
#pragma once

#include "effects/ScratchPass.h"

#include <QString>

struct TScratchRange {
    int32_t Low, High;
};
constexpr TScratchRange ScratchAngleRange { 0, 179 };
constexpr TScratchRange ScratchDensityRange { 1, 5 };
constexpr TScratchRange ScratchLengthRange { 1, 50 };
constexpr TScratchRange ScratchWidthRange { 1, 30 };

// A missing file or key gives 0, 3, 3, 3; a value outside its edit's range
// is held to it (Length keeps 0, which its edit shows before any change).
TScratchSettings ReadScratchSettings(const QString& file);
bool WriteScratchSettings(const QString& file, const TScratchSettings& settings);
QString ScratchSettingsFile();
