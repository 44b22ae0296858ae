/*
 * Ties a history step to its layer bitmap's tile undo. The constructor notes the bitmap's key,
 * depth and generation, and StepsOn matches pointer and generation together, since a pointer alone
 * would still match after a reset.
 */
#include "imaging/HistoryData.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"

THistoryData::THistoryData(THistoryKind kind, TUnionBitmap* layerBitmap, const TileRect& rect)
    : Kind(kind), UndoneKind(kind), Rect(rect), PaletteBefore(std::make_unique<TPaletteQuads>()),
      PaletteAfter(std::make_unique<TPaletteQuads>()), LayerBitmap(layerBitmap)
{
    if (layerBitmap) {
        LayerKey = uint32_t(layerBitmap->LayerKey);
        LayerBitmapEightBit = layerBitmap->BitsPerPixel == 8;
        LayerBitmapGeneration = TileUndoGeneration(layerBitmap);
    }
}

// Defined here because destroying the TPalette copies needs the complete type, which the header
// only declares.
THistoryData::~THistoryData() = default;

TTileSteps* THistoryData::StepsOn(const TUnionBitmap* bitmap, uint64_t generation)
{
    for (TTileSteps& steps : TileSteps)
        if (bitmap && steps.Bitmap == bitmap && steps.Generation == generation)
            return &steps;
    return nullptr;
}

uint64_t TileUndoGeneration(const TUnionBitmap* bitmap)
{
    return bitmap ? bitmap->UndoGeneration() : 0;
}

std::array<RGBQUAD, 256> QuadsFromPalette(const TPalette& palette)
{
    uint32_t colors[256];
    palette.GetRGBQuads(colors, 256);
    std::array<RGBQUAD, 256> quads {};
    // The mask zeroes the reserved byte: 0xFF102030 becomes red 0x10, green 0x20, blue 0x30,
    // reserved 0.
    for (size_t i = 0; i < 256; ++i)
        quads[i] = QuadFromColor(colors[i] & 0xFFFFFF);
    return quads;
}
