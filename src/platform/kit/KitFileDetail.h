// Shared parts of the kit's file units (not part of the kit's interface).
//
// A file is read once into a read-only mapping; every decoder works on those
// bytes, so no decoder ever opens a path by name (GraphicsMagick would read
// meaning into "fmt:", "[n]" and "%d" in names).
//
// Every decoder delivers the file's pixels at their natural depth: palette
// indices at 1, 4 or 8 bits with the file's palette, grey levels as indices
// over a grey palette, everything else as 24-bit B,G,R. One step
// (finishDepth) then gives the depth the caller asked for, whatever the
// format.
#pragma once

#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitFile.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <vector>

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
    // Most pixels the bytes present can describe, at the best ratio the
    // file's compression reaches: what a decoder may allocate for this file.
    uint64_t pixelsBacked = 0;
};

// Recognises the format by content and reads what the header gives. Refuses
// sizes above MaxSide/MaxPixels and sizes the file's bytes cannot hold.
int sniffFile(const uint8_t* data, size_t size, Sniff& sniff);

// Whether width x height pixels of the format fit in the bytes of the file
// (the same test the header check makes, for sizes a decoder finds later).
bool sizeBacked(const Sniff& sniff, int64_t width, int64_t height);

// Depth a file loads at when asked for its stored depth: 1, 4, 8 or 24;
// 0 when only the decoder can tell.
int naturalDepth(const Sniff& sniff);

// The rectangle of a load; the whole image when width is 0.
struct LoadRect {
    int32_t col = 0, row = 0, width = 0, height = 0;
};

// Tells a run's row progress, if any, of rows done a band at a time: at
// most 256 reports a run, the last row always.
class RowReport {
public:
    void begin(const RowProgress* progress, int32_t rows)
    {
        progress_ = progress;
        rows_ = rows;
        done_ = 0;
        band_ = std::max<int32_t>((rows + 255) / 256, 1);
        next_ = band_;
    }
    // One more row done.
    void step()
    {
        if (!progress_ || (++done_ < next_ && done_ < rows_))
            return;
        next_ = done_ + band_;
        (*progress_)(done_, rows_);
    }

private:
    const RowProgress* progress_ = nullptr;
    int32_t rows_ = 0;
    int32_t done_ = 0;
    int32_t next_ = 0;
    int32_t band_ = 1;
};

// The row sink of the whole load running on this thread, if any, and
// whether it has taken the rows or failed; set by LoadFileRows for its time.
struct LentSink {
    RowSink* sink = nullptr;
    bool taken = false;
    bool failed = false;
};
LentSink* currentRowSink();

// Collects the rows of a rectangle from a decoder that produces whole rows at
// the natural depth, top to bottom. For a rectangle as wide as the image the
// decoder writes straight into the result; a whole 24-bit picture goes to
// the running load's row sink instead, when it has one.
class RowCollector {
public:
    // ErrorBadArgument for a rectangle outside the image.
    int begin(int32_t width, int32_t height, int bpp, const LoadRect& rect, KitBitmap& out);
    // Where the decoder puts row y: the result's own row, or a scratch row
    // that put() then copies; nullptr when row y is not wanted.
    uint8_t* rowFor(int32_t y);
    void put(int32_t y);
    // True once every wanted row is in.
    bool complete(int32_t y) const { return y + 1 >= rect_.row + rect_.height; }
    const LoadRect& rect() const { return rect_; }

private:
    RowReport report_;  // to the running load's progress, if any
    LentSink* sink_ = nullptr;  // the load's sink, once it took the rows
    KitBitmap* out_ = nullptr;
    LoadRect rect_;
    int bpp_ = 0;
    bool direct_ = false;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> indices_;
};

// The row progress of the load or save running on this thread, or none;
// set by LoadFile and SaveFile for their time.
const RowProgress* currentRowProgress();

// Gives `natural` the depth the caller asked for (0 = as stored; above 8 =
// 24-bit colours; 1, 4, 8 = indices, refused for colour files unless every
// pixel is grey, and for palettes whose indices the depth cannot hold).
int finishDepth(KitBitmap& natural, int targetBpp, KitBitmap& out);

// GraphicsMagick: information, decoding and encoding of the formats it reads.
int magickInfo(const uint8_t* data, size_t size, Sniff& sniff);
int magickLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int magickSave(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out);

// Formats decoded and encoded here or with their reference libraries,
// straight between the file's bytes and the bitmap's rows.
// The header check has already given their information.
bool nativeLoads(const uint8_t* data, size_t size, const Sniff& sniff);
int nativeLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
// Whether the native writer takes this format at this depth.
bool nativeSaves(int format, int bpp);
int nativeSave(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out);

int pngLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int pngSave(const KitBitmap& bmp, int bpp, QIODevice& out);
// Whether libtiff reads the layout here (else GraphicsMagick does).
bool tiffLoads(const uint8_t* data, size_t size);
int tiffLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int tiffSave(const KitBitmap& bmp, int bpp, QIODevice& out);
int jpegLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int jpegSave(const KitBitmap& bmp, int format, int quality, QIODevice& out);
// Plain and bit-field BMP rows (run-length files go to GraphicsMagick).
bool bmpLoads(const uint8_t* data, size_t size);
int bmpLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int bmpSave(const KitBitmap& bmp, int bpp, QIODevice& out);
int gifLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
// Palette bitmaps only.
int gifSave(const KitBitmap& bmp, QIODevice& out);
// Targa, Sun raster and PCX in their common layouts (others go to
// GraphicsMagick); written at every depth the format holds.
bool tgaLoads(const uint8_t* data, size_t size);
int tgaLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int tgaSave(const KitBitmap& bmp, int bpp, QIODevice& out);
bool sunLoads(const uint8_t* data, size_t size);
int sunLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int sunSave(const KitBitmap& bmp, int bpp, QIODevice& out);
bool pcxLoads(const uint8_t* data, size_t size);
int pcxLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out);
int pcxSave(const KitBitmap& bmp, int bpp, QIODevice& out);

// The rectangle of a loaded bitmap (any depth) as a new bitmap.
int cropBitmap(const KitBitmap& src, const LoadRect& rect, KitBitmap& out);

// Dots per inch from a resolution in the given unit (0 none/inch, 1 inch, 2 cm).
int32_t dotsPerInch(double value, int unit);

// Whether the first two palette entries are black and white, in either
// order; whiteFirst says which order.
bool blackAndWhite(const KitBitmap& bmp, bool& whiteFirst);

// One row of any bitmap as B,G,R bytes, through the palette for palette depths.
class BgrRows {
public:
    explicit BgrRows(const KitBitmap& bmp);
    const uint8_t* row(int32_t y);

private:
    const KitBitmap& bmp_;
    std::vector<uint8_t> bgr_;
    std::vector<uint8_t> indices_;
};

// Output through a QIODevice in large blocks, for encoders that write bytes
// one call at a time.
class BlockWriter {
public:
    explicit BlockWriter(QIODevice& out) : out_(out) { buffer_.reserve(Capacity); }
    bool put(const void* data, size_t n);
    bool flush();
    bool ok() const { return ok_; }

private:
    static constexpr size_t Capacity = 1 << 16;
    QIODevice& out_;
    std::vector<uint8_t> buffer_;
    bool ok_ = true;
};

// A picture's bytes from one offset on, plain or run-length coded. The
// format's NextRun reads one code at `at` into a count and the byte to
// repeat, and returns false when the bytes end inside the code; a count of
// 0 is a code that gives no bytes.
template <class NextRun>
class RunSource {
public:
    RunSource(const uint8_t* data, size_t size, size_t at, bool runs)
        : data_(data), size_(size), at_(at), runs_(runs)
    {
    }

    bool take(uint8_t* out, size_t n)
    {
        if (!runs_) {
            if (at_ > size_ || n > size_ - at_)
                return false;
            std::memcpy(out, data_ + at_, n);
            at_ += n;
            return true;
        }
        while (n > 0) {
            while (left_ == 0)
                if (at_ >= size_ || !NextRun {}(data_, size_, at_, left_, value_))
                    return false;
            const size_t k = std::min(left_, n);
            std::memset(out, value_, k);
            out += k;
            n -= k;
            left_ -= k;
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    bool runs_;
    size_t left_ = 0;
    uint8_t value_ = 0;
};

// A CMYK ink and its black as the RGB channel value they leave (8-bit inks,
// 0 = no ink).
inline uint8_t cmykInkToColour(uint32_t ink, uint32_t black)
{
    return uint8_t(((255 - ink) * (255 - black) + 127) / 255);
}

} // namespace kit::detail
