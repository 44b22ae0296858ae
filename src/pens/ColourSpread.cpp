/*
 * Appends a run of graded colours after a palette's last used entry, and finds the run's two end
 * colours again once their entries have changed. Both jobs work from the palette's use colour: it
 * decides where new entries go and how much room is left. FindSpreadEnds may raise it, so room has
 * to be measured after that call.
 */
#include "pens/ColourSpread.h"

#include "colour/Palette.h"

#include <algorithm>

int32_t SpreadGradeMax(const TPalette& palette)
{
    return std::max(0, std::min(SpreadGradeLimit, LastDesignColour - int32_t(palette.GetUseColor())));
}

TSpreadResult MakeSpreadColors(TPalette& palette, uint8_t first, uint8_t second, int32_t grade)
{
    TSpreadResult result;
    const int32_t n = palette.GetUseColor();
    result.Grade = std::max(grade, 2);
    if (n >= LastDesignColour) {
        result.Message = InfoNoPaletteRoom;
        return result;
    }
    // With use colour 245, a grade of 10 is cut to 6 and the run takes entries 246..251; the
    // message is set although the run is still made.
    if (n + result.Grade > LastDesignColour) {
        result.Grade = LastDesignColour - n;
        result.Message = InfoNoPaletteRoom;
    }
    const uint8_t indices[2] = { first, second };
    const uint8_t steps[1] = { uint8_t(std::max(result.Grade - 1, 0)) };
    palette.AddGradation(1, indices, steps);
    result.Made = true;
    result.First = uint8_t(n + 1);
    result.Second = uint8_t(n + result.Grade);
    return result;
}

namespace {

// The entry a swatch colour is found at, or -1; the last of equal entries.
int findColour(const TPalette& palette, uint32_t colour, int32_t count)
{
    int found = -1;
    const int last = std::clamp(count, 0, 255);
    for (int i = 0; i <= last; ++i)
        if (palette.GetColorRef(i) == colour)
            found = i;
    return found;
}

uint8_t placeColour(TPalette& palette, uint32_t colour, int found)
{
    if (found >= 0) {
        // An entry found beyond the use colour is brought into the used range, otherwise the next
        // appended run could overwrite it.
        if (palette.GetUseColor() < found)
            palette.SetUseColor(uint16_t(found));
        return uint8_t(found);
    }
    const int next = palette.GetUseColor() + 1;
    if (next > 255)
        return 0;  // no entry left to hold it
    palette.SetRGB(next, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    palette.SetUseColor(uint16_t(next));
    return uint8_t(next);
}

} // namespace

bool FindSpreadEnds(TPalette& palette, uint8_t& first, uint8_t& second, int32_t count, uint32_t firstSwatch,
    uint32_t secondSwatch)
{
    if (palette.GetColorRef(first) == firstSwatch && palette.GetColorRef(second) == secondSwatch)
        return false;
    // Both searches finish before either colour is placed, so two equal swatches that are both
    // missing get an entry each.
    const int firstFound = findColour(palette, firstSwatch, count);
    const int secondFound = findColour(palette, secondSwatch, count);
    first = placeColour(palette, firstSwatch, firstFound);
    second = placeColour(palette, secondSwatch, secondFound);
    return true;
}
