// What the draw tool's routines use of the pen window and the canvas pen:
// the two kinds of stroke, the pen size and its box, the colour spread and
// the palette window's chosen index. The pen window implements it; tests and
// benchmarks use DrawPenRaster or a recorder.
#pragma once

#include <cstdint>

// The colour spread of the pen window: strokes run between two colours.
struct DrawSpread {
    bool On = false;
    uint32_t FirstColor = 0;  // brush colours of the two spread shapes
    uint32_t SecondColor = 0;
    int32_t Grade = 0;  // integer part of the spread grade edit
    friend bool operator==(const DrawSpread&, const DrawSpread&) = default;
};

class DrawPenHost {
public:
    virtual ~DrawPenHost() = default;

    // One stroke of the current pen from (x0, y0) to (x1, y1), mirrored while
    // mirror drawing is on; covered runs go to the canvas's span writer.
    virtual void MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1) = 0;
    // One stroke whose pen size runs from startSize + (endSize - startSize) x
    // startFraction at (x0, y0) to the same with endFraction at (x1, y1),
    // truncated toward zero; fractions are within 0..1.
    virtual void DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction,
        double startFraction, int32_t endSize, int32_t startSize, int32_t y1, int32_t x1)
        = 0;
    // A stroke routine of the draw tool has ended: a renderer that gathers
    // runs writes them now.
    virtual void EndStroke() {}

    // The current pen's size in pixels, and setting it (TPenObject::SetSize).
    virtual int32_t PenSize() const = 0;
    virtual void SetPenSize(int32_t size) {}
    // The pen window's pen-size box.
    virtual int32_t PenSizeBox() const { return PenSize(); }
    virtual void SetPenSizeBox(int32_t size) {}
    virtual DrawSpread Spread() const { return {}; }
    virtual void SetSpread(const DrawSpread& spread) {}
    // The palette window's chosen palette index.
    virtual uint8_t ChosenIndex() const { return 0; }
};
