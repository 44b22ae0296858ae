// The document image: a grid of 480-pixel tiles on four preview levels
// (scales 1, 1/2, 1/4, 1/8), tiles paged to a private temporary file, with
// per-tile undo. Its implementation is split by concern:
//   UnionBitmap.cpp        construction, grid and level layout, tile states
//   UnionBitmapPaging.cpp  page file, residency and eviction
//   UnionBitmapLevels.cpp  rebuilding the preview levels from level 0
//   UnionBitmapLines.cpp   line and span access, undo lines
//   UnionBitmapPaint.cpp   painting onto device contexts, the 1:1 blit
//   UnionBitmapStretch.cpp row stretches and raster copies between bitmaps
#pragma once

#include "imaging/ActiveList.h"
#include "imaging/LumoraBitmap.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UndoManager.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QIODevice;  // Streams and file loading
class TStatusProgress;  // Image operations

// What a paint did: a blit failed, nothing was drawn from pixels, or at
// least one tile was drawn from its pixels. The values order the outcomes.
enum PaintResult : int { PaintFailed = -1, PaintNothing = 0, PaintDrawn = 1 };

struct ResidencyRecord {
    int32_t Column = 0;
    int32_t Row = 0;
    int32_t Tile = 0;
    uint64_t Stamp = 0;  // from one counter shared by all union bitmaps
};

// Pixels of one row that lie in one tile, read in place.
struct TLineSpanPart {
    const uint8_t* Pixels = nullptr;
    int32_t Count = 0;
};

class TUnionBitmap : public LumoraBitmap {
public:
    static constexpr int32_t MaxLevels = 4;
    static constexpr int32_t HeaderSize = 100;  // page-file header; the first slot follows

    TUnionBitmap();
    ~TUnionBitmap();

    // LumoraBitmap
    void SetFlipped(uint8_t flag) override;
    void SetBitsPerPixel(uint16_t bpp) override;
    // False only for a size or depth the image cannot hold; the old image is
    // then kept as it was. (Taking such a size would lay out tables for
    // billions of tiles or page-file offsets beyond the file, and a resize,
    // rotation or depth change that asks for it would lose the design.)
    bool Create(int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp) override;
    void GetPalette(int32_t first, int32_t count, RGBQUAD* out) override;
    // Whether Create would take this size and depth.
    static bool SizeFits(int32_t width, int32_t height, uint16_t bpp);
    void SetPalette(int32_t first, int32_t count, const RGBQUAD* entries) override;
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;
    kit::KitBitmap* GetHandle() override;

    // Tiles (level-0 index unless a level is given)
    void FreeImage();
    bool LoadTile(int32_t tile, int32_t level);
    bool ReloadTile(int32_t tile, int32_t level, uint32_t color);
    bool PageOutTile(int32_t tile, int32_t level);
    bool PageOutLevel(int32_t level);
    bool PageOutAll();
    int32_t TileColumnOf(int32_t x) const;
    int32_t TileRowOf(int32_t y) const;
    int32_t TileIndexOf(int32_t x, int32_t y) const;
    int32_t FindTileAt(int32_t x, int32_t y) const;
    TileRect ClipToTile(int32_t tile, bool relative, const TileRect& rect) const;
    int32_t GetTileWidth() const;
    int32_t GetTileHeight() const;
    int32_t GetBytesPerLine() const { return BytesPerLine; }
    std::vector<ResidencyRecord>* GetResidencyLists() { return ResidencyLists; }
    HDC GetTileDC(int32_t tile);
    void ReleaseTileDC(HDC dc, int32_t tile);
    HDC GetLevelTileDC(int32_t tile, int32_t level);
    HDC GetLevelTileRawDC(int32_t tile, int32_t level);
    void ReleaseLevelTileDC(HDC dc, int32_t tile, int32_t level);
    bool IsTileAllocated(int32_t tile, int32_t level) const;
    bool AllocateTile(int32_t tile, int32_t level, const RGBQUAD* palette);
    // The same with the pixel bytes left undefined, for a caller that writes
    // every byte next (a body read from a file): no zero fill.
    bool AllocateTileUncleared(int32_t tile, int32_t level);
    uint32_t GetPixel(int32_t x, int32_t y);
    void FillRect(uint32_t color, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetBackgroundColor(uint32_t color) { BackgroundColor = color; }
    void CreateRegionBitmap(int32_t width, int32_t height);
    // The carrier of the selection region, made at the image's size when a
    // region is first set (a new image has none: that would cost a bit per
    // pixel of memory before anything is selected). Readers look at
    // RegionBitmap itself: none means no region.
    TSarvikBitmap* UseRegionBitmap();
    bool SetColorSpace(uint8_t tag);
    void SetColorSpaceTag(uint8_t tag);
    void MarkAllChanged();
    void ClearAll();
    void ClearBlankFlags();
    // Level-0 Blank 0 and Changed 1, Fresh 0 on every level: what every
    // write to level-0 pixels does to the tile's states.
    void MarkTileChanged(int32_t tile);
    // The entry for changing a level-0 tile's pixels in place: brings the
    // tile into memory, captures it into the open undo step before its first
    // change there, and marks it changed. Returns the tile's pixels, or none
    // (nothing captured or marked) when the tile cannot be brought in. Line
    // writes go through the same capture and marking.
    kit::KitBitmap* WriteTile(int32_t tile);
    // For a caller that rewrites the level-0 tiles of a block of the tile
    // grid (corners firstTile and lastTile) out of their old pixels, with an
    // undo step open: each tile brought in and given a buffer of undefined
    // bytes in place of its pixels, which go to before, row by row over the
    // block, uncopied. The caller writes every byte of every tile (row
    // padding too), then hands before to EndTileRewrite. False, nothing
    // changed, when there is no undo step, a tile cannot be brought in or
    // no memory can be had.
    bool BeginTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before);
    // Each tile's old pixels become its copy in the open undo step, as
    // WriteTile would have captured them, and the tile is marked changed.
    void EndTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before);
    // Gives each tile its old pixels back, untouched by the rewrite.
    void CancelTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before);

    // Preview levels
    void CascadeLevel(int32_t tile, int32_t level);
    void CascadeLevelRaw(int32_t tile, int32_t level);
    // refreshed (PaintRefreshed when none) is set to 1 when the level is rebuilt.
    void RefreshLevelTile(int32_t tile, int32_t level, int force, uint8_t* refreshed = nullptr);

    // Memory policy
    void MakeRoomForTile(int32_t tile, int32_t level);
    bool EvictOldestTile(int32_t level);

    // Line access
    bool BeginLineAccess();
    bool BeginLineAccessN(int n);
    void EndLineAccess();
    uint8_t* ReadLine(int32_t y);
    uint8_t* ReadLineTo(int32_t y, int n);
    uint8_t* ReadLineSpan(int32_t y, int32_t x, int32_t length);
    uint8_t* ReadLineSpanTo(int32_t y, int32_t x, int n, int32_t length);
    // Copies pixels x .. x + length - 1 of row y straight from the tiles into
    // out, without the line buffer (whole-byte depths, line access open);
    // false when the span is outside the image or a tile cannot be read.
    bool CopyLineSpan(int32_t y, int32_t x, int32_t length, uint8_t* out);
    // The same span as parts inside the tiles, left to right, valid until the
    // next line call or the end of line access; false as CopyLineSpan.
    bool LineSpanParts(int32_t y, int32_t x, int32_t length, std::vector<TLineSpanPart>& parts);
    void WriteLine(int32_t y);
    void WriteLineFrom(int32_t y, int n);
    void WriteLineSpan(int32_t y, int32_t x, int32_t length);
    void WriteLineSpanFrom(int32_t y, int32_t x, int n, int32_t length);
    void WriteChangedLineFrom(int32_t y, int n);
    void WriteChangedSpanFrom(int32_t y, int32_t x, int n, int32_t length);
    void WriteLineData(int32_t y, const uint8_t* data);
    bool BeginUndoLineAccess();
    bool BeginUndoLineAccessN(int n);
    void EndUndoLineAccess();
    bool BeginUndoRead(const RGBQUAD* palette);
    uint8_t* ReadUndoLine(int32_t y);
    uint8_t* ReadUndoLineTo(int32_t y, int n);
    uint8_t* ReadUndoLineSpan(int32_t y, int32_t x, int32_t length);
    uint8_t* ReadUndoLineSpanTo(int32_t y, int32_t x, int n, int32_t length);
    // Row y of a level-0 tile (image rows) where it lies, not copied: the
    // tile brought in, or its before-state as BeginUndoRead selected it.
    // None for a row outside the tile or a tile that cannot be brought in.
    // Good until another tile of this image is brought in or paged out (or,
    // for the before-state, until a tile is captured).
    const uint8_t* ReadTileRow(int32_t tile, int32_t y);
    const uint8_t* ReadUndoTileRow(int32_t tile, int32_t y);
    // For spans worked tile by tile in place, with line access (and undo
    // line access) open; tiles are held as the line calls hold them.
    // HeldUndoTileRow: row y of the tile's before-state, as an undo line read
    // would copy it. HeldWriteTileRow: row y of the live tile, captured and
    // marked changed first as a line write does. None (nothing captured)
    // for a row outside the tile or a tile without pixels. Good until the
    // next call on this image.
    const uint8_t* HeldUndoTileRow(int32_t tile, int32_t y);
    uint8_t* HeldWriteTileRow(int32_t tile, int32_t y);
    void ReleaseTiles(int32_t count);
    void ReleaseUndoSources(int32_t count);
    void LockTile(int32_t tile);
    void LockUndoSource(int32_t tile);

    // True once a page or undo file could not be made, written or read back:
    // a tile read back from a failed slot holds the background colour. Also
    // set by a damaged stored preview body (see DamagedStoredBodies).
    bool FileError() const;
    void ClearFileError();

    // Painting (UnionBitmapPaint.cpp). Each paint reads the preview level that
    // suits its zoom; destination edges are worked out from image coordinates,
    // so neighbouring tiles meet without gaps or overlaps.
    // reference (this when none) is the bitmap whose tile states decide what
    // is refreshed and repainted.
    int32_t ChooseLevel(double xScale, double yScale) const;
    static double LevelScale(int32_t level);
    bool StretchPaint(HDC dc, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight, int32_t srcX,
        int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    PaintResult PaintRect(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t srcX, int32_t srcY, int32_t srcWidth,
        int32_t srcHeight, bool paintAll, TUnionBitmap* reference, bool forceRefresh);
    // dc = (dc AND mask) OR (layer AND NOT mask): white mask keeps dc, black shows the layer.
    PaintResult PaintRectLayerMasked(HDC dc, int32_t viewWidth, int32_t viewHeight, TUnionBitmap* layer, TUnionBitmap* mask,
        int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, bool paintAll, TUnionBitmap* reference,
        bool forceRefresh);
    PaintResult PaintRectRow(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t srcX, int32_t srcY, int32_t srcWidth,
        int32_t srcHeight, int32_t tileRow, TUnionBitmap* reference);
    PaintResult PaintFullView(HDC dc, int32_t viewWidth, int32_t viewHeight, bool paintAll, TUnionBitmap* reference);
    PaintResult PaintFullViewLayerMasked(HDC dc, int32_t viewWidth, int32_t viewHeight, TUnionBitmap* layer,
        TUnionBitmap* mask, bool paintAll, TUnionBitmap* reference);
    PaintResult PaintFullViewRow(HDC dc, int32_t viewWidth, int32_t viewHeight, int32_t tileRow, TUnionBitmap* reference);
    void ClearCoarseChanged(int32_t x, int32_t y, int32_t width, int32_t height);
    // relative: the tile's clipped rectangle from the tile's level-0 origin;
    // absolute: the same rectangle in image coordinates.
    bool StretchTileToDC(HDC dc, int32_t tile, int32_t level, gdi::RasterOp rasterOp, double levelScale, double xScale,
        double yScale, int32_t originX, int32_t originY, int32_t offsetX, int32_t offsetY, const TileRect& relative,
        const TileRect& absolute);
    bool StretchTileToDCRaw(HDC dc, int32_t tile, int32_t level, gdi::RasterOp rasterOp, double levelScale, double xScale,
        double yScale, int32_t originX, int32_t originY, int32_t offsetX, int32_t offsetY, const TileRect& relative,
        const TileRect& absolute);
    // direction 0: image (x2, y2) to dc (x1, y1); 1: dc (x2, y2) into the image
    // at (x1, y1), marking the tiles changed without undo capture.
    bool BitBltDC(HDC dc, int32_t x1, int32_t y1, int32_t width, int32_t height, int32_t x2, int32_t y2,
        gdi::RasterOp rasterOp, int direction);

    // Stretching and raster copies (UnionBitmapStretch.cpp). Nearest
    // neighbour, row by row through line access, so writes into a union
    // bitmap are captured for undo. mode 0 plain, 1 rows reversed (flipped),
    // 2 columns reversed (mirrored).
    bool CopyRowsFromSarvik(int32_t destX, int32_t destY, int32_t width, int32_t height, TSarvikBitmap& source,
        int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp);
    bool StretchRowsFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight, TUnionBitmap& source,
        int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchRowsFlippedFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
        TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchRowsMirroredFrom(int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
        TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopy(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
        int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopyFlipped(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopyMirrored(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopyToSarvik(TSarvikBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopyToSarvikFlipped(TSarvikBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    bool StretchCopyToSarvikMirrored(TSarvikBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, gdi::RasterOp rasterOp);
    static bool StretchCopyCore(TUnionBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
        gdi::RasterOp rasterOp, int mode);
    static bool StretchCopyToSarvikCore(TSarvikBitmap& destination, int32_t destX, int32_t destY, int32_t destWidth,
        int32_t destHeight, TUnionBitmap& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
        gdi::RasterOp rasterOp, int mode);

    // Image operations (UnionBitmapOps*.cpp). Line-based ones capture every
    // tile they write into the current undo step; tile-based ones (whole-tile
    // blits, the aligned form of CopyRect, Combine*, MergeMasked, the Sarvik
    // draws, PutRows) only mark tiles changed: callers capture first.
    // Raster operations are the gdi::RasterOp codes. Operations that
    // re-create the image start a new tile undo (see UndoGeneration).
    bool CopyRect(int32_t destX, int32_t destY, int32_t width, int32_t height, TUnionBitmap& source, int32_t srcX,
        int32_t srcY, gdi::RasterOp rasterOp, TStatusProgress* progress = nullptr);
    bool DrawBitmap(int32_t x, int32_t y, TUnionBitmap& source, gdi::RasterOp rasterOp);
    bool MoveRect(int32_t destX, int32_t destY, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
        gdi::RasterOp rasterOp);
    bool Combine(TUnionBitmap& source, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp);
    bool CombineCopy(TUnionBitmap& source);
    bool CombinePaint(TUnionBitmap& source);
    bool CombineAnd(TUnionBitmap& source);
    bool CombineInvert(TUnionBitmap& source);
    bool CopyTilesFrom(TUnionBitmap& source, gdi::RasterOp rasterOp);
    void CopyTilesConverted(TUnionBitmap& target);
    // this = (this AND mask) OR (source AND NOT mask), on one tile grid.
    bool MergeMasked(TUnionBitmap& source, TUnionBitmap& mask);
    bool AssignFromSarvik(TSarvikBitmap& bitmap, gdi::RasterOp rasterOp);
    bool AssignFromSarvikOffset(TSarvikBitmap& bitmap, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp);
    bool DrawSarvik(int32_t x, int32_t y, TSarvikBitmap& bitmap, int32_t srcX, int32_t srcY, int32_t width,
        int32_t height, gdi::RasterOp rasterOp);
    bool CopyToSarvik(TSarvikBitmap& bitmap, int32_t destX, int32_t destY, int32_t srcX, int32_t srcY, int32_t width,
        int32_t height, gdi::RasterOp rasterOp);
    // False when the buffer is missing, its rows are shorter than the image's
    // or a tile could not be brought in to take its rows.
    bool PutRows(const uint8_t* buffer, int32_t stride, bool bottomUp);
    bool PutRect(const uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool GetRect(uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void MirrorHorizontal();
    // A large image reports its tile-by-tile mapping to progress.
    bool ChangeColorResolution(uint16_t bpp, int flags, int colors, const RGBQUAD* palette,
        TStatusProgress* progress = nullptr);
    bool ResizeCanvas(int32_t width, int32_t height, uint32_t color);
    bool CreateResizedCopy(TUnionBitmap& source, int32_t width, int32_t height, uint32_t color);
    bool Resize(int32_t width, int32_t height, bool resample);
    // angle in hundredths of a degree; fill is 0x00BBGGRR (its low byte on 8 bits).
    bool Rotate(int32_t angle, uint32_t fill);
    bool PaintTiles(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int variant);
    // With a progress, the bar fills once over gathering the rows and
    // writing them (where the format reports its rows) and is cleared.
    bool SaveToFile(const QString& path, kit::FileFormat format, int32_t dpi, TStatusProgress* progress = nullptr);
    bool SaveToFileWithQuality(const QString& path, kit::FileFormat format, int32_t dpi, int quality,
        TStatusProgress* progress = nullptr);
    // Changes whenever the tile undo starts afresh (every Create): a history
    // entry made under another generation must not drive this image's undo.
    uint64_t UndoGeneration() const;

    // Streams and file loading (UnionBitmapStream.cpp, UnionBitmapLoad.cpp).
    // A tiled body is u32 tile size, u32 level count, one blank flag per
    // level-0 tile, then the pixel body of every non-blank tile on levels 0
    // to 3; whole writes the pixel body of the full image instead. Loading a
    // tiled body needs the image created first at the stored size and depth.
    // A tiled body's level 0 is read at once; the preview levels' stored
    // blocks are checked and kept as they are, and each level tile is
    // inflated when it is first loaded (a zoom that needs it), not before.
    bool SaveToStream(QIODevice& file, uint8_t mode, bool whole, TStatusProgress* progress = nullptr);
    // With levelZeroStored, for a body that is to leave memory as soon as it
    // is read (a layer that is not current), level 0 is kept as its stored
    // blocks too: each block is inflated once to check it, so a damaged one
    // still fails the read, then dropped; a tile is inflated again when it is
    // first loaded. Nothing goes through the page file.
    bool LoadFromStream(QIODevice& file, uint8_t mode, TStatusProgress* progress = nullptr,
        bool levelZeroStored = false);
    // Whether a level tile still waits for its stored body to be inflated.
    bool HasStoredBody(int32_t tile, int32_t level) const;
    // Level tiles whose stored body did not inflate when they were first
    // loaded; each was rebuilt from level 0 instead, and FileError is set.
    int32_t DamagedStoredBodies() const { return damagedStoredBodies_; }
    bool SaveRectToStream(QIODevice& file, uint8_t mode, const TileRect& rect, bool whole,
        TStatusProgress* progress = nullptr);
    // 1 when the raster file loaded, 0 when it did not (the image may then
    // hold part of it).
    int LoadFromFile(const QString& path) override;
    // The same with a progress over the file's rows (or its tiles or pieces
    // on the roads that load it in parts); the progress ends with the load.
    // An 8-bit file keeps only the colours a design palette holds unless
    // keepColours is set (the picture is to become a full-colour design).
    int LoadFromFile(const QString& path, TStatusProgress* progress, bool keepColours = false);
    // Set by the last LoadFromFile when an 8-bit file had more colours than
    // a design palette holds and the closest it holds were kept.
    bool ColoursReducedOnLoad = false;
    // PiecesLoaded when every piece is in, PiecesGiveUp when the file cannot
    // be loaded, else the (larger) piece count to retry with.
    enum : int { PiecesLoaded = 0, PiecesGiveUp = -2 };
    int LoadFromFileInPieces(const QString& path, int pieces, TStatusProgress* progress = nullptr);

    std::unique_ptr<QFile> PageFile;  // none while no page file is open
    // Set before Create: the page file is made when a tile is first paged
    // out (or a slot read back) rather than by Create, so a short-lived
    // image that never pages out (a pasted piece) makes no file at all.
    bool PageFileOnDemand = false;
    QString PageFileName;
    std::vector<std::unique_ptr<TSarvikBitmap>> Tiles[MaxLevels];
    std::vector<TileRect> TileRects[MaxLevels];
    std::vector<TileState> TileStates[MaxLevels];
    std::vector<ResidencyRecord> ResidencyLists[MaxLevels];  // oldest first
    std::unique_ptr<TSarvikBitmap> RegionBitmap;
    int32_t BytesPerLine = 0;
    int32_t TileColumns = 0;
    int32_t TileRows = 0;
    int32_t LevelCount = 0;
    int32_t TileSize = 480;
    uint8_t ColorSpace = 0;
    uint32_t BackgroundColor = 0xFFFFFF;
    int32_t Resolution = 0;
    int32_t LevelTileLimits[MaxLevels] {};
    // 256 entries, or none. On 8 bits it is the one palette of the image:
    // a resident tile takes it in when it is next loaded (see LoadTile).
    std::unique_ptr<RGBQUAD[]> Palette;
    uint8_t MemoryPolicyPending = 1;
    uint8_t ResourceCheck = 0;
    int32_t PlatformId = 0;
    std::unique_ptr<VQActiveList> ActiveList;
    int32_t LineAccessCount = 0;
    std::vector<uint8_t> LineBufferMemory;
    uint8_t* LineBuffers[11] {};
    int32_t PaintLevel = 0;
    double PaintScale = 1.0;
    uint8_t PaintRefreshed = 0;
    std::unique_ptr<TUndoManager> UndoManager;
    int32_t LayerKey = 0;

private:
    int32_t tileCount() const { return TileColumns * TileRows; }
    bool validTile(int32_t tile, int32_t level) const;
    QString makePageFileName() const;
    bool openPageFile(int64_t size);
    // The page file, made now when Create left it for later; false without one.
    bool ensurePageFile();
    void closePageFile();
    void layOutLevels(int64_t& pageSize);
    void makeUndoManager();
    void fillTile(TSarvikBitmap& tile, uint32_t color, const TileRect& area) const;
    void stretchLevel(int32_t tile, int32_t fineLevel, int32_t level);
    void markLevelBlank(int32_t tile, int32_t level);
    int32_t levelTileOrFirst(int32_t tile, int32_t level) const;
    // A preview tile about to be stored made the reduction of level 0.
    void rebuildStaleLevel(int32_t tile, int32_t level);
    // Streams: the bodies of one level's tiles, in tile order.
    bool saveLevel(QIODevice& file, uint8_t mode, int32_t level, const std::vector<uint8_t>& flags,
        TStatusProgress* progress);
    // Reads a preview level's stored blocks and keeps them for later.
    bool keepStoredLevel(QIODevice& file, uint8_t mode, int32_t level, const std::vector<uint8_t>& flags);
    bool keepCheckedLevelZero(QIODevice& file, uint8_t mode, const std::vector<uint8_t>& flags,
        TStatusProgress* progress);
    void dropStoredBodies();
    // Inflates a resident level tile's stored body into it (the body is
    // dropped either way); a damaged one is counted and the tile rebuilt
    // from level 0. False when the tile had no stored body.
    bool inflateStoredBody(int32_t tile, int32_t level);
    // Brings a resident 8-bit tile's palette up to the image's.
    void syncTilePalette(TSarvikBitmap& tile);
    void resetLineAccess();
    static void returnPooledMemory();
    uint8_t* lineBuffer(int n);
    void holdTile(int32_t tile);
    void holdTiles(int32_t firstTile, int32_t lastTile);
    uint8_t* readTiles(int32_t y, int32_t firstTile, int32_t lastTile, int n);
    void writeTiles(int32_t y, int32_t firstTile, int32_t lastTile, const uint8_t* data, bool onlyChanged);
    uint8_t* readUndoTiles(int32_t y, int32_t firstTile, int32_t lastTile, int n);
    int32_t spanLastTile(int32_t y, int32_t x, int32_t length) const;
    void endRowAccess(TSarvikBitmap& bitmap);
    // A write to the resident level-0 tile: captured once per undo step, marked changed.
    void tileWritten(int32_t tile);

    int32_t lineBufferCount_ = 0;
    // The tiles the last line access held, in order, and the active list's
    // change count just after.
    int32_t heldFirst_ = -1;
    int32_t heldLast_ = -1;
    uint64_t heldChanges_ = 0;
    std::vector<int64_t> columnOffsets_;  // byte of each tile column in a line
    // Stored blocks of preview-level tiles not inflated yet, by level and
    // tile (empty: none), in the storage mode they were read in.
    std::vector<std::vector<uint8_t>> storedBodies_[MaxLevels];
    uint8_t storedBodyMode_ = 0;
    int32_t damagedStoredBodies_ = 0;
    int32_t dcTile_ = 0;
    // Which palette Palette holds: 0 from Create until the first SetPalette,
    // then a value no other palette of any image had (tiles keep the value
    // they last took).
    uint64_t paletteStamp_ = 0;
    bool fileError_ = false;
    int64_t pageFileSize_ = 0;  // the size Create laid out, while the file waits to be made
};
