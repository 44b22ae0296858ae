// Automatic grouping: the colours of a rectangle of a 256-colour image
// reduced to at most N groups by median cut on a 64 x 64 x 64 count table
// (6 bits a channel), each group given its mean colour, the groups ordered
// darkest first, and the pixels rewritten as group number + 2.
//
// The caller fills the three channels (one 6-bit value a pixel of the
// rectangle, pixel i = y * width + x), sets N and runs. Colours leave in
// 6-bit units: GroupColors entry g + 1 holds group g.
//
// Invariant: the boxes partition the occupied cells of ColorCounts, so after
// Postprocessing maps cells to groups every pixel's cell names its group.
#pragma once

#include "imaging/LumoraBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TIndexHistogram;
class TSelectionRuns;
class TUnionBitmap;
class VQWorkArea;

// Bounds on the count-table axes 0 red, 1 blue, 2 green, both inclusive.
struct ColorBox {
    int32_t Min[3] {};
    int32_t Max[3] {};
    int32_t Count = 0;
};

class TAutoGrouping {
public:
    static constexpr int Cells = 64;
    static constexpr int MaxGroups = 256;

    // The pixels of `bitmap` inside `workArea`'s mask (every pixel without a
    // mask) are rewritten. Neither is owned.
    explicit TAutoGrouping(TUnionBitmap* bitmap, const VQWorkArea* workArea = nullptr);
    ~TAutoGrouping();

    // The channels read from the bitmap's own 8-bit pixels through `palette`
    // (each byte shifted right by 2) in place of the Put calls: the counts
    // come from a histogram of palette indices and the pixels are rewritten
    // through a 256-entry table, so no channel is kept per pixel. Call before
    // SetRect; the palette is not owned and must outlive the run.
    void UseIndexedPixels(const RGBQUAD* palette);
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void PutRed(int32_t i, uint8_t value) { red_[size_t(i)] = value; }
    void PutGreen(int32_t i, uint8_t value) { green_[size_t(i)] = value; }
    void PutBlue(int32_t i, uint8_t value) { blue_[size_t(i)] = value; }
    uint8_t GetRed(int32_t i) const { return red_[size_t(i)]; }
    uint8_t GetGreen(int32_t i) const { return green_[size_t(i)]; }
    uint8_t GetBlue(int32_t i) const { return blue_[size_t(i)]; }

    // Counts, splits, colours and writes the groups. False when the pixels
    // could not be written (line access on the bitmap did not begin); the
    // image is as it was then, the groups are formed all the same.
    bool Run();

    void CountColors();
    void SplitBoxes();
    void MakeGroupColors();
    bool Postprocessing();

    int32_t TargetN = 1;  // 1 to 250, set before Run
    int32_t BoxCount = 0;  // groups formed
    std::array<RGBQUAD, MaxGroups> GroupColors {};
    std::array<ColorBox, MaxGroups> Boxes {};
    std::array<ColorBox, MaxGroups> SortedBoxes {};
    std::array<std::array<uint8_t, 3>, MaxGroups> BoxMeans {};  // red, green, blue

    int32_t& Cell(int r, int b, int g) { return colorCounts_[size_t((r * Cells + b) * Cells + g)]; }

private:
    int64_t planeCount(const ColorBox& box, int axis, int value) const;
    void listFilledCells();
    void shrinkBox(ColorBox& box) const;
    int chooseBox() const;
    void splitBox(int index);
    void mapCellsToGroups();
    size_t indexCell(int index) const;
    bool countIndexedColors();
    bool countTile(TIndexHistogram& histogram, int32_t tile, int32_t y0, int32_t y1, int32_t right);
    bool writeIndexedGroups();
    void writeBand(int32_t tileRow, int32_t y0, int32_t y1, int32_t right, const std::array<uint8_t, 256>& group,
        std::vector<uint8_t>& written);
    void rewriteRun(int32_t y, int32_t begin, int32_t end, const std::array<uint8_t, 256>& group,
        std::vector<uint8_t>& written);

    TUnionBitmap* bitmap_;
    const VQWorkArea* workArea_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int64_t pixels_ = 0;
    const RGBQUAD* indexedPalette_ = nullptr;
    bool indexedCounted_ = false;
    std::vector<uint8_t> red_, green_, blue_;
    std::vector<int32_t> colorCounts_;
    std::vector<uint16_t> groupPairs_;  // the groups of two pixels at once, for the write
    // The cells holding pixels, when they are few (indexed pixels): the
    // planes of the split are summed over them, not over the whole grid.
    struct FilledCell {
        int V[3];
        int32_t Count;
    };
    std::vector<FilledCell> filledCells_;
    bool useFilledCells_ = false;
    // The selection's runs over the rectangle, kept by the count for the write.
    std::unique_ptr<TSelectionRuns> selection_;
};
