// The imaging kit's raster files: file information, load, load a rectangle
// of a file, save.
//
// The format of a file is taken from its content, never from its name, and
// only the formats below are ever handed to a decoder. Palette files (1, 4
// and 8 bits a pixel; 2 bits load as 4) load as indices with their palette
// exactly as stored, grey files as 8 bits with a grey palette (1- and 4-bit
// grey at their own depth), everything else as 24 bits B,G,R (inks as the
// colours they print). A file whose header claims more pixels than its bytes
// can hold is refused before any decoding. Saving replaces the target
// atomically: the old file stays as it was when anything fails.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace kit {

// The kit's format codes, as callers store and pass them.
enum FileFormat : int {
    UnknownFormat = 0,
    Pcx = 1,
    Gif = 2,
    Tiff = 3,
    Tga = 4,
    Bmp = 6,
    Jpeg = 10,      // JFIF, YUV 4:4:4
    Eps = 16,
    Jpeg411 = 21,   // JFIF, chroma subsampled 2x2
    Jpeg422 = 23,   // JFIF, chroma subsampled 2x1
    SunRaster = 55,
    Pict = 56,
    Png = 75,
    Psd = 76,
};

struct FileInfo {
    int format = 0;
    int32_t width = 0, height = 0;
    int bitsPerPixel = 0;  // as stored in the file (16, 32, 48 ... for deep files)
    int32_t xResolution = 0, yResolution = 0;  // dots per inch, 0 when the file gives none
    int32_t colors = 0;  // palette entries of a palette file, 0 otherwise
};

// The resolution pictures drawn as they load (PostScript) are drawn at, in
// dots per inch; 0 (the start) leaves the decoder's own 72. Every later
// GetFileInfo and load of such a file uses it.
void SetLoadResolution(int32_t dpi);
int32_t LoadResolution();

// Reads the header only; refuses sizes above MaxSide / MaxPixels.
int GetFileInfo(const QString& path, FileInfo& info);

// Rows decoded so far and the rows of the load, for a progress display.
using RowProgress = std::function<void(int32_t done, int32_t rows)>;

// bitsPerPixel: 0 = as stored; 24 (or any depth above 8) = full colour; 1, 4
// or 8 = palette indices, for palette and grey files of that depth or less.
// info: file information of this file (its depth is used when bitsPerPixel is
// 0); the file's own header is checked again in any case.
// rows, when given, hears of the decoded rows a band at a time (at most 256
// times a load, the last row always) from the formats decoded row by row;
// the formats GraphicsMagick decodes report nothing.
int LoadFile(const QString& path, KitBitmap& bmp, int bitsPerPixel, const FileInfo* info,
    const RowProgress& rows = {});

// Takes the rows of a full-colour load as they are decoded, for a caller
// that keeps pixels in pieces of its own (tiles): the picture then never
// stands whole in memory. Calls come from the loading thread.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row: the picture's size. False (no memory) ends the
    // load with ErrorNoMemory.
    virtual bool begin(int32_t width, int32_t height) = 0;
    // Row y as 24-bit B,G,R, width pixels. Rows come once each, in the
    // order the file stores them (bottom-up files last row first). False
    // (no memory) ends the load with ErrorNoMemory.
    virtual bool put(int32_t y, const uint8_t* row) = 0;
};

// LoadFile at full colour, except that a picture a reader decodes row by
// row at 24 bits goes to sink row by row: bmp is then left without pixels
// (sink's begin was called). Any other picture loads into bmp as LoadFile
// at 24 bits loads it, and sink hears nothing. A failed load may leave sink
// with part of the rows.
int LoadFileRows(const QString& path, RowSink& sink, KitBitmap& bmp, const RowProgress& rows = {});

// The rectangle (col, row, width, height) of the file, at its stored depth;
// the rectangle must lie inside the image.
int LoadFileTile(const QString& path, KitBitmap& bmp, int32_t col, int32_t row, int32_t width, int32_t height);

// Writes bmp in the format at bitsPerPixel (0 = the bitmap's own depth; 24
// from a palette bitmap writes its colours). JPEG is always written in full
// colour or grey. quality is a quality factor from 2 (best) to 255
// (smallest), used by the JPEG formats. rows, when given, hears of the
// written rows a band at a time from the formats written row by row (PNG,
// JPEG).
int SaveFile(const QString& path, const KitBitmap& bmp, FileFormat format, int bitsPerPixel, int quality,
    const RowProgress& rows = {});

// A JPEG file image (JFIF, full colour) of bmp, made in memory.
int EncodeJpeg(const KitBitmap& bmp, int quality, QByteArray& bytes);
// A JPEG file image held in memory, loaded at 24 bits; anything but a JPEG
// is refused (ErrorFormat).
int DecodeJpeg(const uint8_t* data, size_t size, KitBitmap& bmp);

} // namespace kit
