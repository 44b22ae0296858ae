#include "grouping/AutoGrouping.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cstring>
#include <numeric>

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

// The selection mask of a work area, one lookup a pixel.
class MaskLookup {
public:
    explicit MaskLookup(const VQWorkArea* area)
    {
        if (!area || !area->Mask || !HasPixels(*area->Mask))
            return;
        mask_ = &area->Mask->KitHandle;
        bounds_ = area->Bounds;
        eight_ = mask_->bitsPerPixel == 8;
    }
    bool Present() const { return mask_ != nullptr; }
    // The mask row of image row y; null when the row lies outside the mask.
    const uint8_t* Row(int32_t y) const
    {
        const int32_t i = y - bounds_.top();
        return i >= 0 && i < mask_->height ? mask_->row(i) : nullptr;
    }
    // An 8-bit mask's row, whose byte j stands for image column Left() + j.
    bool EightBit() const { return eight_; }
    int32_t Left() const { return bounds_.left(); }
    int32_t Width() const { return mask_->width; }
    bool Inside(const uint8_t* row, int32_t x) const
    {
        const int32_t j = x - bounds_.left();
        if (j < 0 || j >= mask_->width)
            return false;
        return eight_ ? row[j] != 0 : (row[j >> 3] & (0x80 >> (j & 7))) != 0;
    }

private:
    const kit::KitBitmap* mask_ = nullptr;
    QRect bounds_;
    bool eight_ = true;
};

// The first column from x on (at most to) whose mask byte is unset when
// `selected` is 1, or set when it is 0: stretches are skipped eight bytes at
// a time while they are wholly unset (or wholly 0xFF).
int32_t skipMaskBytes(const uint8_t* m, int32_t x, int32_t to, int selected)
{
    const uint64_t whole = selected ? ~uint64_t(0) : 0;
    uint64_t word = 0;
    while (x + 8 <= to && (std::memcpy(&word, m + x, 8), word == whole))
        x += 8;
    while (x < to && (m[x] != 0) == (selected != 0))
        ++x;
    return x;
}

} // namespace

TAutoGrouping::TAutoGrouping(TUnionBitmap* bitmap, const VQWorkArea* workArea)
    : bitmap_(bitmap), workArea_(workArea), colorCounts_(size_t(N) * N * N, 0)
{
}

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

void TAutoGrouping::SplitBoxes()
{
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
        int v[3];
        for (v[0] = box.Min[0]; v[0] <= box.Max[0]; ++v[0])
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

bool TAutoGrouping::countIndexedColors()
{
    if (!bitmap_ || !bitmap_->BeginLineAccess())
        return false;
    const int32_t rows = std::min(height_, bitmap_->Height - top_);
    const int32_t columns = std::min(width_, bitmap_->Width - left_);
    // Four histograms side by side, so that runs of one index do not wait on
    // the same counter.
    std::vector<uint32_t> counts(4 * 256, 0);
    std::array<int64_t, 256> total {};
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = bitmap_->ReadLine(top_ + y);
        if (!row)
            continue;
        row += left_;
        int32_t x = 0;
        for (; x + 4 <= columns; x += 4) {
            ++counts[row[x]];
            ++counts[256 + row[x + 1]];
            ++counts[512 + row[x + 2]];
            ++counts[768 + row[x + 3]];
        }
        for (; x < columns; ++x)
            ++counts[row[x]];
        // Emptied every 1024 rows, long before a 32-bit counter could overflow.
        if ((y + 1) % 1024 == 0 || y + 1 == rows) {
            for (int t = 0; t < 4; ++t)
                for (int i = 0; i < 256; ++i)
                    total[size_t(i)] += counts[size_t(t * 256 + i)];
            std::fill(counts.begin(), counts.end(), 0);
        }
    }
    bitmap_->EndLineAccess();
    pixels_ = 0;
    for (int i = 0; i < 256; ++i)
        if (total[size_t(i)] > 0) {
            colorCounts_[indexCell(i)] += int32_t(total[size_t(i)]);
            pixels_ += total[size_t(i)];
        }
    return true;
}

bool TAutoGrouping::writeIndexedGroups()
{
    std::array<uint8_t, 256> group {};
    for (int i = 0; i < 256; ++i)
        group[size_t(i)] = uint8_t(colorCounts_[indexCell(i)] + 2);
    if (!bitmap_ || !bitmap_->BeginLineAccess())
        return false;
    const MaskLookup mask(workArea_);
    const int32_t rows = std::min(height_, bitmap_->Height - top_);
    const int32_t columns = std::min(width_, bitmap_->Width - left_);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* maskRow = mask.Present() ? mask.Row(top_ + y) : nullptr;
        if (mask.Present() && !maskRow)
            continue;
        uint8_t* row = bitmap_->ReadLine(top_ + y);
        if (!row)
            continue;
        uint8_t* out = row + left_;
        if (!maskRow) {
            for (int32_t x = 0; x < columns; ++x)
                out[x] = group[out[x]];
        } else if (mask.EightBit()) {
            // Image columns from..to of the row lie under the mask's bytes.
            const int32_t from = std::max(0, mask.Left() - left_);
            const int32_t to = std::min(columns, mask.Left() + mask.Width() - left_);
            const uint8_t* m = maskRow + (left_ + from - mask.Left()) - from;
            for (int32_t x = from; x < to;) {
                x = skipMaskBytes(m, x, to, 0);
                const int32_t end = skipMaskBytes(m, x, to, 1);
                for (; x < end; ++x)
                    out[x] = group[out[x]];
            }
        } else {
            for (int32_t x = 0; x < columns; ++x)
                if (mask.Inside(maskRow, left_ + x))
                    out[x] = group[out[x]];
        }
        bitmap_->WriteLine(top_ + y);
    }
    bitmap_->EndLineAccess();
    return true;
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
