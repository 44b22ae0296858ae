/*
 * Declares a text element that keeps its date as a string next to a field name and a fill order,
 * all three saved with it.
 */
#pragma once

#include "print/VQDocText.h"

#include <QByteArray>

// A date field: the date as typed.
class VQDocDate : public VQDocText {
public:
    VQDocDate(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    // Stays -1 until a file is loaded or other code sets it.
    int32_t FillOrder = -1;
    QByteArray FieldName;
    QByteArray DateText;
};
