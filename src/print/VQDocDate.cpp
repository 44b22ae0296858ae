/*
 * Draws and stores a date field whose value is plain text. The form passes draw the border, with a
 * fixed word standing in for the value in the layout view, and the content pass draws DateText
 * without parsing or checking it.
 */
#include "print/VQDocDate.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocDate::VQDocDate(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, const TDocRect& rect)
    : VQDocText(owner, dkDate, rect, align), FieldName(fieldName)
{
}

void VQDocDate::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocDate::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    DrawOwnBorder(dc, r);
    DrawText(dc, DrawFont(), "Date", 4, r);
}

void VQDocDate::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    DrawText(dc, DrawFont(), DateText, 4, ViewRect(view));
}

bool VQDocDate::LoadFromFile(TFstReader& file, uint32_t)
{
    // The shared text part comes first, then the fields in SaveToFile's order; a change to one
    // needs the same change in the other.
    ReadTextPart(file);
    file.string(DateText);
    file.string(FieldName);
    FillOrder = file.i32();
    return file.ok();
}

bool VQDocDate::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.string(DateText);
    file.string(FieldName);
    file.i32(FillOrder);
    return file.ok();
}
