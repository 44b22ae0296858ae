// Blending a floating piece into the design by the overview's overlap level.
#include "viewer/MainImage.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <new>

namespace {

constexpr int MaxOverlap = 63;
// Past this use colour no palette entry is left for a blend.
constexpr int LastBlendEntry = 251;

uint32_t blendBytes(uint32_t below, uint32_t above, int v)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t b = (below >> shift) & 0xFF, a = (above >> shift) & 0xFF;
        out |= ((uint32_t(MaxOverlap - v) * b + uint32_t(v) * a) / MaxOverlap) << shift;
    }
    return out;
}

int overlapLevel()
{
    return std::clamp(Hooks::Overview().OverlapValue(), 0, MaxOverlap);
}

} // namespace

bool TMainImageForm::CreateOverlapTable()
{
    const size_t cells = size_t(OverlapTableSide) * OverlapTableSide;
    const bool eightBit = iMainImage && iMainImage->CurrentBitmap && iMainImage->CurrentBitmap->BitsPerPixel == 8;
    try {
        OverlapTable.assign(eightBit ? cells : 3 * cells, 0);
    } catch (const std::bad_alloc&) {
        OverlapTable.clear();
        return false;
    }
    return true;
}

void TMainImageForm::FreeOverlapTable()
{
    OverlapTable.clear();
    OverlapTable.shrink_to_fit();
}

uint32_t TMainImageForm::GetOverlapColor(uint32_t c1, uint32_t c2)
{
    const int v = overlapLevel();
    const bool eightBit = iMainImage && iMainImage->CurrentBitmap && iMainImage->CurrentBitmap->BitsPerPixel == 8;
    if (!eightBit)
        return c1 == c2 ? c1 : blendBytes(c1, c2, v);
    c1 &= 0xFF;
    c2 &= 0xFF;
    if (c1 == 0 || c2 == 0)
        return c1 != 0 ? c1 : c2;
    if (c1 == c2)
        return c1;
    if (!Palette)
        return 255;
    const int use = Palette->GetUseColor();
    if (use >= LastBlendEntry)
        return 255;
    // Indices past the table's side blend without the cache.
    const bool cached = c1 < uint32_t(OverlapTableSide) && c2 < uint32_t(OverlapTableSide)
        && OverlapTable.size() >= size_t(OverlapTableSide) * OverlapTableSide;
    if (cached && OverlapTable[c1 * OverlapTableSide + c2] != 0)
        return OverlapTable[c1 * OverlapTableSide + c2];
    const int n = use + 1;
    Palette->SetUseColor(uint16_t(n));
    Hooks::PaletteWindow().SetUseColor(n);
    if (cached) {
        OverlapTable[c1 * OverlapTableSide + c2] = uint8_t(n);
        OverlapTable[c2 * OverlapTableSide + c1] = uint8_t(n);
    }
    const uint32_t blended = blendBytes(Palette->GetColorRef(int(c1)), Palette->GetColorRef(int(c2)), v);
    Palette->GetColorData(n).SetRGB(uint8_t(blended & 0xFF), uint8_t((blended >> 8) & 0xFF),
        uint8_t((blended >> 16) & 0xFF));
    Hooks::PaletteWindow().SetPalette(Palette.get());
    ApplyPaletteToLayers();
    return uint32_t(n);
}
