#pragma once

#include "print/DocTexts.h"
#include "print/VQDocText.h"

// An annotation text in five languages; framed on the screen, printed
// without the frame.
class VQDocSheafLabel : public VQDocText, public TDocTexts {
public:
    VQDocSheafLabel(VQDocObject* owner, uint8_t align, const QByteArray& text, const TDocRect& rect);

    void PaintDesign(QPainter&, const ViewStatus&, bool) override {}
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
};
