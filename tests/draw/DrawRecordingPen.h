// A pen host that records the pieces the draw tool's routines hand it.
#pragma once

#include "draw/DrawPenHost.h"
#include "pens/DrawToolState.h"

#include <vector>

namespace drawtest {

// A plain piece keeps tapered false and leaves both fractions and both sizes at 0, so those four
// mean something only when tapered is true. The color field holds the caller's colour for a plain
// piece but a palette index for a tapered one.
struct Piece {
    DrawPoint from;
    DrawPoint to;
    bool tapered = false;
    double startFraction = 0;
    double endFraction = 0;
    int32_t startSize = 0;
    int32_t endSize = 0;
    uint32_t color = 0;
    int32_t penSize = 0;  // the pen's size when the piece was drawn
};

class RecordingPen : public DrawPenHost {
public:
    // The end point arrives as y1 before x1; it is put back in x, y order here.
    void MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1) override
    {
        pieces.push_back(Piece { { x0, y0 }, { x1, y1 }, false, 0, 0, 0, 0, color, size });
    }
    // The end values come before the start values in this signature, while Piece wants the start
    // first, so the swap in the initialiser is deliberate.
    void DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction, double startFraction,
        int32_t endSize, int32_t startSize, int32_t y1, int32_t x1) override
    {
        pieces.push_back(
            Piece { { x0, y0 }, { x1, y1 }, true, startFraction, endFraction, startSize, endSize, colorIndex, size });
    }
    void EndStroke() override { ++strokes; }
    int32_t PenSize() const override { return size; }
    // The tests expect this fixed index in tapered pieces, and it differs from the colours they
    // pass in.
    uint8_t ChosenIndex() const override { return 77; }

    int32_t PenSizeBox() const override { return box; }
    void SetPenSize(int32_t s) override { size = s; }
    void SetPenSizeBox(int32_t s) override { box = s; }
    DrawSpread Spread() const override { return spread; }
    void SetSpread(const DrawSpread& s) override { spread = s; }

    int32_t size = 10;
    int32_t box = 10;
    DrawSpread spread;
    int strokes = 0;
    std::vector<Piece> pieces;
};

} // namespace drawtest
