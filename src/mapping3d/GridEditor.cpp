/*
 * Edits the grids held in Data: CurrentGrid picks the one worked on and Block marks a range of its
 * points. Block membership is also stored as StateBlock on the points, so ClearBlock has to run
 * while CurrentGrid still names the grid with the marks. MovePoint, SetPointState, MoveGridToSlot
 * and FlipGrid take no snapshot themselves. DeleteBlock lists the points it removes in Restore,
 * from which RestoreLast brings them back. Grids are known by index, so deleting one renumbers the
 * slot lists and shifts the fitting arrays.
 */
#include "mapping3d/GridEditor.h"

#include <algorithm>
#include <climits>
#include <new>

// Null without data, for an index outside the grids and for a grid without points, so editing
// methods use it as their guard.
TGridData* TGridEditor::Current()
{
    if (!Data || CurrentGrid < 0 || CurrentGrid >= Data->GridCount)
        return nullptr;
    TGridData& grid = Data->Grids[size_t(CurrentGrid)];
    return grid.HasPoints() ? &grid : nullptr;
}

void TGridEditor::UndoSwap()
{
    if (Data)
        Undo.Swap(*Data, CurrentGrid, Block);
}

// Data must be set. The check for a full list comes first because the shift writes one place past
// Count. Adding 5 to {1, 4, 6} finds the place of 6, moves 6 up and gives {1, 4, 5, 6}; a grid
// already listed changes nothing.
void TGridEditor::InsertIntoSlot(int32_t slot, int32_t grid)
{
    TSlotGrids& list = Data->SlotGrids[size_t(slot)];
    if (list.Holds(grid) || list.Count >= MaxGrids)
        return;
    auto end = list.Grids.begin() + list.Count;
    auto at = std::upper_bound(list.Grids.begin(), end, grid);
    std::copy_backward(at, end, end + 1);
    *at = grid;
    ++list.Count;
}

bool TGridEditor::CreateGrid(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cellWidth,
    int32_t cellHeight, int32_t makeGroup)
{
    if (!Data || Data->GridCount >= MaxGrids || cellWidth < 1 || cellHeight < 1)
        return false;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Spans are rounded to whole cells, at least one, and one more point closes the last cell. A
    // width of 100 with cells of 30 gives (100 + 15) / 30 = 3 cells and 4 columns, at offsets 0,
    // 30, 60 and 90, so the last column need not meet the right edge.
    const int32_t columns = std::max(1, (right - left + cellWidth / 2) / cellWidth) + 1;
    const int32_t rows = std::max(1, (bottom - top + cellHeight / 2) / cellHeight) + 1;
    Snapshot();
    const int32_t g = Data->GridCount;
    TGridData& grid = Data->Grids[size_t(g)];
    grid.Clear();
    grid.CellWidth = cellWidth;
    grid.CellHeight = cellHeight;
    grid.Columns = columns;
    grid.Rows = rows;
    grid.Points.resize(size_t(columns) * size_t(rows));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            grid.At(r, c) = { StatePoint, left + c * cellWidth, top + r * cellHeight };
    // Counted only once its points are in place, so a resize that throws leaves the count as it
    // was.
    Data->GridCount = g + 1;
    Data->FittingCells[size_t(g)] = { -1, -1 };
    InsertIntoSlot(std::clamp(makeGroup, 0, SlotCount - 1), g);
    CurrentGrid = g;
    Block = T3DRect();
    return true;
}

void TGridEditor::NextGrid()
{
    // Has to come before the index changes: it takes the marks off the grid being left.
    ClearBlock();
    if (Data && Data->GridCount > 0)
        CurrentGrid = CurrentGrid + 1 >= Data->GridCount ? 0 : CurrentGrid + 1;
}

void TGridEditor::PreviousGrid()
{
    ClearBlock();
    if (Data && Data->GridCount > 0)
        CurrentGrid = CurrentGrid <= 0 ? Data->GridCount - 1 : CurrentGrid - 1;
}

// Renumbers as well as removes, since the grids behind the removed one move down an index: taking
// 2 out of {0, 2, 5} leaves {0, 4}. It changes the lists alone; DeleteGrid moves the grids
// themselves.
void TGridEditor::RemoveGridFromSlots(int32_t grid)
{
    for (TSlotGrids& list : Data->SlotGrids) {
        auto end = list.Grids.begin() + list.Count;
        auto at = std::find(list.Grids.begin(), end, grid);
        if (at != end) {
            std::copy(at + 1, end, at);
            list.Grids[size_t(--list.Count)] = -1;
        }
        for (int32_t i = 0; i < list.Count; ++i)
            if (list.Grids[size_t(i)] > grid)
                --list.Grids[size_t(i)];
    }
}

void TGridEditor::DeleteGrid(bool snapshot)
{
    if (!Data || Data->GridCount <= 0 || CurrentGrid >= Data->GridCount)
        return;
    if (snapshot)
        Snapshot();
    ClearBlock();
    RemoveGridFromSlots(CurrentGrid);
    Undo.GridRemoved(CurrentGrid);
    // With four grids, deleting grid 1 copies 2 to 1 and 3 to 2, then clears entry 3. Going
    // upwards, each entry is read before it is overwritten.
    const int32_t last = Data->GridCount - 1;
    // Each grid's fitting point moves with its grid.
    for (int32_t g = CurrentGrid; g < last; ++g) {
        Data->Grids[size_t(g)].Assign(Data->Grids[size_t(g + 1)], true);
        Data->FittingImagePoints[size_t(g)] = Data->FittingImagePoints[size_t(g + 1)];
        Data->FittingPatternPoints[size_t(g)] = Data->FittingPatternPoints[size_t(g + 1)];
        Data->FittingCells[size_t(g)] = Data->FittingCells[size_t(g + 1)];
    }
    Data->Grids[size_t(last)].Clear();
    Data->FittingImagePoints[size_t(last)] = {};
    Data->FittingPatternPoints[size_t(last)] = {};
    Data->FittingCells[size_t(last)] = { -1, -1 };
    Data->GridCount = last;
    if (last == 0)
        CurrentGrid = 0;
    else if (CurrentGrid >= last)
        CurrentGrid = last - 1;
}

void TGridEditor::MoveGridToSlot(int32_t slot)
{
    if (!Data || slot < 0 || slot >= SlotCount || CurrentGrid >= Data->GridCount)
        return;
    // The grid keeps its index here, so unlike in RemoveGridFromSlots nothing is renumbered.
    for (int32_t s = 0; s < SlotCount; ++s) {
        if (s == slot)
            continue;
        TSlotGrids& list = Data->SlotGrids[size_t(s)];
        auto end = list.Grids.begin() + list.Count;
        auto at = std::find(list.Grids.begin(), end, CurrentGrid);
        if (at != end) {
            std::copy(at + 1, end, at);
            list.Grids[size_t(--list.Count)] = -1;
        }
    }
    InsertIntoSlot(slot, CurrentGrid);
}

TGridCell TGridEditor::PointNear(int32_t x, int32_t y, int32_t radius) const
{
    TGridCell best;
    if (!Data || CurrentGrid >= Data->GridCount)
        return best;
    const TGridData& grid = Data->Grids[size_t(CurrentGrid)];
    // Distances are compared as squares. A point exactly at the radius counts, as offset (3, 4)
    // does for radius 5, and of equally near points the last in row order wins. Without a hit the
    // cell stays (-1, -1).
    int64_t bestDistance = int64_t(radius) * radius;
    for (int32_t r = 0; r < grid.Rows; ++r)
        for (int32_t c = 0; c < grid.Columns; ++c) {
            const TCoordi& p = grid.At(r, c);
            const int64_t dx = p.X - x, dy = p.Y - y, d = dx * dx + dy * dy;
            if (p.State != StateHole && d <= bestDistance) {
                bestDistance = d;
                best = { c, r };
            }
        }
    return best;
}

void TGridEditor::MovePoint(TGridCell at, int32_t x, int32_t y)
{
    if (TGridData* grid = Current(); grid && at.Valid() && at.Column < grid->Columns && at.Row < grid->Rows) {
        grid->At(at.Row, at.Column).X = x;
        grid->At(at.Row, at.Column).Y = y;
    }
}

void TGridEditor::SetPointState(TGridCell at, int32_t state)
{
    if (TGridData* grid = Current(); grid && at.Valid() && at.Column < grid->Columns && at.Row < grid->Rows)
        grid->At(at.Row, at.Column).State = state;
}

bool TGridEditor::SelectBlock(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    TGridData* grid = Current();
    if (!grid)
        return false;
    ClearBlock();
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    int32_t c0 = INT_MAX, r0 = INT_MAX, c1 = -1, r1 = -1;
    for (int32_t r = 0; r < grid->Rows; ++r)
        for (int32_t c = 0; c < grid->Columns; ++c) {
            const TCoordi& p = grid->At(r, c);
            if (p.State != StateHole && p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom) {
                c0 = std::min(c0, c), r0 = std::min(r0, r), c1 = std::max(c1, c), r1 = std::max(r1, r);
            }
        }
    if (c1 < 0)
        return false;
    // The block is the range of columns and rows around the hits, so a point in that range is
    // marked even if it lies outside the rectangle. Hits in columns 2 to 4 and rows 1 to 2 give
    // Left 2, Top 1, Width 3, Height 2.
    Block = { 1, c0, r0, c1 - c0 + 1, r1 - r0 + 1 };
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (grid->At(r, c).State == StatePoint)
                grid->At(r, c).State = StateBlock;
    return true;
}

void TGridEditor::ClearBlock()
{
    if (TGridData* grid = Current())
        for (TCoordi& p : grid->Points)
            if (p.State == StateBlock)
                p.State = StatePoint;
    Block.Valid = 0;
}

// A point with fewer than two standing neighbours cannot be the corner of a complete cell. New
// holes count at once for points visited later, so a pass follows a loose line only in its own
// direction, which is why DeleteBlock runs both. Of a loose end at columns 4, 5 and 6 the forward
// pass removes 6, the backward pass then 5 and 4.
void TGridEditor::pruneLoosePoints(TGridData& grid, bool backwards)
{
    auto standing = [&](int32_t r, int32_t c) {
        return r >= 0 && c >= 0 && r < grid.Rows && c < grid.Columns && grid.At(r, c).State != StateHole;
    };
    for (int32_t i = 0; i < grid.Rows; ++i)
        for (int32_t j = 0; j < grid.Columns; ++j) {
            const int32_t r = backwards ? grid.Rows - 1 - i : i, c = backwards ? grid.Columns - 1 - j : j;
            if (!standing(r, c))
                continue;
            const int neighbours
                = int(standing(r - 1, c)) + int(standing(r + 1, c)) + int(standing(r, c - 1)) + int(standing(r, c + 1));
            if (neighbours < 2) {
                grid.At(r, c).State = StateHole;
                Restore.Push(c, r);
            }
        }
}

void TGridEditor::DeleteBlock(bool snapshot)
{
    TGridData* grid = Current();
    if (!grid)
        return;
    if (snapshot)
        Snapshot();
    // Restore describes one deletion at a time. Block is copied here because ClearBlock below
    // drops its Valid. Without a valid block the pruning still runs.
    Restore.Count = 0;
    Restore.Block = Block;
    if (Block.Valid)
        for (int32_t r = std::max(0, Block.Top); r < std::min(grid->Rows, Block.Top + Block.Height); ++r)
            for (int32_t c = std::max(0, Block.Left); c < std::min(grid->Columns, Block.Left + Block.Width); ++c)
                if (grid->At(r, c).State == StateBlock) {
                    grid->At(r, c).State = StateHole;
                    Restore.Push(c, r);
                }
    ClearBlock();
    pruneLoosePoints(*grid, false);
    pruneLoosePoints(*grid, true);
}

int32_t TGridEditor::stateByBlock(int32_t column, int32_t row) const
{
    const bool inside = column >= Block.Left && column < Block.Left + Block.Width && row >= Block.Top
        && row < Block.Top + Block.Height;
    return inside ? StateBlock : StatePoint;
}

void TGridEditor::RestoreLast(bool snapshot)
{
    TGridData* grid = Current();
    if (!grid)
        return;
    if (snapshot)
        Snapshot();
    // Block goes back first, since stateByBlock reads it to decide whether a restored point
    // rejoins the block.
    if (Restore.Block.Valid) {
        ClearBlock();
        Block = Restore.Block;
    }
    for (int32_t i = 0; i < Restore.Count; ++i) {
        const TPointI at = Restore.Items[size_t(i)];
        // The current grid may be smaller than the one the points were deleted from.
        if (at.X < grid->Columns && at.Y < grid->Rows)
            grid->At(at.Y, at.X).State = stateByBlock(at.X, at.Y);
    }
    Restore.Count = 0;
    Restore.Block.Valid = 0;
}

void TGridEditor::RestoreAll(bool snapshot)
{
    TGridData* grid = Current();
    if (!grid)
        return;
    if (snapshot)
        Snapshot();
    for (int32_t r = 0; r < grid->Rows; ++r)
        for (int32_t c = 0; c < grid->Columns; ++c)
            if (grid->At(r, c).State == StateHole)
                grid->At(r, c).State = stateByBlock(c, r);
    Restore.Count = 0;
}

bool TGridEditor::InsertLines()
{
    TGridData* grid = Current();
    if (!grid)
        return false;
    Snapshot();
    TGridData old = *grid;
    TGridData fine;
    fine.CellWidth = old.CellWidth / 2;
    fine.CellHeight = old.CellHeight / 2;
    // Old points take the even places with one new point between neighbours, so 3 columns become
    // 5.
    fine.Columns = old.Columns * 2 - 1;
    fine.Rows = old.Rows * 2 - 1;
    try {
        fine.Points.resize(size_t(fine.Columns) * size_t(fine.Rows));
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto mid = [](const TCoordi& a, const TCoordi& b) {
        // A midpoint beside a hole is a hole too. Others start as StatePoint, even inside the
        // block, which is marked again below.
        return TCoordi { a.State != StateHole && b.State != StateHole ? StatePoint : StateHole, (a.X + b.X) / 2,
            (a.Y + b.Y) / 2 };
    };
    for (int32_t r = 0; r < old.Rows; ++r)
        for (int32_t c = 0; c < old.Columns; ++c)
            fine.At(2 * r, 2 * c) = old.At(r, c);
    for (int32_t r = 0; r < fine.Rows; r += 2)
        for (int32_t c = 1; c < fine.Columns; c += 2)
            fine.At(r, c) = mid(fine.At(r, c - 1), fine.At(r, c + 1));
    // Must follow the even rows: odd rows are averaged from the finished rows above and below.
    for (int32_t r = 1; r < fine.Rows; r += 2)
        for (int32_t c = 0; c < fine.Columns; ++c)
            fine.At(r, c) = mid(fine.At(r - 1, c), fine.At(r + 1, c));
    *grid = std::move(fine);
    if (Block.Valid) {
        // Old column c now sits at 2 * c: Left 1 and Width 3, columns 1 to 3, become Left 2 and
        // Width 5, columns 2 to 6.
        Block = { 1, Block.Left * 2, Block.Top * 2, Block.Width * 2 - 1, Block.Height * 2 - 1 };
        for (int32_t r = Block.Top; r < std::min(grid->Rows, Block.Top + Block.Height); ++r)
            for (int32_t c = Block.Left; c < std::min(grid->Columns, Block.Left + Block.Width); ++c)
                if (grid->At(r, c).State == StatePoint)
                    grid->At(r, c).State = StateBlock;
    }
    return true;
}

void TGridEditor::FlipGrid(int32_t index, int flags)
{
    if (!Data || index < 0 || index >= Data->GridCount)
        return;
    TGridData& grid = Data->Grids[size_t(index)];
    if (!grid.HasPoints())
        return;
    // Whole points change places, coordinates included, so the picture positions stay and only the
    // row and column numbering is reversed. The middle column of an odd count stays put.
    if (flags & 1)
        for (int32_t r = 0; r < grid.Rows; ++r)
            for (int32_t j = 0; j < grid.Columns / 2; ++j)
                std::swap(grid.At(r, j), grid.At(r, grid.Columns - 1 - j));
    if (flags & 2)
        for (int32_t j = 0; j < grid.Rows / 2; ++j)
            for (int32_t c = 0; c < grid.Columns; ++c)
                std::swap(grid.At(j, c), grid.At(grid.Rows - 1 - j, c));
}

bool TGridEditor::MoveGrid(int32_t dx, int32_t dy, bool copy)
{
    TGridData* grid = Current();
    if (!grid || (copy && Data->GridCount >= MaxGrids))
        return false;
    Snapshot();
    TGridData* target = grid;
    // The copy becomes the current grid and only its points are shifted; it joins the original's
    // slot, or slot 0 when the original is in none.
    if (copy) {
        const int32_t g = Data->GridCount;
        Data->Grids[size_t(g)] = *grid;
        Data->GridCount = g + 1;
        Data->FittingCells[size_t(g)] = { -1, -1 };
        const int32_t slot = Data->SlotOfGrid(CurrentGrid);
        InsertIntoSlot(slot >= 0 ? slot : 0, g);
        CurrentGrid = g;
        target = &Data->Grids[size_t(g)];
    }
    // Holes move as well, so a point restored later is in its place.
    for (TCoordi& p : target->Points) {
        p.X += dx;
        p.Y += dy;
    }
    return true;
}
