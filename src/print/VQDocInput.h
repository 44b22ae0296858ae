// A caption beside (Direction 0) or above (Direction 1) a value element of
// kind 3, 5, 6, 7, 9 or 11 whose Rect is relative to the Input. The split
// between the two can be dragged.
#pragma once

#include "print/VQDocText.h"

#include <QByteArray>
#include <memory>

class VQDocInput : public VQDocText {
public:
    VQDocInput(VQDocObject* owner, uint8_t align, uint8_t editable, int32_t split, const QByteArray& caption,
        uint8_t direction, uint32_t lineColor, const TDocRect& rect);

    void DrawTracking(QPainter& dc, const ViewStatus& view) override;
    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    bool PtIn(int32_t x, int32_t y) override;
    uint8_t HitHandle(int32_t x, int32_t y) override;
    void Track(int32_t x, int32_t y) override;
    void BeginTrack(int32_t x, int32_t y) override;
    void EndTrack() override;

    // Divider position during a drag, in the same measure as Split; EndTrack copies it there.
    int32_t DragSplit = 0;
    // Whether the last point accepted by PtIn lay on the caption side of the divider.
    uint8_t InCaption = 0;
    uint8_t Direction = 0;
    uint32_t LineColor = 0;
    // The value 2 together with an image value puts the caption on top of the picture.
    uint8_t Editable = 1;
    QByteArray Caption;
    // Distance of the divider from the left edge, or from the top edge when the caption lies
    // above.
    int32_t Split = 0;
    // Owned by the field. The constructor puts a VQDocEdit here and LoadFromFile may replace it by
    // another kind; painting accepts null.
    std::unique_ptr<VQDocElement> Value;

protected:
    void DrawMarks(QPainter& dc, const TDocRect& rect) override;

private:
    bool above() const { return Direction == 1; }
    TDocRect captionArea(const TDocRect& r) const;
    void drawFrame(QPainter& dc, const TDocRect& r) const;
    // To be called after a change of Rect or Split, because the value stores its rectangle.
    void placeValue();
    bool captionOnPicture() const;
};
