// Whole-bitmap operations: fill, regions, copies, depth, colour space, size
// and geometry.
#include "imaging/SarvikBitmap.h"

#include "platform/kit/Kit.h"

#include <algorithm>
#include <new>

namespace {

constexpr kit::RgbQuad White { 255, 255, 255, 0 };
// One to three levels below white in each channel, so it lands near white when the kit matches
// colours, yet can be told from it afterwards.
constexpr kit::RgbQuad WhiteStandIn { 253, 252, 253, 0 };  // blue, green, red

// Leaves the reserved byte out of the comparison, since palette entries may carry marks there.
bool sameColour(const kit::RgbQuad& a, const kit::RgbQuad& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void setColour(kit::RgbQuad& entry, const kit::RgbQuad& colour)
{
    entry.red = colour.red;
    entry.green = colour.green;
    entry.blue = colour.blue;
}

} // namespace

// Fills by setting a temporary region, so right and bottom are exclusive. The caller's own region
// neither limits the fill nor is lost by it.
void TSarvikBitmap::FillRect(uint32_t color, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!KitHandle.allocated)
        return;
    // Clips to the bitmap: left -5 and right 10 on a bitmap 100 wide fill columns 0 to 9.
    const QRect rect = QRect(left, top, right - left, bottom - top).intersected(QRect(0, 0, Width, Height));
    // An empty rectangle would leave the bitmap without a region, and a fill
    // without a region covers everything.
    if (rect.isEmpty())
        return;
    QRegion saved;
    const bool hadRegion = kit::HasRegion(KitHandle);
    // The present region is kept aside and removed, so that only the rectangle bounds the fill; it
    // is put back at the end.
    if (hadRegion) {
        kit::GetRegionHandle(KitHandle, saved);
        kit::FreeRegion(KitHandle);
    }
    kit::SetRegionRect(KitHandle, rect, kit::RegionSet);
    kit::Fill(KitHandle, color);
    kit::FreeRegion(KitHandle);
    if (hadRegion)
        kit::SetRegionHandle(KitHandle, saved, kit::RegionSet);
}

void TSarvikBitmap::SetRegionRect(int mode, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    kit::SetRegionRect(KitHandle, QRect(left, top, right - left, bottom - top), mode);
}

void TSarvikBitmap::SetRegionHandle(const QRegion& region, int mode)
{
    kit::SetRegionHandle(KitHandle, region, mode);
}

// The region is freed only after it was handed out, so freeRegion does nothing on a bitmap without
// one.
bool TSarvikBitmap::GetRegionHandle(QRegion& out, bool freeRegion)
{
    const bool has = kit::GetRegionHandle(KitHandle, out) == kit::Success;
    if (has && freeRegion)
        kit::FreeRegion(KitHandle);
    return has;
}

void TSarvikBitmap::FreeRegion()
{
    kit::FreeRegion(KitHandle);
}

// Draws the source at 0, 0 through device contexts, combining with rasterOp. A bitmap without
// pixels is first created in the source's size and depth; one that has pixels keeps its own size
// and depth.
bool TSarvikBitmap::CopyFrom(TSarvikBitmap& source, gdi::RasterOp rasterOp)
{
    if (!source.KitHandle.allocated)
        return false;
    QRegion saved;
    bool hadRegion = false;
    if (!KitHandle.allocated) {
        // Only an 8-bit source hands its palette on here; for other depths Create gets none.
        const RGBQUAD* palette = source.BitsPerPixel == 8 ? source.KitHandle.palette : nullptr;
        if (!Create(source.Width, source.Height, palette, source.BitsPerPixel))
            return false;
    } else if (kit::HasRegion(KitHandle)) {
        // The target's region is set aside during the copy, so it does not clip the drawing, and
        // is restored afterwards whether or not the copy worked.
        hadRegion = true;
        kit::GetRegionHandle(KitHandle, saved);
        kit::FreeRegion(KitHandle);
    }
    HDC from = source.GetDC();
    HDC to = from ? GetDC() : nullptr;
    bool ok = false;
    if (from && to)
        ok = gdi::BitBlt(*to, 0, 0, source.Width, source.Height, *from, 0, 0, rasterOp);
    ReleaseDC(to);
    source.ReleaseDC(from);
    if (hadRegion)
        kit::SetRegionHandle(KitHandle, saved, kit::RegionSet);
    ColorSpace = source.ColorSpace;
    return ok;
}

// The target's depth decides the result, so it must be set beforehand; a target of depth 0 is
// refused. Equal depths are copied directly, others converted: to an optimised palette up to 8
// bits, to BGR byte order above that.
bool TSarvikBitmap::CopyConvertedTo(TSarvikBitmap& target)
{
    if (!KitHandle.allocated || target.BitsPerPixel == 0 || &target == this)
        return false;
    int rc;
    if (target.BitsPerPixel == BitsPerPixel) {
        rc = kit::CopyBitmap(target.KitHandle, KitHandle);
    } else {
        const int flags = target.BitsPerPixel <= 8 ? kit::ColorResOptimizedPalette : kit::ColorResByteOrderBgr;
        rc = kit::ChangeColorResolution(KitHandle, target.KitHandle, target.BitsPerPixel, flags, nullptr, 0);
    }
    if (rc != kit::Success)
        return false;
    // The target may have line access open, and its row length may just have changed, so its
    // buffers are fitted to the new handle.
    target.refitLineBuffers();
    target.takeSizeFromHandle();
    target.changed();
    return true;
}

// Swaps white for WhiteStandIn in the palette, lets the kit convert, then swaps it back. Pixels
// are not touched by the swaps, only palette entries. Expects a bitmap that already has a palette,
// which is why callers check for 8 bits first.
int TSarvikBitmap::protectedToEight(int flags, kit::RgbQuad* palette, int colors)
{
    RGBQUAD entries[256];
    kit::GetPalette(KitHandle, 0, 256, entries);
    bool shielded = false;
    for (RGBQUAD& e : entries)
        if (sameColour(e, White)) {
            setColour(e, WhiteStandIn);
            shielded = true;
        }
    // Written back before the conversion, because the kit reads the colours from the handle and
    // not from this local array.
    if (shielded)
        kit::SetPalette(KitHandle, 0, 256, entries);
    const int rc = kit::ChangeColorResolution(KitHandle, KitHandle, 8, flags, palette, colors);
    if (shielded) {
        // The conversion may have built a new palette with white at another index, so the entries
        // are read again and searched by colour rather than by the old positions.
        kit::GetPalette(KitHandle, 0, 256, entries);
        for (RGBQUAD& e : entries)
            if (sameColour(e, WhiteStandIn))
                setColour(e, White);
        // Writes only as many entries as the handle says it has; a count of 0 means all 256.
        kit::SetPalette(KitHandle, 0, KitHandle.colors > 0 ? KitHandle.colors : 256, entries);
    }
    return rc;
}

bool TSarvikBitmap::ChangeColorResolution(uint16_t bpp, int flags, int colors, const RGBQUAD* palette)
{
    if (!KitHandle.allocated)
        return false;
    // The kit may hand the palette it computed back through this copy.
    RGBQUAD local[256];
    // Copies 256 entries whatever colors says, so a caller's palette must be that long. The
    // caller's array itself stays unchanged.
    if (palette)
        std::copy(palette, palette + 256, local);
    RGBQUAD* given = palette ? local : nullptr;
    int rc;
    // Shielding applies only from 8 to 8 bits, where the source has a full palette to swap white
    // in.
    if (BitsPerPixel == 8 && bpp == 8)
        rc = protectedToEight(flags, given, colors);
    else
        rc = kit::ChangeColorResolution(KitHandle, KitHandle, bpp, flags, given, colors);
    if (rc != kit::Success)
        return false;
    refitLineBuffers();
    takeSizeFromHandle();
    return true;
}

// Converts the pixels in place, strip by strip, and returns false before touching them if the kit
// cannot convert between the two spaces or memory runs out.
bool TSarvikBitmap::SetColorSpace(uint8_t tag)
{
    if (tag == ColorSpace)
        return true;
    // One black pixel is converted as a trial, so that an unsupported pair is found while the
    // bitmap is still whole.
    uint8_t probe[3] = { 0, 0, 0 };
    if (kit::ConvertColorSpace(probe, probe, 1, ColorSpace, tag) != kit::Success)
        return false;
    // Only 3-byte pixels have a colour space; other depths only change the tag.
    if (!KitHandle.allocated || BitsPerPixel != 24) {
        ColorSpace = tag;
        return true;
    }
    const size_t line = size_t(KitHandle.bytesPerLine);
    std::vector<uint8_t> strip;
    int32_t rows = Height;
    // Starts with a buffer for the whole bitmap and halves the row count while memory is short:
    // 1001 rows, then 500, then 250. It gives up only when a single row does not fit.
    while (strip.empty()) {
        try {
            strip.resize(line * size_t(rows));
        } catch (const std::bad_alloc&) {
            if (rows == 1)
                return false;
            rows = std::max(1, rows / 2);
        }
    }
    for (int32_t top = 0; top < Height; top += rows) {
        // The last strip may be shorter: 1001 rows in strips of 500 give 500, 500 and 1.
        const int32_t n = std::min(rows, Height - top);
        kit::BeginRowAccess(KitHandle);
        for (int32_t i = 0; i < n; ++i)
            kit::GetRow(KitHandle, strip.data() + line * size_t(i), top + i, line);
        kit::EndRowAccess(KitHandle);
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* row = strip.data() + line * size_t(i);
            // Converts Width pixels only; the padding at the row's end goes back as it was read.
            kit::ConvertColorSpace(row, row, Width, ColorSpace, tag);
        }
        kit::BeginRowAccess(KitHandle);
        for (int32_t i = 0; i < n; ++i)
            kit::PutRow(KitHandle, strip.data() + line * size_t(i), top + i, line);
        kit::EndRowAccess(KitHandle);
    }
    // The tag changes after the last strip, because each conversion above still needs the old one
    // as its source space.
    ColorSpace = tag;
    return true;
}

// Scales existing pixels to the new size. Without pixels it creates a bitmap of that size in the
// depth already set in BitsPerPixel.
bool TSarvikBitmap::SetSize(int32_t width, int32_t height, bool resample)
{
    if (KitHandle.allocated) {
        if (width == Width && height == Height)
            return true;
        const int flags = resample ? kit::ResizeResample : kit::ResizeNearest;
        if (kit::Resize(KitHandle, width, height, flags) != kit::Success)
            return false;
    } else if (kit::CreateBitmap(KitHandle, kit::MemoryConventional, width, height, BitsPerPixel) != kit::Success) {
        return false;
    }
    refitLineBuffers();
    takeSizeFromHandle();
    changed();
    return true;
}

// Changes the size without scaling: the picture stays at the top left, new area takes color, and
// what lies beyond the new edges is cut off.
bool TSarvikBitmap::ResizeCanvas(int32_t width, int32_t height, uint32_t color)
{
    if (!KitHandle.allocated)
        return SetSize(width, height, false);
    if (width == Width && height == Height)
        return true;
    QRegion region;
    const bool hadRegion = kit::GetRegionHandle(KitHandle, region) == kit::Success;
    kit::KitBitmap grown;
    const kit::RgbQuad* palette = BitsPerPixel <= 8 ? KitHandle.palette : nullptr;
    // The new bitmap is built apart from the old, so a failure here leaves the present pixels as
    // they were.
    if (kit::CreateBitmap(grown, kit::MemoryConventional, width, height, BitsPerPixel, palette) != kit::Success)
        return false;
    grown.colors = KitHandle.colors;
    grown.xResolution = KitHandle.xResolution;
    grown.yResolution = KitHandle.yResolution;
    kit::Fill(grown, color);
    // The overlap is the smaller of each side: going from 100 x 50 to 80 x 70 copies 80 x 50 and
    // leaves 20 filled rows below.
    kit::CombineBitmap(grown, 0, 0, std::min(Width, width), std::min(Height, height), KitHandle, 0, 0,
        kit::CombineCopy);
    // Set only after the fill and the copy, which would otherwise be held to the region.
    if (hadRegion)
        kit::SetRegionHandle(grown, region, kit::RegionSet);
    kit::FreeBitmap(KitHandle);
    kit::MoveBitmap(KitHandle, grown);
    refitLineBuffers();
    takeSizeFromHandle();
    changed();
    return true;
}

bool TSarvikBitmap::Rotate(int32_t angle, bool resize, uint32_t fillColor)
{
    if (!KitHandle.allocated)
        return false;
    if (kit::Rotate(KitHandle, angle, resize ? kit::RotateResize : 0, fillColor) != kit::Success)
        return false;
    // A rotation can change the width and with it the row length, so open buffers and the mirrored
    // size must follow.
    refitLineBuffers();
    takeSizeFromHandle();
    return true;
}

bool TSarvikBitmap::Flip()
{
    return KitHandle.allocated && kit::Flip(KitHandle) == kit::Success;
}

bool TSarvikBitmap::Reverse()
{
    return KitHandle.allocated && kit::Reverse(KitHandle) == kit::Success;
}
