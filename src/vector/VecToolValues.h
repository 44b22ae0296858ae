// What the editing commands read of the vector tool window: the pen, the
// palette slot, the fill box. The window implements it; the defaults stand
// in where no window is open (and in tests).
#pragma once

#include <cstdint>

class TVecToolValues {
public:
    virtual ~TVecToolValues() = default;
    // The current pen colour (COLORREF) and the chosen palette slot.
    virtual uint32_t PenColor() { return 0; }
    virtual int PaletteSlot() { return 0; }
    // The pen width the window holds and its pen's tip (0 round, 1 square).
    virtual double PenWidth() { return 1.0; }
    virtual int PenTip() { return 0; }
    virtual bool FillChecked() { return false; }
    virtual bool IsShiftDown() { return false; }
};
