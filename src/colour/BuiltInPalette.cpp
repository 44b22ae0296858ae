/*
 * Fills the palette with an even colour cube, then sets the fixed entries outside it.
 */
#include "colour/BuiltInPalette.h"

#include "colour/Palette.h"

#include <cstdint>

namespace {

// Integer division rounds down: six steps give 0, 51, 102, 153, 204, 255, and step 1 of seven
// gives 42.
uint8_t level(int step, int steps)
{
    return uint8_t(step * 255 / (steps - 1));
}

} // namespace

void SetBuiltInDesignPalette(TPalette& palette)
{
    constexpr int Reds = 6, Greens = 7, Blues = 6;
    int index = 3;
    for (int r = 0; r < Reds; ++r)
        for (int g = 0; g < Greens; ++g)
            for (int b = 0; b < Blues; ++b)
                palette.SetRGB(index++, level(r, Reds), level(g, Greens), level(b, Blues));
    palette.SetRGB(0, 0, 0, 0);
    palette.SetRGB(1, 255, 255, 255);
    palette.SetRGB(2, 0, 0, 0);
    palette.SetRGB(255, 255, 255, 255);
}
