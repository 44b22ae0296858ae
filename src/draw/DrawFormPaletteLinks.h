// What the palette window asks of the pen window, as the palette window's
// links: the pen colour, the pen palette and the airbrush colour bar. The
// program installs an object of this class (or of one that adds the tool
// palette's part) with SetPaletteLinks at start-up.
#pragma once

#include "palette/PaletteLinks.h"

class TPenPaletteLinks : public TPaletteWindowLinks {
public:
    void SetPenPalette(TPalette* palette) override;
    void SetPenColor(int index) override;
    bool PenIsAirBrush() const override;
    void DrawPenColorBar() override;
};
