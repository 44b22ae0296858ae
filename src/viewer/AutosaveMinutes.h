// How often the autosave runs, as "status.ini" [AutoSave] "Min" gives it:
// one rule for the start, the frame's re-reading and the Environment dialog.
#pragma once

namespace platform {
class TIniFile;
}

// Minutes between autosaves: 1 to 60, as the Environment dialog offers;
// any other value (or none) reads as 5.
int AutosaveMinutesOf(const platform::TIniFile& status);
