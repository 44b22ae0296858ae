// Construction, the tile grid with its level layout, and the tile states.
//
// Invariant: the tables of every level hold TileColumns x TileRows entries,
// indexed column + row x TileColumns on every level, from Create to FreeImage;
// with no grid every table is empty and TileColumns x TileRows is 0.
#include "imaging/UnionBitmap.h"
#include "imaging/UnionBitmapPool.h"

#include "platform/kit/KitBitmapOps.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Shared by every image, so a tile never mistakes another palette for the one it holds.
std::atomic<uint64_t> paletteStamps {0};

} // namespace

TUnionBitmap::TUnionBitmap()
{
    unionpool::LiveImages(1);
    // The name is made once per object. Create may open the file later, and makeUndoManager passes
    // the name on for the undo files.
    PageFileName = makePageFileName();
}

TUnionBitmap::~TUnionBitmap()
{
    unionpool::LiveImages(-1);
    FreeImage();
}

// The level is tested first because it indexes Tiles. With no grid LevelCount is 0, so no tile is
// valid.
bool TUnionBitmap::validTile(int32_t tile, int32_t level) const
{
    return level >= 0 && level < LevelCount && tile >= 0 && size_t(tile) < Tiles[level].size();
}

// ---- LumoraBitmap --------------------------------------------------------

void TUnionBitmap::SetFlipped(uint8_t flag)
{
    Flipped = flag;
    for (auto& tile : Tiles[0])
        tile->SetFlipped(flag);
}

void TUnionBitmap::SetBitsPerPixel(uint16_t bpp)
{
    // The figures that Create derived from the depth, such as BytesPerLine, ByteSize and the page
    // offsets, are not recomputed here.
    BitsPerPixel = bpp;
    for (auto& tile : Tiles[0])
        tile->SetBitsPerPixel(bpp);
}

bool TUnionBitmap::SizeFits(int32_t width, int32_t height, uint16_t bpp)
{
    // The product is formed in 64 bits: 50000 x 50000 is 2,500,000,000, more than an int32_t can
    // hold.
    return width >= 1 && height >= 1 && width <= kit::MaxSide && height <= kit::MaxSide
        && int64_t(width) * height <= kit::MaxPixels && kit::IsSupportedDepth(bpp);
}

bool TUnionBitmap::Create(int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp)
{
    // A size that cannot be held is refused before the old image is freed:
    // re-creating operations (resize, rotate, depth change) keep the design.
    if (!SizeFits(width, height, bpp))
        return false;
    // This releases Palette, and the palette argument is read further down, so it must not point
    // into this image's own table.
    FreeImage();
    Width = width;
    Height = height;
    BitsPerPixel = bpp;
    BytesPerLine = kit::bytesPerLineFor(width, bpp);
    LevelCount = MaxLevels;
    // Rounds up, so a width of TileSize gives one column and TileSize + 1 gives two.
    TileColumns = (width + TileSize - 1) / TileSize;
    TileRows = (height + TileSize - 1) / TileSize;
    if (palette) {
        // A 1- or 4-bit image's palette holds only its own entries.
        Palette = std::make_unique<RGBQUAD[]>(256);
        // A 4-bit image copies 16 entries. The rest stay zero, as make_unique clears the array.
        std::copy_n(palette, bpp <= 8 ? size_t(1) << bpp : size_t(256), Palette.get());
    }
    int64_t pageSize = HeaderSize;
    // Advances pageSize from the end of the header to the end of the last tile, which is the size
    // the page file needs.
    layOutLevels(pageSize);
    // With PageFileOnDemand only the size is noted here and no file is opened.
    pageFileSize_ = PageFileOnDemand ? pageSize : 0;
    if (!PageFile && !PageFileOnDemand)
        openPageFile(pageSize);
    ActiveList = std::make_unique<VQActiveList>();
    ActiveList->Init(TileColumns, TileRows);
    makeUndoManager();
    return true;
}

// Each level halves the image and the tile side but keeps the same grid, so an index names the
// same part of the picture on every level.
void TUnionBitmap::layOutLevels(int64_t& pageSize)
{
    const size_t tiles = size_t(tileCount());
    for (int32_t level = 0; level < LevelCount; ++level) {
        const int32_t t = TileSize >> level;
        const int32_t w = Width >> level;
        const int32_t h = Height >> level;
        Tiles[level].clear();
        Tiles[level].reserve(tiles);
        TileRects[level].resize(tiles);
        TileStates[level].assign(tiles, TileState {});
        for (int32_t r = 0; r < TileRows; ++r) {
            // The last row takes what is left, but at least one pixel. With tiles of 128 and a
            // height of 300 there are three rows: the last has 300 - 256 = 44 rows on level 0,
            // while on level 6 it would have 4 - 4 = 0 and gets 1.
            const int32_t tileHeight = std::max(r == TileRows - 1 ? h - t * (TileRows - 1) : t, 1);
            for (int32_t c = 0; c < TileColumns; ++c) {
                const int32_t tileWidth = std::max(c == TileColumns - 1 ? w - t * (TileColumns - 1) : t, 1);
                const size_t index = size_t(r) * size_t(TileColumns) + size_t(c);
                TileRects[level][index] = TileRect {c * t, r * t, c * t + tileWidth, r * t + tileHeight};
                TileState& state = TileStates[level][index];
                state.MarkEdited();
                state.ByteSize = uint32_t(tileHeight) * uint32_t(kit::bytesPerLineFor(tileWidth, BitsPerPixel));
                // Offsets run on without gaps, level by level and row by row; each tile begins
                // where the one before it ends.
                state.PageOffset = uint64_t(pageSize);
                pageSize += state.ByteSize;
                // Tiles are added in index order, so a tile's place in the list equals its index.
                // They have no pixels yet.
                Tiles[level].push_back(std::make_unique<TSarvikBitmap>());
            }
        }
    }
    columnOffsets_.resize(size_t(TileColumns));
    // Byte position of each column within a full image row: a left edge of 256 gives 768 at 24
    // bits and 32 at 1 bit.
    for (int32_t c = 0; c < TileColumns; ++c)
        columnOffsets_[size_t(c)] = int64_t(TileRects[0][size_t(c)].left) * BitsPerPixel / 8;
}

void TUnionBitmap::makeUndoManager()
{
    // The manager keeps pointers to these tables without owning them, and its callbacks capture
    // this. It must therefore be destroyed before the tables, and the image must not move while it
    // lives.
    UndoManager = std::make_unique<TUndoManager>(LevelCount, TileColumns, QFile::encodeName(PageFileName),
        TileRects, TileStates, &Tiles[0], TileRows);
    UndoManager->BytesPerLine = BytesPerLine;
    UndoManager->BitsPerPixel = BitsPerPixel;
    UndoManager->LoadTile = [this](int32_t tile, int32_t level) { return LoadTile(tile, level); };
    UndoManager->IsTileAllocated = [this](int32_t tile, int32_t level) { return IsTileAllocated(tile, level); };
    // A tile brought back by undo gets the image's palette like any other tile.
    UndoManager->AllocateTile = [this](int32_t tile, int32_t level, const RGBQUAD* palette) {
        return AllocateTile(tile, level, palette ? palette : Palette.get());
    };
    UndoManager->FindTileAt = [this](int32_t x, int32_t y) { return FindTileAt(x, y); };
}

void TUnionBitmap::FreeImage()
{
    // Noted before the tiles go. Without a grid both pool calls are skipped, so the destructor and
    // Create can call this on an empty image.
    const bool hadTiles = !Tiles[0].empty();
    resetLineAccess();
    // The undo manager points into the tables cleared below, so it goes first.
    UndoManager.reset();
    ActiveList.reset();
    // The buffers must be taken while the tiles still exist; clearing the lists destroys them.
    if (hadTiles)
        unionpool::PoolTileBuffers(*this);
    for (int32_t level = 0; level < MaxLevels; ++level) {
        Tiles[level].clear();
        TileRects[level].clear();
        TileStates[level].clear();
        ResidencyLists[level].clear();
    }
    RegionBitmap.reset();
    Palette.reset();
    // SetPalette increments before it takes a stamp, so 0 is never the stamp of a palette that was
    // set.
    paletteStamp_ = 0;
    dropStoredBodies();
    closePageFile();
    TileColumns = 0;
    TileRows = 0;
    LevelCount = 0;
    columnOffsets_.clear();
    MemoryPolicyPending = 1;
    ResourceCheck = 0;
    if (hadTiles)
        returnPooledMemory();
}

void TUnionBitmap::GetPalette(int32_t first, int32_t count, RGBQUAD* out)
{
    if (!out)
        return;
    // The image's own table comes first, because an 8-bit tile may still hold an older palette
    // until it is synchronised.
    if (Palette) {
        // count is the end index here, as callers pass 0 and 256
        for (int32_t i = std::max(first, 0); i < std::min(count, 256); ++i)
            out[i] = Palette[size_t(i)];
        return;
    }
    if (Tiles[0].empty())
        return;
    int32_t tile = 0;
    for (const ResidencyRecord& record : ResidencyLists[0])
        if (HasPixels(*Tiles[0][size_t(record.Tile)])) {
            tile = record.Tile;
            break;
        }
    // If no tile on the residency list has pixels, tile 0 is tried. If that has none either, out
    // is left untouched.
    if (HasPixels(*Tiles[0][size_t(tile)]))
        Tiles[0][size_t(tile)]->GetPalette(first, count, out);
}

void TUnionBitmap::SetPalette(int32_t first, int32_t count, const RGBQUAD* entries)
{
    if (Tiles[0].empty() || !entries)
        return;
    // Here count is a number of entries, not an end index: first 250 with count 20 is cut to 6.
    first = std::clamp(first, 0, 256);
    count = std::clamp(count, 0, 256 - first);
    const uint64_t stamp = ++paletteStamps;
    // An 8-bit image with a palette keeps the one copy; each tile takes it
    // in when it is next loaded, so a change costs the same on any size.
    // Otherwise the resident tiles take the entries now (a first palette
    // leaves a tile's other entries as they were).
    if (BitsPerPixel != 8 || !Palette)
        for (int32_t level = 0; level < LevelCount; ++level)
            for (auto& tile : Tiles[level])
                if (HasPixels(*tile)) {
                    kit::SetPalette(tile->KitHandle, first, count, entries);
                    // The stamp marks the tile as up to date, so syncTilePalette leaves it alone.
                    tile->PaletteStamp = stamp;
                }
    // The table is made only after the test above. Made earlier, it would keep the resident tiles
    // of an 8-bit image from receiving their first palette.
    if (!Palette)
        Palette = std::make_unique<RGBQUAD[]>(256);
    std::copy(entries, entries + count, Palette.get() + first);
    paletteStamp_ = stamp;
}

void TUnionBitmap::syncTilePalette(TSarvikBitmap& tile)
{
    if (tile.PaletteStamp == paletteStamp_)
        return;
    // Stamped even when no copy follows, so a tile that needs none is settled by the first
    // comparison next time.
    tile.PaletteStamp = paletteStamp_;
    if (BitsPerPixel == 8 && Palette && tile.KitHandle.allocated && tile.KitHandle.bitsPerPixel == 8)
        std::copy_n(Palette.get(), 256, tile.KitHandle.palette);
}

HDC TUnionBitmap::GetDC()
{
    if (Tiles[0].empty())
        return nullptr;
    // The tile is remembered for ReleaseDC. There is room for only one, so a context must be
    // released before the next is requested.
    dcTile_ = ResidencyLists[0].empty() ? 0 : ResidencyLists[0].front().Tile;
    LoadTile(dcTile_, 0);
    return Tiles[0][size_t(dcTile_)]->GetDC();
}

void TUnionBitmap::ReleaseDC(HDC dc)
{
    // The grid may have been freed since GetDC, in which case there is no tile to release to.
    if (validTile(dcTile_, 0))
        Tiles[0][size_t(dcTile_)]->ReleaseDC(dc);
}

kit::KitBitmap* TUnionBitmap::GetHandle()
{
    if (Tiles[0].empty())
        return nullptr;
    for (const ResidencyRecord& record : ResidencyLists[0])
        if (HasPixels(*Tiles[0][size_t(record.Tile)])) {
            // SetPalette may have changed only the image's table, so the tile is brought up to
            // date before its handle goes out.
            syncTilePalette(*Tiles[0][size_t(record.Tile)]);
            return Tiles[0][size_t(record.Tile)]->GetHandle();
        }
    LoadTile(0, 0);
    return Tiles[0][0]->GetHandle();
}

// ---- geometry -------------------------------------------------------------

int32_t TUnionBitmap::TileColumnOf(int32_t x) const
{
    // Positions left of the image fall into column 0 and those beyond it into the last column.
    if (x <= 0 || TileColumns <= 0)
        return 0;
    return x >= Width ? TileColumns - 1 : std::min(x / TileSize, TileColumns - 1);
}

int32_t TUnionBitmap::TileRowOf(int32_t y) const
{
    if (y <= 0 || TileRows <= 0)
        return 0;
    return y >= Height ? TileRows - 1 : std::min(y / TileSize, TileRows - 1);
}

int32_t TUnionBitmap::TileIndexOf(int32_t x, int32_t y) const
{
    return TileRowOf(y) * TileColumns + TileColumnOf(x);
}

// Differs from TileIndexOf for negative positions: x = -1 gives the last column here but column 0
// there.
int32_t TUnionBitmap::FindTileAt(int32_t x, int32_t y) const
{
    // Level-0 tiles cover [0, Width) x [0, Height) without gaps; a position
    // outside falls into the last column or row.
    const int32_t column = (x >= 0 && x < Width) ? std::min(x / TileSize, TileColumns - 1) : TileColumns - 1;
    const int32_t row = (y >= 0 && y < Height) ? std::min(y / TileSize, TileRows - 1) : TileRows - 1;
    // Without a grid, column and row are both -1. The result is then 0, which validTile still
    // rejects.
    return std::max(row, 0) * TileColumns + std::max(column, 0);
}

TileRect TUnionBitmap::ClipToTile(int32_t tile, bool relative, const TileRect& rect) const
{
    if (!validTile(tile, 0))
        return TileRect {};
    const TileRect& t = TileRects[0][size_t(tile)];
    TileRect r {std::max(rect.left, t.left), std::max(rect.top, t.top), std::min(rect.right, t.right),
        std::min(rect.bottom, t.bottom)};
    // A rectangle that misses the tile becomes empty rather than negative: 250 to 300 against a
    // tile from 100 to 200 gives left 250 and right 200, and right is raised to 250.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    if (relative) {
        r.left -= t.left;
        r.right -= t.left;
        r.top -= t.top;
        r.bottom -= t.top;
    }
    return r;
}

// The width of tile 0, which is the full tile side unless the image has a single, narrower column.
int32_t TUnionBitmap::GetTileWidth() const
{
    return TileRects[0].empty() ? 0 : TileRects[0][0].width();
}

int32_t TUnionBitmap::GetTileHeight() const
{
    return TileRects[0].empty() ? 0 : TileRects[0][0].height();
}

// ---- pixels and tile states -------------------------------------------

uint32_t TUnionBitmap::GetPixel(int32_t x, int32_t y)
{
    if (Tiles[0].empty())
        return 0;
    const int32_t tile = TileIndexOf(x, y);
    // A blank tile is answered from the background colour without loading it; at 8 bits and below
    // only the low byte is used as the index.
    if (TileStates[0][size_t(tile)].Blank)
        return BitsPerPixel <= 8 ? (BackgroundColor & 0xFF) : BackgroundColor;
    LoadTile(tile, 0);
    const TileRect& rect = TileRects[0][size_t(tile)];
    const kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
    // TileIndexOf moves outside positions to an edge tile, so the range test below is what turns
    // them away.
    const int32_t tx = x - rect.left, ty = y - rect.top;
    if (!bmp.allocated || tx < 0 || ty < 0 || tx >= bmp.width || ty >= bmp.height)
        return 0;
    const uint8_t* row = bmp.row(ty);
    switch (bmp.bitsPerPixel) {
    case 8:
        return row[tx];
    case 24:
        // The row holds blue, green, red, and the result has red in its low byte: bytes 10, 20, 30
        // give 0x0A141E.
        return uint32_t(row[3 * tx + 2]) | uint32_t(row[3 * tx + 1]) << 8 | uint32_t(row[3 * tx]) << 16;
    default:
        return Tiles[0][size_t(tile)]->GetPixel(tx, ty);
    }
}

void TUnionBitmap::FillRect(uint32_t color, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (Tiles[0].empty())
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width);
    bottom = std::min(bottom, Height);
    if (left >= right || top >= bottom)
        return;
    // right and bottom are exclusive. Without the - 1, a rectangle ending exactly on a tile edge
    // would load and mark the next tile for nothing.
    const int32_t c0 = TileColumnOf(left), c1 = TileColumnOf(right - 1);
    const int32_t r0 = TileRowOf(top), r1 = TileRowOf(bottom - 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const int32_t tile = r * TileColumns + c;
            // Loaded first because the fill may cover only part of the tile, and the other pixels
            // have to stay.
            LoadTile(tile, 0);
            const TileRect part = ClipToTile(tile, true, TileRect {left, top, right, bottom});
            fillTile(*Tiles[0][size_t(tile)], color, part);
            MarkTileChanged(tile);
        }
}

// For use after a tile's level-0 pixels have been written. The index is not checked, so it must be
// valid.
void TUnionBitmap::MarkTileChanged(int32_t tile)
{
    TileState& state = TileStates[0][size_t(tile)];
    // Left set, this flag would make GetPixel go on answering with the background colour.
    state.Blank = 0;
    state.Changed = 1;
    state.MarkEdited();
    // Level 0 has changed, so no level of this tile may still count as fresh.
    for (int32_t level = 0; level < LevelCount; ++level)
        TileStates[level][size_t(tile)].Fresh = 0;
}

void TUnionBitmap::CreateRegionBitmap(int32_t width, int32_t height)
{
    if (!RegionBitmap)
        RegionBitmap = std::make_unique<TSarvikBitmap>();
    // A negative side stands for the image's own, so (-1, -1) gives a one-bit bitmap of the
    // image's size.
    RegionBitmap->Create(width < 0 ? Width : width, height < 0 ? Height : height, nullptr, 1);
}

TSarvikBitmap* TUnionBitmap::UseRegionBitmap()
{
    if (!RegionBitmap && !Tiles[0].empty())
        CreateRegionBitmap(-1, -1);
    return RegionBitmap.get();
}

bool TUnionBitmap::SetColorSpace(uint8_t tag)
{
    if (tag == ColorSpace)
        return true;
    for (int32_t level = 0; level < LevelCount; ++level)
        for (int32_t tile = 0; tile < tileCount(); ++tile) {
            LoadTile(tile, level);
            if (!Tiles[level][size_t(tile)]->SetColorSpace(tag))
                return false;
        }
    // The image takes the new tag only after the tiles of every level have accepted it.
    ColorSpace = tag;
    return true;
}

// Only relabels: no tile is loaded and the tiles' own SetColorSpace is not called.
void TUnionBitmap::SetColorSpaceTag(uint8_t tag)
{
    for (int32_t level = 0; level < LevelCount; ++level)
        for (auto& tile : Tiles[level])
            tile->ColorSpace = tag;
    ColorSpace = tag;
}

// Does for all tiles what MarkTileChanged does for one, except that Blank is kept: a blank tile
// stays blank.
void TUnionBitmap::MarkAllChanged()
{
    for (int32_t tile = 0; tile < tileCount(); ++tile) {
        TileStates[0][size_t(tile)].Changed = 1;
        TileStates[0][size_t(tile)].MarkEdited();
        for (int32_t level = 0; level < LevelCount; ++level)
            TileStates[level][size_t(tile)].Fresh = 0;
    }
}

// Works through flags alone. The tiles keep their buffers, but GetPixel answers for them with the
// background colour while Blank is set.
void TUnionBitmap::ClearAll()
{
    for (int32_t level = 0; level < LevelCount; ++level)
        for (TileState& state : TileStates[level])
            state.Blank = 1;
    for (TileState& state : TileStates[0])
        state.MarkEdited();
}

// Only level 0 is cleared; the Blank flags of the reduced levels stay as they are.
void TUnionBitmap::ClearBlankFlags()
{
    for (TileState& state : TileStates[0])
        state.Blank = 0;
}

bool TUnionBitmap::FileError() const
{
    // Joins the image's own error with that of its undo files. There is no undo manager before
    // Create or after FreeImage.
    return fileError_ || (UndoManager && UndoManager->FileError);
}

void TUnionBitmap::ClearFileError()
{
    // Both flags have to be cleared, or FileError would go on reporting the one left set.
    fileError_ = false;
    if (UndoManager)
        UndoManager->FileError = false;
}
