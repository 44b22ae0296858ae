// Fabric items from pictures: 24-bit B,G,R rows become a hue, lightness,
// saturation bitmap with the mean of its first byte. A one-colour fabric is
// a fixed-size picture of one palette colour.
#pragma once

#include "foundation/MessageCode.h"
#include "mapping3d/Data3D.h"

class TUnionBitmap;

constexpr int32_t OneColorFabricWidth = 1248;
constexpr int32_t OneColorFabricHeight = 1760;

class QImage;
class QString;

// Whether the path names a design file (".vaz", ".tfc", ".knt", ".wea").
bool IsFabricDesignFile(const QString& path);
// Loads a design file (".vaz", ".tfc", ".knt", ".wea") or a raster file
// through the kit into image. A design file's palette goes to a palette of
// its own: the canvas palette is never touched. 0 or the failure's code.
TMessageCode LoadFabricPicture(const QString& path, TUnionBitmap& image);
// The thumbnail a design file (".vaz", ".tfc", ".knt", ".wea") stores,
// read without decoding the design: 0, ErrNotAPicture for any other file,
// or the failure's code.
TMessageCode LoadFabricDesignTag(const QString& path, QImage& tag);
// From B,G,R rows of width x height at stride; false without memory.
bool MakeFabricFromRows(const uint8_t* rows, int32_t stride, int32_t width, int32_t height, TFabricData& out);
// From a picture of any depth (converted to 24 bits on a copy); 0 or
// 0x40000010.
TMessageCode MakeFabricFromImage(TUnionBitmap& image, TFabricData& out);
// colour: blue in the low byte, then green, then red.
bool MakeOneColorFabric(uint32_t colour, TFabricData& out);
// The first palette entry from 2 to 255 whose colour, in hue, lightness,
// saturation, equals every pixel of the fabric; -1 when the fabric is not of
// one colour or no entry matches. colours: 256 entries, blue in the low byte.
int32_t FindFabricPaletteEntry(const TFabricData& fabric, const uint32_t* colours);
