/*
 * Draws and stores a text field that holds one string per language. The content pass picks the
 * string by the language it is given, while the layout view shows a fixed word. Loading accepts
 * two record layouts and saving writes just the newer one.
 */
#include "print/VQDocEdit.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocEdit::VQDocEdit(VQDocObject* owner, uint8_t align, const QByteArray& fieldName, const TDocRect& rect)
    : VQDocText(owner, dkEdit, rect, align), FieldName(fieldName)
{
}

void VQDocEdit::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocEdit::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    DrawOwnBorder(dc, r);
    DrawText(dc, DrawFont(), "Edit", 4, r);
}

void VQDocEdit::PaintContent(VQDocObject*, QPainter& dc, int language, bool, bool, const ViewStatus& view)
{
    DrawText(dc, DrawFont(), TextOf(language), Align, ViewRect(view));
}

bool VQDocEdit::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    if (version >= 6) {
        FillOrder = file.i32();
        file.string(FieldName);
        for (QByteArray& text : Texts)
            file.string(text);
    } else {
        // Before version 6 a record held a single text, with the field name and fill order after
        // it. It goes to slot 0 and the other slots keep what they had.
        file.string(Texts[0]);
        file.string(FieldName);
        FillOrder = file.i32();
    }
    return file.ok();
}

bool VQDocEdit::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    // This is the layout read for version 6 and up, so the file must carry such a version.
    file.i32(FillOrder);
    file.string(FieldName);
    for (const QByteArray& text : Texts)
        file.string(text);
    return file.ok();
}
