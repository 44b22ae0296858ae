/*
 * Declares the text field, which takes its font and alignment from the text base and its
 * per-language strings from TDocTexts, and adds a field name and fill order.
 */
#pragma once

#include "print/DocTexts.h"
#include "print/VQDocText.h"

// A one-line text field in five languages.
class VQDocEdit : public VQDocText, public TDocTexts {
public:
    VQDocEdit(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    int32_t FillOrder = -1;
    QByteArray FieldName;
};
