/*
 * Paints an annotation text in the language asked for and stores the texts of all its languages.
 * During a drag just the tracking outline appears; a selected label shows outline, text and
 * selection marks together.
 */
#include "print/VQDocSheafLabel.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocSheafLabel::VQDocSheafLabel(VQDocObject* owner, uint8_t align, const QByteArray& text, const TDocRect& rect)
    : VQDocText(owner, dkSheafLabel, rect, align)
{
    // The given text fills the first language slot only.
    Texts[0] = text;
}

void VQDocSheafLabel::PaintContent(VQDocObject*, QPainter& dc, int language, bool selected, bool printing,
    const ViewStatus& view)
{
    const ViewStatus one = view.AtOneToOne();
    if (Tracking()) {
        DrawTracking(dc, one);
        return;
    }
    const TDocRect r = ViewRect(view);
    const QByteArray text = TextOf(language);
    if (selected) {
        DrawTracking(dc, one);
        DrawText(dc, DrawFont(), text, Align, r, true);
        DrawSelection(dc, r);
        return;
    }
    if (!printing)
        DrawBorder(dc, 1, 0, r);
    DrawText(dc, DrawFont(), text, Align, r, true);
}

bool VQDocSheafLabel::LoadFromFile(TFstReader& file, uint32_t)
{
    ReadTextPart(file);
    // The number of texts is not stored, so the size of Texts is part of the file format: changing
    // it would shift everything that follows in the file.
    for (QByteArray& text : Texts)
        file.string(text);
    return file.ok();
}

bool VQDocSheafLabel::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    for (const QByteArray& text : Texts)
        file.string(text);
    return file.ok();
}
