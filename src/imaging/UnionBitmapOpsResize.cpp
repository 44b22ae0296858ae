// Whole-image changes: colour depth, canvas size, scaling and rotation.
//
// Invariant: an operation that re-creates the image goes through Create,
// which makes a new tile undo manager with a new Generation: the steps of the
// old manager are gone, and a history entry that opened them can tell by the
// generation it recorded. Temporary images live on the stack, so they are
// destroyed on every path.
#include "imaging/UnionBitmap.h"
#include "imaging/UnionBitmapOpsDetail.h"
#include "imaging/Rotation.h"

#include "foundation/StatusProgress.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/KitRegion.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Below this many pixels the palette of a depth change is computed on the
// whole image; above it on a reduced copy of about that many.
constexpr int64_t PaletteSampleLimit = 4000000;
constexpr int32_t PaletteSampleSide = 2000;
constexpr uint32_t WhiteRgb = 0xFFFFFF;

// A copy of the image on the same grid, with its palette, depth and
// background colour; blank tiles stay blank.
bool makeCopy(TUnionBitmap& image, TUnionBitmap& copy)
{
    if (!copy.Create(image.Width, image.Height, image.Palette.get(), image.BitsPerPixel))
        return false;
    copy.BackgroundColor = image.BackgroundColor;
    return copy.CombineCopy(image);
}

// The selection region of the image's RegionBitmap, taken out and freed.
bool takeRegion(TUnionBitmap& image, QRegion& region)
{
    return image.RegionBitmap && image.RegionBitmap->GetRegionHandle(region, true);
}

void putRegion(TUnionBitmap& image, const QRegion& region)
{
    if (TSarvikBitmap* carrier = image.UseRegionBitmap())
        carrier->SetRegionHandle(region, kit::RegionSet);
}

// The colour blank tiles show, 0x00BBGGRR: on palette images the colour of
// the background's index.
uint32_t backgroundColour(const TUnionBitmap& image)
{
    const uint32_t color = image.BackgroundColor;
    if (image.BitsPerPixel > 8 && !kit::isPaletteIndexColor(color))
        return color & 0xFFFFFF;
    const uint8_t index = uint8_t(color & 0xFF);
    if (!image.Palette)
        return image.BitsPerPixel > 8 ? color & 0xFFFFFF : uint32_t(index) * 0x010101u;
    const RGBQUAD& entry = image.Palette[index];
    return uint32_t(entry.red) | uint32_t(entry.green) << 8 | uint32_t(entry.blue) << 16;
}

// The entry of the computed palette a pixel of the colour maps to, as the
// tiles are mapped.
uint8_t mappedIndex(uint32_t colour, const RGBQUAD* computed, int colors)
{
    kit::KitBitmap pixel, mapped;
    if (kit::CreateBitmap(pixel, kit::MemoryConventional, 1, 1, 24) != kit::Success)
        return 0;
    pixel.row(0)[0] = uint8_t(colour >> 16);
    pixel.row(0)[1] = uint8_t(colour >> 8);
    pixel.row(0)[2] = uint8_t(colour);
    kit::RgbQuad palette[256];
    std::copy_n(computed, 256, palette);
    if (kit::ChangeColorResolution(pixel, mapped, 8, kit::ColorResUserPalette, palette, colors) != kit::Success)
        return 0;
    return mapped.row(0)[0];
}

// The 24-bit tiles of source mapped onto the palette of eight, an 8-bit
// image on the same grid, row by row through one mapper; blank tiles stay
// blank.
bool mapTilesTo8(TUnionBitmap& source, TUnionBitmap& eight, kit::PaletteMapper& mapper, TStatusProgress* progress)
{
    const int32_t tiles = int32_t(source.Tiles[0].size());
    if (progress)
        progress->SetMax(tiles);
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (progress)
            progress->SetPosition(tile);
        if (source.TileStates[0][size_t(tile)].Blank)
            continue;
        if (!source.LoadTile(tile, 0) || !eight.AllocateTileUncleared(tile, 0))
            return false;
        const kit::KitBitmap& from = source.Tiles[0][size_t(tile)]->KitHandle;
        kit::KitBitmap& to = eight.Tiles[0][size_t(tile)]->KitHandle;
        const size_t padding = size_t(to.bytesPerLine - to.width);
        for (int32_t y = 0; y < to.height; ++y) {
            mapper.mapRow(from.row(y), to.width, to.row(y));
            std::memset(to.row(y) + to.width, 0, padding);
        }
        eight.MarkTileChanged(tile);
    }
    return true;
}

// Large images: each tile mapped onto the computed palette, tile by tile. A
// blank tile stays blank: the background becomes its own mapped entry.
bool convertTilesTo8(TUnionBitmap& target, const RGBQUAD* computed, int colors, TStatusProgress* progress)
{
    // The mapping takes most of the run, the copy back the rest.
    TProgressParts parts(progress, 4);
    parts.Next(3);
    auto convert = [computed, colors, progress](TUnionBitmap& image) {
        const int32_t tiles = int32_t(image.Tiles[0].size());
        if (progress)
            progress->SetMax(tiles);
        for (int32_t tile = 0; tile < tiles; ++tile) {
            if (progress)
                progress->SetPosition(tile);
            if (image.TileStates[0][size_t(tile)].Blank)
                continue;
            image.LoadTile(tile, 0);
            if (!image.Tiles[0][size_t(tile)]->ChangeColorResolution(8, kit::ColorResUserPalette, colors, computed))
                return false;
            image.MarkTileChanged(tile);
        }
        return true;
    };
    const uint32_t mapped = kit::paletteIndexColor(mappedIndex(backgroundColour(target), computed, colors));
    if (target.BitsPerPixel == 8) {
        if (!convert(target))
            return false;
        target.BackgroundColor = mapped;
        return true;
    }
    // The image stays as it was until every tile is mapped.
    TUnionBitmap copy;
    if (target.BitsPerPixel == 24) {
        copy.PageFileOnDemand = true;
        kit::PaletteMapper mapper(computed, colors);
        if (!copy.Create(target.Width, target.Height, computed, 8) || !mapTilesTo8(target, copy, mapper, progress))
            return false;
    } else {
        if (!makeCopy(target, copy) || !convert(copy))
            return false;
        copy.BitsPerPixel = 8;
        copy.SetPalette(0, 256, computed);
    }
    parts.Next(1);
    copy.BackgroundColor = mapped;
    target.BackgroundColor = mapped;
    if (!target.Create(target.Width, target.Height, computed, 8))
        return false;
    return target.CombineCopy(copy);
}

// The tiles of source converted into this image's depth, on the same grid;
// a blank tile stays blank, showing the image's (converted) background.
bool copyTilesWidened(TUnionBitmap& image, TUnionBitmap& source)
{
    for (int32_t tile = 0; tile < int32_t(image.Tiles[0].size()); ++tile) {
        if (source.TileStates[0][size_t(tile)].Blank)
            continue;
        if (!source.LoadTile(tile, 0) || !image.LoadTile(tile, 0)
            || !source.Tiles[0][size_t(tile)]->CopyConvertedTo(*image.Tiles[0][size_t(tile)]))
            return false;
        image.MarkTileChanged(tile);
    }
    return true;
}

} // namespace

uint64_t TUnionBitmap::UndoGeneration() const
{
    return UndoManager ? UndoManager->Generation : 0;
}

// ---- colour depth ------------------------------------------------------------

bool TUnionBitmap::ChangeColorResolution(
    uint16_t bpp, int flags, int colors, const RGBQUAD* palette, TStatusProgress* progress)
{
    if (Tiles[0].empty())
        return false;
    if (bpp == 16 || bpp == 24) {
        TUnionBitmap copy;
        if (!makeCopy(*this, copy))
            return false;
        const uint32_t background = backgroundColour(*this);
        if (!Create(Width, Height, nullptr, bpp))
            return false;
        BackgroundColor = background;
        return copyTilesWidened(*this, copy);
    }
    if (bpp != 8)
        return true;
    RGBQUAD own[256] {};
    GetPalette(0, 256, own);
    const bool whole = int64_t(Width) * Height < PaletteSampleLimit;
    TSarvikBitmap sample;
    if (whole) {
        if (!sample.Create(Width, Height, own, BitsPerPixel)
            || !CopyToSarvik(sample, 0, 0, 0, 0, Width, Height, gdi::SRCCOPY))
            return false;
    } else {
        const int32_t w = int32_t(std::sqrt(double(Width) / Height) * PaletteSampleSide);
        const int32_t h = int32_t(std::sqrt(double(Height) / Width) * PaletteSampleSide);
        // An 8-bit sample needs the image's palette, or its indices read as grey.
        if (!sample.Create(std::max(w, 1), std::max(h, 1), own, BitsPerPixel))
            return false;
        HDC dc = sample.GetDC();
        const bool painted = dc && PaintTiles(dc, 0, 0, sample.Width, sample.Height, 0);
        sample.ReleaseDC(dc);
        if (!painted)
            return false;
    }
    if (!sample.ChangeColorResolution(8, flags, colors, palette))
        return false;
    RGBQUAD computed[256] {};
    sample.GetPalette(0, 256, computed);
    if (whole) {
        if (BitsPerPixel != 8 && !Create(Width, Height, computed, 8))
            return false;
        if (!AssignFromSarvikOffset(sample, 0, 0, gdi::SRCCOPY))
            return false;
    } else if (!convertTilesTo8(*this, computed, colors, progress)) {
        return false;
    }
    SetPalette(0, 256, computed);
    MarkAllChanged();
    return true;
}


// ---- canvas size ----------------------------------------------------------------

namespace {

// A 24-bit image shows blank tiles as white: tiles wholly outside the old
// size get real pixels of the background colour on every level.
void fillNewTiles(TUnionBitmap& image, int32_t oldWidth, int32_t oldHeight, uint32_t color)
{
    if (image.BitsPerPixel != 24 || color == WhiteRgb)
        return;
    for (int32_t tile = 0; tile < int32_t(image.Tiles[0].size()); ++tile) {
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        if (rect.left < oldWidth && rect.top < oldHeight)
            continue;
        for (int32_t level = 0; level < image.LevelCount; ++level) {
            image.LoadTile(tile, level);
            image.TileStates[level][size_t(tile)].Blank = 0;
        }
    }
}

// Re-creates the image at width x height with its depth and palette, the
// top-left part of copy drawn in and the region cut to the new size.
bool recreateWith(TUnionBitmap& image, TUnionBitmap& copy, int32_t width, int32_t height, const RGBQUAD* palette,
    const QRegion* region)
{
    if (!image.Create(width, height, palette, copy.BitsPerPixel))
        return false;
    if (palette)
        image.SetPalette(0, 256, palette);
    if (!image.CopyRect(0, 0, std::min(copy.Width, width), std::min(copy.Height, height), copy, 0, 0, gdi::SRCCOPY))
        return false;
    if (region)
        putRegion(image, region->intersected(QRect(0, 0, width, height)));
    return true;
}

} // namespace

bool TUnionBitmap::ResizeCanvas(int32_t width, int32_t height, uint32_t color)
{
    if (!SizeFits(width, height, BitsPerPixel))
        return false;
    int32_t oldWidth = 0, oldHeight = 0;
    if (Tiles[0].empty()) {
        std::unique_ptr<RGBQUAD[]> palette = std::move(Palette);
        if (!Create(width, height, palette.get(), BitsPerPixel))
            return false;
    } else {
        oldWidth = Width;
        oldHeight = Height;
        if (width != Width || height != Height) {
            // The copy keeps the old background, so blank tiles of the kept
            // part keep their colour when the background changes below.
            RGBQUAD palette[256] {};
            GetPalette(0, 256, palette);
            QRegion region;
            const bool hasRegion = takeRegion(*this, region);
            TUnionBitmap copy;
            if (!makeCopy(*this, copy))
                return false;
            BackgroundColor = color;
            if (!recreateWith(*this, copy, width, height, BitsPerPixel == 8 ? palette : nullptr,
                    hasRegion ? &region : nullptr))
                return false;
        }
        BackgroundColor = color;
    }
    fillNewTiles(*this, oldWidth, oldHeight, color);
    return true;
}

bool TUnionBitmap::CreateResizedCopy(TUnionBitmap& source, int32_t width, int32_t height, uint32_t color)
{
    if (!SizeFits(width, height, source.BitsPerPixel) || &source == this)
        return false;
    if (source.Tiles[0].empty()) {
        if (!Create(width, height, nullptr, source.BitsPerPixel))
            return false;
        fillNewTiles(*this, 0, 0, color);
        return true;
    }
    RGBQUAD palette[256] {};
    source.GetPalette(0, 256, palette);
    if (source.Width == width && source.Height == height) {
        if (!Create(width, height, source.BitsPerPixel == 8 ? palette : nullptr, source.BitsPerPixel))
            return false;
        return CopyRect(0, 0, width, height, source, 0, 0, gdi::SRCCOPY);
    }
    QRegion region;
    const bool hasRegion = source.RegionBitmap && source.RegionBitmap->GetRegionHandle(region, false);
    BackgroundColor = color;
    if (!recreateWith(*this, source, width, height, source.BitsPerPixel == 8 ? palette : nullptr,
            hasRegion ? &region : nullptr))
        return false;
    fillNewTiles(*this, source.Width, source.Height, color);
    return true;
}

// ---- scaling --------------------------------------------------------------------

bool TUnionBitmap::Resize(int32_t width, int32_t height, bool resample)
{
    if (width == Width && height == Height)
        return true;
    if (!SizeFits(width, height, BitsPerPixel))
        return false;
    if (Tiles[0].empty()) {
        std::unique_ptr<RGBQUAD[]> palette = std::move(Palette);
        return Create(width, height, palette.get(), BitsPerPixel);
    }
    const int32_t oldWidth = Width, oldHeight = Height;
    RGBQUAD palette[256] {};
    GetPalette(0, 256, palette);
    const RGBQUAD* eightBit = BitsPerPixel == 8 ? palette : nullptr;
    QRegion region;
    const bool hasRegion = takeRegion(*this, region);
    bool ok;
    if (resample) {
        TSarvikBitmap scaled;
        ok = scaled.Create(Width, Height, eightBit, BitsPerPixel)
            && CopyToSarvik(scaled, 0, 0, 0, 0, Width, Height, gdi::SRCCOPY) && scaled.SetSize(width, height, true)
            && Create(width, height, eightBit, BitsPerPixel) && AssignFromSarvik(scaled, gdi::SRCCOPY);
    } else {
        TUnionBitmap scaled;
        ok = scaled.Create(width, height, eightBit, BitsPerPixel)
            && scaled.StretchRowsFrom(0, 0, width, height, *this, 0, 0, Width, Height, gdi::SRCCOPY)
            && Create(width, height, eightBit, BitsPerPixel) && CombineCopy(scaled);
    }
    if (!ok)
        return false;
    if (eightBit)
        SetPalette(0, 256, eightBit);
    if (hasRegion)
        putRegion(*this,
            QTransform::fromScale(double(width) / oldWidth, double(height) / oldHeight).map(region));
    return true;
}

// ---- rotation -------------------------------------------------------------------

namespace {

// One pixel of a resident tile of image at (x, y), 1 or 3 bytes.
// Null when the tile has no pixels to give.
inline const uint8_t* pixelAt(TUnionBitmap& image, int32_t x, int32_t y, int bytes)
{
    const int32_t tile = (y / image.TileSize) * image.TileColumns + x / image.TileSize;
    image.LoadTile(tile, 0);
    const TileRect& rect = image.TileRects[0][size_t(tile)];
    kit::KitBitmap& bmp = image.Tiles[0][size_t(tile)]->KitHandle;
    if (!bmp.allocated || bmp.pixels.empty())
        return nullptr;
    return bmp.row(y - rect.top) + size_t(x - rect.left) * size_t(bytes);
}

} // namespace

bool TUnionBitmap::Rotate(int32_t angle, uint32_t fill)
{
    if ((angle / 100) % 360 == 0)
        return true;
    if (Tiles[0].empty())
        return false;
    const long double radians = (long double)angle / 100.0L * std::numbers::pi_v<long double> / 180.0L;
    const long double cx = Width * 0.5L, cy = Height * 0.5L;
    URotation forward;
    forward.Translate(-cx, -cy);
    forward.Rotate(radians);
    long double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const long double corners[4][2] = {{0, 0}, {Width - 1.0L, 0}, {0, Height - 1.0L}, {Width - 1.0L, Height - 1.0L}};
    for (int i = 0; i < 4; ++i) {
        long double x, y;
        forward.TransformPoint(x, y, corners[i][0], corners[i][1]);
        x += cx;
        y += cy;
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    const long double newWidth = maxX - minX + 1, newHeight = maxY - minY + 1;
    if (newWidth > kit::MaxSide || newHeight > kit::MaxSide)
        return false;
    const int32_t width = int32_t(newWidth), height = int32_t(newHeight);
    if (!SizeFits(width, height, BitsPerPixel))
        return false;
    TUnionBitmap copy;
    if (!makeCopy(*this, copy) || !Create(width, height, copy.Palette.get(), copy.BitsPerPixel))
        return false;
    if (BitsPerPixel != 8 && BitsPerPixel != 24)
        return true;
    if (!BeginLineAccess())
        return false;
    URotation back;
    back.Translate(-cx, -cy);
    back.Rotate(-radians);
    const int bytes = BitsPerPixel / 8;
    const uint8_t fillPixel[3] = {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)};
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* line = LineBuffers[0];
        for (int32_t c = 0; c < width; ++c, line += bytes) {
            long double x, y;
            back.TransformPoint(x, y, minX + c, minY + r);
            const long double fx = std::floor(x + cx), fy = std::floor(y + cy);
            const uint8_t* pixel = (fx < 0 || fy < 0 || fx >= copy.Width || fy >= copy.Height)
                ? nullptr
                : pixelAt(copy, int32_t(fx), int32_t(fy), bytes);
            if (!pixel)
                pixel = bytes == 1 ? fillPixel + 2 : fillPixel;
            std::memcpy(line, pixel, size_t(bytes));
        }
        WriteLine(r);
    }
    EndLineAccess();
    return true;
}
