#include "mapping3d/T3DUndo.h"

#include <algorithm>
#include <new>
#include <utility>

void T3DUndo::Reset()
{
    for (TSlotGrids& list : SlotGrids)
        list.Count = 0;
    for (TGridData& grid : Grids)
        grid.Clear();
    GridCount = 0;
}

bool T3DUndo::Store(const TData3D& data, int32_t currentGrid, const T3DRect& block)
{
    try {
        for (int32_t i = 0; i < std::max(GridCount, data.GridCount); ++i) {
            if (i < data.GridCount)
                Grids[size_t(i)] = data.Grids[size_t(i)];
            else
                Grids[size_t(i)].Clear();
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    GridCount = data.GridCount;
    CurrentGrid = currentGrid;
    Block = block;
    SlotGrids = data.SlotGrids;
    FittingImagePoints = data.FittingImagePoints;
    FittingPatternPoints = data.FittingPatternPoints;
    FittingCells = data.FittingCells;
    return true;
}

void T3DUndo::Swap(TData3D& data, int32_t& currentGrid, T3DRect& block)
{
    if (GridCount == 0)
        return;
    // Whole grids exchange their point areas; no copy is needed either way.
    for (int32_t i = 0; i < std::max(GridCount, data.GridCount); ++i)
        std::swap(Grids[size_t(i)], data.Grids[size_t(i)]);
    std::swap(block, Block);
    std::swap(GridCount, data.GridCount);
    std::swap(currentGrid, CurrentGrid);
    std::swap(SlotGrids, data.SlotGrids);
    std::swap(FittingImagePoints, data.FittingImagePoints);
    std::swap(FittingPatternPoints, data.FittingPatternPoints);
    std::swap(FittingCells, data.FittingCells);
}
