// Ready-made pen masks for every size 1..50 in both shapes, so that a brush
// dab is a table look-up per pixel. A stamp is 51 x 51 bytes (1 where the
// pen covers the pixel) centred on row 25, column 25: a dab of size d at
// (x, y) covers (x + column - 25, y + row - 25) for every 1 of its stamp.
// Every stamp row holds one unbroken run of ones (or none), kept beside the
// bytes for the painters.
#pragma once

#include <cstdint>
#include <vector>

class TBrushStamps {
public:
    static constexpr int Side = 51;
    static constexpr int Centre = 25;
    static constexpr int MaxSize = 50;
    static constexpr int Round = 0;
    static constexpr int Square = 1;

    // One stamp row's ones: columns First..Last; First > Last when none.
    struct Run {
        int8_t First = 1;
        int8_t Last = 0;
    };

    TBrushStamps();

    // Fills every stamp (MakeBrushStamps of the pen window).
    void MakeBrushStamps();

    // Shape 0 or 1, size 1..50; no stamp exists outside those.
    static bool HasStamp(int shape, int size) { return (shape == 0 || shape == 1) && size >= 1 && size <= MaxSize; }
    uint8_t At(int shape, int size, int row, int column) const { return stamp(shape, size)[row * Side + column]; }
    const uint8_t* Stamp(int shape, int size) const { return stamp(shape, size); }
    Run RowRun(int shape, int size, int row) const { return runs_[size_t(index(shape, size) * Side + row)]; }
    // The rows and columns a reader scans: trunc(25 - d/2) .. trunc(25 + d/2).
    static int ScanFirst(int size) { return int(Centre - size * 0.5); }
    static int ScanLast(int size) { return int(size * 0.5 + Centre); }
    // Pixels a stamp covers.
    int Count(int shape, int size) const;

private:
    static int index(int shape, int size) { return shape * MaxSize + (size - 1); }
    const uint8_t* stamp(int shape, int size) const { return bytes_.data() + size_t(index(shape, size)) * Side * Side; }
    uint8_t* stamp(int shape, int size) { return bytes_.data() + size_t(index(shape, size)) * Side * Side; }
    void fillRow(int shape, int size, int row, int first, int last);

    std::vector<uint8_t> bytes_;
    std::vector<Run> runs_;
};
