// Fitting points tie a grid to its fabric: a point on the photograph, the
// cell of the grid that holds it, and the fabric point that must land there.
#pragma once

#include "mapping3d/Data3D.h"

#include <array>

namespace fitting {

// Marker colours (COLORREF) in the order the swatch steps through them.
constexpr std::array<uint32_t, 6> MarkerColors { 0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x008000, 0x000000 };
// The colour after `colour`; any colour not in the cycle goes to red.
uint32_t NextMarkerColor(uint32_t colour);

// The complete cell (column, row) of the grid whose quadrilateral holds the
// point; (-1, -1) none.
TPointI CellAt(const TGridData& grid, int32_t x, int32_t y);

// Stores the photograph point of grid g and its cell; false (nothing
// stored) when there is no grid g.
bool SetImagePoint(TData3D& data, int32_t grid, int32_t x, int32_t y);

// For each slot list: while its first grid occurs again later, the first
// entry goes. True when an entry went.
bool RemoveDuplicateGrids(TData3D& data);

} // namespace fitting
