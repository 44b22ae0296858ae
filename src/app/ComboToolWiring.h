// The colour combo tool joined to the tool palette (tool 19).
#pragma once

void WireComboTool();

// The colour-way editor of the active combo tool is open: the palette window
// edits its working palette, not the design's.
bool ColorWayEditorOpen();
// The palette window changed an entry of the editor's working palette.
void ColorWayEditorColorChanged();
// A left press on the palette window's grid starts a drag to the editor.
void StartColorWayPaletteDrag();
