// Copies and merges between union bitmaps.
//
// Invariant: the tile-wise forms (aligned CopyRect, Combine*, CopyTilesFrom,
// MergeMasked) capture nothing for undo and mark every tile they touch
// changed; a tile that a short cut turns into the background is marked Blank
// with its resident pixels refilled, so its pixels, its Blank flag and its
// previews never disagree. The line-wise forms capture through WriteLineSpan.
#include "imaging/UnionBitmap.h"
#include "imaging/RowCopy.h"
#include "imaging/UnionBitmapOpsDetail.h"

#include "foundation/StatusProgress.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// BackgroundColor is compared with this whole value, so a background held in another form, such as
// a plain 0xFF, misses the short cuts below and takes the ordinary blit.
constexpr uint32_t IndexWhite = 0x010000FF;  // palette index 255 on 8-bit images

// Lets a caller use one tile index for both images. Images without tiles are refused even when
// their sizes agree, so a caller that passes this test can index level 0 from the start.
bool sameGrid(const TUnionBitmap& a, const TUnionBitmap& b)
{
    return a.Width == b.Width && a.Height == b.Height && !a.Tiles[0].empty() && !b.Tiles[0].empty()
        && a.Tiles[0].size() == b.Tiles[0].size();
}

} // namespace

namespace unionops {

bool BlitTile(TUnionBitmap& target, int32_t targetTile, const TileRect& part, TUnionBitmap& source,
    int32_t sourceTile, int32_t sourceX, int32_t sourceY, gdi::RasterOp rasterOp)
{
    HDC dst = target.GetLevelTileDC(targetTile, 0);
    // The source context is requested only once the target's is held, and both are given back in
    // reverse order below whether or not the blit succeeds.
    HDC src = dst ? source.GetLevelTileDC(sourceTile, 0) : nullptr;
    const bool ok = dst && src
        && gdi::BitBlt(*dst, part.left, part.top, part.width(), part.height(), *src, sourceX, sourceY, rasterOp);
    if (src)
        source.ReleaseLevelTileDC(src, sourceTile, 0);
    if (dst)
        target.ReleaseLevelTileDC(dst, targetTile, 0);
    return ok;
}

void MarkTileBlank(TUnionBitmap& image, int32_t tile)
{
    image.TileStates[0][size_t(tile)].Blank = 1;
    // A tile that is not allocated has no pixels that could contradict the Blank flag, so only a
    // resident one is refilled.
    if (image.IsTileAllocated(tile, 0))
        image.ReloadTile(tile, 0, image.BackgroundColor);
    image.TileStates[0][size_t(tile)].Changed = 1;
    image.TileStates[0][size_t(tile)].MarkEdited();
    // Fresh is cleared on every level, because the reduced levels were built from the pixels just
    // replaced.
    for (int32_t level = 0; level < image.LevelCount; ++level)
        image.TileStates[level][size_t(tile)].Fresh = 0;
}

} // namespace unionops

// ---- CopyRect ---------------------------------------------------------------

namespace {

// Pixels run from the high bit of each byte down: x = 10 reads byte 1 shifted right by 5, which is
// mask 0x20.
inline int bitAt(const uint8_t* line, int32_t x)
{
    return (line[x >> 3] >> (7 - (x & 7))) & 1;
}

// Only the addressed bit changes, so the neighbouring pixels in the same byte survive at the
// ragged ends of a span.
inline void setBit(uint8_t* line, int32_t x, int value)
{
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    line[x >> 3] = value ? uint8_t(line[x >> 3] | mask) : uint8_t(line[x >> 3] & ~mask);
}

// Combines width pixels of a source line (from srcX) into a destination line
// (from destX); pairs the table does not name leave the line as it is.
void combineLine(uint8_t* d, int dbpp, int32_t dx, const uint8_t* s, int sbpp, int32_t sx, int32_t width,
    uint32_t rop, const RGBQUAD* palette)
{
    if (dbpp == 8 && sbpp >= 8) {
        // Bytes as they stand, whatever the source depth.
        uint8_t* out = d + dx;
        const uint8_t* in = s + size_t(sx) * size_t(sbpp / 8);
        switch (rop) {
        case gdi::SRCCOPY: std::memcpy(out, in, size_t(width)); break;
        case gdi::SRCPAINT: for (int32_t j = 0; j < width; ++j) out[j] |= in[j]; break;
        case gdi::SRCAND: for (int32_t j = 0; j < width; ++j) out[j] &= in[j]; break;
        case gdi::NOTSRCCOPY: for (int32_t j = 0; j < width; ++j) out[j] = uint8_t(~in[j]); break;
        default: break;
        }
        return;
    }
    if (dbpp == 24 && sbpp == 24) {
        uint8_t* out = d + size_t(dx) * 3;
        const uint8_t* in = s + size_t(sx) * 3;
        // Counts bytes, not pixels: the operations work on each colour channel separately, so
        // three bytes per pixel are run through.
        const size_t n = size_t(width) * 3;
        switch (rop) {
        case gdi::SRCCOPY: std::memcpy(out, in, n); break;
        case gdi::SRCPAINT: for (size_t j = 0; j < n; ++j) out[j] |= in[j]; break;
        case gdi::SRCAND: for (size_t j = 0; j < n; ++j) out[j] &= in[j]; break;
        case gdi::NOTSRCCOPY: for (size_t j = 0; j < n; ++j) out[j] = uint8_t(~in[j]); break;
        default: break;
        }
        return;
    }
    // Indices are widened through the source palette, which copyLines fills when the source has 8
    // bits. Pixels are stored blue, green, red.
    if (dbpp == 24 && sbpp == 8 && rop == gdi::SRCCOPY) {
        uint8_t* out = d + size_t(dx) * 3;
        for (int32_t j = 0; j < width; ++j, out += 3) {
            const RGBQUAD& c = palette[s[sx + j]];
            out[0] = c.blue;
            out[1] = c.green;
            out[2] = c.red;
        }
        return;
    }
    // The 1-bit source acts as a mask spread over three channels. With SRCAND a 1 keeps the pixel
    // and a 0 makes it black; with NOTSRCCOPY a 1 writes 0 and a 0 writes 255.
    if (dbpp == 24 && sbpp == 1 && (rop == gdi::SRCAND || rop == gdi::NOTSRCCOPY)) {
        uint8_t* out = d + size_t(dx) * 3;
        for (int32_t j = 0; j < width; ++j, out += 3) {
            const int bit = bitAt(s, sx + j);
            if (rop == gdi::NOTSRCCOPY)
                std::memset(out, bit ? 0 : 255, 3);
            else if (!bit)
                std::memset(out, 0, 3);
        }
        return;
    }
    if (dbpp == 1 && sbpp == 1) {
        for (int32_t j = 0; j < width; ++j) {
            const int bit = bitAt(s, sx + j);
            // SRCPAINT writes only where the source bit is 1 and SRCAND only where it is 0, since
            // in the other case the result equals the bit already there.
            switch (rop) {
            case gdi::SRCCOPY: setBit(d, dx + j, bit); break;
            case gdi::SRCPAINT: if (bit) setBit(d, dx + j, 1); break;
            case gdi::SRCAND: if (!bit) setBit(d, dx + j, 0); break;
            case gdi::NOTSRCCOPY: setBit(d, dx + j, !bit); break;
            default: break;
            }
        }
        return;
    }
    if (dbpp == 1 && sbpp == 8 && rop == gdi::SRCAND) {
        // Only indices 254 and 255 count as a set mask bit. Index 253 gives 252 after the AND with
        // 0xFE, so its pixel is cleared; 254 gives 0xFE and leaves the pixel alone.
        for (int32_t j = 0; j < width; ++j)
            if ((s[sx + j] & 0xFE) != 0xFE)
                setBit(d, dx + j, 0);
    }
}

} // namespace

namespace {
bool copyTilesAligned(TUnionBitmap& image, const TileRect& rect, TUnionBitmap& source, gdi::RasterOp rasterOp,
    TStatusProgress* progress);
bool copyLines(TUnionBitmap& image, int32_t destX, int32_t destY, int32_t width, int32_t height,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp);
} // namespace

bool TUnionBitmap::CopyRect(int32_t destX, int32_t destY, int32_t width, int32_t height, TUnionBitmap& source,
    int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp, TStatusProgress* progress)
{
    // Negative starts are dealt with on both sides before the far edges, because the limits below
    // subtract the starts from the image sizes.
    rowcopy::CutNegativeStart(srcX, destX, width);
    rowcopy::CutNegativeStart(srcY, destY, height);
    rowcopy::CutNegativeStart(destX, srcX, width);
    rowcopy::CutNegativeStart(destY, srcY, height);
    // The span is held to what remains on both sides. With Width 1000, destX 900, a source 300
    // wide, srcX 250 and a requested width of 200, the limits are 100 and 50, so 50 pixels are
    // copied.
    width = std::min({width, Width - destX, source.Width - srcX});
    height = std::min({height, Height - destY, source.Height - srcY});
    // An empty overlap counts as success, and it is tested before the tiles are, so it returns
    // true even when one of the images has none.
    if (width <= 0 || height <= 0)
        return true;
    if (Tiles[0].empty() || source.Tiles[0].empty())
        return false;
    // The choice of path also decides undo: equal positions in two different images go tile by
    // tile and capture nothing, while other copies go line by line. Progress is reported on the
    // tile path only.
    if (srcX == destX && srcY == destY && &source != this)
        return copyTilesAligned(*this, TileRect {destX, destY, destX + width, destY + height}, source, rasterOp, progress);
    return copyLines(*this, destX, destY, width, height, source, srcX, srcY, rasterOp);
}

namespace {

// Same positions on both sides: the 480-pixel grids coincide, so each tile is
// one blit from the source tile under its top-left corner.
bool copyTilesAligned(TUnionBitmap& image, const TileRect& rect, TUnionBitmap& source, gdi::RasterOp rasterOp,
    TStatusProgress* progress)
{
    // The right and bottom edges are exclusive, hence the minus one: a rectangle from 0 to 480
    // stays in column 0 and does not touch column 1.
    const int32_t c0 = image.TileColumnOf(rect.left), c1 = image.TileColumnOf(rect.right - 1);
    const int32_t r0 = image.TileRowOf(rect.top), r1 = image.TileRowOf(rect.bottom - 1);
    if (progress)
        progress->SetMax((c1 - c0 + 1) * (r1 - r0 + 1));
    int32_t done = 0;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            if (progress)
                progress->SetPosition(done++);
            const int32_t tile = r * image.TileColumns + c;
            const TileRect& whole = image.TileRects[0][size_t(tile)];
            const TileRect part = image.ClipToTile(tile, true, rect);
            // The source tile is looked up by position, not by index, because images of different
            // widths can have different numbers of columns, so the same index may name another
            // place.
            const int32_t sourceTile = source.FindTileAt(whole.left, whole.top);
            const TileRect& sourceRect = source.TileRects[0][size_t(sourceTile)];
            // part is relative to the target tile. Adding the tile's corner gives the image
            // position, and subtracting the source tile's corner makes it relative again: 480 + 20
            // - 480 = 20.
            const int32_t sx = whole.left + part.left - sourceRect.left;
            const int32_t sy = whole.top + part.top - sourceRect.top;
            // A failed blit stops the copy with the tiles before it already altered and marked;
            // nothing is rolled back. The progress display is closed on this path too.
            if (!unionops::BlitTile(image, tile, part, source, sourceTile, sx, sy, rasterOp)) {
                if (progress)
                    progress->Finish();
                return false;
            }
            image.MarkTileChanged(tile);
        }
    if (progress)
        progress->Finish();
    return true;
}

bool copyLines(TUnionBitmap& image, int32_t destX, int32_t destY, int32_t width, int32_t height,
    TUnionBitmap& source, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp)
{
    // Source and destination rows may overlap within one image, so this case goes to MoveRect,
    // which chooses a row order that copes with it.
    if (&source == &image)
        return image.MoveRect(destX, destY, width, height, srcX, srcY, rasterOp);
    RGBQUAD palette[256] {};
    // The table stays zero for other depths, which is harmless because combineLine reads it only
    // when widening 8-bit pixels to 24.
    if (source.BitsPerPixel == 8)
        source.GetPalette(0, 256, palette);
    // A row that cannot be read fails the copy rather than reporting success.
    return rowcopy::CombineRows(rowcopy::UnionSpanRows {image, destX, width},
        rowcopy::UnionSpanRows {source, srcX, width}, destY, height, [srcY](int32_t j) { return srcY + j; },
        [&](uint8_t* d, const uint8_t* s) {
            // destX and srcX are passed as offsets because combineLine counts pixels from the
            // start of the line, which the 1-bit cases need to find the right bit within a byte.
            combineLine(d, image.BitsPerPixel, destX, s, source.BitsPerPixel, srcX, width, rasterOp, palette);
        });
}

} // namespace

bool TUnionBitmap::DrawBitmap(int32_t x, int32_t y, TUnionBitmap& source, gdi::RasterOp rasterOp)
{
    // The position decides how this is carried out: another image drawn at (0, 0) takes CopyRect's
    // tile path, any other visible position its line path.
    return CopyRect(x, y, source.Width, source.Height, source, 0, 0, rasterOp);
}

// ---- MoveRect -----------------------------------------------------------------

bool TUnionBitmap::MoveRect(int32_t destX, int32_t destY, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
    gdi::RasterOp rasterOp)
{
    // A negative position on either side is cut away on both.
    const int32_t cutX = std::max({0, -destX, -srcX});
    const int32_t cutY = std::max({0, -destY, -srcY});
    // Both starts move by the same amount, so source and destination pixels stay paired. destX
    // -30, srcX 10 and width 100 give a cut of 30: destX 0, srcX 40, width 70.
    destX += cutX;
    srcX += cutX;
    width -= cutX;
    destY += cutY;
    srcY += cutY;
    height -= cutY;
    if (destX >= Width || destY >= Height)
        return true;
    width = std::min({width, Width - destX, Width - srcX});
    height = std::min({height, Height - destY, Height - srcY});
    if (rasterOp != gdi::SRCCOPY || width <= 0 || height <= 0 || Tiles[0].empty())
        return true;
    // Rounded up to whole bytes: 13 pixels at 1 bit need 2 bytes, 5 pixels at 4 bits need 3. The
    // product is taken in 64 bits so a wide row cannot overflow it.
    const int64_t bytes = (int64_t(BitsPerPixel) * width + 7) / 8;
    std::vector<uint8_t> buffer;
    try {
        // Allocated before line access begins, so a failure here has nothing to close.
        buffer.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!BeginLineAccess())
        return false;
    // Rows run away from the destination, so an overlapping source row is
    // read before it is overwritten; each row goes through the buffer.
    const bool upward = destY > srcY;
    for (int32_t i = 0; i < height; ++i) {
        // Moving 10 rows down by 3 handles row 9 first, then 8, and so on, so rows 3 to 9 of the
        // source are read before they are written over.
        const int32_t row = upward ? height - 1 - i : i;
        const uint8_t* s = ReadLineSpan(srcY + row, srcX, width);
        if (!s)
            break;
        // The source row is packed before the next ReadLineSpan call, so s is no longer needed
        // once another line is fetched. It also makes a sideways overlap within one row harmless.
        unionops::PackSpan(buffer.data(), s, srcX, width, BitsPerPixel);
        uint8_t* d = ReadLineSpan(destY + row, destX, width);
        unionops::UnpackSpan(d, destX, buffer.data(), width, BitsPerPixel);
        WriteLineSpan(destY + row, destX, width);
    }
    EndLineAccess();
    return true;
}

namespace unionops {

void PackSpan(uint8_t* out, const uint8_t* line, int32_t x, int32_t width, int bpp)
{
    if (bpp >= 8) {
        std::memcpy(out, line + size_t(x) * size_t(bpp / 8), size_t(width) * size_t(bpp / 8));
        return;
    }
    if (bpp == 1) {
        // Only set bits are written in the loop, so the buffer must start at zero or bits of the
        // previous row would show through.
        std::memset(out, 0, size_t((width + 7) / 8));
        for (int32_t j = 0; j < width; ++j)
            if (bitAt(line, x + j))
                setBit(out, j, 1);
        return;
    }
    // The nibble is chosen by the image position when reading and by j when writing. From x = 3,
    // pixel 3 is the low half of byte 1 and lands in the high half of out[0]; pixel 4, the high
    // half of byte 2, lands in its low half.
    for (int32_t j = 0; j < width; ++j) {
        const int32_t px = x + j;
        const uint8_t nibble = (px & 1) ? (line[px >> 1] & 0x0F) : (line[px >> 1] >> 4);
        uint8_t& o = out[j >> 1];
        o = (j & 1) ? uint8_t((o & 0xF0) | nibble) : uint8_t((o & 0x0F) | (nibble << 4));
    }
}

void UnpackSpan(uint8_t* line, int32_t x, const uint8_t* in, int32_t width, int bpp)
{
    if (bpp >= 8) {
        std::memcpy(line + size_t(x) * size_t(bpp / 8), in, size_t(width) * size_t(bpp / 8));
        return;
    }
    // Zeros are written as well as ones, so the old pixels of the span are fully replaced without
    // clearing, and bits outside it in the shared end bytes are kept.
    if (bpp == 1) {
        for (int32_t j = 0; j < width; ++j)
            setBit(line, x + j, bitAt(in, j));
        return;
    }
    for (int32_t j = 0; j < width; ++j) {
        const int32_t px = x + j;
        const uint8_t nibble = (j & 1) ? (in[j >> 1] & 0x0F) : (in[j >> 1] >> 4);
        // Merging into the existing byte keeps the other pixel of the pair when the span starts on
        // an odd pixel or ends on an even one.
        uint8_t& o = line[px >> 1];
        o = (px & 1) ? uint8_t((o & 0xF0) | nibble) : uint8_t((o & 0x0F) | (nibble << 4));
    }
}

} // namespace unionops

// ---- same-grid tile operations ----------------------------------------------

bool TUnionBitmap::Combine(TUnionBitmap& source, int32_t srcX, int32_t srcY, gdi::RasterOp rasterOp)
{
    // Only a whole image of equal size at offset zero goes to the tile forms. There an operation
    // other than the three named is done as a plain copy, and a source that is this image itself
    // is refused.
    if (source.Width == Width && source.Height == Height && srcX == 0 && srcY == 0) {
        switch (rasterOp) {
        case gdi::NOTSRCCOPY: return CombineInvert(source);
        case gdi::SRCAND: return CombineAnd(source);
        case gdi::SRCPAINT: return CombinePaint(source);
        default: return CombineCopy(source);
        }
    }
    return CopyRect(0, 0, Width, Height, source, srcX, srcY, rasterOp);
}

bool TUnionBitmap::CombineCopy(TUnionBitmap& source)
{
    if (!sameGrid(*this, source) || &source == this)
        return false;
    for (int32_t tile = 0; tile < int32_t(Tiles[0].size()); ++tile) {
        TileState& state = TileStates[0][size_t(tile)];
        const TileRect& rect = TileRects[0][size_t(tile)];
        // A blank source tile has no pixels worth blitting; its look is the source's background
        // colour. Equal backgrounds with both tiles blank need no work, and the tile is not even
        // marked changed.
        if (source.TileStates[0][size_t(tile)].Blank) {
            if (source.BackgroundColor == BackgroundColor) {
                if (state.Blank)
                    continue;
                FillRect(BackgroundColor, rect.left, rect.top, rect.right, rect.bottom);
            } else {
                // Blank stands for this image's own background, so a source with a different one
                // has to be painted in its colour for the tile to look the same.
                FillRect(source.BackgroundColor, rect.left, rect.top, rect.right, rect.bottom);
            }
        } else if (!unionops::BlitTile(*this, tile, TileRect {0, 0, rect.width(), rect.height()}, source, tile, 0, 0,
                       gdi::SRCCOPY)) {
            return false;
        }
        MarkTileChanged(tile);
    }
    return true;
}

namespace {

// The same-grid blit of every tile with a raster operation, with the short
// cuts for blank source tiles whose result the background colours decide.
bool combineTiles(TUnionBitmap& image, TUnionBitmap& source, gdi::RasterOp rasterOp)
{
    if (!sameGrid(image, source) || &source == &image)
        return false;
    const bool eightBit = image.BitsPerPixel == 8 && source.BitsPerPixel == 8;
    const uint32_t theirs = source.BackgroundColor, ours = image.BackgroundColor;
    for (int32_t tile = 0; tile < int32_t(image.Tiles[0].size()); ++tile) {
        if (source.TileStates[0][size_t(tile)].Blank) {
            bool skip = false, blank = false;
            // OR with 0 leaves the target as it is, so the tile is skipped. OR with index 255
            // gives 255 everywhere, which can be kept as a blank tile only if this image's
            // background is 255 too.
            if (rasterOp == gdi::SRCPAINT) {
                if (eightBit && theirs == 0)
                    skip = true;
                else if (eightBit && theirs == IndexWhite && ours == IndexWhite)
                    blank = true;
                else if (image.BitsPerPixel == 24 && source.BitsPerPixel == 24 && theirs == 0)
                    skip = true;
            } else if (rasterOp == gdi::SRCAND) {
                // The mirror of the OR case: AND with 255 changes nothing, and AND with 0 gives 0,
                // which is blank only when this image's background is 0 as well.
                if (eightBit && theirs == IndexWhite)
                    skip = true;
                else if ((eightBit || image.BitsPerPixel == 24 || image.BitsPerPixel == 1) && theirs == 0 && ours == 0)
                    blank = true;
            } else if (eightBit) {
                // Inversion ignores the old target pixels: 255 becomes 0 and 0 becomes 255. The
                // tile can be blank only when that result is this image's background; other pairs
                // are blitted.
                blank = (theirs == IndexWhite && ours == 0) || (theirs == 0 && ours == IndexWhite);
            }
            if (blank)
                unionops::MarkTileBlank(image, tile);
            // No MarkTileChanged here: a skipped tile kept its pixels, and MarkTileBlank has
            // already done the marking for the other case.
            if (skip || blank)
                continue;
        }
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        if (!unionops::BlitTile(image, tile, TileRect {0, 0, rect.width(), rect.height()}, source, tile, 0, 0,
                rasterOp))
            return false;
        image.MarkTileChanged(tile);
    }
    return true;
}

} // namespace

bool TUnionBitmap::CombinePaint(TUnionBitmap& source)
{
    return combineTiles(*this, source, gdi::SRCPAINT);
}

bool TUnionBitmap::CombineAnd(TUnionBitmap& source)
{
    return combineTiles(*this, source, gdi::SRCAND);
}

bool TUnionBitmap::CombineInvert(TUnionBitmap& source)
{
    return combineTiles(*this, source, gdi::NOTSRCCOPY);
}

bool TUnionBitmap::CopyTilesFrom(TUnionBitmap& source, gdi::RasterOp rasterOp)
{
    // Depths must match because the tile bitmaps are combined directly, without the conversion
    // CopyTilesConverted makes.
    if (!sameGrid(*this, source) || &source == this || source.BitsPerPixel != BitsPerPixel)
        return false;
    for (int32_t tile = 0; tile < int32_t(Tiles[0].size()); ++tile) {
        if (source.TileStates[0][size_t(tile)].Blank) {
            unionops::MarkTileBlank(*this, tile);
            continue;
        }
        source.LoadTile(tile, 0);
        LoadTile(tile, 0);
        if (!Tiles[0][size_t(tile)]->CopyFrom(*source.Tiles[0][size_t(tile)], rasterOp))
            return false;
        MarkTileChanged(tile);
    }
    // The colour space tag follows the pixels, and only after the last tile: a failed copy returns
    // earlier and keeps the old tag.
    if (source.ColorSpace != ColorSpace)
        SetColorSpaceTag(source.ColorSpace);
    return true;
}

// Runs the opposite way to CopyTilesFrom: this image is the source and target is written. Blank
// tiles are loaded and converted like the others, and a grid mismatch returns without telling the
// caller.
void TUnionBitmap::CopyTilesConverted(TUnionBitmap& target)
{
    if (!sameGrid(*this, target) || &target == this)
        return;
    for (int32_t tile = 0; tile < int32_t(Tiles[0].size()); ++tile) {
        LoadTile(tile, 0);
        target.LoadTile(tile, 0);
        Tiles[0][size_t(tile)]->CopyConvertedTo(*target.Tiles[0][size_t(tile)]);
        target.MarkTileChanged(tile);
    }
}

// Each tile becomes (own AND mask) OR (source AND NOT mask), so white mask pixels keep this image
// and black ones take the source. With own 0x5A and source 0x3C, mask 0xFF gives 0x5A and mask
// 0x00 gives 0x3C.
bool TUnionBitmap::MergeMasked(TUnionBitmap& source, TUnionBitmap& mask)
{
    if (!sameGrid(*this, source) || !sameGrid(*this, mask) || &source == this || &mask == this)
        return false;
    TSarvikBitmap scratch;
    // One tile-sized bitmap serves the whole run. Pixels left from the previous tile do not
    // matter, because the NOTSRCCOPY blit overwrites the area in use before anything reads it.
    if (!scratch.Create(GetTileWidth(), GetTileHeight(), Palette.get(), BitsPerPixel))
        return false;
    HDC scratchDC = scratch.GetDC();
    if (!scratchDC)
        return false;
    bool ok = true;
    for (int32_t tile = 0; ok && tile < int32_t(Tiles[0].size()); ++tile) {
        // A blank source tile contributes nothing: this image's tile stays as it was, whatever the
        // mask holds there.
        if (source.TileStates[0][size_t(tile)].Blank)
            continue;
        HDC own = GetLevelTileDC(tile, 0);
        HDC maskDC = own ? mask.GetLevelTileDC(tile, 0) : nullptr;
        HDC sourceDC = maskDC ? source.GetLevelTileDC(tile, 0) : nullptr;
        const TileRect& rect = TileRects[0][size_t(tile)];
        const int w = rect.width(), h = rect.height();
        // The contexts are requested in a chain, so a valid sourceDC means all three are held. The
        // order of the blits matters: the scratch tile must hold the masked source before it is
        // ORed in.
        ok = sourceDC && gdi::BitBlt(*own, 0, 0, w, h, *maskDC, 0, 0, gdi::SRCAND)
            && gdi::BitBlt(*scratchDC, 0, 0, w, h, *maskDC, 0, 0, gdi::NOTSRCCOPY)
            && gdi::BitBlt(*scratchDC, 0, 0, w, h, *sourceDC, 0, 0, gdi::SRCAND)
            && gdi::BitBlt(*own, 0, 0, w, h, *scratchDC, 0, 0, gdi::SRCPAINT);
        if (sourceDC)
            source.ReleaseLevelTileDC(sourceDC, tile, 0);
        if (maskDC)
            mask.ReleaseLevelTileDC(maskDC, tile, 0);
        // Marked even when a blit failed, since the first AND may already have changed the pixels.
        if (own) {
            ReleaseLevelTileDC(own, tile, 0);
            MarkTileChanged(tile);
        }
    }
    // Reached after a failed tile as well, because ok only ends the loop; the returns above it
    // happen before this context is held.
    scratch.ReleaseDC(scratchDC);
    return ok;
}
