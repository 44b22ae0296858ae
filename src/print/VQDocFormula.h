#pragma once

#include "print/VQDocText.h"

#include <QByteArray>

// A computed number, named "F<serial>"; its expression is worked out each
// time it is drawn and the result kept as its value.
class VQDocFormula : public VQDocText {
public:
    VQDocFormula(VQDocObject* owner, uint8_t align, const QByteArray& expression, const QByteArray& fieldName,
        uint8_t noPrint, int32_t decimals, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    void SetValueText(const QByteArray& text);

    int32_t FillOrder = -1;
    int32_t Serial = 0;
    int32_t Decimals = 0;
    uint8_t NoPrint = 0;
    uint8_t DecimalMode = 1;
    QByteArray Expression;
    QByteArray FieldName;
    QByteArray ValueText;
    uint8_t KeepValue = 0;
};
