/*
 * Keeps one snapshot of the grids and exchanges it with the live data. Store copies the state and
 * Swap trades it. Between the two, LiveIndex follows which live grid each snapshot grid
 * corresponds to: GridRemoved renumbers it, and KeepFittingPoint uses it to write a later point
 * into the right copy.
 */
#include "mapping3d/T3DUndo.h"

#include "mapping3d/FittingPoints.h"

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
    LiveIndex = noGrids();
}

std::array<int32_t, MaxGrids> T3DUndo::noGrids()
{
    std::array<int32_t, MaxGrids> none;
    none.fill(-1);
    return none;
}

bool T3DUndo::Store(const TData3D& data, int32_t currentGrid, const T3DRect& block)
{
    try {
        // The loop runs to the larger count so that grids of a bigger former snapshot are emptied:
        // with 5 kept and 3 live, 0 to 2 are copied and 3 and 4 cleared.
        for (int32_t i = 0; i < std::max(GridCount, data.GridCount); ++i) {
            if (i < data.GridCount)
                Grids[size_t(i)] = data.Grids[size_t(i)];
            else
                Grids[size_t(i)].Clear();
        }
    } catch (const std::bad_alloc&) {
        // A copy that failed midway would mix old and new grids, so the whole snapshot is dropped;
        // with GridCount 0, Swap then does nothing.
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
    LiveIndex = noGrids();
    for (int32_t g = 0; g < GridCount; ++g)
        LiveIndex[size_t(g)] = g;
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
    // The former live grids are the snapshot now: map them the other way.
    std::array<int32_t, MaxGrids> inverse = noGrids();
    // If live grid 1 of three was deleted, LiveIndex is 0, -1, 1; its inverse is 0, 2, -1, so new
    // snapshot grid 1 is found at live number 2.
    for (int32_t s = 0; s < MaxGrids; ++s)
        if (LiveIndex[size_t(s)] >= 0)
            inverse[size_t(LiveIndex[size_t(s)])] = s;
    LiveIndex = inverse;
}

// Removing grid 1 turns 0, 1, 2 into 0, -1, 1.
void T3DUndo::GridRemoved(int32_t grid)
{
    for (int32_t& live : LiveIndex) {
        if (live == grid)
            live = -1;
        else if (live > grid)
            --live;
    }
}

void T3DUndo::KeepFittingPoint(const TData3D& data, int32_t grid, bool imageSide)
{
    if (grid < 0 || grid >= data.GridCount)
        return;
    // A grid added after Store has no entry here, so its point is left out of the snapshot.
    const auto at = std::find(LiveIndex.begin(), LiveIndex.begin() + GridCount, grid);
    if (at == LiveIndex.begin() + GridCount)
        return;
    const size_t s = size_t(at - LiveIndex.begin());
    if (!imageSide) {
        FittingPatternPoints[s] = data.FittingPatternPoints[size_t(grid)];
        return;
    }
    const TPointI point = data.FittingImagePoints[size_t(grid)];
    FittingImagePoints[s] = point;
    // The snapshot's grid may lie otherwise: its own cell holds the point.
    FittingCells[s] = fitting::CellAt(Grids[s], point.X, point.Y);
}
