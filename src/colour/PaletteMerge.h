// Merging a palette file's colours into a design's palette: the loaded
// entries from 2 on follow the design's use colour. The grid ends at entry
// 251, so nothing is ever written past it.
#pragma once

class TPalette;

// Copies loaded entries 2, 3, ... to design entries UseColor + 1, + 2, ...
// and raises the design's ColorCount to cover them; UseColor is kept.
// Returns the number of entries copied.
int MergePalette(TPalette& design, const TPalette& loaded);
