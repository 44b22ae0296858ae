// The tile-buffer pool that all union bitmaps share (UnionBitmapPaging.cpp).
#pragma once

#include "imaging/UnionBitmap.h"

namespace unionpool {

// Counts the union bitmaps alive; returns the count after the change.
int32_t LiveImages(int32_t change);

// The image's resident tile buffers go to the pool for the next image's tiles.
void PoolTileBuffers(TUnionBitmap& image);

} // namespace unionpool
