/*
 * Reduces a bitmap's colours to a small palette. distinctColors lists the exact colours if they
 * are few enough. The constructor instead runs a median cut: histogram gathers counts and colour
 * sums in 32768 coarse bins, split divides the occupied colour space into boxes and averages each
 * into a palette entry, and buildLookup maps bins to entries. That order is fixed, as each step
 * reads what the previous ones stored.
 */
#include "platform/kit/ColorQuantizer.h"

#include "platform/kit/KitPixels.h"

#include <algorithm>

namespace kit::detail {

namespace {
constexpr int Bins = 1 << 15;

inline int binOf(int b, int g, int r) { return b | g << 5 | r << 10; }
} // namespace

// Collects colours in order of first appearance. When one more than limit turns up it returns
// false, with the first limit colours left in the list.
bool ColorQuantizer::distinctColors(const KitBitmap& bmp, int limit, std::vector<RgbQuad>& colours)
{
    colours.clear();
    // Open addressing over 24-bit colours; the table stays at most half full.
    size_t size = 16;
    // A power of two lets the mask wrap the probe; a limit of 256 gives 1024 slots. Free slots
    // remain throughout, so probing ends.
    while (size < size_t(limit) * 2 + 2)
        size <<= 1;
    std::vector<uint32_t> table(size, 0);  // colour + 1, 0 = empty
    std::vector<uint8_t> bgr(size_t(bmp.width) * 3);
    // No 24-bit colour has this value, so the first pixel is not skipped as a repeat.
    uint32_t last = 0xFFFFFFFF;
    for (int32_t y = 0; y < bmp.height; ++y) {
        rowToBgr(bmp, bmp.row(y), bgr.data());
        for (int32_t x = 0; x < bmp.width; ++x) {
            const uint8_t* p = bgr.data() + size_t(x) * 3;
            const uint32_t c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            if (c == last)
                continue;
            last = c;
            size_t slot = (c * 2654435761u) & (size - 1);
            while (table[slot] != 0 && table[slot] != c + 1)
                slot = (slot + 1) & (size - 1);
            if (table[slot] != 0)
                continue;
            if (int(colours.size()) == limit)
                return false;
            // Without the + 1, black would look like an empty slot and be added again.
            table[slot] = c + 1;
            colours.push_back(RgbQuad { p[0], p[1], p[2], 0 });
        }
    }
    return true;
}

ColorQuantizer::ColorQuantizer(const KitBitmap& bmp, int count)
    : count_(Bins, 0), sum_(size_t(Bins) * 3, 0), lookup_(Bins, 0)
{
    histogram(bmp);
    split(std::clamp(count, 1, 256));
    buildLookup();
}

void ColorQuantizer::histogram(const KitBitmap& bmp)
{
    std::vector<uint8_t> bgr(size_t(bmp.width) * 3);
    for (int32_t y = 0; y < bmp.height; ++y) {
        rowToBgr(bmp, bmp.row(y), bgr.data());
        for (int32_t x = 0; x < bmp.width; ++x) {
            const uint8_t* p = bgr.data() + size_t(x) * 3;
            // Bins are coarse but the sums keep full 8-bit values, so later averages are not
            // rounded to bin steps. key must number bins as binOf does, since shrink and split
            // read them that way.
            const uint32_t k = key(p[0], p[1], p[2]);
            ++count_[k];
            sum_[k * 3] += p[0];
            sum_[k * 3 + 1] += p[1];
            sum_[k * 3 + 2] += p[2];
        }
    }
}

// Tightens a box to the bins that hold pixels and counts them.
void ColorQuantizer::shrink(Box& box) const
{
    int lo[3] = { 31, 31, 31 }, hi[3] = { 0, 0, 0 };
    uint64_t pixels = 0;
    for (int r = box.lo[2]; r <= box.hi[2]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[0]; b <= box.hi[0]; ++b) {
                const uint32_t n = count_[size_t(binOf(b, g, r))];
                if (!n)
                    continue;
                pixels += n;
                const int v[3] = { b, g, r };
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], v[c]);
                    hi[c] = std::max(hi[c], v[c]);
                }
            }
    // A box without pixels keeps its old bounds and is recognised by a count of 0.
    box.pixels = pixels;
    if (pixels)
        for (int c = 0; c < 3; ++c) {
            box.lo[c] = lo[c];
            box.hi[c] = hi[c];
        }
}

void ColorQuantizer::split(int count)
{
    Box all { { 0, 0, 0 }, { 31, 31, 31 }, 0 };
    shrink(all);
    boxes_.push_back(all);
    // May end with fewer boxes than count: a box one bin in size has side 0 and cannot be divided.
    while (int(boxes_.size()) < count) {
        // The box with the most pixels times its longest side goes next.
        int chosen = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const Box& b = boxes_[i];
            const int side = std::max({ b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2] });
            const uint64_t score = b.pixels * uint64_t(side);
            if (side > 0 && score > bestScore) {
                bestScore = score;
                chosen = int(i);
            }
        }
        if (chosen < 0)
            break;
        Box box = boxes_[size_t(chosen)];
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (box.hi[c] - box.lo[c] > box.hi[axis] - box.lo[axis])
                axis = c;
        // Pixels per slice along the axis, cut where half are passed.
        std::vector<uint64_t> slice(32, 0);
        for (int r = box.lo[2]; r <= box.hi[2]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[0]; b <= box.hi[0]; ++b) {
                    const int v[3] = { b, g, r };
                    slice[size_t(v[axis])] += count_[size_t(binOf(b, g, r))];
                }
        uint64_t passed = 0;
        int cut = box.lo[axis];
        // The loop stops before the last slice, which leaves that slice for the upper half. With
        // slices 3, 4 and 5 holding 10, 5 and 25 of 40 pixels, the cut falls at 4: 15 pixels
        // below, 25 above.
        for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
            passed += slice[size_t(v)];
            cut = v;
            if (passed * 2 >= box.pixels)
                break;
        }
        Box low = box, high = box;
        low.hi[axis] = cut;
        high.lo[axis] = cut + 1;
        shrink(low);
        shrink(high);
        boxes_[size_t(chosen)] = low;
        if (high.pixels)
            boxes_.push_back(high);
    }
    for (const Box& box : boxes_) {
        uint64_t s[3] = { 0, 0, 0 };
        for (int r = box.lo[2]; r <= box.hi[2]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[0]; b <= box.hi[0]; ++b)
                    for (int c = 0; c < 3; ++c)
                        s[c] += sum_[size_t(binOf(b, g, r)) * 3 + size_t(c)];
        // An image without pixels has one empty box; the divisor 1 turns it into a black entry
        // instead of dividing by zero. Adding n / 2 rounds to nearest.
        const uint64_t n = std::max<uint64_t>(1, box.pixels);
        palette_.push_back(RgbQuad { uint8_t((s[0] + n / 2) / n), uint8_t((s[1] + n / 2) / n),
            uint8_t((s[2] + n / 2) / n), 0 });
    }
}

// Every bin that holds pixels maps to the entry nearest its mean colour.
void ColorQuantizer::buildLookup()
{
    PaletteMatcher matcher(palette_.data(), int(palette_.size()));
    for (int k = 0; k < Bins; ++k) {
        const uint64_t n = count_[size_t(k)];
        if (!n)
            continue;
        const uint64_t* s = &sum_[size_t(k) * 3];
        // A bin can land on another box's entry when that one is closer. Bins without pixels keep
        // 0.
        lookup_[size_t(k)] = matcher.match(uint8_t(s[0] / n), uint8_t(s[1] / n), uint8_t(s[2] / n));
    }
}

} // namespace kit::detail
