// Pieces the container readers share: the image a body is read into, in
// either image kind, and the checks of sizes against the bytes left.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/LumoraBitmap.h"

#include <QIODevice>
#include <array>
#include <cstdint>

class TPalette;
class TSarvikBitmap;
class TUnionBitmap;
class TStatusProgress;
struct DesignFileHeader;

namespace designfile {

// The image a body is read into.
class ImageSink {
public:
    virtual ~ImageSink() = default;
    virtual bool create(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette) = 0;
    // All rows from a buffer of rows stride bytes apart; bottomUp: the first
    // buffer row is the last image row.
    virtual bool putRows(const uint8_t* rows, int32_t stride, bool bottomUp) = 0;
    // The body of the bitmap kind: every row at its padded length in one block.
    virtual bool loadPixelBlock(QIODevice& file, uint8_t mode) = 0;
    // The tiled body of versions 300 and later.
    virtual bool loadTiledBody(QIODevice& file, uint8_t mode) = 0;
};

class UnionSink : public ImageSink {
public:
    explicit UnionSink(TUnionBitmap& image) : image_(image) {}
    bool create(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette) override;
    bool putRows(const uint8_t* rows, int32_t stride, bool bottomUp) override;
    bool loadPixelBlock(QIODevice& file, uint8_t mode) override;
    bool loadTiledBody(QIODevice& file, uint8_t mode) override;

private:
    TUnionBitmap& image_;
};

class SarvikSink : public ImageSink {
public:
    explicit SarvikSink(TSarvikBitmap& image) : image_(image) {}
    bool create(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette) override;
    bool putRows(const uint8_t* rows, int32_t stride, bool bottomUp) override;
    bool loadPixelBlock(QIODevice& file, uint8_t mode) override;
    bool loadTiledBody(QIODevice& file, uint8_t mode) override;

private:
    TSarvikBitmap& image_;
};

// The palette's 256 colours as B,G,R,0.
std::array<RGBQUAD, 256> PaletteQuads(const TPalette& palette);

// Bytes between the file position and its end.
qint64 BytesLeft(QIODevice& file);
// Whether n bytes of a block in this storage mode can come from what is
// left of the file: raw bytes one for one, a zlib stream at most 1032 bytes
// out for one in (deflate's best), behind its 4-byte length.
bool BlockFits(QIODevice& file, uint64_t n, uint8_t mode);
// Whether the image can hold this size (both sides at least 1, within the
// imaging kit's limits).
bool SizeIsSane(int64_t width, int64_t height, uint16_t bpp);

// The older layout: the whole file from offset 0 (OldDesignFile.cpp).
TMessageCode LoadOldLayout(QIODevice& file, TPalette& palette, DesignFileHeader& header, ImageSink* image,
    bool rowOrder);

} // namespace designfile
