// One level of grid undo: a snapshot of every grid, the slot lists, the
// current grid, the block selection and each grid's fitting point (which
// moves with its grid when a grid is deleted). Swap exchanges snapshot and
// live state, so a second Swap redoes; a snapshot of no grids swaps nothing.
// Fitting points are not grid changes: one placed after the snapshot is
// written into the snapshot's copy of the same grid too, so that Undo keeps it.
#pragma once

#include "mapping3d/Data3D.h"

class T3DUndo {
public:
    void Reset();
    // False (an empty snapshot) when a grid copy could not be had.
    bool Store(const TData3D& data, int32_t currentGrid, const T3DRect& block);
    void Swap(TData3D& data, int32_t& currentGrid, T3DRect& block);
    // The live grid was deleted; the live grids after it moved down by one.
    void GridRemoved(int32_t grid);
    // The live grid's fitting point (photograph side, or with imageSide false
    // the fabric side) carried into the snapshot's copy of that grid.
    void KeepFittingPoint(const TData3D& data, int32_t grid, bool imageSide);

    T3DRect Block;
    int32_t GridCount = 0;
    int32_t CurrentGrid = 0;
    std::array<TGridData, MaxGrids> Grids;
    std::array<TSlotGrids, SlotCount> SlotGrids;
    std::array<TPointI, MaxGrids> FittingImagePoints {};
    std::array<TPointI, MaxGrids> FittingPatternPoints {};
    std::array<TPointI, MaxGrids> FittingCells {};

private:
    // For each grid of the snapshot, the number the same grid has in the
    // live data, -1 when it is not there.
    std::array<int32_t, MaxGrids> LiveIndex = noGrids();
    static std::array<int32_t, MaxGrids> noGrids();
};
