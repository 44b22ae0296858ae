/*
 * Converts between typed text and numbers and shows the result in a numbered field. NormaliseValue
 * brings a typed text to a fixed number of decimals through ParseNumber; at paint time
 * DrawValueText parses the kept text again and formats it with NumberText. A text that is no
 * number passes through both steps unchanged, so it is drawn as typed.
 */
#include "print/VQDocNumber.h"

#include "foundation/Fraction.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocSheet.h"

#include <algorithm>
#include <cmath>

QByteArray NumberText(uint8_t decimalMode, int32_t decimals, double value)
{
    const auto whole = [](double v) {
        // Converting a double outside the integer range is undefined, so the value is first held
        // within 9.0e18, just below the qint64 limit. Infinity and NaN become 0.
        return QByteArray::number(qint64(std::isfinite(v) ? std::clamp(std::trunc(v), -9.0e18, 9.0e18) : 0.0));
    };
    if (decimalMode != 0)
        return decimals < 1 ? whole(value) : QByteArray::number(value, 'f', std::min(decimals, 30));
    TFraction fraction(10);
    fraction.Value(value);
    const int32_t n = fraction.numerator;
    const int32_t d = fraction.denominator;
    if (d == 1)
        return whole(value);
    // The sign is taken from value, so n and d serve as magnitudes here. For 5/2, q is 2 and m is
    // 1; for 3/4, q is 0 and the whole part is left out.
    const int32_t q = n / d;
    const int32_t m = n - q * d;
    QByteArray text = value < 0 ? "-" : "";
    if (q != 0)
        text += QByteArray::number(q) + ' ';
    return text + QByteArray::number(m) + '/' + QByteArray::number(d);
}

std::optional<double> ParseNumber(const QByteArray& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QByteArray NormaliseValue(const QByteArray& text, int32_t decimals)
{
    if (text.isEmpty())
        return {};
    const std::optional<double> v = ParseNumber(text);
    if (!v)
        return text;
    // A double carries about 15 significant decimal digits, so further places would show noise.
    const int places = std::clamp(decimals, 0, 15);
    // Halves round away from zero, as the old float formatting did.
    const double scale = std::pow(10.0, places);
    // With 1 place, 1.25 is scaled to 12.5, rounded to 13 and gives 1.3; -1.25 gives -1.3.
    double rounded = std::round(*v * scale) / scale;
    if (rounded == 0)
        rounded = 0;  // no "-0"
    return QByteArray::number(rounded, 'f', places);
}

void DrawValueText(QPainter& dc, const TDocFont& font, uint8_t decimalMode, int32_t decimals,
    const QByteArray& valueText, uint8_t placement, const TDocRect& r)
{
    if (const std::optional<double> v = ParseNumber(valueText))
        DrawText(dc, font, NumberText(decimalMode, decimals, *v), placement, r);
    else
        DrawText(dc, font, valueText, placement, r);
}

// Each new field takes the next number from the shared counter; LoadFromFile then replaces it with
// the stored one.
VQDocNumber::VQDocNumber(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, uint8_t noPrint,
    int32_t decimals, const TDocRect& rect)
    : VQDocText(owner, dkNumber, rect, align), Serial(++DocSerials.Number), Decimals(decimals), NoPrint(noPrint),
      FieldName(fieldName)
{
}

// The page holds just the border; the value is added by PaintContent.
void VQDocNumber::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocNumber::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    DrawOwnBorder(dc, r);
    DrawText(dc, DrawFont(), "N" + QByteArray::number(Serial), 0, r);
}

void VQDocNumber::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool printing, const ViewStatus& view)
{
    // NoPrint hides the value on paper only; on the screen it stays visible.
    if ((printing && NoPrint) || ValueText.isEmpty())
        return;
    DrawValueText(dc, DrawFont(), DecimalMode, Decimals, ValueText, Align, ViewRect(view));
}

bool VQDocNumber::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    Serial = file.i32();
    Decimals = file.i32();
    NoPrint = file.u8();
    DecimalMode = file.u8();
    file.string(FieldName);
    file.string(ValueText);
    // Files before version 6 have no fill order, and the member keeps its value.
    if (version >= 6)
        FillOrder = file.i32();
    return file.ok();
}

bool VQDocNumber::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.i32(Serial);
    file.i32(Decimals);
    file.u8(NoPrint);
    file.u8(DecimalMode);
    file.string(FieldName);
    file.string(ValueText);
    file.i32(FillOrder);
    return file.ok();
}
