#include "grouping/AutoGrouping.h"

#include "grouping/IndexHistogram.h"
#include "grouping/SelectionRuns.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <xmmintrin.h>

namespace {

constexpr int N = TAutoGrouping::Cells;

// The cell index of a point given by its three axis values.
inline size_t cellIndex(const int v[3])
{
    return size_t((v[0] * N + v[1]) * N + v[2]);
}

// Calls f(cell index) for every cell of the plane `axis` = value within the
// box's bounds on the two other axes.
template <typename F> void forPlane(const ColorBox& box, int axis, int value, F f)
{
    const int a = axis == 0 ? 1 : 0;
    const int b = axis == 2 ? 1 : 2;
    int v[3];
    v[axis] = value;
    for (v[a] = box.Min[a]; v[a] <= box.Max[a]; ++v[a])
        for (v[b] = box.Min[b]; v[b] <= box.Max[b]; ++v[b])
            f(cellIndex(v));
}

inline bool inBox(const ColorBox& box, const int v[3])
{
    return v[0] >= box.Min[0] && v[0] <= box.Max[0] && v[1] >= box.Min[1] && v[1] <= box.Max[1] && v[2] >= box.Min[2]
        && v[2] <= box.Max[2];
}

// The selection mask of a work area, one lookup a pixel by the work area's
// own test.
class MaskLookup {
public:
    explicit MaskLookup(const VQWorkArea* area)
    {
        if (!area || !area->Mask || !HasPixels(*area->Mask))
            return;
        area_ = area;
        mask_ = &area->Mask->KitHandle;
    }
    bool Present() const { return mask_ != nullptr; }
    // The mask row of image row y; null when the row lies outside the mask.
    const uint8_t* Row(int32_t y) const
    {
        const int32_t i = y - area_->Bounds.top();
        return i >= 0 && i < mask_->height ? mask_->row(i) : nullptr;
    }
    bool Inside(const uint8_t* row, int32_t x) const { return area_->SelectsAt(row, x - area_->Bounds.left()); }

private:
    const VQWorkArea* area_ = nullptr;
    const kit::KitBitmap* mask_ = nullptr;
};

// How many rows below the one being written its run's columns are asked for.
constexpr int32_t PrefetchRows = 4;

// bytes[i] = table[bytes[i]], eight bytes to a load and a store, two bytes to
// a lookup in pairs (pairs[a | b << 8] = table[a] | table[b] << 8).
void mapBytes(uint8_t* bytes, int32_t count, const uint8_t* table, const uint16_t* pairs)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        const uint64_t mapped = uint64_t(pairs[w & 0xFFFF]) | uint64_t(pairs[(w >> 16) & 0xFFFF]) << 16
            | uint64_t(pairs[(w >> 32) & 0xFFFF]) << 32 | uint64_t(pairs[w >> 48]) << 48;
        std::memcpy(bytes + i, &mapped, 8);
    }
    for (; i < count; ++i)
        bytes[i] = table[bytes[i]];
}

} // namespace

TAutoGrouping::TAutoGrouping(TUnionBitmap* bitmap, const VQWorkArea* workArea)
    : bitmap_(bitmap), workArea_(workArea), colorCounts_(size_t(N) * N * N, 0)
{
}

TAutoGrouping::~TAutoGrouping() = default;

void TAutoGrouping::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    left_ = left;
    top_ = top;
    width_ = std::max(right - left, 0);
    height_ = std::max(bottom - top, 0);
    pixels_ = int64_t(width_) * int64_t(height_);
    if (indexedPalette_)
        return;
    const size_t pixels = size_t(pixels_);
    red_.assign(pixels, 0);
    green_.assign(pixels, 0);
    blue_.assign(pixels, 0);
}

void TAutoGrouping::UseIndexedPixels(const RGBQUAD* palette)
{
    indexedPalette_ = palette;
    red_ = {};
    green_ = {};
    blue_ = {};
}

bool TAutoGrouping::Run()
{
    CountColors();
    if (indexedPalette_ && !indexedCounted_)
        return false;
    SplitBoxes();
    MakeGroupColors();
    return Postprocessing();
}

void TAutoGrouping::CountColors()
{
    std::fill(colorCounts_.begin(), colorCounts_.end(), 0);
    if (indexedPalette_) {
        indexedCounted_ = countIndexedColors();
        return;
    }
    const size_t pixels = red_.size();
    for (size_t i = 0; i < pixels; ++i)
        ++colorCounts_[size_t((red_[i] & 63) * N + (blue_[i] & 63)) * N + (green_[i] & 63)];
}

int64_t TAutoGrouping::planeCount(const ColorBox& box, int axis, int value) const
{
    int64_t sum = 0;
    if (useFilledCells_) {
        for (const FilledCell& cell : filledCells_)
            if (cell.V[axis] == value && inBox(box, cell.V))
                sum += cell.Count;
        return sum;
    }
    forPlane(box, axis, value, [&](size_t cell) { sum += colorCounts_[cell]; });
    return sum;
}

void TAutoGrouping::shrinkBox(ColorBox& box) const
{
    for (int axis = 0; axis < 3; ++axis) {
        int low = box.Min[axis];
        while (low <= box.Max[axis] && planeCount(box, axis, low) == 0)
            ++low;
        if (low > box.Max[axis])
            continue;  // an empty box keeps its bounds
        box.Min[axis] = low;
        int high = box.Max[axis];
        while (high > low && planeCount(box, axis, high) == 0)
            --high;
        box.Max[axis] = high;
    }
}

// The box to split next: the most pixels among those that can still be
// split, the lowest number on a tie; -1 when none can.
int TAutoGrouping::chooseBox() const
{
    int best = -1;
    for (int i = 0; i < BoxCount; ++i) {
        const ColorBox& box = Boxes[size_t(i)];
        const bool splittable = box.Min[0] != box.Max[0] || box.Min[1] != box.Max[1] || box.Min[2] != box.Max[2];
        if (box.Count > 0 && splittable && (best < 0 || box.Count > Boxes[size_t(best)].Count))
            best = i;
    }
    return best;
}

void TAutoGrouping::splitBox(int index)
{
    ColorBox& box = Boxes[size_t(index)];
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.Max[a] - box.Min[a] > box.Max[axis] - box.Min[axis])
            axis = a;

    int slot = BoxCount;
    for (int i = 0; i < BoxCount; ++i)
        if (Boxes[size_t(i)].Count == 0) {
            slot = i;
            break;
        }

    const int64_t half = box.Count / 2;
    int64_t sum = 0;
    int s = box.Min[axis];
    int64_t last = 0;
    for (;; ++s) {
        last = planeCount(box, axis, s);
        sum += last;
        if (sum > half || s >= box.Max[axis])
            break;
    }
    // Split below the highest plane so that both boxes keep pixels.
    if (s == box.Max[axis]) {
        --s;
        sum -= last;
    }

    ColorBox added = box;
    added.Min[axis] = s + 1;
    added.Count = int32_t(box.Count - sum);
    box.Max[axis] = s;
    box.Count = int32_t(sum);
    shrinkBox(box);
    shrinkBox(added);
    Boxes[size_t(slot)] = added;
    if (slot == BoxCount)
        ++BoxCount;
}

// Indexed pixels fill at most one cell a palette entry; the list is used
// only when no other cell holds a count.
void TAutoGrouping::listFilledCells()
{
    filledCells_.clear();
    useFilledCells_ = false;
    if (!indexedPalette_)
        return;
    std::vector<size_t> cells;
    for (int i = 0; i < 256; ++i)
        if (colorCounts_[indexCell(i)] != 0)
            cells.push_back(indexCell(i));
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    const auto filled = std::count_if(colorCounts_.begin(), colorCounts_.end(), [](int32_t c) { return c != 0; });
    if (size_t(filled) != cells.size())
        return;
    for (const size_t cell : cells)
        filledCells_.push_back(FilledCell { { int(cell / (N * N)), int(cell / N % N), int(cell % N) },
            colorCounts_[cell] });
    useFilledCells_ = true;
}

void TAutoGrouping::SplitBoxes()
{
    listFilledCells();
    ColorBox& first = Boxes[0];
    first = ColorBox {};
    for (int a = 0; a < 3; ++a)
        first.Max[a] = N - 1;
    first.Count = int32_t(indexedPalette_ ? pixels_ : int64_t(red_.size()));
    BoxCount = 1;
    shrinkBox(first);
    const int target = std::clamp(TargetN, 1, MaxGroups);
    while (BoxCount < target) {
        const int index = chooseBox();
        if (index < 0)
            break;
        splitBox(index);
    }
}

void TAutoGrouping::MakeGroupColors()
{
    std::array<int32_t, MaxGroups> keys {};
    for (int i = 0; i < BoxCount; ++i) {
        const ColorBox& box = Boxes[size_t(i)];
        int64_t sums[3] {};
        if (useFilledCells_) {
            for (const FilledCell& cell : filledCells_)
                if (inBox(box, cell.V))
                    for (int a = 0; a < 3; ++a)
                        sums[a] += int64_t(cell.Count) * cell.V[a];
        }
        int v[3];
        for (v[0] = box.Min[0]; !useFilledCells_ && v[0] <= box.Max[0]; ++v[0])
            for (v[1] = box.Min[1]; v[1] <= box.Max[1]; ++v[1])
                for (v[2] = box.Min[2]; v[2] <= box.Max[2]; ++v[2]) {
                    const int64_t count = colorCounts_[cellIndex(v)];
                    for (int a = 0; a < 3; ++a)
                        sums[a] += count * v[a];
                }
        const int64_t count = std::max<int64_t>(box.Count, 1);
        // Axes: 0 red, 1 blue, 2 green.
        const uint8_t red = uint8_t(sums[0] / count), blue = uint8_t(sums[1] / count), green = uint8_t(sums[2] / count);
        BoxMeans[size_t(i)] = { red, green, blue };
        keys[size_t(i)] = 30 * red + 59 * green + 11 * blue;
    }
    std::array<int, MaxGroups> order {};
    std::iota(order.begin(), order.begin() + BoxCount, 0);
    std::stable_sort(order.begin(), order.begin() + BoxCount,
        [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    for (int g = 0; g < BoxCount; ++g) {
        const auto& mean = BoxMeans[size_t(order[size_t(g)])];
        GroupColors[size_t(g + 1)] = RGBQUAD { mean[2], mean[1], mean[0], 0 };
        SortedBoxes[size_t(g)] = Boxes[size_t(order[size_t(g)])];
    }
}

void TAutoGrouping::mapCellsToGroups()
{
    std::fill(colorCounts_.begin(), colorCounts_.end(), 2 * TargetN);
    for (int g = 0; g < BoxCount; ++g) {
        const ColorBox& box = SortedBoxes[size_t(g)];
        int v[3];
        for (v[0] = box.Min[0]; v[0] <= box.Max[0]; ++v[0])
            for (v[1] = box.Min[1]; v[1] <= box.Max[1]; ++v[1])
                for (v[2] = box.Min[2]; v[2] <= box.Max[2]; ++v[2])
                    colorCounts_[cellIndex(v)] = g;
    }
}

size_t TAutoGrouping::indexCell(int index) const
{
    const RGBQUAD& c = indexedPalette_[index];
    return size_t(((c.red >> 2) * N + (c.blue >> 2)) * N + (c.green >> 2));
}

// The rectangle's pixels are read where they lie, tile by tile down each row
// of tiles (a tile's rows follow one another in memory); the selection's runs
// of those rows are kept on the way for the write. False, nothing counted,
// when a tile cannot be brought in.
bool TAutoGrouping::countIndexedColors()
{
    if (!bitmap_ || !bitmap_->BeginLineAccess())
        return false;
    TUnionBitmap& image = *bitmap_;
    const int32_t bottom = top_ + std::min(height_, image.Height - top_);
    const int32_t right = left_ + std::min(width_, image.Width - left_);
    selection_ = std::make_unique<TSelectionRuns>(workArea_, left_, right);
    TIndexHistogram histogram;
    bool read = true;
    if (right > left_ && bottom > top_ && top_ >= 0 && left_ >= 0) {
        const int32_t c0 = image.TileColumnOf(left_), c1 = image.TileColumnOf(right - 1);
        for (int32_t r = image.TileRowOf(top_); read && r <= image.TileRowOf(bottom - 1); ++r) {
            const TileRect& band = image.TileRects[0][size_t(r * image.TileColumns)];
            const int32_t y0 = std::max(top_, band.top), y1 = std::min(bottom, band.bottom);
            // The mask's rows are scanned a share at a time between tiles, so
            // that their reading overlaps the counting.
            int32_t kept = y0;
            for (int32_t c = c0; read && c <= c1; ++c) {
                const int32_t share = y0 + int32_t(int64_t(y1 - y0) * (c - c0 + 1) / (c1 - c0 + 1));
                for (; selection_->Masked() && kept < share; ++kept)
                    selection_->Keep(kept);
                read = countTile(histogram, r * image.TileColumns + c, y0, y1, right);
            }
        }
    }
    image.EndLineAccess();
    if (!read)
        return false;
    const std::array<int64_t, 256> total = histogram.Totals();
    pixels_ = 0;
    for (int i = 0; i < 256; ++i)
        if (total[size_t(i)] > 0) {
            colorCounts_[indexCell(i)] += int32_t(total[size_t(i)]);
            pixels_ += total[size_t(i)];
        }
    return true;
}

// Rows y0 .. y1 - 1 of the tile within the rectangle's columns (right: one
// past the last); rows that fill the tile's stride are counted as one stretch.
bool TAutoGrouping::countTile(TIndexHistogram& histogram, int32_t tile, int32_t y0, int32_t y1, int32_t right)
{
    TUnionBitmap& image = *bitmap_;
    const uint8_t* first = image.ReadTileRow(tile, y0);
    if (!first)
        return false;
    const TileRect& rect = image.TileRects[0][size_t(tile)];
    const int32_t stride = image.Tiles[0][size_t(tile)]->KitHandle.bytesPerLine;
    const int32_t x0 = std::max(left_, rect.left), x1 = std::min(right, rect.right);
    first += x0 - rect.left;
    if (x1 - x0 == stride && int64_t(stride) * (y1 - y0) <= INT32_MAX) {
        histogram.AddRow(first, stride * (y1 - y0));
        return true;
    }
    for (int32_t y = y0; y < y1; ++y)
        histogram.AddRow(first + size_t(y - y0) * size_t(stride), x1 - x0);
    return true;
}

// Only the tiles under the selection's runs are written (and so captured for
// undo), each in place, tile by tile down each row of tiles.
bool TAutoGrouping::writeIndexedGroups()
{
    std::array<uint8_t, 256> group {};
    for (int i = 0; i < 256; ++i)
        group[size_t(i)] = uint8_t(colorCounts_[indexCell(i)] + 2);
    if (!bitmap_ || !bitmap_->BeginLineAccess())
        return false;
    groupPairs_.resize(size_t(1) << 16);
    for (size_t b = 0; b < 256; ++b)
        for (size_t a = 0; a < 256; ++a)
            groupPairs_[a | b << 8] = uint16_t(group[a] | group[b] << 8);
    TUnionBitmap& image = *bitmap_;
    const int32_t bottom = top_ + std::min(height_, image.Height - top_);
    const int32_t right = left_ + std::min(width_, image.Width - left_);
    if (!selection_)
        selection_ = std::make_unique<TSelectionRuns>(workArea_, left_, right);
    std::vector<uint8_t> written(image.Tiles[0].size(), 0);
    if (right > left_ && bottom > top_ && top_ >= 0 && left_ >= 0)
        for (int32_t r = image.TileRowOf(top_); r <= image.TileRowOf(bottom - 1); ++r) {
            const TileRect& band = image.TileRects[0][size_t(r * image.TileColumns)];
            const int32_t y0 = std::max(top_, band.top), y1 = std::min(bottom, band.bottom);
            if (selection_->Lasting(y0, y1)) {
                writeBand(r, y0, y1, right, group, written);
                continue;
            }
            for (int32_t y = y0; y < y1; ++y)
                for (const TColumnRun& run : selection_->Row(y))
                    rewriteRun(y, run.Begin, run.End, group, written);
        }
    image.EndLineAccess();
    return true;
}

// Rows y0 .. y1 - 1 of a row of tiles, one tile after another: each run is
// written in the tiles it crosses, the tile taken through WriteTile first.
void TAutoGrouping::writeBand(int32_t tileRow, int32_t y0, int32_t y1, int32_t right,
    const std::array<uint8_t, 256>& group, std::vector<uint8_t>& written)
{
    TUnionBitmap& image = *bitmap_;
    std::vector<TRunSpan> spans(size_t(y1 - y0));
    std::vector<size_t> next(size_t(y1 - y0), 0);  // each row's first run not written to its end
    for (int32_t y = y0; y < y1; ++y)
        spans[size_t(y - y0)] = selection_->Row(y);
    for (int32_t c = image.TileColumnOf(left_); c <= image.TileColumnOf(right - 1); ++c) {
        const int32_t tile = tileRow * image.TileColumns + c;
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        kit::KitBitmap* bmp = nullptr;
        bool tried = false;
        for (size_t i = 0; i < spans.size(); ++i) {
            const TRunSpan& span = spans[i];
            for (size_t& k = next[i]; k < span.Count && span.First[k].Begin < rect.right; ++k) {
                const TColumnRun& run = span.First[k];
                const int32_t begin = std::max(run.Begin, rect.left), end = std::min(run.End, rect.right);
                if (end > begin && !tried) {
                    bmp = image.WriteTile(tile);
                    written[size_t(tile)] = 1;
                    tried = true;
                }
                if (end > begin && bmp && bmp->allocated) {
                    const int32_t row = y0 + int32_t(i) - rect.top;
                    // Rows below mostly hold a run at the same columns: ask for them early.
                    if (row + PrefetchRows < bmp->height) {
                        const uint8_t* below = bmp->row(row + PrefetchRows) + (begin - rect.left);
                        for (int32_t b = 0; b < end - begin; b += 64)
                            _mm_prefetch(reinterpret_cast<const char*>(below + b), _MM_HINT_T0);
                    }
                    mapBytes(bmp->row(row) + (begin - rect.left), end - begin, group.data(), groupPairs_.data());
                }
                if (run.End > rect.right)
                    break;  // goes on in the next tile
            }
        }
    }
}

// Columns begin .. end - 1 of image row y through the group table, tile by
// tile; each tile goes through WriteTile before its first change.
void TAutoGrouping::rewriteRun(int32_t y, int32_t begin, int32_t end, const std::array<uint8_t, 256>& group,
    std::vector<uint8_t>& written)
{
    TUnionBitmap& image = *bitmap_;
    const int32_t rowTile = image.TileIndexOf(0, y);
    for (int32_t x = begin; x < end;) {
        const int32_t tile = rowTile + image.TileColumnOf(x);
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        const int32_t stop = std::min(end, rect.right);
        kit::KitBitmap* bmp = &image.Tiles[0][size_t(tile)]->KitHandle;
        if (!written[size_t(tile)] || !bmp->allocated) {
            bmp = image.WriteTile(tile);
            written[size_t(tile)] = 1;
        }
        const int32_t row = y - rect.top;
        if (bmp && bmp->allocated && row >= 0 && row < bmp->height && stop > x) {
            mapBytes(bmp->row(row) + (x - rect.left), stop - x, group.data(), groupPairs_.data());
        }
        x = std::max(stop, x + 1);
    }
}

bool TAutoGrouping::Postprocessing()
{
    mapCellsToGroups();
    if (indexedPalette_)
        return writeIndexedGroups();
    if (!bitmap_ || !bitmap_->BeginLineAccess())
        return false;
    const MaskLookup mask(workArea_);
    const int32_t rows = std::min(height_, bitmap_->Height - top_);
    const int32_t columns = std::min(width_, bitmap_->Width - left_);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = bitmap_->ReadLine(top_ + y);
        if (!row)
            continue;
        const uint8_t* maskRow = mask.Present() ? mask.Row(top_ + y) : nullptr;
        if (mask.Present() && !maskRow)
            continue;
        const size_t first = size_t(y) * size_t(width_);
        const uint8_t* r = red_.data() + first;
        const uint8_t* g = green_.data() + first;
        const uint8_t* b = blue_.data() + first;
        uint8_t* out = row + left_;
        for (int32_t x = 0; x < columns; ++x) {
            if (maskRow && !mask.Inside(maskRow, left_ + x))
                continue;
            out[x] = uint8_t(colorCounts_[size_t((r[x] & 63) * N + (b[x] & 63)) * N + (g[x] & 63)] + 2);
        }
        bitmap_->WriteLine(top_ + y);
    }
    bitmap_->EndLineAccess();
    return true;
}
