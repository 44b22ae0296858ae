/*
 * Merges or ANDs the level 0 tiles of equally sized bitmaps in place, and can turn a whole bitmap
 * into blank background. The merging functions first compare grids and depths, then walk the
 * tiles: a blank tile of a mask with a transparent background is skipped, the others are fetched
 * through tilePixels, combined row by row and marked changed in the target. A refusal by those
 * checks leaves the target untouched, while a tile without pixels stops the walk with the earlier
 * tiles already written.
 */
#include "views/LayerCompose.h"

#include "foundation/StatusProgress.h"

#include <algorithm>
#include <cstring>

namespace compose {
namespace {

bool sameGrid(const TUnionBitmap& a, const TUnionBitmap& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.TileColumns == b.TileColumns
        && a.TileRows == b.TileRows && !a.Tiles[0].empty();
}

// Decides whether a mask colour leaves the target alone. At depths other than 8 bits a palette
// colour goes by its lowest bit and an RGB one by the mean of its channels, so 0xFFFFFF (mean 255)
// is transparent.
bool isTransparent(const TUnionBitmap& mask, uint32_t c)
{
    if (mask.BitsPerPixel == 8)
        return (c & 0xFF) == 0xFF;
    if (kit::isPaletteIndexColor(c))
        return (c & 1) != 0;
    return (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3 >= 128;
}

kit::KitBitmap* tilePixels(TUnionBitmap& image, int32_t tile)
{
    // A failed load does not matter while the tile is already allocated; only when both fail is
    // there nothing to work on.
    if (!image.LoadTile(tile, 0) && !image.IsTileAllocated(tile, 0))
        return nullptr;
    kit::KitBitmap& bitmap = image.Tiles[0][size_t(tile)]->KitHandle;
    return bitmap.allocated ? &bitmap : nullptr;
}

// Eight pixels at a time.
void mergeIndexRow(uint8_t* __restrict d, const uint8_t* __restrict l, const uint8_t* __restrict m, int32_t n)
{
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        uint64_t dw, lw, mw;
        std::memcpy(&dw, d + x, 8);
        std::memcpy(&lw, l + x, 8);
        std::memcpy(&mw, m + x, 8);
        // The operation is bytewise, so the byte order of the word does not matter. With d 0xAB, l
        // 0xCD and m 0xF0 a byte becomes 0xA0 | 0x0D = 0xAD.
        dw = (dw & mw) | (lw & ~mw);
        std::memcpy(d + x, &dw, 8);
    }
    for (; x < n; ++x)
        d[x] = uint8_t((d[x] & m[x]) | (l[x] & ~m[x]));
}

void mergeColourRow(uint8_t* d, const uint8_t* l, const uint8_t* m, int32_t n)
{
    // The mask keeps its leftmost pixel in the highest bit: pixel 10 is bit 5 of byte 1.
    for (int32_t x = 0; x < n; ++x)
        if (!((m[x >> 3] >> (7 - (x & 7))) & 1)) {
            d[3 * x] = l[3 * x];
            d[3 * x + 1] = l[3 * x + 1];
            d[3 * x + 2] = l[3 * x + 2];
        }
}

bool pairs(const TUnionBitmap& image, const TUnionBitmap& mask)
{
    return (image.BitsPerPixel == 8 && mask.BitsPerPixel == 8) || (image.BitsPerPixel == 24 && mask.BitsPerPixel == 1);
}

} // namespace

void ResetToBackground(TUnionBitmap& bitmap, uint32_t color)
{
    bitmap.SetBackgroundColor(color);
    for (int32_t level = 0; level < bitmap.LevelCount; ++level)
        for (int32_t tile = 0; tile < int32_t(bitmap.TileStates[level].size()); ++tile) {
            TileState& state = bitmap.TileStates[level][size_t(tile)];
            state.Blank = 1;
            state.Fresh = 0;
            // Only level 0 is flagged changed and edited; the other levels are just blanked.
            state.Changed = level == 0 ? 1 : 0;
            if (level == 0)
                state.MarkEdited();
            // A resident tile keeps its old pixels until it is filled again.
            if (bitmap.IsTileAllocated(tile, level))
                bitmap.ReloadTile(tile, level, color);
        }
}

bool CopyLayer(TUnionBitmap& target, TUnionBitmap& image)
{
    return sameGrid(target, image) && target.BitsPerPixel == image.BitsPerPixel && target.CombineCopy(image);
}

bool MergeLayer(TUnionBitmap& target, TUnionBitmap& image, TUnionBitmap* mask, TStatusProgress* progress)
{
    if (!mask)
        return CopyLayer(target, image);
    // mergeIndexRow declares its rows as not overlapping, so merging a bitmap into itself is
    // refused.
    if (!sameGrid(target, image) || !sameGrid(target, *mask) || target.BitsPerPixel != image.BitsPerPixel
        || !pairs(image, *mask) || &target == &image)
        return false;
    const bool skipBlank = isTransparent(*mask, mask->BackgroundColor);
    const bool eightBit = image.BitsPerPixel == 8;
    const int32_t tiles = int32_t(target.Tiles[0].size());
    if (progress)
        progress->SetMax(tiles);
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (progress)
            progress->SetPosition(tile);
        // Such a mask tile would keep the target's pixels as they are, so none of the three tiles
        // needs loading.
        if (skipBlank && mask->TileStates[0][size_t(tile)].Blank)
            continue;
        // Each fetch depends on the one before, so a null m stands for a failure of any of the
        // three.
        kit::KitBitmap* d = tilePixels(target, tile);
        kit::KitBitmap* l = d ? tilePixels(image, tile) : nullptr;
        kit::KitBitmap* m = l ? tilePixels(*mask, tile) : nullptr;
        if (!m)
            return false;
        const TileRect& rect = target.TileRects[0][size_t(tile)];
        for (int32_t y = 0; y < rect.height(); ++y) {
            if (eightBit)
                mergeIndexRow(d->row(y), l->row(y), m->row(y), rect.width());
            else
                mergeColourRow(d->row(y), l->row(y), m->row(y), rect.width());
        }
        target.MarkTileChanged(tile);
    }
    if (progress)
        progress->Finish();
    return true;
}

bool AndMask(TUnionBitmap& target, TUnionBitmap& mask)
{
    if (!sameGrid(target, mask) || target.BitsPerPixel != mask.BitsPerPixel || &target == &mask)
        return false;
    const bool skipBlank = isTransparent(mask, mask.BackgroundColor);
    for (int32_t tile = 0; tile < int32_t(target.Tiles[0].size()); ++tile) {
        if (skipBlank && mask.TileStates[0][size_t(tile)].Blank)
            continue;
        kit::KitBitmap* d = tilePixels(target, tile);
        kit::KitBitmap* m = d ? tilePixels(mask, tile) : nullptr;
        if (!m)
            return false;
        const TileRect& rect = target.TileRects[0][size_t(tile)];
        // Rounds the bits up to whole bytes: 10 pixels at 1 bit give 17 / 8 = 2. The product is
        // taken in 64 bits so that a wide row cannot overflow it.
        const int32_t bytes = int32_t((int64_t(rect.width()) * target.BitsPerPixel + 7) / 8);
        for (int32_t y = 0; y < rect.height(); ++y) {
            uint8_t* out = d->row(y);
            const uint8_t* in = m->row(y);
            for (int32_t i = 0; i < bytes; ++i)
                out[i] &= in[i];
        }
        target.MarkTileChanged(tile);
    }
    return true;
}

} // namespace compose
