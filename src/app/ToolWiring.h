// The tool palette's part of the program's wiring.
#pragma once

// Makes the tool palette one of the frame's tool windows, answers the
// document windows' calls to it, hands it the shortcut set's commands and
// the palette window's colour events. Runs after the frame's own wiring set
// its factories, before the frame is made.
void WireToolPalette();
