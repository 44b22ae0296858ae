// A leader arrow (mode 0), a dimension line (modes 1 to 5) or a bent arrow
// (mode 6) with a label in five languages, placed on a filled-in sheet. It
// draws only in the content view; its points can be dragged there.
#pragma once

#include "print/DocTexts.h"
#include "print/VQDocText.h"

class VQDocArrow : public VQDocText, public TDocTexts {
public:
    VQDocArrow(VQDocObject* owner, uint8_t mode, const TDocRect& rect, TDocPoint first, TDocPoint second,
        TDocPoint third, uint8_t align, const QByteArray& text, uint32_t color);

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

    static int LineCount(const QByteArray& text) { return 1 + int(text.count('\n')); }

    TDocPoint First;
    TDocPoint Third;
    TDocPoint Second;
    uint8_t ArrowMode = 0;
    uint32_t ArrowColor = 0;

private:
    int pointCount() const { return ArrowMode == 6 ? 3 : 2; }
    void drawLabel(QPainter& dc, int language, TDocPoint p1, TDocPoint p2, TDocPoint p3) const;
};

// The head's two base corners at p pointing away from q.
void ArrowHeadCorners(TDocPoint p, TDocPoint q, TDocPoint& a, TDocPoint& b);
// A bounding rectangle of at least 8 in each direction (grown by 5 each side).
void KeepMinimumSize(TDocRect& r);
TDocRect BoundsOf(const TDocPoint* points, int count);
