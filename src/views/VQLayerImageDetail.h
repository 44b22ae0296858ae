// Small checks and constants the units of the layered view share.
#pragma once

#include "imaging/UnionBitmap.h"

#include <cstdint>

// Colour references (0x00BBGGRR) the layered view paints with.
constexpr uint32_t ColorRefWhite = 0xFFFFFF;
constexpr uint32_t ColorRefBlack = 0x000000;

// True once the bitmap has its first tile level.
inline bool layerBitmapReady(const TUnionBitmap* bitmap)
{
    return bitmap && !bitmap->Tiles[0].empty();
}

// True once the bitmap has a depth and its first tile level.
inline bool layerBitmapHasDepth(const TUnionBitmap* bitmap)
{
    return bitmap && bitmap->BitsPerPixel != 0 && !bitmap->Tiles[0].empty();
}
