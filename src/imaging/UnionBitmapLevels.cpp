// The preview levels 1 to 3 and the tile device contexts.
//
// Invariant: a level-k tile is a nearest-neighbour reduction of the same tile
// index on a finer level; Changed on level k means level k + 1 has not been
// rebuilt from it, and Fresh means level k was rebuilt from level 0 after
// level 0 last changed. A level tile marked Blank holds the background.
#include "imaging/UnionBitmap.h"

#include "platform/gdi/DeviceContext.h"

#include <cstring>
#include <vector>

namespace {

// Nearest reduction of a whole tile, row by row: target pixel (x, y) takes
// source pixel (x * fw / cw, y * fh / ch), rounded down, as a COLORONCOLOR
// stretch of the whole tile takes it. The next source row is fetched ahead
// while a row is gathered: a tile row is only a few cache lines, too short
// for the hardware to find the stride. False for depths it does not cover.
bool reduceTile(const kit::KitBitmap& fine, kit::KitBitmap& coarse)
{
    const int bytes = fine.bitsPerPixel / 8;
    if ((bytes != 1 && bytes != 3) || coarse.bitsPerPixel != fine.bitsPerPixel || coarse.width <= 0
        || coarse.height <= 0 || fine.width <= 0 || fine.height <= 0)
        return false;
    thread_local std::vector<int32_t> columns;
    columns.resize(size_t(coarse.width));
    for (int32_t x = 0; x < coarse.width; ++x)
        columns[size_t(x)] = int32_t(int64_t(x) * fine.width / coarse.width);
    const size_t lineBytes = size_t(fine.width) * size_t(bytes);
    auto sourceRow = [&](int32_t y) { return int32_t(int64_t(y) * fine.height / coarse.height); };
    for (int32_t y = 0; y < coarse.height; ++y) {
        if (y + 1 < coarse.height) {
            const uint8_t* next = fine.row(sourceRow(y + 1));
            for (size_t offset = 0; offset < lineBytes; offset += 64)
                __builtin_prefetch(next + offset);
        }
        const uint8_t* __restrict s = fine.row(sourceRow(y));
        uint8_t* __restrict d = coarse.row(y);
        const int32_t* c = columns.data();
        if (bytes == 1) {
            for (int32_t x = 0; x < coarse.width; ++x)
                d[x] = s[c[x]];
        } else {
            for (int32_t x = 0; x < coarse.width; ++x)
                std::memcpy(d + 3 * x, s + 3 * size_t(c[x]), 3);
        }
    }
    return true;
}

} // namespace

void TUnionBitmap::stretchLevel(int32_t tile, int32_t fineLevel, int32_t level)
{
    LoadTile(tile, fineLevel);
    LoadTile(tile, level);
    kit::KitBitmap& fine = Tiles[fineLevel][size_t(tile)]->KitHandle;
    kit::KitBitmap& coarse = Tiles[level][size_t(tile)]->KitHandle;
    if (!fine.allocated || !coarse.allocated || reduceTile(fine, coarse))
        return;
    // Contexts straight on the kit bitmaps: a tile held by line access is
    // Busy, and its preview must still be rebuilt.
    gdi::DeviceContext source(fine);
    gdi::DeviceContext target(coarse);
    target.setStretchMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(target, 0, 0, coarse.width, coarse.height, source, 0, 0, fine.width, fine.height, gdi::SRCCOPY);
}

void TUnionBitmap::markLevelBlank(int32_t tile, int32_t level)
{
    TileStates[level][size_t(tile)].Blank = 1;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    // A resident tile would otherwise keep showing what it held before.
    if (HasPixels(bitmap)) {
        const TileRect& rect = TileRects[level][size_t(tile)];
        fillTile(bitmap, BackgroundColor, TileRect {0, 0, rect.width(), rect.height()});
    }
}

void TUnionBitmap::CascadeLevel(int32_t tile, int32_t level)
{
    if (level <= 0 || !validTile(tile, level))
        return;
    CascadeLevel(tile, level - 1);
    TileState& fine = TileStates[level - 1][size_t(tile)];
    TileState& coarse = TileStates[level][size_t(tile)];
    if (!fine.Changed)
        return;
    if (!fine.Blank) {
        stretchLevel(tile, level - 1, level);
        coarse.Blank = 0;
    } else {
        markLevelBlank(tile, level);
    }
    coarse.Changed = 1;
    coarse.Fresh = (level == 1 || fine.Fresh) ? 1 : 0;
    fine.Changed = 0;
}

void TUnionBitmap::CascadeLevelRaw(int32_t tile, int32_t level)
{
    // The contexts of the rebuild never look at Busy, so both forms are one.
    CascadeLevel(tile, level);
}

void TUnionBitmap::RefreshLevelTile(int32_t tile, int32_t level, int force, uint8_t* refreshed)
{
    if (!validTile(tile, level))
        return;
    TileState& base = TileStates[0][size_t(tile)];
    TileState& state = TileStates[level][size_t(tile)];
    if (base.Changed != 1 && force == 0)
        return;
    if (state.Changed == 0 && state.Fresh == 1)
        return;
    if (level > 0) {
        if (!base.Blank) {
            stretchLevel(tile, 0, level);
            state.Blank = 0;
        } else {
            markLevelBlank(tile, level);
        }
    }
    base.Changed = 0;
    *(refreshed ? refreshed : &PaintRefreshed) = 1;
    if (force == 1)
        state.Fresh = 1;
}

HDC TUnionBitmap::GetTileDC(int32_t tile)
{
    return GetLevelTileDC(tile, 0);
}

void TUnionBitmap::ReleaseTileDC(HDC dc, int32_t tile)
{
    ReleaseLevelTileDC(dc, tile, 0);
}

int32_t TUnionBitmap::levelTileOrFirst(int32_t tile, int32_t level) const
{
    if (tile != -1)
        return tile;
    return ResidencyLists[level].empty() ? 0 : ResidencyLists[level].front().Tile;
}

HDC TUnionBitmap::GetLevelTileDC(int32_t tile, int32_t level)
{
    tile = levelTileOrFirst(tile, level);
    if (!LoadTile(tile, level) && !IsTileAllocated(tile, level))
        return nullptr;
    if (level > 0)
        RefreshLevelTile(tile, level, 1);
    return Tiles[level][size_t(tile)]->GetDC();
}

HDC TUnionBitmap::GetLevelTileRawDC(int32_t tile, int32_t level)
{
    tile = levelTileOrFirst(tile, level);
    if (!LoadTile(tile, level) && !IsTileAllocated(tile, level))
        return nullptr;
    if (level > 0)
        CascadeLevel(tile, level);
    return Tiles[level][size_t(tile)]->GetRawDC();
}

void TUnionBitmap::ReleaseLevelTileDC(HDC dc, int32_t tile, int32_t level)
{
    tile = levelTileOrFirst(tile, level);
    if (validTile(tile, level))
        Tiles[level][size_t(tile)]->ReleaseDC(dc);
}
