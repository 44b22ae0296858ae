/*
 * Supplies the parts that the fill and mask templates of the header build on. FillArea asks
 * TFillRows for pixel rows, marks what it has seen in TVisitedMap and passes each finished run to
 * TFillRuns, which joins it to a rectangle where it can. PackBits turns a row of flags into mask
 * bits for MaskRegion. Begin must succeed before the first Row call, and Create before the first
 * Test or Mark.
 */
#include "selection/WorkAreaFill.h"

#include <algorithm>
#include <bit>
#include <cstring>

TCoveredArea WholeImageArea(const TUnionBitmap& image)
{
    return TCoveredArea { QRect(0, 0, image.Width, image.Height), QPoint(0, 0) };
}

// ---- rows ----------------------------------------------------------------------------------

TFillRows::TFillRows(TUnionBitmap& image, TUnionBitmap* layerMask) : image_(image), mask_(layerMask)
{
    // Image rows start at 0, so -1 marks a slot that holds no row yet.
    std::fill(std::begin(rows_), std::end(rows_), -1);
}

TFillRows::~TFillRows()
{
    // Only what was really begun is ended. When Begin opens the image but fails on the mask, open_
    // is already set and the image access is still released here.
    if (maskOpen_)
        mask_->EndLineAccess();
    if (open_)
        image_.EndLineAccess();
}

bool TFillRows::Begin()
{
    open_ = image_.BeginLineAccessN(Slots);
    if (!open_)
        return false;
    if (mask_) {
        maskOpen_ = mask_->BeginLineAccessN(Slots);
        if (!maskOpen_)
            return false;
    }
    return true;
}

const uint8_t* TFillRows::Row(int32_t y, const uint8_t** maskRow)
{
    // Slots are replaced by longest disuse. With eight slots, a row just returned outlasts
    // requests for seven other rows; the eighth takes its slot.
    int slot = 0;
    for (int i = 0; i < Slots; ++i) {
        if (rows_[i] == y) {
            used_[i] = ++clock_;
            *maskRow = mask_rows_[i];
            return image_rows_[i];
        }
        if (used_[i] < used_[slot])
            slot = i;
    }
    rows_[slot] = y;
    used_[slot] = ++clock_;
    image_rows_[slot] = image_.ReadLineTo(y, slot);
    mask_rows_[slot] = maskOpen_ ? mask_->ReadLineTo(y, slot) : nullptr;
    *maskRow = mask_rows_[slot];
    return image_rows_[slot];
}

// ---- runs ----------------------------------------------------------------------------------

// Keys by which a run finds the one it continues: 0 its top edge (left,
// right), 1 its bottom edge, 2 its left edge (top, bottom), 3 its right edge.
TFillRuns::Key TFillRuns::keyOf(const QRect& r, int which)
{
    // These ends lie one past the last pixel, unlike QRect's own right() and bottom(). A run at x
    // 2, y 5, three wide, has right 5 and bottom 6, so a run in row 6 matches without any
    // adjustment.
    const int32_t right = r.left() + r.width(), bottom = r.top() + r.height();
    switch (which) {
    case 0: return Key { r.top(), r.left(), right };
    case 1: return Key { bottom, r.left(), right };
    case 2: return Key { r.left(), r.top(), bottom };
    default: return Key { right, r.top(), bottom };
    }
}

int32_t TFillRuns::find(const Index& index, const Key& key, int which) const
{
    // Keys are not removed when a rectangle grows, so an index entry may be stale; the rectangle's
    // present edge decides.
    const auto it = index.find(key);
    if (it == index.end() || !(keyOf(rects_[it->second], which) == key))
        return -1;
    return int32_t(it->second);
}

void TFillRuns::enter(uint32_t i)
{
    const QRect& r = rects_[i];
    // A later rectangle with the same key takes over the entry; the earlier one stays in rects_.
    byTop_[keyOf(r, 0)] = i;
    byBottom_[keyOf(r, 1)] = i;
    byLeft_[keyOf(r, 2)] = i;
    byRight_[keyOf(r, 3)] = i;
}

void TFillRuns::Add(const QRect& run)
{
    // After a run at x 2, y 5, width 3, the same extent in row 6 looks up { 6, 2, 5 } in byBottom_
    // and makes that rectangle two rows high. Only the first match is extended, so a run between
    // two rectangles joins one of them.
    const int32_t right = run.left() + run.width(), bottom = run.top() + run.height();
    int32_t i;
    // A recorded entry whose top is the run's bottom, same left and right.
    if ((i = find(byTop_, Key { bottom, run.left(), right }, 0)) >= 0)
        rects_[size_t(i)].setTop(run.top());
    else if ((i = find(byBottom_, Key { run.top(), run.left(), right }, 1)) >= 0)
        rects_[size_t(i)].setBottom(run.bottom());
    else if ((i = find(byLeft_, Key { right, run.top(), bottom }, 2)) >= 0)
        rects_[size_t(i)].setLeft(run.left());
    else if ((i = find(byRight_, Key { run.left(), run.top(), bottom }, 3)) >= 0)
        rects_[size_t(i)].setRight(run.right());
    else {
        rects_.push_back(run);
        i = int32_t(rects_.size() - 1);
    }
    // A grown rectangle has new edges, so it is entered again as well.
    enter(uint32_t(i));
}

// ---- visited map ---------------------------------------------------------------------------

bool TVisitedMap::Create(const QRect& area)
{
    if (!map_.Create(area.width(), area.height(), 1))
        return false;
    bits_ = map_.Lock();
    left_ = area.left();
    top_ = area.top();
    return bits_ != nullptr;
}

// ---- mask rows -----------------------------------------------------------------------------

void PackBits(uint8_t* row, int32_t x, const uint8_t* flags, int32_t count)
{
    // With x 5 and count 12, flags 0 to 2 fill bits 5 to 7, flags 3 to 10 make one whole byte, and
    // flag 11 goes to bit 16.
    int32_t i = 0;
    // Up to the first whole byte, bit by bit.
    for (; i < count && ((x + i) & 7); ++i) {
        const int32_t bit = x + i;
        const uint8_t m = uint8_t(0x80 >> (bit & 7));
        row[bit >> 3] = flags[i] ? uint8_t(row[bit >> 3] | m) : uint8_t(row[bit >> 3] & ~m);
    }
    // Whole bytes, eight flags each: the multiplication moves flag k of the
    // little-endian word to bit 63 - k, without carries.
    static_assert(std::endian::native == std::endian::little);
    uint8_t* out = row + ((x + i) >> 3);
    for (; i + 8 <= count; i += 8) {
        // Each flag must be exactly 0 or 1. A word with only flag 0 set gives 0x80, one with only
        // flag 7 set gives 0x01.
        uint64_t word;
        std::memcpy(&word, flags + i, 8);
        *out++ = uint8_t((word * 0x8040201008040201ull) >> 56);
    }
    for (; i < count; ++i) {
        const int32_t bit = x + i;
        const uint8_t m = uint8_t(0x80 >> (bit & 7));
        row[bit >> 3] = flags[i] ? uint8_t(row[bit >> 3] | m) : uint8_t(row[bit >> 3] & ~m);
    }
}
