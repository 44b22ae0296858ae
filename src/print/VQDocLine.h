#pragma once

#include "print/VQDocElement.h"

// A horizontal, vertical or diagonal rule; only its two ends can be dragged
// (all eight handles for a diagonal).
class VQDocLine : public VQDocElement {
public:
    VQDocLine(VQDocObject* owner, uint8_t direction, uint8_t style, uint32_t color, const TDocRect& rect);

    void DrawTracking(QPainter& dc, const ViewStatus& view) override;
    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    uint8_t HitHandle(int32_t x, int32_t y) override;

    uint8_t Direction = 0;  // 0 horizontal, 1 vertical, 2 diagonal
    uint32_t LineColor = 0;
    uint8_t LineStyle = 1;  // 1 thin, 2 double, 3 thick

protected:
    void DrawMarks(QPainter& dc, const TDocRect& rect) override;

private:
    void drawLine(QPainter& dc, const TDocRect& r) const;
};
