// The vector state one document window keeps for the engine and the vector
// tool window: both read and write it through the window, so switching the
// active window switches the whole state at once.
#pragma once

#include <cstdint>

struct TVecDocumentState {
    uint8_t VecFlagA = 1;
    // The next click of the line or curve tool starts a new object.
    uint8_t NewPathPending = 1;
    uint8_t VecFlagC = 0;
    uint8_t ShowSelection = 0;
    uint8_t OnStartPoint = 0;
    uint8_t ScalingSelection = 0;
    uint8_t VecFlagG = 0;
    uint8_t MovingSelection = 0;
    uint8_t VecFlagI = 0;
    uint8_t VecFlagJ = 0;
    uint8_t HasLockedObjects = 0;
    uint8_t RotatePreviewOn = 0;
    uint8_t BitmapPlaceOn = 0;
    uint8_t NoSmoothingA = 0;
    uint8_t FastRedraw = 0;
    uint8_t NoSmoothingB = 0;
    uint8_t FontsSubstituted = 0;
    int32_t ToolPreviewOn = 0;
    int32_t BitmapPlaceMode = 0;
    uint8_t MirrorOn = 0;
    int32_t MirrorMode = 0;
    int32_t MirrorAxisX = -1;
    int32_t MirrorAxisY = -1;
    uint8_t VecFlagV = 1;
    uint8_t VecFlagW = 0;

    // The tool window's stroke state: 2 first click pending, 1 continuing,
    // 0 none; the first and the last placed point (document pixels).
    int32_t DrawState = 0;
    int32_t FirstPointX = 0;
    int32_t FirstPointY = 0;
    int32_t StrokeStartX = 0;
    int32_t StrokeStartY = 0;
    int32_t MousePointX = 0;
    int32_t MousePointY = 0;
    // A size typed into the drawing panel is in force: its first value
    // (length, side, radius or width) and its second (angle or height).
    uint8_t ConstraintActive = 0;
    uint8_t LengthGiven = 0;
    uint8_t SecondGiven = 0;

    // The selection of the current layer as the editing commands leave it.
    uint8_t HasSelection = 0;
    uint8_t SeveralSelected = 0;
    int32_t CurrentObjectIndex = -1;
    // A selection being dragged: drawn moved by (MoveDX, MoveDY).
    int32_t MoveDX = 0;
    int32_t MoveDY = 0;
    // Objects that float (pasted, inserted) until they are placed.
    uint8_t FloatingActive = 0;
    int32_t FloatOffsetX = 0;
    int32_t FloatOffsetY = 0;
    // The next stroke starts a new object.
    uint8_t StartNewObject = 1;

    // Every field back to the state of a new design but VecFlagC and
    // VecFlagJ, which keep their values.
    void Reset()
    {
        const uint8_t c = VecFlagC, j = VecFlagJ;
        *this = TVecDocumentState();
        VecFlagC = c;
        VecFlagJ = j;
    }
};
