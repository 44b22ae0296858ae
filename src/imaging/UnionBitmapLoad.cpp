// Raster files of the common formats into a union bitmap through the kit.
//
// Invariant: whatever the road (the whole file, BMP tile by tile, pieces),
// every level-0 tile written is marked changed, so the preview levels are
// rebuilt from it; a failure returns at once and leaves what came in so far.
#include "imaging/UnionBitmap.h"

#include "foundation/StatusProgress.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/KitFile.h"

#include <cstring>

namespace {

constexpr int32_t DefaultResolution = 150;
// Below this many pixels a piece that does not load is not a memory problem.
constexpr int64_t SmallestPiece = 30000;
// Far more pieces than an image of the kit's largest size splits into before
// its pieces fall below the smallest.
constexpr int MaxPieces = 1 << 20;

int32_t resolutionOf(const kit::FileInfo& info)
{
    return info.xResolution <= 1 ? DefaultResolution : info.xResolution;
}

// The depth the image takes on the roads that know it only from the file's
// information: the kit delivers pixels deeper than 8 bits as 24.
uint16_t imageDepthOf(const kit::FileInfo& info)
{
    return info.bitsPerPixel == 1 ? 1 : 24;
}

// Files that load whole into one bitmap: 8-bit and Sun raster files, and
// files of 2 to 7 bits, which become 8-bit images so that every tile and
// preview holds their colours.
bool loadsWhole(const kit::FileInfo& info)
{
    return (info.bitsPerPixel > 1 && info.bitsPerPixel <= 8) || info.format == kit::SunRaster;
}

bool readInfo(const QString& path, kit::FileInfo& info)
{
    return kit::GetFileInfo(path, info) == kit::Success && info.width >= 0 && info.height >= 0;
}

// A file whose smallest rectangle does not load is broken, not too big.
bool fileDelivers(const QString& path)
{
    kit::KitBitmap probe;
    return kit::LoadFileTile(path, probe, 0, 0, 1, 1) == kit::Success;
}

// A full-colour picture's rows written into the level-0 tiles as they are
// decoded: the picture never stands whole in memory beside its tiles. A
// tile gets its pixels (uncleared, row padding zeroed) with the first of
// its rows that comes, and is marked changed then.
class TileRows final : public kit::RowSink {
public:
    explicit TileRows(TUnionBitmap& image) : image_(image) {}

    bool begin(int32_t width, int32_t height) override { return image_.Create(width, height, nullptr, 24); }

    bool put(int32_t y, const uint8_t* row) override
    {
        const int32_t first = image_.TileIndexOf(0, y);
        for (int32_t column = 0; column < image_.TileColumns; ++column) {
            const size_t tile = size_t(first + column);
            kit::KitBitmap& pixels = image_.Tiles[0][tile]->KitHandle;
            if (!pixels.allocated && !take(int32_t(tile)))
                return false;
            const TileRect& rect = image_.TileRects[0][tile];
            std::memcpy(pixels.row(y - rect.top), row + size_t(rect.left) * 3, size_t(rect.width()) * 3);
        }
        return true;
    }

private:
    bool take(int32_t tile)
    {
        if (!image_.AllocateTileUncleared(tile, 0))
            return false;
        kit::KitBitmap& pixels = image_.Tiles[0][size_t(tile)]->KitHandle;
        const size_t used = size_t(pixels.width) * 3, padding = size_t(pixels.bytesPerLine) - used;
        if (padding > 0)
            for (int32_t y = 0; y < pixels.height; ++y)
                std::memset(pixels.row(y) + used, 0, padding);
        image_.MarkTileChanged(tile);
        return true;
    }

    TUnionBitmap& image_;
};

kit::RowProgress rowProgress(TStatusProgress* progress)
{
    if (!progress)
        return {};
    return [progress](int32_t done, int32_t count) {
        progress->SetMax(count);
        progress->SetPosition(done);
    };
}

// A full-colour picture straight into the tiles where its reader gives it
// row by row, else whole and then copied into them. The kit's code: a
// shortage of memory is ErrorNoMemory, anything else is the file's fault.
int loadColourRows(TUnionBitmap& image, const QString& path, TStatusProgress* progress)
{
    TileRows tiles(image);
    kit::KitBitmap whole;
    const int rc = kit::LoadFileRows(path, tiles, whole, rowProgress(progress));
    if (rc != kit::Success)
        return rc;
    return !whole.allocated
            || (image.Create(whole.width, whole.height, nullptr, 24)
                && image.PutRows(whole.row(0), whole.bytesPerLine, false))
        ? kit::Success
        : kit::ErrorNoMemory;
}

// The whole file into the tiles: full-colour pictures row by row, others in
// one bitmap drawn into the tiles. Palette files of any depth keep their
// colours; below 8 bits they become 8-bit images. The kit's code as above;
// the one-bitmap road tells no cause and reports ErrorNoMemory.
int loadWholeFile(TUnionBitmap& image, const QString& path, const kit::FileInfo& info, TStatusProgress* progress,
    bool keepColours)
{
    if (info.bitsPerPixel > 8 && !loadsWhole(info))
        return loadColourRows(image, path, progress);
    TSarvikBitmap loaded;
    if (!loaded.LoadFromFileEx(path, false, rowProgress(progress), keepColours))
        return kit::ErrorNoMemory;
    if (loaded.BitsPerPixel > 1 && loaded.BitsPerPixel < 8
        && !loaded.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 0, nullptr))
        return kit::ErrorNoMemory;
    image.ColoursReducedOnLoad = loaded.ColoursReduced;
    const RGBQUAD* palette = loaded.BitsPerPixel <= 8 ? loaded.KitHandle.palette : nullptr;
    return image.Create(info.width, info.height, palette, loaded.BitsPerPixel)
            && image.DrawSarvik(0, 0, loaded, 0, 0, loaded.Width, loaded.Height, gdi::SRCCOPY)
        ? kit::Success
        : kit::ErrorNoMemory;
}

// A 1-bit or full-colour BMP straight into the level-0 tiles, one tile's
// rectangle of the file at a time.
bool loadBmpTiles(TUnionBitmap& image, const QString& path, const kit::FileInfo& info, TStatusProgress* progress)
{
    if (!image.Create(info.width, info.height, nullptr, imageDepthOf(info)))
        return false;
    const int32_t tiles = image.TileColumns * image.TileRows;
    if (progress)
        progress->SetMax(tiles);
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (progress)
            progress->SetPosition(tile);
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        TSarvikBitmap& bitmap = *image.Tiles[0][size_t(tile)];
        image.MakeRoomForTile(tile, 0);
        // The tile must come out at the image's depth and the tile's size,
        // or its page-file slot would not hold it.
        if (!bitmap.LoadTileFromFile(path, rect.left, rect.top, rect.width(), rect.height(), image.BitsPerPixel,
                image.Resolution)
            || bitmap.BitsPerPixel != image.BitsPerPixel
            || bitmap.KitHandle.pixels.size() != image.TileStates[0][size_t(tile)].ByteSize) {
            bitmap.Free();
            return false;
        }
        if (image.BitsPerPixel == 1 && !image.Palette)
            image.SetPalette(0, 256, bitmap.KitHandle.palette);
        image.MarkTileChanged(tile);
    }
    return true;
}

} // namespace

int TUnionBitmap::LoadFromFile(const QString& path)
{
    return LoadFromFile(path, nullptr);
}

int TUnionBitmap::LoadFromFile(const QString& path, TStatusProgress* progress, bool keepColours)
{
    // One run however many roads are tried; cleared also after a failure.
    TProgressParts run(progress, 1);
    run.Next(1);
    ColoursReducedOnLoad = false;
    kit::FileInfo info;
    if (!readInfo(path, info))
        return 0;
    Resolution = resolutionOf(info);
    const bool whole = loadsWhole(info);
    if (!whole && info.format == kit::Bmp)
        return loadBmpTiles(*this, path, info, progress) ? 1 : 0;
    const int rc = loadWholeFile(*this, path, info, progress, keepColours);
    if (rc == kit::Success)
        return 1;
    // A file whose data is broken fails at once: every further road would
    // decode it again.
    if (whole || rc != kit::ErrorNoMemory)
        return 0;
    // Too big for one bitmap: bring it in by ever smaller pieces.
    if (!Create(info.width, info.height, nullptr, imageDepthOf(info)))
        return 0;
    int result = LoadFromFileInPieces(path, 1, progress);
    while (result > PiecesLoaded)
        result = LoadFromFileInPieces(path, result, progress);
    return result == PiecesLoaded ? 1 : 0;
}

int TUnionBitmap::LoadFromFileInPieces(const QString& path, int pieces, TStatusProgress* progress)
{
    kit::FileInfo info;
    if (!readInfo(path, info) || Tiles[0].empty() || pieces < 1 || pieces > MaxPieces)
        return PiecesGiveUp;
    const int32_t dpi = resolutionOf(info);
    int32_t pieceWidth = info.width, pieceHeight = info.height;
    int32_t columns = 1, rows = 1;
    for (int i = 1; i < pieces; i *= 2) {
        if (pieceHeight >= pieceWidth) {
            pieceHeight /= 2;
            rows *= 2;
        } else {
            pieceWidth /= 2;
            columns *= 2;
        }
    }
    TSarvikBitmap piece;
    if (progress)
        progress->SetMax(double(columns) * rows);
    for (int32_t column = 0; column < columns; ++column)
        for (int32_t row = 0; row < rows; ++row) {
            if (progress)
                progress->SetPosition(double(column) * rows + row);
            const int32_t x = column * pieceWidth, y = row * pieceHeight;
            const int32_t width = column == columns - 1 ? info.width - x : pieceWidth;
            const int32_t height = row == rows - 1 ? info.height - y : pieceHeight;
            if (!piece.LoadTileFromFile(path, x, y, width, height, BitsPerPixel, dpi)) {
                if (int64_t(width) * height < SmallestPiece || !fileDelivers(path))
                    return PiecesGiveUp;
                return 2 * pieces;
            }
            if (piece.BitsPerPixel != BitsPerPixel)
                return PiecesGiveUp;
            if (!DrawSarvik(x, y, piece, 0, 0, width, height, gdi::SRCCOPY))
                return 2 * pieces;
        }
    return PiecesLoaded;
}
