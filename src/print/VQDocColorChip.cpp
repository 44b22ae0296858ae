/*
 * Draws a colour swatch in three passes and stores it as colour, margin and name. The page pass
 * draws just the border, and the content pass lays the swatch over it. ChipName is stored but not
 * drawn here.
 */
#include "print/VQDocColorChip.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

#include <QPainter>

VQDocColorChip::VQDocColorChip(VQDocObject* owner, int32_t margin, uint32_t color, const QByteArray& name,
    const TDocRect& rect)
    : VQDocElement(owner, dkColorChip, rect), ChipColor(color), ChipName(name), Margin(margin)
{
}

void VQDocColorChip::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocColorChip::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        DrawOwnBorder(dc, ViewRect(view));
}

void VQDocColorChip::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    const TDocRect r = ViewRect(view);
    const TDocRect swatch { r.Left + Margin, r.Top + Margin, r.Right - Margin, r.Bottom - Margin };
    // Too wide a margin leaves nothing to draw: edges 0 and 10 with Margin 6 give 6 and 4, while
    // Margin 5 still leaves one pixel at 5.
    if (swatch.Right < swatch.Left || swatch.Bottom < swatch.Top)
        return;
    dc.fillRect(QRect(swatch.Left, swatch.Top, swatch.Width() + 1, swatch.Height() + 1), DocColor(ChipColor));
    DrawFrame(dc, swatch, Qt::black);
}

bool VQDocColorChip::LoadFromFile(TFstReader& file, uint32_t)
{
    // Same order as SaveToFile; the version is ignored, so there is one layout.
    ChipColor = file.u32();
    Margin = file.i32();
    file.string(ChipName);
    return file.ok();
}

bool VQDocColorChip::SaveToFile(TFstWriter& file)
{
    file.u32(ChipColor);
    file.i32(Margin);
    file.string(ChipName);
    return file.ok();
}
