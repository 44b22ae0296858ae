// What the palette window and the colour change tool do to the active
// canvas beyond its history: push palette colours into the layers, switch
// the protect mode, collect the colours in use, and the repeat state. Each
// is a no-op without an active canvas.
#pragma once

#include "imaging/TileRect.h"

#include <cstdint>

class TColorSelector;
class TMainImageForm;
class TPalette;
class TUnionBitmap;

// The active canvas, or none.
TMainImageForm* ActiveCanvas();
// Bits per pixel of the active canvas's current layer image; 0 without one.
int CanvasBitsPerPixel();
TUnionBitmap* CanvasImage();
TUnionBitmap* CanvasLayerMask();
TPalette* CanvasPalette();

// The 256 colours of the canvas palette into every layer bitmap.
void CanvasApplyPaletteToLayers();
// The colour of the palette window's chosen entry into the layered view
// (and the vector objects, once there are any).
void CanvasChangeUseColor(int index);
// The canvas's protect-colour mode, and switching it (with a repaint).
bool CanvasProtect();
void CanvasSetProtect(bool on);
// Adds to the selector every palette entry used under the work-area
// selection, or in the whole image without one (8-bit images).
void CanvasCollectUsedColors(TColorSelector& selector);
// Adds every entry that occurs under the work-area mask.
void CanvasCollectMaskedColors(TColorSelector& selector);
// Drops the rectangle tracker the canvas view paints over the design.
void CanvasRemoveRectTracker();
// The canvas shows its repeat on the current layer.
bool CanvasRepeatOnCurrentLayer();
// Carries the last change over the repeat / refreshes the repeat preview.
void CanvasDrawRepeat(bool mask, bool repaint, bool propagate);
// The rectangle grown by the repeat tile around it.
TileRect CanvasRepeatUpdateRect(const TileRect& rect);
