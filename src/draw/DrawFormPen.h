// The pen the draw tool's stroke routines draw with: a round pen of the
// pen window's size that renders by the canvas span writers' rules into the
// active canvas, one stroke at a time; and what the routines read of the
// pen window (size, size box, colour spread) and of the palette window.
#pragma once

#include "draw/DrawPenHost.h"
#include "draw/DrawPenRaster.h"

#include <memory>

class TDrawForm;

class TDrawFormPen : public DrawPenHost {
public:
    explicit TDrawFormPen(TDrawForm& form) : form_(form) { }

    void MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1) override;
    void DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction, double startFraction,
        int32_t endSize, int32_t startSize, int32_t y1, int32_t x1) override;
    // Writes the gathered runs of the stroke.
    void EndStroke() override;
    int32_t PenSize() const override;
    void SetPenSize(int32_t size) override;
    int32_t PenSizeBox() const override;
    void SetPenSizeBox(int32_t size) override;
    DrawSpread Spread() const override;
    void SetSpread(const DrawSpread& spread) override;
    uint8_t ChosenIndex() const override;

    // The pen size while there is no pen window.
    static constexpr int32_t DefaultPenSize = 5;

private:
    DrawPenRaster* raster();

    TDrawForm& form_;
    std::unique_ptr<DrawPenRaster> raster_;
    int32_t size_ = DefaultPenSize;
};
