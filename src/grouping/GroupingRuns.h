// The pixel work of the palette grouping tool on an 8-bit layer image, with
// no widget: counting the used colours, feeding the automatic grouping, the
// nearest chosen colour, and the majority filter. The tool form records the
// history step and tells the user; each run here answers false, before any
// pixel is written, when it cannot access the lines it needs.
#pragma once

#include "imaging/LumoraBitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TAutoGrouping;
class TPalette;
class TUnionBitmap;
class VQWorkArea;

// A colour chosen in a selector: the palette index it came from and its bytes.
struct TChosenColor {
    int Code = 0;
    uint8_t Red = 0, Green = 0, Blue = 0;
};

// Palette indices 1 to 251 used in the image, or under the work-area mask
// when there is one; -1 when line access did not begin.
int CountUsedGroupingColors(TUnionBitmap& image, const VQWorkArea* area);

// The rectangle's pixels as 6-bit channels of their palette entries.
bool FillGroupingChannels(TAutoGrouping& grouping, TUnionBitmap& image, const RGBQUAD* palette, int32_t left,
    int32_t top, int32_t right, int32_t bottom);

// Every pixel of the image outside the work area's mask takes `index`; the
// selected pixels keep theirs. Nothing happens without a mask. False when
// line access did not begin.
bool FillOutsideArea(TUnionBitmap& image, const VQWorkArea* area, uint8_t index);

// Every pixel of the area takes the code of the nearest chosen colour (sum
// of absolute byte differences, the earlier on a tie), or index 1 with none
// chosen. Colours above the palette's use colour that the design shows are
// mapped too; index 0 (background) keeps its value while colours are chosen.
bool ChooseNearestColors(TUnionBitmap& image, const VQWorkArea* area, const RGBQUAD* palette,
    const std::vector<TChosenColor>& chosen);

// The neighbourhoods of the filter: cells 0..8 of the 3 x 3 block (cell 4
// the pixel), by size item and orientation.
using TFilterPattern = std::array<uint8_t, 9>;
const TFilterPattern& FilterPattern(int sizeIndex, int orientation);
// The highest orientation of a size item: 3, 1 and 0.
int FilterOrientationMax(int sizeIndex);

// The majority filter read from the newest history step's before-state of
// `image` (the caller recorded it just now), written row by row. Pixels on
// the outermost rows and columns of the image, or of the work-area
// rectangle, are not filtered; nor are chosen colours, which never spread.
// progress(rows done) after each row.
bool FilterByMajority(TUnionBitmap& image, const VQWorkArea* area, const TFilterPattern& pattern,
    const std::array<bool, 256>& chosen, const std::function<void(int)>& progress = {});
