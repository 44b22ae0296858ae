// Helpers the image-operation units of TUnionBitmap share.
#pragma once

#include "imaging/UnionBitmap.h"

namespace unionops {

// Blits part (relative to the target tile) from the source tile at
// (sourceX, sourceY) with the raster operation, through both tiles' level-0
// contexts; false when a context or the blit fails. Marks nothing.
bool BlitTile(TUnionBitmap& target, int32_t targetTile, const TileRect& part, TUnionBitmap& source,
    int32_t sourceTile, int32_t sourceX, int32_t sourceY, gdi::RasterOp rasterOp);

// The tile becomes the background colour: Blank, resident pixels refilled,
// previews to be rebuilt.
void MarkTileBlank(TUnionBitmap& image, int32_t tile);

// width pixels of a line from pixel x into a packed buffer (1 and 4 bits
// repacked from the first byte's high bits), and back.
void PackSpan(uint8_t* out, const uint8_t* line, int32_t x, int32_t width, int bpp);
void UnpackSpan(uint8_t* line, int32_t x, const uint8_t* in, int32_t width, int bpp);

} // namespace unionops
