/*
 * Declares a form element that adds just a frame colour and style to its base; both are saved, and
 * both painting methods use them through drawBox.
 */
#pragma once

#include "print/VQDocElement.h"

// A framed rectangle of the printed form.
class VQDocBox : public VQDocElement {
public:
    VQDocBox(VQDocObject* owner, uint32_t color, uint8_t style, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    uint32_t FrameColor = 0;
    uint8_t FrameStyle = 1;

private:
    void drawBox(QPainter& dc, const TDocRect& r) const;
};
