/*
 * Owns one kit bitmap and hands out drawing contexts on it. Width, Height and BitsPerPixel are
 * copies of the handle's values, refreshed after a create and zeroed by Free. Busy is shared by
 * GetDC and GetCanvas, so while one has a context out both refuse another. OnChange, when set, is
 * called after a create and by the flip and depth setters.
 */
#include "imaging/SarvikBitmap.h"

#include "platform/kit/Kit.h"

#include <QPainter>
#include <algorithm>
#include <new>

TSarvikBitmap::TSarvikBitmap() = default;

TSarvikBitmap::~TSarvikBitmap()
{
    Free();
}

void TSarvikBitmap::changed()
{
    if (OnChange)
        OnChange();
}

void TSarvikBitmap::takeSizeFromHandle()
{
    Width = KitHandle.width;
    Height = KitHandle.height;
    BitsPerPixel = KitHandle.bitsPerPixel;
}

void TSarvikBitmap::SetFlipped(uint8_t flag)
{
    // Without pixels only the flag is stored; changed() runs even when the flag is the same.
    if (flag != Flipped && KitHandle.allocated)
        kit::Flip(KitHandle);
    Flipped = flag;
    changed();
}

// Existing pixels are converted in place, the handle being both source and destination. With a
// size but no pixels, a bitmap is created at the new depth; with neither, only the depth is
// stored. A failed kit call leaves BitsPerPixel as it was.
void TSarvikBitmap::SetBitsPerPixel(uint16_t bpp)
{
    if (bpp == BitsPerPixel)
        return;
    if (KitHandle.allocated) {
        const int flags = bpp <= 8 ? kit::ColorResOptimizedPalette : kit::ColorResByteOrderBgr;
        if (kit::ChangeColorResolution(KitHandle, KitHandle, bpp, flags, nullptr, 0) != kit::Success)
            return;
        // The bytes in a row change with the depth, so line buffers made for the old rows no
        // longer fit.
        refitLineBuffers();
    } else if (Width > 0 && Height > 0) {
        if (kit::CreateBitmap(KitHandle, kit::MemoryConventional, Width, Height, bpp) != kit::Success)
            return;
    }
    BitsPerPixel = bpp;
    changed();
}

bool TSarvikBitmap::Create(int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp)
{
    return CreateWithResolution(width, height, -1, palette, kit::MemoryConventional, bpp);
}

bool TSarvikBitmap::CreateWithResolution(int32_t width, int32_t height, int32_t dpi, const RGBQUAD* palette,
    int memoryType, uint16_t bpp)
{
    // The old pixels go first, so a failed create leaves the bitmap empty rather than unchanged.
    Free();
    if (kit::CreateBitmap(KitHandle, memoryType, width, height, bpp) != kit::Success)
        return false;
    // Create passes -1 to leave the resolution as the kit set it.
    if (dpi >= 0) {
        KitHandle.xResolution = dpi;
        KitHandle.yResolution = dpi;
    }
    if (bpp == 8 && palette && kit::SetPalette(KitHandle, 0, 256, palette) != kit::Success) {
        Free();
        return false;
    }
    takeSizeFromHandle();
    changed();
    return true;
}

void TSarvikBitmap::Free()
{
    // Returning early also keeps a Width and Height set without pixels, which SetBitsPerPixel can
    // create from.
    if (!KitHandle.allocated)
        return;
    // No pixels, no rows: buffers sized for the old rows must not outlive them.
    endLineAccessFully();
    kit::FreeRegion(KitHandle);
    kit::FreeBitmap(KitHandle);
    Width = 0;
    Height = 0;
    BitsPerPixel = 0;
}

void TSarvikBitmap::GetPalette(int32_t first, int32_t count, RGBQUAD* out)
{
    if (!KitHandle.allocated || !out || first < 0 || first > 255)
        return;
    // out is addressed by palette index, not from its start: first 250 and count 10 ask for 6
    // entries at out + 250.
    kit::GetPalette(KitHandle, first, std::min(count, 256 - first), out + first);
}

void TSarvikBitmap::SetPalette(int32_t first, int32_t count, const RGBQUAD* entries)
{
    if (KitHandle.allocated && entries)
        kit::SetPalette(KitHandle, first, count, entries);
}

int TSarvikBitmap::LoadFromFile(const QString& path)
{
    return LoadFromFileEx(path, false);
}

HDC TSarvikBitmap::newContext()
{
    if (!KitHandle.allocated)
        return nullptr;
    try {
        // contexts_ owns the context; the pointer returned stays valid until ReleaseDC erases its
        // entry, even as others are added.
        contexts_.push_back(std::make_unique<gdi::DeviceContext>(KitHandle));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return contexts_.back().get();
}

HDC TSarvikBitmap::GetDC()
{
    if (Busy)
        return nullptr;
    HDC dc = newContext();
    // Busy is set only on success, so a failed request does not block the next one.
    if (dc)
        Busy = 1;
    return dc;
}

HDC TSarvikBitmap::GetRawDC()
{
    // Neither checks nor sets Busy, so it works while another context is out.
    return newContext();
}

void TSarvikBitmap::ReleaseDC(HDC dc)
{
    if (!dc)
        return;
    const auto it = std::find_if(contexts_.begin(), contexts_.end(), [dc](const auto& c) { return c.get() == dc; });
    if (it != contexts_.end())
        contexts_.erase(it);
    Busy = 0;
}

QPainter* TSarvikBitmap::GetCanvas()
{
    if (Busy || !KitHandle.allocated)
        return nullptr;
    try {
        canvasContext_ = std::make_unique<gdi::DeviceContext>(KitHandle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The painter belongs to canvasContext_, so it must not be used after ReleaseCanvas.
    canvas_ = &canvasContext_->painter();
    Busy = 1;
    return canvas_;
}

void TSarvikBitmap::ReleaseCanvas(QPainter* canvas)
{
    // A painter other than the one handed out is ignored and the bitmap stays busy.
    if (!canvas || canvas != canvas_)
        return;
    // Painting ends before the context that holds the painter is destroyed.
    canvasContext_->endPaint();
    canvasContext_.reset();
    canvas_ = nullptr;
    Busy = 0;
}

kit::KitBitmap* TSarvikBitmap::GetHandle()
{
    return KitHandle.allocated ? &KitHandle : nullptr;
}

int32_t TSarvikBitmap::GetBytesPerLine() const
{
    return KitHandle.bytesPerLine;
}
