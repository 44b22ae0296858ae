// The program's wiring: what the frame and the models reach through hooks,
// set once before the frame is made.
#pragma once

// Fills FrameTools with the tool windows of this build (shortcut set, pen
// window, palette window) and installs the document hosts.
void WireProgram();
