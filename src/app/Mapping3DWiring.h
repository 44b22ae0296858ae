// The 3D mapping tool's part of the program's wiring: tool 26's window, the
// canvas's 3D hook (freeing, scaling and measuring its TData3D), the
// ".t3d" routes of the design files, and the palette window's one-colour
// fabric.
#pragma once

#include <cstdint>

void WireMapping3DTool();
// A palette cell clicked while the tool is open: the fabric window makes a
// one-colour fabric when its button is down. colour: blue in the low byte.
void MakeOneColorPatternInTool(uint32_t colour);
