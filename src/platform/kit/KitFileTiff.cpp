// TIFF through libtiff, a strip or a row of tiles at a time between the
// file's bytes and the bitmap's rows.
//
// Read here: contiguous samples of palette (1, 2, 4, 8 bits), grey (1, 2, 4,
// 8, 16 bits), RGB and CMYK inks (8, 16 bits) and JPEG-compressed YCbCr, in
// any compression libtiff decodes. Other layouts (separate planes, floating
// samples, other colour spaces) go to GraphicsMagick. Written here: palette
// bitmaps as palette files with their whole colour map, everything else as
// 8-bit RGB, uncompressed.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"
#include "platform/SharedLibrary.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

namespace kit::detail {

namespace {

// libtiff is opened when a TIFF file is first read or written, not with the
// program: it brings a row of codec libraries of its own.
#define KIT_TIFF_FUNCTIONS(X) X(TIFFClientOpenExt) X(TIFFClose) X(TIFFComputeStrip) X(TIFFComputeTile) \
    X(TIFFGetField) X(TIFFGetFieldDefaulted) X(TIFFIsCODECConfigured) X(TIFFIsTiled) X(TIFFOpenOptionsAlloc) \
    X(TIFFOpenOptionsFree) X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc) \
    X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFReadEncodedStrip) X(TIFFReadEncodedTile) X(TIFFScanlineSize64) \
    X(TIFFSetField) X(TIFFTileRowSize64) X(TIFFTileSize64) X(TIFFWriteDirectory) X(TIFFWriteEncodedStrip)

// One pointer per function in the list above, typed from libtiff's own declaration. The list also
// drives the lookup in loadTiff(), so a function added there gets both its member and its lookup.
struct TiffFunctions {
#define KIT_TIFF_MEMBER(f) decltype(&::f) f = nullptr;
    KIT_TIFF_FUNCTIONS(KIT_TIFF_MEMBER)
#undef KIT_TIFF_MEMBER
};

// Set once, by the first loadTiff(); every function below runs after it
// said yes.
const TiffFunctions* tiff = nullptr;

// False when libtiff cannot be loaded.
bool loadTiff()
{
    // The initialiser of a local static runs once, even with several threads calling, so a failed
    // load is remembered and not tried again.
    static const bool loaded = [] {
        // Static as well, so the library object outlives this initialiser and the pointers
        // resolved from it stay usable.
        static const platform::TSharedLibrary library(LUMORA_TIFF_LIBRARY);
        static TiffFunctions functions;
        bool found = library.IsLoaded();
// After the first missing name the remaining lookups are skipped. A partly filled table is not
// published: tiff then stays null.
#define KIT_TIFF_RESOLVE(f) found = found && library.Resolve(functions.f, #f);
        KIT_TIFF_FUNCTIONS(KIT_TIFF_RESOLVE)
#undef KIT_TIFF_RESOLVE
        tiff = found ? &functions : nullptr;
        return found;
    }();
    return loaded;
}

// ---- libtiff on memory and on a device --------------------------------------

struct MemoryHandle {
    // Borrowed bytes, not copied: they must outlive the TIFF opened on them.
    const uint8_t* data;
    size_t size;
    uint64_t at = 0;
};

// Gives what is left when fewer than n bytes remain, and 0 at or past the end. With 100 bytes and
// at = 90, a request for 20 returns 10.
tmsize_t memoryRead(thandle_t h, void* buffer, tmsize_t n)
{
    auto* m = static_cast<MemoryHandle*>(h);
    if (n <= 0 || m->at >= m->size)
        return 0;
    const size_t take = std::min<uint64_t>(uint64_t(n), m->size - m->at);
    std::memcpy(buffer, m->data + m->at, take);
    m->at += take;
    return tmsize_t(take);
}

// The memory side is opened for reading, so a write reports that nothing was stored.
tmsize_t memoryWrite(thandle_t, void*, tmsize_t) { return 0; }

// The position may be set beyond the end; memoryRead() then returns 0. Offsets are unsigned, and a
// negative one still lands right because the sum wraps round.
toff_t memorySeek(thandle_t h, toff_t offset, int whence)
{
    auto* m = static_cast<MemoryHandle*>(h);
    const uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    m->at = base + offset;
    return m->at;
}

// Neither the bytes nor the device belong to libtiff, so closing the TIFF leaves both to the
// caller.
int closeNothing(thandle_t) { return 0; }
toff_t memorySize(thandle_t h) { return static_cast<MemoryHandle*>(h)->size; }

// Hands libtiff the whole buffer as if it were a mapped file, so it can take data from there
// without the read callback. The const is cast away because the callback's signature asks for a
// plain pointer.
int memoryMap(thandle_t h, void** base, toff_t* size)
{
    auto* m = static_cast<MemoryHandle*>(h);
    *base = const_cast<uint8_t*>(m->data);
    *size = m->size;
    return 1;
}

// Nothing was mapped, so there is nothing to release.
void memoryUnmap(thandle_t, void*, toff_t) {}

tmsize_t deviceRead(thandle_t h, void* buffer, tmsize_t n)
{
    return tmsize_t(static_cast<QIODevice*>(h)->read(static_cast<char*>(buffer), qint64(n)));
}

tmsize_t deviceWrite(thandle_t h, void* buffer, tmsize_t n)
{
    return tmsize_t(static_cast<QIODevice*>(h)->write(static_cast<const char*>(buffer), qint64(n)));
}

// A failed seek is reported as toff_t(-1), the value libtiff takes for an error.
toff_t deviceSeek(thandle_t h, toff_t offset, int whence)
{
    auto* d = static_cast<QIODevice*>(h);
    const qint64 base = whence == SEEK_CUR ? d->pos() : whence == SEEK_END ? d->size() : 0;
    return d->seek(base + qint64(offset)) ? toff_t(d->pos()) : toff_t(-1);
}

toff_t deviceSize(thandle_t h) { return toff_t(static_cast<QIODevice*>(h)->size()); }
// Returning 0 says that a device cannot be mapped, and libtiff falls back on the read and seek
// callbacks.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }

// Messages stay quiet; an error marks the file failed.
int onError(TIFF*, void* failed, const char*, const char*, va_list)
{
    *static_cast<bool*>(failed) = true;
    // A non-zero result tells libtiff the message is dealt with, which keeps its global handler
    // from printing it.
    return 1;
}

// Swallows the warning without marking the file failed, so files with odd but readable tags still
// load.
int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Lets TiffPtr close the file on each return path. It goes through the function table, so
// loadTiff() must have succeeded before a TiffPtr holds a file.
struct TiffCloser {
    void operator()(TIFF* t) const { tiff->TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { tiff->TIFFOpenOptionsFree(o); }
};

// The returned TIFF keeps the addresses of memory and failed, and closing it may still use them.
// Callers therefore declare both before their TiffPtr, so that they are destroyed after it. The
// options are needed only for the open call and are freed on return.
TiffPtr openTiff(MemoryHandle& memory, bool& failed)
{
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(tiff->TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    tiff->TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &failed);
    tiff->TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, nullptr);
    // Single buffers of libtiff (strips, tiles, tables) stay below this.
    tiff->TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(512) << 20);
    return TiffPtr(tiff->TIFFClientOpenExt("kit", "r", &memory, memoryRead, memoryWrite, memorySeek, closeNothing,
        memorySize, memoryMap, memoryUnmap, options.get()));
}

// ---- reading -------------------------------------------------------------------

enum class TiffLayout { Unsupported, Palette, Grey, Rgb, Cmyk };

// The integer widths matter: TIFFGetField writes through untyped variadic pointers, 32 bits for
// the two sides and 16 bits for the other tags read here. A member of another width would be
// overrun or half filled.
struct Fields {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE, inks = INKSET_CMYK;
    TiffLayout layout = TiffLayout::Unsupported;
};

// Reads the tags and settles which conversion fits. The layout starts as Unsupported and is
// changed only when a case below matches in full, so each early return means that this reader
// declines the file.
Fields readFields(TIFF* tif)
{
    Fields f;
    tiff->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    tiff->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &f.format);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &f.inks);
    // libtiff has no default for this tag, and without it the samples have no known meaning.
    if (!tiff->TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric))
        return f;
    // Separate planes differ from contiguous samples only when a pixel has more than one sample,
    // so a single-sample file passes with either setting.
    if (f.format != SAMPLEFORMAT_UINT || !tiff->TIFFIsCODECConfigured(f.compression)
        || (f.planar != PLANARCONFIG_CONTIG && f.samples > 1))
        return f;
    const bool byteDeep = f.bits == 8 || f.bits == 16;
    switch (f.photometric) {
    case PHOTOMETRIC_PALETTE:
        if (f.samples == 1 && (f.bits == 1 || f.bits == 2 || f.bits == 4 || f.bits == 8))
            f.layout = TiffLayout::Palette;
        break;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (f.samples == 1 && (f.bits <= 2 || f.bits == 4 || byteDeep))
            f.layout = TiffLayout::Grey;
        break;
    case PHOTOMETRIC_RGB:
        // Samples beyond the third, such as alpha, are accepted; convert() steps over them.
        if (f.samples >= 3 && byteDeep)
            f.layout = TiffLayout::Rgb;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (f.inks == INKSET_CMYK && f.samples >= 4 && byteDeep)
            f.layout = TiffLayout::Cmyk;
        break;
    case PHOTOMETRIC_YCBCR:
        // libtiff's JPEG codec converts to RGB on the way out.
        if (f.compression == COMPRESSION_JPEG && f.samples == 3 && f.bits == 8)
            f.layout = TiffLayout::Rgb;
        break;
    default:
        break;
    }
    return f;
}

// Depth of the rows handed to the collector. Two-bit samples are widened to 4 bits and 16-bit grey
// is cut to 8, so convert() and setPalette() must follow the same choice.
int naturalBpp(const Fields& f)
{
    if (f.layout == TiffLayout::Rgb || f.layout == TiffLayout::Cmyk)
        return 24;
    return f.bits == 1 ? 1 : f.bits <= 4 ? 4 : 8;
}

class TiffPageReader {
public:
    // Keeps references to the fields and the error flag, so both must outlive the reader.
    TiffPageReader(TIFF* tif, const Fields& f, bool& failed) : tif_(tif), f_(f), failed_(failed) {}

    // Prepares the collector and palette, decodes by strips or tiles, and moves the result out
    // once decoding has succeeded; on an error the caller's bitmap is untouched.
    int run(const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
    {
        // Must come before the scanline size is asked for and before any decoding: the colour mode
        // changes how many bytes libtiff gives for a row.
        if (f_.photometric == PHOTOMETRIC_YCBCR)
            tiff->TIFFSetField(tif_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        int rc = collector_.begin(int32_t(f_.width), int32_t(f_.height), naturalBpp(f_), rect, result_);
        if (rc != Success)
            return rc;
        if (!setPalette())
            return ErrorFormat;
        result_.xResolution = sniff.info.xResolution;
        result_.yResolution = sniff.info.yResolution;
        scanline_ = size_t(tiff->TIFFScanlineSize64(tif_));
        // The flag is checked as well as the size, because libtiff may report trouble through the
        // error handler while working out the size.
        if (scanline_ == 0 || failed_)
            return ErrorFormat;
        rc = tiff->TIFFIsTiled(tif_) ? readTiles() : readStrips();
        if (rc != Success)
            return rc;
        out = std::move(result_);
        return Success;
    }

private:
    bool setPalette()
    {
        const int bpp = naturalBpp(f_);
        if (f_.layout == TiffLayout::Grey) {
            // Grey samples become indices into a grey ramp of the natural depth; a 2-bit file gets
            // the 16-step ramp, and convert() spreads its levels over it.
            greyPalette(result_.palette, bpp);
            result_.colors = 1 << bpp;
            return true;
        }
        if (f_.layout != TiffLayout::Palette)
            return true;
        // These point at arrays owned by the TIFF and are not freed here.
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!tiff->TIFFGetField(tif_, TIFFTAG_COLORMAP, &r, &g, &b))
            return false;
        // Counted from the file's depth, not the natural one: a 2-bit palette has 4 entries
        // although its pixels are stored in 4 bits.
        const int entries = 1 << f_.bits;
        // Some writers put 8-bit values in the 16-bit colour map.
        bool eightBit = true;
        for (int i = 0; i < entries; ++i)
            eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
        // A single value of 256 or more marks the whole map as 16-bit. Then the high byte is kept,
        // 0xFFFF giving 255; otherwise 255 is taken as it stands.
        const auto level = [eightBit](uint16_t v) { return uint8_t(eightBit ? v : v >> 8); };
        for (int i = 0; i < entries; ++i)
            result_.palette[i] = RgbQuad { level(b[i]), level(g[i]), level(r[i]), 0 };
        result_.colors = entries;
        return true;
    }

    // One decoded row (as libtiff gives it) into the natural row.
    void convert(const uint8_t* in, uint8_t* to)
    {
        const int32_t w = int32_t(f_.width);
        const bool white = f_.photometric == PHOTOMETRIC_MINISWHITE;
        const bool deep = f_.bits == 16;
        const auto sample = [deep](const uint8_t* p, size_t i) -> uint32_t {
            if (!deep)
                return p[i];
            // Copied rather than read through a cast pointer, since the row is a byte buffer.
            // libtiff has already put the samples in the machine's byte order, so the shift yields
            // the high part: 0x80FF gives 0x80.
            uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            return v >> 8;
        };
        switch (f_.layout) {
        case TiffLayout::Rgb:
            for (int32_t x = 0; x < w; ++x, to += 3) {
                // Stepping by the file's sample count skips extra samples. The order turns from R,
                // G, B to the bitmap's B, G, R.
                const size_t i = size_t(x) * f_.samples;
                to[0] = uint8_t(sample(in, i + 2));
                to[1] = uint8_t(sample(in, i + 1));
                to[2] = uint8_t(sample(in, i));
            }
            return;
        case TiffLayout::Cmyk:
            for (int32_t x = 0; x < w; ++x, to += 3) {
                const size_t i = size_t(x) * f_.samples;
                const uint32_t k = sample(in, i + 3);
                // Ink order is cyan, magenta, yellow, black: yellow governs blue, magenta green
                // and cyan red, each combined with black.
                to[0] = cmykInkToColour(sample(in, i + 2), k);
                to[1] = cmykInkToColour(sample(in, i + 1), k);
                to[2] = cmykInkToColour(sample(in, i), k);
            }
            return;
        default:
            break;
        }
        if (f_.bits == 2) {
            levels_.resize(size_t(w));
            for (int32_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the top bits: x = 5 is in byte 1, shifted right by 4.
                uint32_t v = (in[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                if (f_.layout == TiffLayout::Grey)
                    v = (white ? 3 - v : v) * 5;
                levels_[size_t(x)] = uint8_t(v);
            }
            packRow(levels_.data(), 4, w, to);
            return;
        }
        // Colour layouts have returned above and palettes stop at 8 bits, so 16-bit samples here
        // are grey.
        if (deep) {
            for (int32_t x = 0; x < w; ++x)
                to[x] = uint8_t(white ? 255 - sample(in, size_t(x)) : sample(in, size_t(x)));
            return;
        }
        // What remains is 1, 4 or 8 bits deep, where the file's packing equals the natural row's
        // and whole bytes can be moved.
        const size_t bytes = (size_t(w) * f_.bits + 7) / 8;
        if (white && f_.layout == TiffLayout::Grey) {
            // Complementing a byte inverts each packed level in it: a 4-bit 3 becomes 12, which is
            // 15 - 3.
            for (size_t i = 0; i < bytes; ++i)
                to[i] = uint8_t(~in[i]);
        } else {
            std::memcpy(to, in, bytes);
        }
    }

    // Passes the rows [top, top + count) of a decoded band on; false once the
    // rectangle is complete.
    bool deliver(const uint8_t* band, uint32_t top, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t y = int32_t(top + i);
            uint8_t* to = collector_.rowFor(y);
            if (!to)
                continue;
            // Rows outside the rectangle were skipped above, so the conversion is spent on wanted
            // rows alone.
            convert(band + size_t(i) * scanline_, to);
            collector_.put(y);
            if (collector_.complete(y))
                return false;
        }
        return true;
    }

    int readStrips()
    {
        uint32_t rowsPerStrip = f_.height;
        tiff->TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // A file without the tag gets libtiff's default, a huge number meaning one strip for the
        // whole picture. The clamp brings it down to the height and also keeps 0 out of the
        // division below.
        rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, f_.height);
        band_.resize(size_t(rowsPerStrip) * scanline_);
        // Strips decode independently, so reading starts at the one holding the rectangle's first
        // row: with 16 rows per strip, row 40 lies in strip 2, which begins at row 32.
        const uint32_t first = uint32_t(collector_.rect().row) / rowsPerStrip;
        for (uint32_t top = first * rowsPerStrip; top < f_.height; top += rowsPerStrip) {
            // The last strip may be short: a height of 100 in strips of 16 leaves 4 rows at 96.
            const uint32_t count = std::min(rowsPerStrip, f_.height - top);
            const tmsize_t want = tmsize_t(size_t(count) * scanline_);
            const tmsize_t got = tiff->TIFFReadEncodedStrip(tif_, tiff->TIFFComputeStrip(tif_, top, 0), band_.data(), want);
            // A short strip counts as an error, since the rest of the band would still hold rows
            // of the strip before.
            if (got < want || failed_)
                return ErrorFile;
            if (!deliver(band_.data(), top, count))
                break;
        }
        return Success;
    }

    int readTiles()
    {
        uint32_t tileWidth = 0, tileHeight = 0;
        tiff->TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tileWidth);
        tiff->TIFFGetField(tif_, TIFFTAG_TILELENGTH, &tileHeight);
        const size_t tileRow = size_t(tiff->TIFFTileRowSize64(tif_));
        const size_t tileBytes = size_t(tiff->TIFFTileSize64(tif_));
        // Tiles a little larger than the picture are allowed; a tile size
        // from a hostile header must not become a huge buffer.
        const auto fits = [](uint32_t tile, uint32_t side) { return uint64_t(tile) <= 2 * uint64_t(std::max(side, 16u)); };
        // The byte count must cover tileHeight rows of tileRow bytes, because the copy below walks
        // the tile by those numbers. The side limit is twice the picture's side, with sides under
        // 16 taken as 16: a width of 100 allows tiles up to 200.
        if (tileWidth == 0 || tileHeight == 0 || tileRow == 0 || tileBytes < tileRow * tileHeight
            || !fits(tileWidth, f_.width) || !fits(tileHeight, f_.height))
            return ErrorFormat;
        // Holds one row of tiles joined into full picture rows, so deliver() and convert() see the
        // same layout as with strips.
        band_.resize(size_t(tileHeight) * scanline_);
        tile_.resize(tileBytes);
        const uint32_t first = uint32_t(collector_.rect().row) / tileHeight;
        for (uint32_t top = first * tileHeight; top < f_.height; top += tileHeight) {
            const uint32_t count = std::min(tileHeight, f_.height - top);
            // The full width is decoded even for a narrow rectangle, as the collector is handed
            // whole rows.
            for (uint32_t left = 0; left < f_.width; left += tileWidth) {
                if (tiff->TIFFReadEncodedTile(tif_, tiff->TIFFComputeTile(tif_, left, top, 0, 0), tile_.data(),
                        tmsize_t(tileBytes)) < 0
                    || failed_)
                    return ErrorFile;
                // The tile's columns inside the image, as whole bytes of the row.
                const size_t from = size_t(left) * f_.bits * f_.samples / 8;
                // Cuts the right-hand tile at the picture's edge: with rows of 300 bytes and tile
                // rows of 128, the third tile starts at 256 and gives 44 bytes.
                const size_t bytes = std::min(tileRow, scanline_ - from);
                for (uint32_t i = 0; i < count; ++i)
                    std::memcpy(band_.data() + size_t(i) * scanline_ + from, tile_.data() + size_t(i) * tileRow, bytes);
            }
            if (!deliver(band_.data(), top, count))
                break;
        }
        return Success;
    }

    // Not owned; the caller's TiffPtr closes it after the reader is gone.
    TIFF* tif_;
    const Fields& f_;
    bool& failed_;
    RowCollector collector_;
    KitBitmap result_;
    // Bytes of one decoded row, set in run() before either read method uses it as the row stride.
    size_t scanline_ = 0;
    std::vector<uint8_t> band_;
    std::vector<uint8_t> tile_;
    // Scratch row for 2-bit pictures, one byte per pixel between unpacking and packRow().
    std::vector<uint8_t> levels_;
};

// ---- writing --------------------------------------------------------------------

int writeRows(TIFF* tif, const KitBitmap& bmp, bool palette, const bool& failed)
{
    const size_t scanline = palette ? (size_t(bmp.width) * bmp.bitsPerPixel + 7) / 8 : size_t(bmp.width) * 3;
    // Strips of about 256 KB.
    const uint32_t rowsPerStrip = uint32_t(std::clamp<size_t>((size_t(256) << 10) / scanline, 1, size_t(bmp.height)));
    // Must be set before the first strip is written, as it fixes which rows a strip number covers.
    // An RGB picture 1000 wide has rows of 3000 bytes and so 262144 / 3000 = 87 rows per strip.
    tiff->TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<uint8_t> band(scanline * rowsPerStrip);
    BgrRows rows(bmp);
    uint32_t strip = 0;
    for (int32_t top = 0; top < bmp.height; top += int32_t(rowsPerStrip), ++strip) {
        // The last strip holds just the rows that are left, and the byte count passed to libtiff
        // shrinks with it.
        const int32_t count = std::min<int32_t>(int32_t(rowsPerStrip), bmp.height - top);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* to = band.data() + size_t(i) * scanline;
            if (palette) {
                // Palette rows go out in their packed form, which is why tiffSave() insists that
                // bpp equals the bitmap's own depth.
                std::memcpy(to, bmp.row(top + i), scanline);
                continue;
            }
            const uint8_t* bgr = rows.row(top + i);
            for (int32_t x = 0; x < bmp.width; ++x, to += 3, bgr += 3) {
                to[0] = bgr[2];
                to[1] = bgr[1];
                to[2] = bgr[0];
            }
        }
        if (tiff->TIFFWriteEncodedStrip(tif, strip, band.data(), tmsize_t(size_t(count) * scanline)) < 0 || failed)
            return ErrorFile;
    }
    return Success;
}

} // namespace

// Opens the file and judges it by its tags; no pixels are decoded, so damaged picture data shows
// up later, in tiffLoad().
bool tiffLoads(const uint8_t* data, size_t size)
{
    if (!loadTiff())
        return false;
    MemoryHandle memory { data, size };
    bool failed = false;
    TiffPtr tif = openTiff(memory, failed);
    return tif && !failed && readFields(tif.get()).layout != TiffLayout::Unsupported;
}

// Opens the file afresh and repeats the checks of tiffLoads(), so it does not depend on that call
// having been made.
int tiffLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    if (!loadTiff())
        return ErrorFormat;
    MemoryHandle memory { data, size };
    bool failed = false;
    TiffPtr tif = openTiff(memory, failed);
    if (!tif || failed)
        return ErrorFormat;
    const Fields f = readFields(tif.get());
    // The size must agree with what was sniffed.
    if (f.layout == TiffLayout::Unsupported || f.width != uint32_t(sniff.info.width)
        || f.height != uint32_t(sniff.info.height))
        return ErrorFormat;
    TiffPageReader reader(tif.get(), f, failed);
    return reader.run(sniff, rect, out);
}

// The order is fixed by libtiff: tags first, then the strips they describe, then the directory,
// and closing last. An early return closes the file through TiffPtr, but what has reached the
// device by then stays there.
int tiffSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    if (!loadTiff())
        return ErrorFile;
    const bool palette = bpp <= 8;
    if (palette && bpp != bmp.bitsPerPixel)
        return ErrorBadArgument;
    bool failed = false;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(tiff->TIFFOpenOptionsAlloc());
    if (!options)
        return ErrorNoMemory;
    tiff->TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &failed);
    tiff->TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, nullptr);
    // Palette pixels are counted as a whole byte whatever their depth, an estimate on the high
    // side. An RGB picture of 40000 by 30000 comes to 3.6 billion bytes, above the 3 GiB limit,
    // and is written as BigTIFF.
    const uint64_t bytes = uint64_t(bmp.width) * uint64_t(bmp.height) * uint64_t(palette ? 1 : 3);
    const char* mode = bytes > (uint64_t(3) << 30) ? "w8" : "w";  // BigTIFF beyond classic offsets
    TiffPtr tif(tiff->TIFFClientOpenExt("kit", mode, &out, deviceRead, deviceWrite, deviceSeek, closeNothing, deviceSize,
        mapNothing, memoryUnmap, options.get()));
    if (!tif)
        return ErrorFile;
    TIFF* t = tif.get();
    // TIFFSetField is variadic and converts nothing, so the casts here and below must give the
    // types libtiff expects for each tag.
    tiff->TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(bmp.width));
    tiff->TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(bmp.height));
    tiff->TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(palette ? bpp : 8));
    tiff->TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(palette ? 1 : 3));
    tiff->TIFFSetField(t, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    tiff->TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiff->TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (bmp.xResolution > 0) {
        tiff->TIFFSetField(t, TIFFTAG_XRESOLUTION, double(bmp.xResolution));
        // A missing vertical resolution is taken from the horizontal one, giving square pixels.
        tiff->TIFFSetField(t, TIFFTAG_YRESOLUTION, double(bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution));
        tiff->TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (palette) {
        // libtiff reads 1 << BITSPERSAMPLE values from each array, so the arrays have that length
        // and the depth tag is set before the map.
        std::vector<uint16_t> r(size_t(1) << bpp), g(r.size()), b(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            // Multiplying by 257 repeats the byte in both halves: 255 gives 65535 and 128 gives
            // 0x8080. The high byte is then the original value, which is what setPalette() takes
            // back.
            r[i] = uint16_t(bmp.palette[i].red * 257);
            g[i] = uint16_t(bmp.palette[i].green * 257);
            b[i] = uint16_t(bmp.palette[i].blue * 257);
        }
        // libtiff copies the three arrays, so they may go out of scope before the directory is
        // written.
        tiff->TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const int rc = writeRows(t, bmp, palette, failed);
    if (rc != Success)
        return rc;
    if (!tiff->TIFFWriteDirectory(t) || failed)
        return ErrorFile;
    // Closed by hand, not left to the destructor, so that an error while closing sets the flag
    // before it is read for the result.
    tif.reset();  // TIFFClose flushes
    return failed ? ErrorFile : Success;
}

} // namespace kit::detail
