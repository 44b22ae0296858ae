// Thinning of a colour's map for the outline and texture clean-ups: the map
// holds one byte per pixel of a filter area, non-zero where the colour is.
// What survives thinning and the interior test are the line pixels.
#pragma once

#include <cstdint>
#include <vector>

class TFilterArea;

// Marks the pixels of colour inside the area (mask respected).
void MarkColor(const TFilterArea& area, uint32_t colour, std::vector<uint8_t>& map);

// Up to `iterations` rounds of two sub-passes; each sub-pass clears the set
// pixels with 2..6 set neighbours, one set-to-clear step around their ring
// and its own pair of direction tests, as the map was before the sub-pass.
// False when the list of marked pixels cannot be had.
bool ColorThinning(std::vector<uint8_t>& map, int32_t width, int32_t height, int iterations);

// Clears map pixels that sit inside a 5 x 3 block of the colour.
void ClearInterior(const TFilterArea& area, uint32_t colour, std::vector<uint8_t>& map);
