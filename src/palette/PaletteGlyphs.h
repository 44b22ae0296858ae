// The pictures of the palette window's buttons (its tool bar, the colour
// library panel's two toggles) and of the After Processing file list's
// buttons, drawn in code on a 16 x 16 grid.
#pragma once

#include <QIcon>

enum class TPaletteGlyph { Editor, Library, File, Chart, Protect, Rearrange, ColourGuide, DisplayLibrary,
    ClearList, DeleteEntry };

QIcon PaletteGlyph(TPaletteGlyph glyph);
