// The palette window's "arrange by use" commands on the active document:
// they run the palette reordering, tell the user of a failure, and after a
// run choose the first sorted entry in the palette window's grid.
#pragma once

#include "colour_controls/PaletteReorder.h"

// See ArrangePaletteByUsage, ArrangeImagePaletteByUsage and
// ArrangeLayersPaletteByUsage. True when the run succeeded.
bool PaletteArrangeByUsage(bool saveUndo, TColorMap* oldToNew = nullptr, TColorMap* duplicates = nullptr);
bool PaletteArrangeImageByUsage(TColorMap* oldToNew = nullptr);
bool PaletteArrangeLayersByUsage(TColorMap* oldToNew = nullptr, TColorMap* duplicates = nullptr);
