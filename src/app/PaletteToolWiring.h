// The palette window, the colour change tool and the draw tool joined to
// the program: the tool palette's forms of tools 3 and 9, the palette
// window's links to the tool palette and the pen window, and the frame's
// calls into the palette window.
#pragma once

void WirePaletteTools();
