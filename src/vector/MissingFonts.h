// The check of a design's rich texts for faces that are not installed, run
// after objects were read and before they are written: the user is asked
// (through the message handler) whether to show such glyphs with the
// substitute face, and at saving whether to keep that face for good.
#pragma once

#include "vector/VecData.h"

class TGetVectorFontName;

// The installed vector fonts, read once for the run.
const TGetVectorFontName& InstalledVectorFonts();

// Lays every text of the list out again and runs the check; with quiet set
// (an autosave) nobody is asked and the glyphs stay as they are marked.
// False when the user refused the substitute on reading.
bool CheckTextFonts(TVecList& list, bool beforeSave, uint8_t& fontsSubstituted, bool quiet);
