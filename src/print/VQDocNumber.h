#pragma once

#include "print/VQDocText.h"

#include <QByteArray>
#include <optional>

// The text of a number: mode 1 with a fixed number of decimals (none below
// 1), mode 0 as a whole part and a reduced fraction ("2 1/2", "-3/4").
QByteArray NumberText(uint8_t decimalMode, int32_t decimals, double value);
// A typed value: the number it reads as, or none.
std::optional<double> ParseNumber(const QByteArray& text);
// A typed value normalised to decimals places ("1.5" with 3: "1.500"); a
// text that is no number stays as it is.
QByteArray NormaliseValue(const QByteArray& text, int32_t decimals);
// Draws value (or, when it is no number, the text itself) with placement.
void DrawValueText(QPainter& dc, const TDocFont& font, uint8_t decimalMode, int32_t decimals,
    const QByteArray& valueText, uint8_t placement, const TDocRect& r);

// A typed number field, named "N<serial>" in the design view and in formulas.
class VQDocNumber : public VQDocText {
public:
    VQDocNumber(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, uint8_t noPrint, int32_t decimals,
        const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    void SetValueText(const QByteArray& text) { ValueText = NormaliseValue(text, Decimals); }

    int32_t FillOrder = -1;
    int32_t Serial = 0;
    int32_t Decimals = 0;
    uint8_t NoPrint = 0;
    uint8_t DecimalMode = 1;
    QByteArray FieldName;
    QByteArray ValueText;
};
