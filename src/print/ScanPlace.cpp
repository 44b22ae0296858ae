/*
 * Replaces the current layer's content with a scan. The scan is first converted to the layer's
 * depth, so a failed conversion returns before the undo step and before a pixel is touched. Then
 * the layer and its mask are cleared, the overlapping part is copied line by line, and for an
 * 8-bit layer the palette is rewritten to match the shifted indexes. The selection, pen manager
 * and modified flag follow last.
 */
#include "print/ScanCommand.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitColor.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr TMessageCode InfoConversionFailed = 0xC0000002u;
constexpr int ScanColours = 250;
constexpr int FirstScanIndex = 2;

} // namespace

TMessageCode PlaceScan(TMainImageForm& window, const kit::KitBitmap& scan)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    if (!image || !scan.allocated || scan.bitsPerPixel != 24)
        return ErrNoMemory;
    const bool indexed = image->BitsPerPixel == 8;
    kit::KitBitmap converted;
    if (indexed) {
        if (kit::ChangeColorResolution(scan, converted, 8, kit::ColorResOptimizedPalette, nullptr, ScanColours)
            != kit::Success)
            return InfoConversionFailed;
    } else if (kit::CopyBitmap(converted, scan) != kit::Success) {
        return InfoConversionFailed;
    }
    // Only the overlap is copied: a scan 3000 pixels wide on a layer of 2000 gives w = 2000, and a
    // smaller scan leaves background to its right and below.
    const int32_t w = std::min(image->Width, converted.width);
    const int32_t h = std::min(image->Height, converted.height);
    // The scan replaces the layer: one step brings the old one back.
    if (!window.SaveUndoAll(hkAll))
        return ErrNoMemory;
    if (window.WorkArea)
        window.WorkArea->Clear(true);
    image->FillRect(indexed ? 1u : 0xFFFFFFu, 0, 0, image->Width, image->Height);
    if (TUnionBitmap* mask = window.iMainImage->CurrentMask) {
        mask->FillRect(indexed ? 0x010000FFu : 0xFFFFFFu, 0, 0, mask->Width, mask->Height);
        mask->FillRect(0, 0, 0, w, h);
    }
    if (!image->BeginLineAccess())
        return ErrNoMemory;
    bool used[256] = {};
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = image->ReadLine(y);
        if (!row)
            continue;
        const uint8_t* source = converted.row(y);
        if (indexed) {
            for (int32_t x = 0; x < w; ++x) {
                // Scan colour 0 goes to entry 2 and colour 249 to entry 251; the cap keeps a
                // larger index from landing past 251.
                const uint8_t value = uint8_t(std::min<int>(source[x], ScanColours - 1) + FirstScanIndex);
                row[x] = value;
                used[value] = true;
            }
        } else {
            std::memcpy(row, source, size_t(w) * 3);
        }
        image->WriteLine(y);
    }
    image->EndLineAccess();
    if (indexed && window.Palette) {
        for (int i = 0; i < ScanColours; ++i)
            window.Palette->SetRGB(i + FirstScanIndex, converted.palette[i].red, converted.palette[i].green,
                converted.palette[i].blue);
        RGBQUAD quads[256];
        // The whole palette is read back from the window, so entries outside 2..251 reach the
        // image with the colours the window already has for them.
        for (int i = 0; i < 256; ++i) {
            const TColorData& c = window.Palette->GetColorData(i);
            quads[i] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
        }
        image->SetPalette(0, 256, quads);
        // Walks down from 251 and stops at the highest entry the scan really used.
        for (int i = FirstScanIndex + ScanColours - 1; i >= 1; --i)
            if (used[i]) {
                window.Palette->SetUseColor(uint16_t(i));
                break;
            }
    }
    if (window.WorkArea)
        window.WorkArea->SetRect(QRect(0, 0, w, h));
    window.UpdatePenManager();
    window.SetModified(true);
    return NoError;
}
