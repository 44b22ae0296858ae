// The design palette a new design takes when the palette file "Dezudez.fcr"
// cannot be read.
#pragma once

class TPalette;

// A fixed 256-entry table: entries 0 and 2 black, 1 and 255 white, entries
// 3 to 254 a cube of 6 reds x 7 greens x 6 blues (red slowest).
void SetBuiltInDesignPalette(TPalette& palette);
