// The ".t3d" 3D mapping design: the design-file container (palette,
// thumbnail, canvas image), the mask section and the 3D body. Reading
// builds everything aside and hands it over only when the whole file read,
// so a damaged file changes nothing; writing goes to a temporary file in the
// target's folder that replaces the target only when complete.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;
class TData3D;
class TPalette;
class TUnionBitmap;
struct DesignFileHeader;

constexpr uint16_t MaskFlagNone = 0;
constexpr uint16_t MaskFlagBits = 1;

// What a ".t3d" file holds.
struct TT3DContent {
    std::unique_ptr<TUnionBitmap> Image;
    std::unique_ptr<TPalette> Palette;
    std::unique_ptr<TUnionBitmap> Mask;  // none: the file has no mask
    std::unique_ptr<TData3D> Data;
    uint16_t Version = 0;
    TT3DContent();
    ~TT3DContent();
};

// The mask section at the file position, by the container's version and
// storage mode; mask none when the flag is 0. 0, 0x40000104, 0x40000010 or
// 0xC0000017.
TMessageCode ReadMaskSection(QIODevice& file, const DesignFileHeader& header, int32_t width, int32_t height,
    std::unique_ptr<TUnionBitmap>& mask);
// The flag and, with a mask, its union-bitmap stream.
bool WriteMaskSection(QIODevice& file, const DesignFileHeader& header, TUnionBitmap* mask);

// The whole file at path. type is the file type code (3, or 24 for the
// older version).
TMessageCode LoadT3DFile(const QString& path, uint8_t type, TT3DContent& content);
// Writes the whole file from the container on to an open device.
TMessageCode WriteT3D(QIODevice& file, const DesignFileHeader& header, const TPalette& palette, TUnionBitmap& image,
    TUnionBitmap* mask, const TData3D& data);
// The same to path, atomically.
TMessageCode SaveT3DFile(const QString& path, const DesignFileHeader& header, const TPalette& palette,
    TUnionBitmap& image, TUnionBitmap* mask, const TData3D& data);
// The name with ".t3d" appended unless its extension already is ".t3d" in
// any case.
QString T3DCheckName(const QString& name);
