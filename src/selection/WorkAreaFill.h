// The selection tool's colour pieces as plain functions of an image:
// the seeded scan-line fill, which collects the 4-connected pixels around a
// seed that pass a pixel test, and the whole-image mask builder, which marks
// every passing pixel in a 1-bit mask.
//
// Both work on a covered area of the image (the whole image, or the working
// half while mirror drawing is on) and hand their result back moved by the
// area's offset, into the coordinates of the work area.
//
// The fill keeps its seeds on an explicit stack, one visited bit per pixel
// of the area, and runs rather than pixels: a new run joins a recorded one
// that it continues above, below, left or right with the same extent, found
// through a map by extent, so a block of any height is one rectangle and a
// noisy image costs time in proportion to its runs.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/VQBitmap.h"
#include "platform/kit/KitRegion.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// The pixels a fill or mask may visit, and where they go in the result.
struct TCoveredArea {
    QRect Area;  // image pixels
    QPoint Offset;  // added to an image point of the area, gives its result point
};

// The whole image, not moved.
TCoveredArea WholeImageArea(const TUnionBitmap& image);

// Rows of an image (and of a layer mask beside it) read through line
// access, the last few kept: a fill walks up and down a few rows at a time.
class TFillRows {
public:
    TFillRows(TUnionBitmap& image, TUnionBitmap* layerMask);
    ~TFillRows();
    TFillRows(const TFillRows&) = delete;
    TFillRows& operator=(const TFillRows&) = delete;

    bool Begin();
    // Row y of the image and of the layer mask (none without one).
    const uint8_t* Row(int32_t y, const uint8_t** maskRow);

private:
    static constexpr int Slots = 8;
    TUnionBitmap& image_;
    TUnionBitmap* mask_;
    bool open_ = false;
    bool maskOpen_ = false;
    int32_t rows_[Slots];
    uint64_t used_[Slots] {};
    uint64_t clock_ = 0;
    const uint8_t* image_rows_[Slots] {};
    const uint8_t* mask_rows_[Slots] {};
};

// The filled runs, joined as they come in.
class TFillRuns {
public:
    void Add(const QRect& run);
    const std::vector<QRect>& Rects() const { return rects_; }

private:
    struct Key {
        int32_t a, b, c;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return size_t(uint32_t(k.a)) * 0x9E3779B97F4A7C15ull ^ size_t(uint32_t(k.b)) * 0xC2B2AE3D27D4EB4Full
                ^ size_t(uint32_t(k.c));
        }
    };
    using Index = std::unordered_map<Key, uint32_t, KeyHash>;
    // An entry found under a key, when it still has that key.
    int32_t find(const Index& index, const Key& key, int which) const;
    void enter(uint32_t i);
    static Key keyOf(const QRect& r, int which);

    std::vector<QRect> rects_;
    Index byTop_, byBottom_, byLeft_, byRight_;
};

// The visited bits of a fill's area.
class TVisitedMap {
public:
    bool Create(const QRect& area);
    bool Test(int32_t x, int32_t y) const
    {
        const int32_t dx = x - left_;
        return (row(y)[dx >> 3] >> (7 - (dx & 7))) & 1;
    }
    void Mark(int32_t x, int32_t y)
    {
        const int32_t dx = x - left_;
        row(y)[dx >> 3] |= uint8_t(0x80 >> (dx & 7));
    }

private:
    uint8_t* row(int32_t y) const { return bits_ + size_t(y - top_) * size_t(map_.BytesPerLine); }
    VQBitmap map_;
    uint8_t* bits_ = nullptr;
    int32_t left_ = 0;
    int32_t top_ = 0;
};

// The 4-connected pixels around the seed that pass the test, the seed
// itself always among them; an empty region for a seed outside the area.
// On failure (memory, line access) returns an empty region and sets error
// to 0x40000010.
template <class Test>
QRegion FillArea(TUnionBitmap& image, TUnionBitmap* layerMask, const TCoveredArea& covered, QPoint seed,
    const Test& test, TMessageCode& error);

// The region of the pixels of the area that pass the test, moved by the
// offset: what a 1-bit mask marking them would give the kit. The mask is
// written one row at a time into `row`, a 1-bit bitmap one row high and as
// wide as the mask (its bits outside the area stay clear). False (region
// empty) when line access cannot begin.
template <class Test>
bool MaskRegion(TUnionBitmap& image, const TCoveredArea& covered, TSarvikBitmap& row, const Test& test, QRegion& region);

// Packs 0 / 1 bytes into a 1-bit row from bit position x on (most
// significant bit first), leaving the other bits of the row as they were.
void PackBits(uint8_t* row, int32_t x, const uint8_t* flags, int32_t count);

// ---- the templates -----------------------------------------------------------------------

template <class Test>
QRegion FillArea(TUnionBitmap& image, TUnionBitmap* layerMask, const TCoveredArea& covered, QPoint seed,
    const Test& test, TMessageCode& error)
{
    error = NoError;
    const QRect area = covered.Area;
    if (!area.contains(seed))
        return QRegion();
    try {
        TVisitedMap visited;
        TFillRows rows(image, layerMask);
        if (!visited.Create(area) || !rows.Begin()) {
            error = ErrNoMemory;
            return QRegion();
        }
        TFillRuns runs;
        std::vector<QPoint> stack { seed };
        const int32_t left = area.left(), right = area.right(), top = area.top(), bottom = area.bottom();
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            const int32_t y = p.y();
            const uint8_t* mask = nullptr;
            const uint8_t* row = rows.Row(y, &mask);
            // Every pushed point has passed already; the seed counts untested.
            visited.Mark(p.x(), y);
            int32_t xr = p.x();
            while (xr < right && !visited.Test(xr + 1, y) && test(row, mask, xr + 1))
                visited.Mark(++xr, y);
            int32_t xl = p.x();
            while (xl > left && !visited.Test(xl - 1, y) && test(row, mask, xl - 1))
                visited.Mark(--xl, y);
            runs.Add(QRect(xl, y, xr - xl + 1, 1));
            for (const int32_t ny : { y + 1, y - 1 }) {
                if (ny < top || ny > bottom)
                    continue;
                const uint8_t* nmask = nullptr;
                const uint8_t* nrow = rows.Row(ny, &nmask);
                int32_t x = xl;
                while (x <= xr) {
                    if (visited.Test(x, ny) || !test(nrow, nmask, x)) {
                        ++x;
                        continue;
                    }
                    while (x <= xr && !visited.Test(x, ny) && test(nrow, nmask, x))
                        ++x;
                    stack.emplace_back(x - 1, ny);
                }
            }
        }
        std::vector<QRect> moved = runs.Rects();
        for (QRect& r : moved)
            r.translate(covered.Offset);
        return kit::RegionFromRects(moved);
    } catch (const std::bad_alloc&) {
        error = ErrNoMemory;
        return QRegion();
    }
}

template <class Test>
bool MaskRegion(TUnionBitmap& image, const TCoveredArea& covered, TSarvikBitmap& row, const Test& test, QRegion& region)
{
    region = QRegion();
    const QRect area = covered.Area;
    kit::KitBitmap& bits = row.KitHandle;
    if (area.isEmpty() || !bits.allocated)
        return bits.allocated;
    if (!image.BeginLineAccess())
        return false;
    std::fill(bits.pixels.begin(), bits.pixels.end(), uint8_t(0));
    const int32_t width = area.width();
    const bool whole = area.left() == 0 && width == image.Width;
    std::vector<uint8_t> flags(static_cast<size_t>(width));
    kit::RegionRows rows;
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        // Rows are indexed by the whole row, also when only a span was read.
        const uint8_t* pixels = whole ? image.ReadLine(y) : image.ReadLineSpan(y, area.left(), width);
        for (int32_t i = 0; i < width; ++i)
            flags[size_t(i)] = test(pixels, nullptr, area.left() + i) ? 1 : 0;
        PackBits(bits.row(0), area.left() + covered.Offset.x(), flags.data(), width);
        rows.addBitRow(y + covered.Offset.y(), bits.row(0), bits.width);
    }
    image.EndLineAccess();
    region = rows.take();
    return true;
}
