#include "imaging/TakenTiles.h"

#include <algorithm>
#include <cstdint>

// A new generation forgets every tile taken before; the tables are kept for
// the next bitmap of the same grid, so a stroke that resets them per segment
// does not clear them each time.
void TTakenTiles::Reset(TUnionBitmap* bitmap)
{
    bitmap_ = bitmap;
    lastWrite_ = LastTile {};
    lastRead_ = LastTile {};
    if (!bitmap)
        return;
    const size_t tiles = size_t(std::max(bitmap->TileColumns * bitmap->TileRows, 0));
    if (tiles != taken_.size() || generation_ >= UINT32_MAX - 1) {
        taken_.assign(tiles, 0);
        seen_.assign(tiles, 0);
        pixels_.assign(tiles, nullptr);
        generation_ = 1;
    } else {
        ++generation_;
    }
    columns_ = bitmap->TileColumns;
    // Exact below 2^20: the rounding adds less than 2^20 / 2^40 to a
    // quotient whose fraction is at most 1 - 1 / size (and a size of 2^20 or
    // more gives 0, as it should).
    static_assert(kit::MaxSide <= 1 << 20);
    const uint64_t size = uint64_t(std::max(bitmap->TileSize, 1));
    tileInverse_ = ((uint64_t(1) << 40) + size - 1) / size;
}

kit::KitBitmap* TTakenTiles::takeAnew(int32_t tile)
{
    const size_t i = size_t(tile);
    const bool resident = bitmap_->IsTileAllocated(tile, 0);
    kit::KitBitmap* pixels = bitmap_->WriteTile(tile);
    if (!resident)
        ++generation_;
    taken_[i] = pixels ? generation_ : 0;
    seen_[i] = pixels ? generation_ : 0;
    pixels_[i] = pixels;
    return pixels;
}

const kit::KitBitmap* TTakenTiles::lookAnew(int32_t tile)
{
    const size_t i = size_t(tile);
    const bool resident = bitmap_->IsTileAllocated(tile, 0);
    kit::KitBitmap* pixels = nullptr;
    if (bitmap_->LoadTile(tile, 0) && HasPixels(*bitmap_->Tiles[0][i]))
        pixels = &bitmap_->Tiles[0][i]->KitHandle;
    if (!resident)
        ++generation_;
    seen_[i] = pixels ? generation_ : 0;
    if (taken_[i] != generation_)
        taken_[i] = 0;
    pixels_[i] = pixels;
    return pixels;
}
