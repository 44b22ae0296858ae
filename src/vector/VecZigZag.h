// Zigzag lines: each selected path is replaced by a cubic path whose anchors
// lie alternately on either side of it at equal arc-length intervals, as a
// smooth wave, a straight zigzag or a chain of loops. Previews start from
// saved copies of the selection every time, so they do not add up; the
// whole zigzag is one undo step, and a cancelled one leaves no redo.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <cstdint>

class VQVectorUndo;

enum TZigZagType : int32_t {
    ZigZagSmooth = 0,
    ZigZagCorner = 1,
    ZigZagFlower = 2,
};

// What BeginZigZag found among the selected objects.
enum TZigZagSelection : int32_t {
    ZigZagNothing = -1,
    ZigZagAllOpen = 0,
    ZigZagAllClosed = 1,
    ZigZagMixed = 2,
};

// The segment count a selection takes: at least 4 unless all open (then at
// least 0), and even when all closed.
int ZigZagSegmentRule(int count, int selectionState);

class TVecZigZag {
public:
    TVecZigZag(TVecList& list, int32_t layerKey, VQVectorUndo* undo, int imageWidth, int imageHeight);

    // A selection of paths only, no closed one narrower or lower than 3
    // pixels.
    bool CanZigZag() const;
    // Saves copies of the selected objects and records one undo bundle of
    // modify steps; 0 without a selection or when a text was met.
    int BeginZigZag(int32_t& selectionState);
    // Restores the saved copies and zigzags the selection with these
    // values; returns the area to repaint (the previous one when larger).
    TileRect ApplyZigZagPreview(int count, int type, double size);
    // Keeps the last preview, or undoes the zigzag leaving no redo. A
    // preview with a point beyond what the design's reader takes is undone
    // as well: false then, when it was to be kept.
    bool EndZigZag(bool keep);
    bool RestoreZigZagCopies();
    bool Active() const { return hasCopies_; }

    // Rebuilds one object's path: count + 1 pieces when open, an even
    // count when closed; size is the offset in pixels.
    static void ZigZagObject(TVecData& object, int count, double factor, int type, double size);

    TVecList ZigZagCopies;
    TileRect ZigZagLastRect {};
    uint8_t ZigZagFirstPreview = 1;

private:
    bool takes(const TVecData& object) const;

    TVecList& list_;
    int32_t layerKey_;
    VQVectorUndo* undo_;
    int width_, height_;
    bool hasCopies_ = false;
};
