/*
 * Draws a computed number and stores its expression along with its last value. Evaluation happens
 * inside PaintContent, so painting also updates ValueText, which is what SaveToFile then writes.
 * Without an expression the stored value is drawn instead.
 */
#include "print/VQDocFormula.h"

#include "print/DocDraw.h"
#include "print/DocEvaluate.h"
#include "print/DocFile.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheet.h"

// Each construction takes the next number from the shared counter, even if LoadFromFile then
// replaces Serial with the saved one.
VQDocFormula::VQDocFormula(VQDocObject* owner, uint8_t align, const QByteArray& expression,
    const QByteArray& fieldName, uint8_t noPrint, int32_t decimals, const TDocRect& rect)
    : VQDocText(owner, dkFormula, rect, align), Serial(++DocSerials.Formula), Decimals(decimals), NoPrint(noPrint),
      Expression(expression), FieldName(fieldName)
{
}

void VQDocFormula::SetValueText(const QByteArray& text) { ValueText = NormaliseValue(text, Decimals); }

void VQDocFormula::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocFormula::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    DrawOwnBorder(dc, r);
    DrawText(dc, DrawFont(), "F" + QByteArray::number(Serial), 0, r);
}

void VQDocFormula::PaintContent(VQDocObject* context, QPainter& dc, int, bool, bool printing, const ViewStatus& view)
{
    // Leaves before evaluating, so a print run does not refresh the value of such a formula.
    if (printing && NoPrint)
        return;
    const TDocRect r = ViewRect(view);
    if (!Expression.isEmpty()) {
        const TEvaluation result = Evaluate(context, Expression);
        if (!result.Ok) {
            // The value stays as it was.
            DrawText(dc, DrawFont(), "#ERR", Align, r);
            return;
        }
        // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 is kept as 0.3 before
        // NormaliseValue applies Decimals. The drawn text is made from the unrounded result.
        SetValueText(QByteArray::number(result.Value, 'g', 15));
        DrawText(dc, DrawFont(), NumberText(DecimalMode, Decimals, result.Value), Align, r);
        return;
    }
    if (!ValueText.isEmpty())
        DrawValueText(dc, DrawFont(), DecimalMode, Decimals, ValueText, Align, r);
}

bool VQDocFormula::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    Serial = file.i32();
    file.string(Expression);
    Decimals = file.i32();
    NoPrint = file.u8();
    DecimalMode = file.u8();
    file.string(FieldName);
    file.string(ValueText);
    // Later versions appended these fields, so they must stay last and in this order. A version 5
    // record has neither, and a version 6 record lacks KeepValue; a missing field keeps its
    // current value.
    if (version >= 6)
        FillOrder = file.i32();
    if (version >= 7)
        KeepValue = file.u8();
    return file.ok();
}

bool VQDocFormula::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.i32(Serial);
    file.string(Expression);
    file.i32(Decimals);
    file.u8(NoPrint);
    file.u8(DecimalMode);
    file.string(FieldName);
    file.string(ValueText);
    file.i32(FillOrder);
    file.u8(KeepValue);
    return file.ok();
}
