/*
 * Paints one text and its border through the same helper for the page and the design view, and
 * stores the text after the shared text part.
 */
#include "print/VQDocLabel.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocLabel::VQDocLabel(VQDocObject* owner, uint8_t align, const QByteArray& text, const TDocRect& rect)
    : VQDocText(owner, dkLabel, rect, align), LabelText(text)
{
}

void VQDocLabel::drawLabel(QPainter& dc, const TDocRect& r) const
{
    DrawText(dc, DrawFont(), LabelText, Align, r);
    DrawOwnBorder(dc, r);
}

void VQDocLabel::PaintPage(QPainter& dc) { drawLabel(dc, PageRect()); }

void VQDocLabel::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        drawLabel(dc, ViewRect(view));
}

bool VQDocLabel::LoadFromFile(TFstReader& file, uint32_t)
{
    // The shared part comes first, in the order SaveToFile writes it; the version makes no
    // difference here.
    ReadTextPart(file);
    file.string(LabelText);
    return file.ok();
}

bool VQDocLabel::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.string(LabelText);
    return file.ok();
}
