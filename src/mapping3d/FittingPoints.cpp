/*
 * Finds the grid cell under a photograph point, steps marker colours and thins slot lists.
 * SetImagePoint has CellAt try the cells one by one with inQuad and stores point and cell
 * together, so the two stay in step. RemoveDuplicateGrids works on the slot lists alone.
 */
#include "mapping3d/FittingPoints.h"

#include <algorithm>

namespace fitting {

uint32_t NextMarkerColor(uint32_t colour)
{
    const auto at = std::find(MarkerColors.begin(), MarkerColors.end(), colour);
    if (at == MarkerColors.end() || at + 1 == MarkerColors.end())
        return MarkerColors[0];
    return *(at + 1);
}

namespace {

// Crossing-number test; points on the left or top edge count as inside.
bool inQuad(const std::array<TCoordi, 4>& q, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = 3; i < 4; j = i++) {
        const double xi = q[i].X, yi = q[i].Y, xj = q[j].X, yj = q[j].Y;
        // The first test skips an edge whose ends have equal y, so the division never meets zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace

TPointI CellAt(const TGridData& grid, int32_t x, int32_t y)
{
    if (!grid.HasPoints())
        return { -1, -1 };
    for (int32_t r = 0; r + 1 < grid.Rows; ++r)
        for (int32_t c = 0; c + 1 < grid.Columns; ++c) {
            const std::array<TCoordi, 4> q { grid.At(r, c), grid.At(r, c + 1), grid.At(r + 1, c + 1),
                grid.At(r + 1, c) };
            if (std::any_of(q.begin(), q.end(), [](const TCoordi& p) { return p.State == 0; }))
                continue;
            // Tests the pixel's centre; where cells overlap, the first in row order wins.
            if (inQuad(q, x + 0.5, y + 0.5))
                return { c, r };
        }
    return { -1, -1 };
}

bool SetImagePoint(TData3D& data, int32_t grid, int32_t x, int32_t y)
{
    if (grid < 0 || grid >= data.GridCount)
        return false;
    data.FittingImagePoints[size_t(grid)] = { x, y };
    // A point outside the grid is stored too, with cell (-1, -1).
    data.FittingCells[size_t(grid)] = CellAt(data.Grids[size_t(grid)], x, y);
    return true;
}

bool RemoveDuplicateGrids(TData3D& data)
{
    bool removed = false;
    for (TSlotGrids& list : data.SlotGrids) {
        if (list.Count <= 1)
            continue;
        auto repeated = [&list] {
            return std::find(list.Grids.begin() + 1, list.Grids.begin() + list.Count, list.Grids[0])
                != list.Grids.begin() + list.Count;
        };
        // {2, 5, 2} becomes {5, 2}, while {1, 3, 3} stays, since only the first entry is checked.
        while (list.Count > 1 && repeated()) {
            std::copy(list.Grids.begin() + 1, list.Grids.begin() + list.Count, list.Grids.begin());
            list.Grids[size_t(--list.Count)] = 0;
            removed = true;
        }
    }
    return removed;
}

} // namespace fitting
