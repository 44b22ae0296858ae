// The pen's footprint: size, shape and whether tablet pressure scales the
// size. Every painting path reads the size it paints from GetPressureSize.
#pragma once

#include <cstdint>

class TTablet;

class TPenObject {
public:
    // tablet: the main window's pen tablet, not owned; may be none.
    explicit TPenObject(TTablet* tablet);

    void SetSize(int32_t size) { Size = size; }
    void SetShape(int32_t shape);
    // Without a tablet or with pressure off: the size. With pressure on:
    // (size - 1) x current / maximum + 1, so a full press gives the size and
    // none gives 1. A current pressure above the maximum is brought down to
    // it on the tablet itself.
    int32_t GetPressureSize();

    TTablet* Tablet;
    int32_t Size = 12;
    uint8_t PressureOn = 0;
    int32_t Shape = 0;  // 0 round, 1 square
};
