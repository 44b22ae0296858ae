/*
 * Passes the palette window's requests on to the pen window through the global PenManagerForm;
 * while that pointer is null, the setters and the redraw do nothing and PenIsAirBrush answers
 * false.
 */
#include "draw/DrawFormPaletteLinks.h"

#include "pens/PenManager.h"

void TPenPaletteLinks::SetPenPalette(TPalette* palette)
{
    if (PenManagerForm)
        PenManagerForm->SetPalette(palette);
}

void TPenPaletteLinks::SetPenColor(int index)
{
    if (PenManagerForm)
        PenManagerForm->SetPenColor(index);
}

bool TPenPaletteLinks::PenIsAirBrush() const
{
    return PenManagerForm && PenManagerForm->PenKind == TPenManagerForm::pkAirBrush;
}

void TPenPaletteLinks::DrawPenColorBar()
{
    // The colour bar is part of the pen window's painting.
    if (PenManagerForm)
        PenManagerForm->update();
}
