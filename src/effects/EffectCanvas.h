// The settings-only effect tools (smooth, stitch, stipple) leave the canvas
// painting with its plain pen while they are open: strokes on the active
// canvas run through the canvas's plain colour span writer.
#pragma once

// Lets the active canvas stroke while the tool is the active one.
void KeepCanvasPen(int toolId);
// Ends that again (only when the canvas still strokes for this tool).
void ReleaseCanvasPen(int toolId);
// Repaints the active canvas's view.
void RepaintCanvasView();
