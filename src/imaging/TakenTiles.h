// The level-0 tiles of one image worked in place, for pens that write span
// after span into the pixels where they lie.
//
// Invariant: a tile taken for writing is brought in, captured into the open
// undo step before its first change there and marked changed, as a line
// write does it; it then stays resident, captured and marked until a tile
// of the same image is brought in (only that can page another out), so
// until then it is taken once. A tile looked at for reading is brought in
// and nothing else.
#pragma once

#include "imaging/UnionBitmap.h"
#include "platform/kit/KitBitmap.h"

#include <cstdint>
#include <vector>

class TTakenTiles {
public:
    void Reset(TUnionBitmap* bitmap);
    TUnionBitmap& Bitmap() const { return *bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }

    // The tile's pixels, captured and marked; none when it cannot be had.
    kit::KitBitmap* Take(int32_t tile)
    {
        return taken_[size_t(tile)] == generation_ ? pixels_[size_t(tile)] : takeAnew(tile);
    }
    // The tile's pixels to read; none when it cannot be had.
    const kit::KitBitmap* Look(int32_t tile)
    {
        return seen_[size_t(tile)] == generation_ ? pixels_[size_t(tile)] : lookAnew(tile);
    }

    // The tile column or row of a pixel column or row (0 .. MaxSide), by a
    // multiply: spans are short and many, a division costs more.
    int32_t TileOf(int32_t at) const { return int32_t((uint64_t(at) * tileInverse_) >> 40); }
    // The tile holding pixel (x, y) of the image.
    int32_t TileAt(int32_t x, int32_t y) const { return TileOf(y) * columns_ + TileOf(x); }

    // Row y of the tile holding (x, y), from the tile's first column, with
    // the image columns [left, right) the tile covers; none when the tile
    // cannot be had. RowToWrite takes the tile, RowToRead looks at it.
    // Spans come row after row, mostly in the tile of the span before: the
    // last tile each of them had is kept while no tile was brought in since.
    uint8_t* RowToWrite(int32_t x, int32_t y, int32_t& left, int32_t& right)
    {
        if (!lastWrite_.Holds(x, y, generation_)) {
            const int32_t tile = TileAt(x, y);
            lastWrite_ = lastOf(Take(tile), tile);
        }
        return lastWrite_.Row(y, left, right);
    }
    const uint8_t* RowToRead(int32_t x, int32_t y, int32_t& left, int32_t& right)
    {
        if (!lastRead_.Holds(x, y, generation_)) {
            const int32_t tile = TileAt(x, y);
            lastRead_ = lastOf(const_cast<kit::KitBitmap*>(Look(tile)), tile);
        }
        return lastRead_.Row(y, left, right);
    }

private:
    struct LastTile {
        TileRect Rect {};
        uint8_t* Pixels = nullptr;  // none when the tile could not be had
        size_t BytesPerLine = 0;
        uint32_t Generation = 0;  // 0: none kept
        bool Holds(int32_t x, int32_t y, uint32_t generation) const
        {
            return Generation == generation && x >= Rect.left && x < Rect.right && y >= Rect.top && y < Rect.bottom;
        }
        uint8_t* Row(int32_t y, int32_t& left, int32_t& right) const
        {
            left = Rect.left;
            right = Rect.right;
            return Pixels ? Pixels + size_t(y - Rect.top) * BytesPerLine : nullptr;
        }
    };

    kit::KitBitmap* takeAnew(int32_t tile);
    const kit::KitBitmap* lookAnew(int32_t tile);
    LastTile lastOf(kit::KitBitmap* pixels, int32_t tile) const
    {
        // A tile that could not be had is asked for again at the next span.
        return LastTile { bitmap_->TileRects[0][size_t(tile)], pixels ? pixels->pixels.data() : nullptr,
            pixels ? size_t(pixels->bytesPerLine) : 0, pixels ? generation_ : 0 };
    }

    TUnionBitmap* bitmap_ = nullptr;
    std::vector<uint32_t> taken_;  // per tile: the generation it was taken in, 0 none
    std::vector<uint32_t> seen_;  // per tile: the generation its pixels were last had in
    std::vector<kit::KitBitmap*> pixels_;
    uint32_t generation_ = 1;
    LastTile lastWrite_;
    LastTile lastRead_;
    int32_t columns_ = 0;
    uint64_t tileInverse_ = 0;  // 2^40 / tile size, rounded up
};
