/*
 * Declares a line element defined by two end points instead of its rectangle, which is why it
 * replaces the hit test and the whole drag sequence of its base class.
 */
#pragma once

#include "print/VQDocElement.h"

// An annotation line between two points that can be dragged in the run view.
class VQDocSheafLine : public VQDocElement {
public:
    VQDocSheafLine(VQDocObject* owner, uint8_t style, uint32_t color, TDocPoint first, TDocPoint second,
        const TDocRect& rect);

    void DrawTracking(QPainter& dc, const ViewStatus& view) override;
    void PaintDesign(QPainter&, const ViewStatus&, bool) override {}
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    uint8_t HitHandle(int32_t x, int32_t y) override;
    void Track(int32_t x, int32_t y) override;
    void BeginTrack(int32_t x, int32_t y) override;
    void EndTrack() override;

    uint8_t LineStyle = 0;  // 0 solid, 1 dashed, 2 thick
    // The settled ends. They stay unchanged during a drag until EndTrack takes over the tracked
    // points.
    TDocPoint First;
    TDocPoint Second;
    uint32_t LineColor = 0;
};
