// Where the colour-way windows open: the part of the frame's workspace the
// tool windows standing at its left and right leave free, so that the tool
// palette, the Color Combo bar and the overview, pen and palette windows
// stay in sight and in reach. It is at most the frame's width less 267
// pixels wide. The windows place themselves so at every opening; the tool
// windows' places know nothing of them (TToolWindowPlaces::PlacesItself).
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

// The free part of the frame (outer rectangle, screen coordinates).
// Without a shown workspace, the frame's client area beside the tool
// palette (`paletteWidth`; none or below 0: a column of its usual width).
QRect FreeFramePlace(const std::function<int()>& paletteWidth);

// The thickest frame the window manager drew round the tool windows shown:
// the frame a window not yet on screen will get.
QMargins ToolWindowFrame();

// Moves and sizes `window` so that its frame fills the free part, no
// smaller than its minimum size.
void PlaceInFreeFramePart(QWidget& window, const std::function<int()>& paletteWidth);
