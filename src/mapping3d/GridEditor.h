// The grid operations of the 3D mapping tool on the canvas's data: making,
// stepping through and deleting grids, moving grids between fabric slots,
// editing single points and blocks of points, restoring deleted points,
// subdividing, flipping and moving grids. Every change takes the undo
// snapshot first (Snapshot reports whether it could be had).
#pragma once

#include "mapping3d/Data3D.h"
#include "mapping3d/T3DUndo.h"
#include "mapping3d/T3Drstr.h"

#include <functional>

// Point states the editing sets.
constexpr int32_t StateHole = 0;
constexpr int32_t StatePoint = 1;
constexpr int32_t StateBlock = 2;
constexpr int32_t StateFixed = 3;
constexpr int32_t StateBlockFixed = 4;

struct TGridCell {
    int32_t Column = -1;
    int32_t Row = -1;
    bool Valid() const { return Column >= 0 && Row >= 0; }
};

class TGridEditor {
public:
    explicit TGridEditor(TData3D* data = nullptr) : Data(data) {}

    // False when the snapshot could not be had.
    bool Snapshot()
    {
        if (SnapshotMemory && !SnapshotMemory())
            return false;
        return !Data || Undo.Store(*Data, CurrentGrid, Block);
    }
    void UndoSwap();

    // A grid of cellWidth x cellHeight cells spanning the rectangle, in slot
    // makeGroup; false at MaxGrids grids or a cell size below 1.
    bool CreateGrid(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cellWidth, int32_t cellHeight,
        int32_t makeGroup);
    void NextGrid();
    void PreviousGrid();
    // Removes the current grid from the grids, the slot lists and the
    // fitting arrays; with snapshot the undo snapshot is taken first.
    void DeleteGrid(bool snapshot = true);
    void RemoveGridFromSlots(int32_t grid);
    void MoveGridToSlot(int32_t slot);

    // The current grid's point within radius pixels of (x, y), nearest first.
    TGridCell PointNear(int32_t x, int32_t y, int32_t radius) const;
    void MovePoint(TGridCell at, int32_t x, int32_t y);
    void SetPointState(TGridCell at, int32_t state);
    // The points of the current grid inside the image rectangle become the
    // block (State 2); false when none lies inside.
    bool SelectBlock(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ClearBlock();
    // With snapshot the undo snapshot is taken first.
    void DeleteBlock(bool snapshot = true);
    void RestoreLast(bool snapshot = true);
    void RestoreAll(bool snapshot = true);
    // Halves the current grid's cells; false (grid unchanged) without memory.
    bool InsertLines();
    void FlipGrid(int32_t grid, int flags);
    // Moves the current grid by (dx, dy), or with copy adds a moved copy as
    // a new grid in the same slot (false at MaxGrids).
    bool MoveGrid(int32_t dx, int32_t dy, bool copy);

    TGridData* Current();

    TData3D* Data;
    int32_t CurrentGrid = 0;
    T3DRect Block;
    T3Drstr Restore;
    T3DUndo Undo;
    // Tests stand in for a shortage of memory: when set and false, no
    // snapshot can be had.
    std::function<bool()> SnapshotMemory;

    // Adds the grid to the slot's list, keeping it ascending (at most
    // MaxGrids entries).
    void InsertIntoSlot(int32_t slot, int32_t grid);

private:
    void pruneLoosePoints(TGridData& grid, bool backwards);
    int32_t stateByBlock(int32_t column, int32_t row) const;
};
