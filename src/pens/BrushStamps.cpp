/*
 * Builds the round and square stamps of every size up to MaxSize once, in the constructor, as
 * bytes of 0 or 1 and as one run of columns per row. fillRow writes both forms together, so they
 * agree for the dab writers that read only the runs.
 */
#include "pens/BrushStamps.h"

#include <algorithm>
#include <cmath>

TBrushStamps::TBrushStamps() : bytes_(size_t(2) * MaxSize * Side * Side), runs_(size_t(2) * MaxSize * Side)
{
    MakeBrushStamps();
}

// A row holds a single run, so a second call for the same row would replace its run but add to its
// bytes.
void TBrushStamps::fillRow(int shape, int size, int row, int first, int last)
{
    uint8_t* bytes = stamp(shape, size) + row * Side;
    std::fill(bytes + first, bytes + last + 1, uint8_t(1));
    Run& run = runs_[size_t(index(shape, size) * Side + row)];
    run.First = int8_t(first);
    run.Last = int8_t(last);
}

// All conversions to integer truncate toward zero.
void TBrushStamps::MakeBrushStamps()
{
    std::fill(bytes_.begin(), bytes_.end(), uint8_t(0));
    std::fill(runs_.begin(), runs_.end(), Run {});

    for (int s = 1; s <= MaxSize; ++s) {
        const double r = s * 0.5;
        const int n = int(r);
        if (s % 2 == 1) {
            for (int j = 0; j <= n; ++j) {
                // Size 5 has r = 2.5 and h = 2, 2, 1, so its rows are 3, 5, 5, 5 and 3 wide.
                const int h = int(std::sqrt(r * r - double(j) * j));
                fillRow(Round, s, Centre + j, Centre - h, Centre + h);
                fillRow(Round, s, Centre - j, Centre - h, Centre + h);
            }
        } else {
            // 2n rows, 25 - n .. 24 + n, each 2h + 1 columns wide.
            for (int j = 0; j < n; ++j) {
                const double m = j + 0.5;
                const int h = int(std::sqrt(double(n) * n - m * m) + 0.5);
                fillRow(Round, s, Centre + j, Centre - h, Centre + h);
                fillRow(Round, s, Centre - 1 - j, Centre - h, Centre + h);
            }
        }
    }

    // Separate because the formula below would put size 1 one pixel up and left of Centre.
    fillRow(Square, 1, Centre, Centre, Centre);
    for (int s = 2; s <= MaxSize; ++s) {
        // Size 3 covers Centre - 2 .. Centre, size 4 Centre - 2 .. Centre + 1.
        const int first = int(Centre - s * 0.5);
        for (int row = first; row < first + s; ++row)
            fillRow(Square, s, row, first, first + s - 1);
    }
}

int TBrushStamps::Count(int shape, int size) const
{
    if (!HasStamp(shape, size))
        return 0;
    const uint8_t* bytes = stamp(shape, size);
    return int(std::count(bytes, bytes + Side * Side, uint8_t(1)));
}
