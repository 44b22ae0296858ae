/*
 * Draws a box for the page and the design view through one shared routine, the styled frame first
 * and the element's own border after it.
 */
#include "print/VQDocBox.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocBox::VQDocBox(VQDocObject* owner, uint32_t color, uint8_t style, const TDocRect& rect)
    : VQDocElement(owner, dkBox, rect), FrameColor(color), FrameStyle(style)
{
}

void VQDocBox::drawBox(QPainter& dc, const TDocRect& r) const
{
    DrawBorder(dc, FrameStyle, FrameColor, r);
    DrawOwnBorder(dc, r);
}

void VQDocBox::PaintPage(QPainter& dc) { drawBox(dc, PageRect()); }

void VQDocBox::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        drawBox(dc, ViewRect(view));
}

bool VQDocBox::LoadFromFile(TFstReader& file, uint32_t)
{
    FrameColor = file.u32();
    FrameStyle = file.u8();
    return file.ok();
}

// Colour, then style, as LoadFromFile reads them; the rectangle is not part of this record.
bool VQDocBox::SaveToFile(TFstWriter& file)
{
    file.u32(FrameColor);
    file.u8(FrameStyle);
    return file.ok();
}
