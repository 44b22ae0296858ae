// Layered-image (PSD, version 1) files: the merged image only.
//
// Reading takes the composite that follows the layer section: bitmap mode as
// 1 bit (index 0 black, 1 white), grey and duotone as 8 bits with a grey
// palette, indexed as 8 bits with the file's colour table, RGB and CMYK as
// 24 bits; 16-bit channels keep their high byte, extra channels are ignored.
// Raw and PackBits data are read. Writing puts a 1-bit bitmap with a black
// and white palette in bitmap mode, other palette bitmaps as indexed, 24 bits
// as RGB, all PackBits-compressed, with the resolution and colour count.
// The format is big-endian throughout.
#pragma once

#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitFile.h"

#include <QIODevice>
#include <cstddef>
#include <cstdint>

namespace kit {

// Header and resources only: format Psd, size, stored depth, resolution and
// colour count. Refuses sizes above MaxSide/MaxPixels.
int PsdReadInfo(const uint8_t* data, size_t size, FileInfo& info);
int PsdRead(const uint8_t* data, size_t size, KitBitmap& out);
int PsdWrite(const KitBitmap& bmp, QIODevice& out);

} // namespace kit
