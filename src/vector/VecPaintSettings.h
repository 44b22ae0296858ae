// What one renderer tells the object painter: how document points map to
// the target's pixels, which road it takes and what the target holds.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>

struct TVecPaintSettings {
    // A document point (x, y) lands on ((x - ScrollX) * ZoomIn / ZoomOut -
    // OriginX, likewise y), rounded down (so that every tile of a render
    // places a point alike).
    int32_t ZoomIn = 1;
    int32_t ZoomOut = 1;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    // Selected objects are drawn moved by (MoveDX, MoveDY) document pixels
    // while a selection is being moved.
    bool MovingSelection = false;
    int32_t MoveDX = 0;
    int32_t MoveDY = 0;
    // Plain lines: no smoothing, pen widths rounded to whole pixels (at
    // least one), custom dashes as pixel runs.
    bool SpeedRoad = false;
    // The document switch that turns smoothing off for every object.
    bool NoSmoothing = false;
    // 1: mirror copies about the vertical line x = MirrorAxis, 2: about the
    // horizontal line y = MirrorAxis (document pixels); 0 none.
    int MirrorMode = 0;
    int32_t MirrorAxis = -1;
    // An 8-bit target: colours become the index of their exact palette
    // entry, else of the nearest one, and nothing is smoothed. None: a
    // colour target. PaletteCount above 0 marks an index target even
    // without a palette: nothing is smoothed there.
    const kit::RgbQuad* Palette = nullptr;
    int PaletteCount = 0;
    // The screen: an object whose outline is being dragged (PatternSuspended)
    // shows its plain fill instead of its pattern until the drag ends.
    bool PlainWhileSuspended = false;
    // Printing: a solid pen is drawn as the dash pattern {10, 0}.
    bool SolidAsDash = false;
    // Lines go to the target as strokes; else as filled outlines, which
    // tiles of one render join without seams.
    bool NativeStrokes = false;
    // The overview: pen widths truncated to whole pixels, at least one.
    bool TruncatedPens = false;
    // Printing and rasterising: a gradient fill puts the clip in force
    // before it back; on the screen it leaves the target unclipped.
    bool RestoreClipAfterFill = false;
    // The design's size in pixels where the renderer knows it (0: not
    // known): an open arrow head at a line's end is drawn only within it.
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
};
