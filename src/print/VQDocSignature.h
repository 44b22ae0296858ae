#pragma once

#include "print/VQDocElement.h"

#include <memory>

class TSarvikBitmap;

// A signature pad: a white picture inside the border that mouse strokes
// draw on. Picture pixels count from the element's top-left corner.
class VQDocSignature : public VQDocElement {
public:
    explicit VQDocSignature(const TDocRect& rect);
    ~VQDocSignature() override;

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    // The pad's picture is as large as the inside of its border; false when
    // that is more than the sheet's file holds, or cannot be made.
    bool CanvasFitsFile() const;
    bool CreateCanvas();
    void DrawStroke(TDocPoint a, TDocPoint b);
    // The inset by border style (2, 5, 4 or 0) and the inner size's cut.
    int32_t Inset() const;
    int32_t InnerCut() const;

    std::unique_ptr<TSarvikBitmap> Picture;
};
