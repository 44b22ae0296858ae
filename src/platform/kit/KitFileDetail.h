// Shared parts of the kit's file units (not part of the kit's interface).
//
// A file is read once into a read-only mapping; every decoder works on those
// bytes, so no decoder ever opens a path by name (GraphicsMagick would read
// meaning into "fmt:", "[n]" and "%d" in names).
#pragma once

#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitFile.h"

#include <QFile>
#include <QIODevice>
#include <cstddef>
#include <cstdint>

namespace kit::detail {

// The whole file mapped read-only.
class MappedFile {
public:
    int open(const QString& path);
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    QFile file_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// How the pixels of a file are kept.
enum class PixelKind { Unknown, Palette, Grey, Colour };

// What the header says before any decoder has run.
struct Sniff {
    FileInfo info;  // format always; sizes and depth where the header gives them
    PixelKind kind = PixelKind::Unknown;
};

// Recognises the format by content and reads what the header gives. Refuses
// sizes above MaxSide/MaxPixels and sizes the file's bytes cannot hold.
int sniffFile(const uint8_t* data, size_t size, Sniff& sniff);

// Depth a file loads at when asked for its stored depth: 1, 4, 8 or 24;
// 0 when only the decoder can tell.
int naturalDepth(const Sniff& sniff);

// The rectangle of a load; the whole image when width is 0.
struct LoadRect {
    int32_t col = 0, row = 0, width = 0, height = 0;
};

// GraphicsMagick: information, decoding and encoding of the formats it reads.
int magickInfo(const uint8_t* data, size_t size, Sniff& sniff);
int magickLoad(const uint8_t* data, size_t size, const Sniff& sniff, int targetBpp, const LoadRect& rect,
               KitBitmap& out);
int magickSave(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out);

// Indexed PNG written by us: GraphicsMagick rewrites a grey palette as grey
// levels, which changes the indices.
int writePalettePng(const KitBitmap& bmp, QIODevice& out);

// The rectangle of a loaded bitmap (any depth) as a new bitmap.
int cropBitmap(const KitBitmap& src, const LoadRect& rect, KitBitmap& out);

// Dots per inch from a resolution in the given unit (0 none/inch, 1 inch, 2 cm).
int32_t dotsPerInch(double value, int unit);

} // namespace kit::detail
