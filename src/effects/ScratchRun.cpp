#include "effects/ScratchRun.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "imaging/WorkArea.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The source copy of the last run, kept for the next: a fresh block costs a
// page fault per page on its first write, several times what the copy
// costs. Blocks beyond the cap are given back after the run.
constexpr size_t ScratchSourceMostBytes = size_t(64) << 20;

std::vector<uint8_t>& scratchSourceBlock()
{
    thread_local std::vector<uint8_t> block;
    return block;
}

void releaseLargeScratchSource()
{
    std::vector<uint8_t>& block = scratchSourceBlock();
    if (block.capacity() > ScratchSourceMostBytes)
        std::vector<uint8_t>().swap(block);
}

// Whether the layer mask already marks every pixel of the rectangle as the
// layer's own content (0), so clearing it would change nothing.
bool layerMaskClearOver(TUnionBitmap& mask, const TileRect& r)
{
    if (!mask.BeginLineAccess())
        return false;
    bool clear = true;
    for (int32_t y = r.top; y < r.bottom && clear; ++y) {
        const uint8_t* row = mask.ReadLine(y);
        if (!row) {
            clear = false;
            break;
        }
        for (int32_t x = r.left; x < r.right && clear; ++x)
            clear = mask.BitsPerPixel == 1 ? (row[x >> 3] & (0x80u >> (x & 7))) == 0 : row[x] == 0;
    }
    mask.EndLineAccess();
    return clear;
}

} // namespace

TScratchRegion ScratchRegionOf(const TUnionBitmap& image, const VQWorkArea* area)
{
    if (area && area->Mask && area->Mask->KitHandle.allocated && !area->Bounds.isEmpty()) {
        const QRect& b = area->Bounds;
        // The mask covers the bounds; a bounds reaching past the image is cut
        // to it, and the mask keeps its origin at the bounds' corner.
        TileRect rect { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
        if (rect.left >= 0 && rect.top >= 0 && rect.right <= image.Width && rect.bottom <= image.Height
            && area->Mask->KitHandle.width >= b.width() && area->Mask->KitHandle.height >= b.height())
            return { rect, area->Mask.get() };
    }
    return { TileRect { 0, 0, image.Width, image.Height }, nullptr };
}

bool WriteScratchBack(TUnionBitmap& image, const VQBitmap& work, const TScratchRegion& region)
{
    const TileRect& r = region.Rect;
    if (region.Mask)
        return image.PutRect(work.Bits, work.BytesPerLine, r.left, r.top, r.right, r.bottom);
    return image.PutRows(work.Bits, work.BytesPerLine, false);
}

TScratchResult RunScratch(TUnionBitmap& image, const TScratchRegion& region, const TScratchSettings& settings,
    const TScratchRandom& random, const TScratchWriteBack& writeBack, TUnionBitmap* layerMask,
    const TScratchProgress& progress)
{
    const TileRect& r = region.Rect;
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return TScratchResult::Done;
    const uint16_t depth = image.BitsPerPixel == 8 ? 8 : 24;
    VQBitmap work;
    if (!work.Create(width, height, depth) || !work.Lock())
        return TScratchResult::Memory;
    const size_t bytes = size_t(work.BytesPerLine) * size_t(height);
    std::vector<uint8_t>& source = scratchSourceBlock();
    try {
        source.resize(bytes);
    } catch (const std::bad_alloc&) {
        return TScratchResult::Memory;
    }
    if (!image.GetRect(work.Bits, work.BytesPerLine, r.left, r.top, r.right, r.bottom)) {
        releaseLargeScratchSource();
        return TScratchResult::LineAccess;
    }
    std::memcpy(source.data(), work.Bits, bytes);

    TScratchPlanes planes;
    planes.Left = r.left;
    planes.Top = r.top;
    planes.Right = r.right;
    planes.Bottom = r.bottom;
    planes.BitsPerPixel = depth;
    planes.Source = source.data();
    planes.Work = work.Bits;
    planes.Stride = work.BytesPerLine;
    if (region.Mask) {
        const kit::KitBitmap& mask = region.Mask->KitHandle;
        planes.Mask = mask.row(0);
        planes.MaskStride = mask.bytesPerLine;
        planes.MaskBits = mask.bitsPerPixel == 1;
    }
    ScratchPass(planes, settings, random, progress);
    const bool samePixels = std::memcmp(source.data(), work.Bits, bytes) == 0;
    releaseLargeScratchSource();
    if (samePixels && (!layerMask || layerMaskClearOver(*layerMask, r)))
        return TScratchResult::Unchanged;
    if (!writeBack(image, work, region))
        return TScratchResult::Write;
    if (layerMask)
        layerMask->FillRect(0, r.left, r.top, r.right, r.bottom);
    return TScratchResult::Done;
}
