// Copies between a union bitmap and memory bitmaps or packed buffers, tile
// painting for print jobs, and saving through the kit.
//
// Invariant: the draws from a TSarvikBitmap and PutRows are tile-wise (no
// undo capture); PutRect, MirrorHorizontal and the save copy go through line
// access. A rectangle given by a caller is checked against the image before
// any byte of a buffer is addressed.
#include "imaging/UnionBitmap.h"

#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmapOpsDetail.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of a line before pixel x, and the bytes of width pixels.
int64_t byteOffset(int bpp, int32_t x)
{
    return bpp == 1 ? x / 8 : int64_t(x) * (bpp / 8);
}

int64_t byteLength(int bpp, int32_t width)
{
    return bpp == 1 ? (int64_t(width) + 7) / 8 : int64_t(width) * (bpp / 8);
}

} // namespace

// ---- memory bitmaps -----------------------------------------------------------

bool TUnionBitmap::AssignFromSarvik(TSarvikBitmap& bitmap, gdi::RasterOp rasterOp)
{
    HDC dc = bitmap.GetDC();
    bool ok;
    if (dc) {
        ok = BitBltDC(dc, 0, 0, bitmap.Width, bitmap.Height, 0, 0, rasterOp, 1);
        bitmap.ReleaseDC(dc);
    } else {
        ok = CopyRowsFromSarvik(0, 0, bitmap.Width, bitmap.Height, bitmap, 0, 0, gdi::SRCCOPY);
    }
    if (ok && bitmap.ColorSpace != ColorSpace)
        SetColorSpaceTag(bitmap.ColorSpace);
    return ok;
}

bool TUnionBitmap::AssignFromSarvikOffset(TSarvikBitmap& bitmap, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp)
{
    HDC dc = bitmap.GetDC();
    if (!dc)
        return CopyRowsFromSarvik(0, 0, bitmap.Width, bitmap.Height, bitmap, 0, 0, gdi::SRCCOPY);
    const bool ok = BitBltDC(dc, 0, 0, Width, Height, srcX, srcY, rasterOp, 1);
    bitmap.ReleaseDC(dc);
    return ok;
}

bool TUnionBitmap::DrawSarvik(int32_t x, int32_t y, TSarvikBitmap& bitmap, int32_t srcX, int32_t srcY, int32_t width,
    int32_t height, gdi::RasterOp rasterOp)
{
    HDC dc = bitmap.GetDC();
    if (!dc)
        return CopyRowsFromSarvik(x, y, width, height, bitmap, srcX, srcY, gdi::SRCCOPY);
    const bool ok = BitBltDC(dc, x, y, width, height, srcX, srcY, rasterOp, 1);
    bitmap.ReleaseDC(dc);
    return ok;
}

bool TUnionBitmap::CopyToSarvik(TSarvikBitmap& bitmap, int32_t destX, int32_t destY, int32_t srcX, int32_t srcY,
    int32_t width, int32_t height, gdi::RasterOp rasterOp)
{
    HDC dc = bitmap.GetDC();
    if (!dc)
        return false;
    // Direction 0 reads the image at (x2, y2) and draws at (x1, y1) of dc.
    const bool ok = BitBltDC(dc, destX, destY, width, height, srcX, srcY, rasterOp, 0);
    bitmap.ReleaseDC(dc);
    return ok;
}

// ---- packed buffers -----------------------------------------------------------

bool TUnionBitmap::PutRows(const uint8_t* buffer, int32_t stride, bool bottomUp)
{
    if (!buffer || stride < byteLength(BitsPerPixel, Width) || Tiles[0].empty() || !ActiveList)
        return false;
    bool complete = true;
    for (int32_t y = 0; y < Height; ++y) {
        const uint8_t* row = buffer + size_t(bottomUp ? Height - 1 - y : y) * size_t(stride);
        const int32_t first = TileIndexOf(0, y);
        for (int32_t c = 0; c < TileColumns; ++c) {
            const int32_t tile = first + c;
            if (ActiveList->OrderCount() > ActiveList->KeepCount)
                ReleaseTiles(-1);
            LockTile(tile);
            kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
            const int32_t tileRow = y - TileRects[0][size_t(tile)].top;
            const int64_t offset = byteOffset(BitsPerPixel, TileRects[0][size_t(tile)].left);
            // The last tile takes the rest of the stride, never more than its own row.
            int64_t bytes = c == TileColumns - 1 ? stride - offset : bmp.bytesPerLine;
            bytes = std::min<int64_t>(bytes, std::min<int64_t>(bmp.bytesPerLine, stride - offset));
            if (bmp.allocated && tileRow >= 0 && tileRow < bmp.height && bytes > 0)
                std::memcpy(bmp.row(tileRow), row + offset, size_t(bytes));
            else
                complete = false;
            MarkTileChanged(tile);
        }
    }
    ReleaseTiles(0);
    return complete;
}

namespace {

// Runs copy (line bytes of the rectangle's row, row index, byte length) for
// every row of the rectangle inside line access, writing the row back when
// write is set. False for a rectangle outside the image or, on 1 bit, not
// starting at a whole byte, and when line access cannot begin.
template <typename RowCopy>
bool forRectRows(TUnionBitmap& image, int32_t left, int32_t top, int32_t right, int32_t bottom, bool write,
    RowCopy copy)
{
    if (left < 0 || top < 0 || right > image.Width || bottom > image.Height || left >= right || top >= bottom
        || (image.BitsPerPixel == 1 && left % 8 != 0))
        return false;
    if (!image.BeginLineAccess())
        return false;
    const int64_t offset = byteOffset(image.BitsPerPixel, left);
    const size_t length = size_t(byteLength(image.BitsPerPixel, right - left));
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* line = image.ReadLineSpan(y, left, right - left);
        if (!line)
            break;
        copy(line + offset, size_t(y - top), length);
        if (write)
            image.WriteLineSpan(y, left, right - left);
    }
    image.EndLineAccess();
    return true;
}

} // namespace

bool TUnionBitmap::PutRect(const uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    return buffer
        && forRectRows(*this, left, top, right, bottom, true, [&](uint8_t* line, size_t row, size_t length) {
               std::memcpy(line, buffer + row * size_t(stride), length);
           });
}

bool TUnionBitmap::GetRect(uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return buffer
        && forRectRows(*this, left, top, right, bottom, false, [&](const uint8_t* line, size_t row, size_t length) {
               std::memcpy(buffer + row * size_t(stride), line, length);
           });
}

void TUnionBitmap::MirrorHorizontal()
{
    if (BitsPerPixel != 8 || !BeginLineAccessN(2))
        return;
    for (int32_t y = 0; y < Height; ++y) {
        const uint8_t* in = ReadLineTo(y, 1);
        uint8_t* out = ReadLineTo(y, 0);
        if (!in || !out)
            break;
        std::reverse_copy(in, in + Width, out);
        WriteLine(y);
    }
    EndLineAccess();
}

// ---- printing and saving -----------------------------------------------------

bool TUnionBitmap::PaintTiles(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int variant)
{
    if (!dc || Width <= 0 || Height <= 0)
        return false;
    const double sx = double(width) / Width, sy = double(height) / Height;
    dc->setStretchMode(variant == 0 ? gdi::COLORONCOLOR : gdi::HALFTONE);
    // A blank tile is its background: it is filled in, never brought in.
    uint32_t blank = BackgroundColor & 0xFFFFFF;
    if (BitsPerPixel <= 8)
        blank = kit::paletteIndexColor(uint8_t(BackgroundColor));
    else if (kit::isPaletteIndexColor(BackgroundColor) && Palette) {
        const RGBQUAD& entry = Palette[BackgroundColor & 0xFF];
        blank = uint32_t(entry.red) | uint32_t(entry.green) << 8 | uint32_t(entry.blue) << 16;
    }
    for (int32_t tile = 0; tile < int32_t(Tiles[0].size()); ++tile) {
        const TileRect& r = TileRects[0][size_t(tile)];
        const int32_t left = int32_t(sx * r.left + x + 0.5), top = int32_t(sy * r.top + y + 0.5);
        const int32_t w = int32_t(sx * r.right + 0.5) - int32_t(sx * r.left + 0.5);
        const int32_t h = int32_t(sy * r.bottom + 0.5) - int32_t(sy * r.top + 0.5);
        if (TileStates[0][size_t(tile)].Blank) {
            gdi::FillSolidRect(*dc, QRect(left, top, w, h), blank);
            continue;
        }
        HDC tileDC = GetLevelTileDC(tile, 0);
        const bool ok = tileDC
            && gdi::StretchBlt(*dc, left, top, w, h, *tileDC, 0, 0, r.width(), r.height(), gdi::SRCCOPY);
        if (tileDC)
            ReleaseLevelTileDC(tileDC, tile, 0);
        if (!ok)
            return false;
    }
    return true;
}

bool TUnionBitmap::SaveToFile(const QString& path, kit::FileFormat format, int32_t dpi, TStatusProgress* progress)
{
    return SaveToFileWithQuality(path, format, dpi, 0, progress);
}

bool TUnionBitmap::SaveToFileWithQuality(const QString& path, kit::FileFormat format, int32_t dpi, int quality,
    TStatusProgress* progress)
{
    if (Tiles[0].empty())
        return false;
    // Gathering the rows is a copy; compressing them takes most of the time.
    constexpr double GatherWeight = 1, WriteWeight = 9;
    TProgressParts run(progress, GatherWeight + WriteWeight);
    run.Next(GatherWeight);
    RGBQUAD palette[256] {};
    if (BitsPerPixel == 8)
        GetPalette(0, 256, palette);
    TSarvikBitmap copy;
    if (!copy.CreateWithResolution(Width, Height, dpi, BitsPerPixel == 8 ? palette : nullptr, kit::MemoryNoClear,
            BitsPerPixel))
        return false;
    if (!BeginLineAccess())
        return false;
    if (!copy.BeginLineAccess()) {
        EndLineAccess();
        return false;
    }
    const size_t bytes = size_t(std::min(BytesPerLine, copy.GetBytesPerLine()));
    if (progress)
        progress->SetMax(Height);
    for (int32_t y = 0; y < Height; ++y) {
        if (progress && y % 256 == 0)
            progress->SetPosition(y);
        const uint8_t* in = ReadLine(y);
        uint8_t* out = copy.GetRow(y);
        if (in && out)
            std::memcpy(out, in, bytes);
        copy.PutRow(y);
    }
    copy.EndLineAccess();
    EndLineAccess();
    run.Next(WriteWeight);
    kit::RowProgress rows;
    if (progress)
        rows = [progress](int32_t done, int32_t count) {
            progress->SetMax(count);
            progress->SetPosition(done);
        };
    return copy.SaveToFile(path, format, dpi, quality, rows);
}
