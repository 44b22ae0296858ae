// Raster files of the common formats into a union bitmap through the kit.
//
// Invariant: whatever the road (the whole file, BMP tile by tile, pieces),
// every level-0 tile written is marked changed, so the preview levels are
// rebuilt from it; a failure returns at once and leaves what came in so far.
#include "imaging/UnionBitmap.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"

#include <limits>

namespace {

constexpr int32_t DefaultResolution = 150;
// Below this many pixels a piece that does not load is not a memory problem.
constexpr int64_t SmallestPiece = 30000;

int32_t resolutionOf(const kit::FileInfo& info)
{
    return info.xResolution <= 1 ? DefaultResolution : info.xResolution;
}

// The depth the image takes: the kit delivers pixels deeper than 8 bits as 24.
uint16_t imageDepthOf(const kit::FileInfo& info)
{
    if (info.bitsPerPixel > 8)
        return 24;
    if (info.bitsPerPixel > 4)
        return 8;
    return info.bitsPerPixel > 1 ? 4 : 1;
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

} // namespace

int TUnionBitmap::LoadFromFile(const QString& path)
{
    kit::FileInfo info;
    if (!readInfo(path, info))
        return 0;
    Resolution = resolutionOf(info);
    const bool whole = info.bitsPerPixel == 8 || info.format == kit::SunRaster;
    if (!whole && info.format == kit::Bmp) {
        if (!Create(info.width, info.height, nullptr, imageDepthOf(info)))
            return 0;
        for (int32_t tile = 0; tile < TileColumns * TileRows; ++tile) {
            const TileRect& rect = TileRects[0][size_t(tile)];
            TSarvikBitmap& bitmap = *Tiles[0][size_t(tile)];
            MakeRoomForTile(tile, 0);
            // The tile must come out at the image's depth and the tile's size,
            // or its page-file slot would not hold it.
            if (!bitmap.LoadTileFromFile(path, rect.left, rect.top, rect.width(), rect.height(), BitsPerPixel,
                    Resolution)
                || bitmap.BitsPerPixel != BitsPerPixel || bitmap.KitHandle.pixels.size()
                    != TileStates[0][size_t(tile)].ByteSize) {
                bitmap.Free();
                return 0;
            }
            if (BitsPerPixel <= 8 && !Palette)
                SetPalette(0, 256, bitmap.KitHandle.palette);
            MarkTileChanged(tile);
        }
        return 1;
    }

    {
        // Palette files of any depth keep their colours, not only 8-bit ones.
        TSarvikBitmap loaded;
        if (loaded.LoadFromFileEx(path, false)
            && Create(info.width, info.height, loaded.BitsPerPixel <= 8 ? loaded.KitHandle.palette : nullptr,
                loaded.BitsPerPixel)
            && DrawSarvik(0, 0, loaded, 0, 0, loaded.Width, loaded.Height, gdi::SRCCOPY))
            return 1;
    }
    if (whole)
        return 0;
    // Too big for one bitmap: bring it in by ever smaller pieces.
    if (!Create(info.width, info.height, nullptr, imageDepthOf(info)))
        return 0;
    int result = LoadFromFileInPieces(path, 1);
    while (result > 0)
        result = LoadFromFileInPieces(path, result);
    return result == 0 ? 1 : 0;
}

int TUnionBitmap::LoadFromFileInPieces(const QString& path, int pieces)
{
    kit::FileInfo info;
    if (!readInfo(path, info) || Tiles[0].empty() || pieces < 1 || pieces > std::numeric_limits<int>::max() / 2)
        return -2;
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
    for (int32_t column = 0; column < columns; ++column)
        for (int32_t row = 0; row < rows; ++row) {
            const int32_t x = column * pieceWidth, y = row * pieceHeight;
            const int32_t width = column == columns - 1 ? info.width - x : pieceWidth;
            const int32_t height = row == rows - 1 ? info.height - y : pieceHeight;
            if (!piece.LoadTileFromFile(path, x, y, width, height, BitsPerPixel, dpi)) {
                if (int64_t(width) * height < SmallestPiece || !fileDelivers(path))
                    return -2;
                return 2 * pieces;
            }
            if (!DrawSarvik(x, y, piece, 0, 0, width, height, gdi::SRCCOPY))
                return 2 * pieces;
        }
    return 0;
}
