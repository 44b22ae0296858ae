/*
 * Reads and writes the merged image of PSD files, to and from a KitBitmap; layers are skipped on
 * reading and left out on writing. For reading, readHeader checks the fixed header and steps over
 * three length-prefixed sections, noting the palette, the resolution and where the pixel data
 * starts; decodeRows then checks the rows it needs against the file size before it allocates, and
 * placeRow interleaves the separate channels. Writing goes from chooseLayout through writeHeader
 * to writeImageData, which seeks back once to fill in the row lengths. Multi-byte numbers are
 * big-endian.
 */
#include "platform/kit/PsdCodec.h"

#include "platform/kit/KitPixels.h"

#include <QByteArray>
#include <cstring>
#include <vector>

namespace kit {

namespace {

// Numbers as they stand in the header's mode field; validModeDepth turns away the ones not listed.
enum Mode : uint32_t { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Duotone = 8 };
enum Compression : uint32_t { Raw = 0, PackBits = 1 };
// Ids of the two image resources that are read and written here.
constexpr uint16_t ResolutionInfo = 0x03ED;
constexpr uint16_t ColorCount = 0x0416;

// A view of the file's bytes, which it does not own. be16 and be32 do not check their offset, so
// has() or an equal test must come first.
struct Bytes {
    const uint8_t* data;
    size_t size;
    // Compares count with what is left instead of adding it to offset, so a huge count cannot wrap
    // around. The offset test comes first because size - offset would wrap otherwise.
    bool has(size_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    uint32_t be16(size_t o) const { return uint32_t(data[o]) << 8 | data[o + 1]; }
    uint32_t be32(size_t o) const { return be16(o) << 16 | be16(o + 2); }
};

struct Header {
    uint32_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
    // The colour mode section; for Indexed it holds the palette.
    size_t colorModeAt = 0, colorModeLength = 0;
    size_t dataAt = 0;  // the compression field of the merged image
    // Stays 0 when the file has no resolution resource.
    int32_t dpiX = 0, dpiY = 0;
    int32_t colors = 0;
};

// Channels that make up the picture. A file may hold more, such as alpha, and those are not
// decoded. Duotone is read as its one grey channel.
uint32_t channelsNeeded(uint32_t mode) { return mode == Rgb ? 3 : mode == Cmyk ? 4 : 1; }

bool validModeDepth(uint32_t mode, uint32_t depth)
{
    switch (mode) {
    case Bitmap: return depth == 1;
    case Indexed: return depth == 8;
    case Grey: case Duotone: case Rgb: case Cmyk: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Picks the resolution and the colour count out of the resource blocks. `end` must already lie
// within the file. A block that does not fit ends the walk without an error, and values found
// before it are kept. h.mode must be set beforehand, since the colour count is taken only for
// Indexed.
void readResources(const Bytes& b, size_t at, size_t end, Header& h)
{
    while (at + 12 <= end && std::memcmp(b.data + at, "8BIM", 4) == 0) {
        const uint32_t id = b.be16(at + 4);
        size_t p = at + 6;
        // The length byte and the name together take an even number of bytes: an empty name takes
        // 2, three characters take 4, four take 6.
        p += (size_t(b.data[p]) + 2) & ~size_t(1);  // padded Pascal name
        if (p + 4 > end)
            return;
        const uint32_t length = b.be32(p);
        p += 4;
        if (length > end - p)
            return;
        if (id == ResolutionInfo && length >= 16) {
            // 16.16 fixed point, rounded: 0x00480000 gives 72. The vertical value is 8 bytes on,
            // after two 16-bit fields that are not used here.
            h.dpiX = int32_t((b.be32(p) + 0x8000) >> 16);
            h.dpiY = int32_t((b.be32(p + 8) + 0x8000) >> 16);
        } else if (id == ColorCount && length >= 2 && h.mode == Indexed) {
            const uint32_t n = b.be16(p);
            h.colors = n >= 1 && n <= 256 ? int32_t(n) : 256;
        }
        // Block data is padded to an even length, which the stored length does not include.
        at = p + ((size_t(length) + 1) & ~size_t(1));
    }
}

// Fills h and checks all that the later steps rely on. Content that is not accepted gives
// ErrorFormat, and a file that ends within a section or before the pixel data gives ErrorFile.
int readHeader(const Bytes& b, Header& h)
{
    if (!b.has(0, 26) || std::memcmp(b.data, "8BPS", 4) != 0)
        return ErrorFormat;
    if (b.be16(4) != 1)
        return ErrorFormat;
    h.channels = b.be16(12);
    h.height = b.be32(14);
    h.width = b.be32(18);
    h.depth = b.be16(22);
    h.mode = b.be16(24);
    if (h.channels < channelsNeeded(h.mode) || h.channels > 56 || !validModeDepth(h.mode, h.depth))
        return ErrorFormat;
    // The sides are limited first, so the products formed from them later stay small enough for 64
    // bits.
    if (h.width == 0 || h.height == 0 || h.width > uint32_t(MaxSide) || h.height > uint32_t(MaxSide)
        || int64_t(h.width) * h.height > MaxPixels)
        return ErrorFormat;
    // Defaults, set before the sections are walked because readResources may replace the Indexed
    // count with the real one.
    h.colors = h.mode == Indexed ? 256 : h.mode == Bitmap ? 2 : 0;
    size_t at = 26;
    // Colour mode data, image resources, then layers, each behind a 32-bit length. The third is
    // only stepped over.
    for (int section = 0; section < 3; ++section) {
        if (!b.has(at, 4))
            return ErrorFile;
        const uint32_t length = b.be32(at);
        if (!b.has(at + 4, length))
            return ErrorFile;
        if (section == 0) {
            h.colorModeAt = at + 4;
            h.colorModeLength = length;
        } else if (section == 1) {
            readResources(b, at + 4, at + 4 + length, h);
        }
        at += 4 + size_t(length);
    }
    // setPalette reads 3 x 256 bytes from this section without a further check.
    if (h.mode == Indexed && h.colorModeLength < 768)
        return ErrorFormat;
    if (!b.has(at, 2))
        return ErrorFile;
    h.dataAt = at;
    return Success;
}

// One PackBits row into exactly `count` bytes.
bool unpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t count)
{
    size_t i = 0, o = 0;
    while (o < count) {
        if (i >= inSize)
            return false;
        // A signed control byte: 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the next
        // byte 1 - n times, and -128 does nothing. FE 07 00 05 unpacks to 7, 7, 7, 5. A run that
        // would pass the end of either buffer fails the row.
        const int n = int8_t(in[i++]);
        if (n >= 0) {
            const size_t run = size_t(n) + 1;
            if (run > inSize - i || run > count - o)
                return false;
            std::memcpy(out + o, in + i, run);
            i += run;
            o += run;
        } else if (n != -128) {
            const size_t run = size_t(1 - n);
            if (i >= inSize || run > count - o)
                return false;
            std::memset(out + o, in[i++], run);
            o += run;
        }
    }
    return true;
}

// Puts one decoded channel row into the bitmap row.
void placeRow(const Header& h, uint32_t channel, const uint8_t* src, uint8_t* dst)
{
    // At 16 bits a sample the step is 2, and src[x * step] takes the high byte, as samples are
    // big-endian.
    const uint32_t w = h.width, step = h.depth / 8;
    if (h.mode == Bitmap) {
        const size_t bytes = (size_t(w) + 7) / 8;
        // A set bit is black in the file but white in the palette that setPalette gives, hence the
        // inversion. The bits past the width are then cleared: at width 10 the last byte keeps its
        // top two.
        for (size_t i = 0; i < bytes; ++i)
            dst[i] = uint8_t(~src[i]);
        if (w % 8)
            dst[bytes - 1] &= uint8_t(0xFF << (8 - w % 8));
    } else if (h.mode == Rgb || h.mode == Cmyk) {
        // Works on the colours already in dst, so channels 0 to 2 must have been placed before.
        // With 255 meaning no ink, the first three inks serve directly as red, green and blue, and
        // black scales them: 200 with k = 128 gives (25600 + 127) / 255 = 100.
        if (channel == 3) {  // black: stored inverted, like the inks
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t k = src[x * step];
                for (int c = 0; c < 3; ++c)
                    dst[x * 3 + c] = uint8_t((dst[x * 3 + c] * k + 127) / 255);
            }
            return;
        }
        // Pixels are stored blue, green, red, so channel 0 (red) goes to offset 2.
        uint8_t* d = dst + (2 - channel);
        for (uint32_t x = 0; x < w; ++x)
            d[x * 3] = src[x * step];
    } else {
        for (uint32_t x = 0; x < w; ++x)
            dst[x] = src[x * step];
    }
}

int decodeRows(const Bytes& b, const Header& h, KitBitmap& out)
{
    const uint32_t compression = b.be16(h.dataAt);
    const uint64_t rowBytes = (uint64_t(h.width) * h.depth + 7) / 8;
    const uint32_t needed = channelsNeeded(h.mode);
    const size_t start = h.dataAt + 2;
    // One entry for each needed row, ordered by channel and then by row, as in the file: row y of
    // channel c is entry c * height + y.
    std::vector<uint64_t> offsets(size_t(needed) * h.height);
    std::vector<uint32_t> lengths(offsets.size());
    if (compression == Raw) {
        if (!b.has(start, uint64_t(needed) * h.height * rowBytes))
            return ErrorFile;
        for (size_t r = 0; r < offsets.size(); ++r) {
            offsets[r] = start + r * rowBytes;
            lengths[r] = uint32_t(rowBytes);
        }
    } else if (compression == PackBits) {
        // The length table covers all channels of the file, also those not decoded, so the data
        // begins after the full table.
        const uint64_t tableBytes = uint64_t(h.channels) * h.height * 2;
        if (!b.has(start, tableBytes))
            return ErrorFile;
        uint64_t at = start + tableBytes;
        // PackBits yields at most 128 bytes from 2, so a 300-byte row needs at least 6. A shorter
        // length cannot fill the row and is refused before the bitmap is allocated.
        const uint32_t least = uint32_t(2 * ((rowBytes + 127) / 128));
        for (size_t r = 0; r < offsets.size(); ++r) {
            lengths[r] = b.be16(start + 2 * r);
            offsets[r] = at;
            at += lengths[r];
            if (lengths[r] < least)
                return ErrorFile;
        }
        // The lengths were summed in 64 bits, so this one test shows that all needed rows end
        // within the file.
        if (at > b.size)
            return ErrorFile;
    } else {
        return ErrorFormat;
    }
    // Sizes are now backed by the file's bytes.
    const int bpp = h.mode == Bitmap ? 1 : (h.mode == Rgb || h.mode == Cmyk) ? 24 : 8;
    const int rc = detail::allocate(out, int32_t(h.width), int32_t(h.height), bpp);
    if (rc != Success)
        return rc;
    std::vector<uint8_t> row(rowBytes);
    // Channels are decoded in rising order, which placeRow needs for the black channel.
    for (uint32_t c = 0; c < needed; ++c) {
        for (uint32_t y = 0; y < h.height; ++y) {
            const size_t r = size_t(c) * h.height + y;
            if (compression == Raw)
                std::memcpy(row.data(), b.data + offsets[r], rowBytes);
            else if (!unpackBits(b.data + offsets[r], lengths[r], row.data(), rowBytes))
                return ErrorFile;
            placeRow(h, c, row.data(), out.row(int32_t(y)));
        }
    }
    return Success;
}

void setPalette(const Bytes& b, const Header& h, KitBitmap& out)
{
    if (h.mode == Bitmap) {
        out.palette[0] = RgbQuad { 0, 0, 0, 0 };
        out.palette[1] = RgbQuad { 255, 255, 255, 0 };
        out.colors = 2;
    } else if (h.mode == Indexed) {
        const uint8_t* table = b.data + h.colorModeAt;
        // The table holds 256 reds, then 256 greens, then 256 blues, while RgbQuad takes blue
        // first.
        for (int i = 0; i < 256; ++i)
            out.palette[i] = RgbQuad { table[512 + i], table[256 + i], table[i], 0 };
        out.colors = h.colors;
    } else if (out.bitsPerPixel == 8) {
        // Grey and Duotone pixels are plain levels, so they get a grey ramp as palette.
        detail::greyPalette(out.palette, 8);
        out.colors = 256;
    }
}

// Writes all and reports a short write once at the end.
class BigEndianWriter {
public:
    explicit BigEndianWriter(QIODevice& out) : out_(out) {}
    void u16(uint32_t v) { const uint8_t b[2] { uint8_t(v >> 8), uint8_t(v) }; write(b, 2); }
    void u32(uint32_t v) { u16(v >> 16); u16(v & 0xFFFF); }
    // Once a write has failed, ok_ stays false and later writes are skipped, so callers may test
    // ok() after a whole group.
    void write(const void* data, qint64 n) { ok_ = ok_ && out_.write(static_cast<const char*>(data), n) == n; }
    bool ok() const { return ok_; }
    QIODevice& device() { return out_; }

private:
    QIODevice& out_;
    bool ok_ = true;
};

// Packs one row so that unpackBits can restore it: 7 7 7 5 6 6 becomes FE 07, 00 05, FF 06. Runs
// and literals are both cut at 128 bytes, the most that one control byte can state.
void packBits(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // A literal stops just before two equal bytes, so that the next round can store them as a
        // run.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && in[i + lit] == in[i + lit + 1]))
            ++lit;
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), in + i, in + i + lit);
        i += lit;
    }
}

// How a bitmap is stored in the file; the defaults are those for 24 and 32 bits.
struct WriteLayout {
    uint32_t mode = Rgb, depth = 8, channels = 3;
    bool invertBits = false;
};

bool isBlack(const RgbQuad& q) { return q.red == 0 && q.green == 0 && q.blue == 0; }
bool isWhite(const RgbQuad& q) { return q.red == 255 && q.green == 255 && q.blue == 255; }

// A 32-bit bitmap is written as three channels without its fourth byte. 1-bit bitmaps in other
// colours than black and white, and 4-bit ones, become 8-bit Indexed. Other depths, such as 16,
// give ErrorBadArgument.
int chooseLayout(const KitBitmap& bmp, WriteLayout& l)
{
    const int bpp = bmp.bitsPerPixel;
    if (bpp == 24 || bpp == 32)
        return Success;
    if (bpp != 1 && bpp != 4 && bpp != 8)
        return ErrorBadArgument;
    l.channels = 1;
    if (bpp == 1 && ((isBlack(bmp.palette[0]) && isWhite(bmp.palette[1])) || (isWhite(bmp.palette[0]) && isBlack(bmp.palette[1])))) {
        l.mode = Bitmap;
        l.depth = 1;
        // A set bit means black in the file, so the bits are turned over when entry 0 is the black
        // one.
        l.invertBits = isBlack(bmp.palette[0]);
        return Success;
    }
    l.mode = Indexed;
    return Success;
}

// One channel row of the file from a bitmap row.
void channelRow(const KitBitmap& bmp, const WriteLayout& l, uint32_t channel, int32_t y, uint8_t* dst)
{
    const uint8_t* src = bmp.row(y);
    const int32_t w = bmp.width;
    if (l.mode == Bitmap) {
        const size_t bytes = (size_t(w) + 7) / 8;
        for (size_t i = 0; i < bytes; ++i)
            dst[i] = l.invertBits ? uint8_t(~src[i]) : src[i];
        // Clears the bits past the width, so padding from the bitmap does not reach the file.
        if (w % 8)
            dst[bytes - 1] &= uint8_t(0xFF << (8 - w % 8));
    } else if (l.mode == Indexed) {
        // Gives one index a byte, which is how 1- and 4-bit pixels reach the 8-bit depth of
        // Indexed.
        detail::unpackRow(src, bmp.bitsPerPixel, w, dst);
    } else {
        const int step = bmp.bitsPerPixel / 8;
        const uint8_t* s = src + (2 - channel);
        for (int32_t x = 0; x < w; ++x)
            dst[x] = s[x * step];
    }
}

void writeResources(BigEndianWriter& out, const KitBitmap& bmp, const WriteLayout& l)
{
    const bool colorCount = l.mode == Indexed && bmp.colors > 0 && bmp.colors < 256;
    const bool resolution = bmp.xResolution > 0 || bmp.yResolution > 0;
    // The section length is written ahead of its blocks, so it must match them: 4 + 2 + 2 + 4
    // bytes of block header plus 16 of data make 28, and plus 2 make 14. Change it together with
    // the blocks below.
    out.u32((resolution ? 28 : 0) + (colorCount ? 14 : 0));
    if (resolution) {
        out.write("8BIM", 4);
        out.u16(ResolutionInfo);
        out.u16(0);  // empty name
        out.u32(16);
        // If only one resolution is set, it serves for both directions.
        const int32_t x = bmp.xResolution > 0 ? bmp.xResolution : bmp.yResolution;
        const int32_t y = bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution;
        for (int32_t v : { x, y }) {
            // 16.16 fixed point again; the limit of 32767 keeps the top bit clear.
            out.u32(uint32_t(std::min<int32_t>(v, 32767)) << 16);
            out.u16(1);  // pixels per inch
            out.u16(1);  // shown in inches
        }
    }
    if (colorCount) {
        out.write("8BIM", 4);
        out.u16(ColorCount);
        out.u16(0);
        out.u32(2);
        out.u16(uint32_t(bmp.colors));
    }
}

void writeHeader(BigEndianWriter& out, const KitBitmap& bmp, const WriteLayout& l)
{
    out.write("8BPS", 4);
    out.u16(1);
    out.write("\0\0\0\0\0\0", 6);
    out.u16(l.channels);
    out.u32(uint32_t(bmp.height));
    out.u32(uint32_t(bmp.width));
    out.u16(l.depth);
    out.u16(l.mode);
    if (l.mode == Indexed) {
        // The palette is written as three planes of 256 bytes, the layout setPalette reads.
        out.u32(768);
        uint8_t table[768] {};
        for (int i = 0; i < 256; ++i) {
            table[i] = bmp.palette[i].red;
            table[256 + i] = bmp.palette[i].green;
            table[512 + i] = bmp.palette[i].blue;
        }
        out.write(table, sizeof table);
    } else {
        out.u32(0);
    }
    writeResources(out, bmp, l);
    out.u32(0);  // no layers
}

int writeImageData(BigEndianWriter& out, const KitBitmap& bmp, const WriteLayout& l)
{
    const size_t rowBytes = (size_t(bmp.width) * l.depth + 7) / 8;
    // Row lengths are 16-bit: rows that could overflow them are stored raw.
    const bool packed = rowBytes + (rowBytes + 127) / 128 <= 0xFFFF;
    out.u16(packed ? PackBits : Raw);
    const size_t rows = size_t(l.channels) * size_t(bmp.height);
    // Position of the length table, noted before its placeholder is written. The lengths are known
    // only after the rows are packed, so zeros hold the place until then.
    const qint64 tableAt = out.device().pos();
    if (packed) {
        const std::vector<uint8_t> zeros(rows * 2);
        out.write(zeros.data(), qint64(zeros.size()));
    }
    std::vector<uint8_t> row(std::max<size_t>(rowBytes, size_t(bmp.width)));
    std::vector<uint8_t> packedRow;
    std::vector<uint8_t> lengths;
    lengths.reserve(packed ? rows * 2 : 0);
    // Channel by channel, each from top to bottom; the lengths are gathered in the same order,
    // which is the order of the table.
    for (uint32_t c = 0; c < l.channels && out.ok(); ++c) {
        for (int32_t y = 0; y < bmp.height && out.ok(); ++y) {
            channelRow(bmp, l, c, y, row.data());
            if (!packed) {
                out.write(row.data(), qint64(rowBytes));
                continue;
            }
            packBits(row.data(), rowBytes, packedRow);
            lengths.push_back(uint8_t(packedRow.size() >> 8));
            lengths.push_back(uint8_t(packedRow.size()));
            out.write(packedRow.data(), qint64(packedRow.size()));
        }
    }
    if (packed && out.ok()) {
        const qint64 end = out.device().pos();
        // Storing packed rows needs a device that can seek. The second seek puts the position back
        // behind the image, so whatever the caller writes next does not land on the rows.
        if (!out.device().seek(tableAt))
            return ErrorFile;
        out.write(lengths.data(), qint64(lengths.size()));
        if (!out.device().seek(end))
            return ErrorFile;
    }
    return out.ok() ? Success : ErrorFile;
}

} // namespace

// Reads the header sections only, without decoding pixels, and leaves info alone on failure. The
// depth is that of the file: 16-bit Rgb reports 48, although PsdRead delivers 24 bits a pixel.
int PsdReadInfo(const uint8_t* data, size_t size, FileInfo& info)
{
    Header h;
    const int rc = readHeader(Bytes { data, size }, h);
    if (rc != Success)
        return rc;
    info = FileInfo {};
    info.format = Psd;
    info.width = int32_t(h.width);
    info.height = int32_t(h.height);
    const uint32_t samples = h.mode == Rgb ? 3 : h.mode == Cmyk ? 4 : 1;
    info.bitsPerPixel = int(samples * h.depth);
    info.xResolution = h.dpiX;
    info.yResolution = h.dpiY;
    info.colors = h.mode == Grey || h.mode == Duotone ? 256 : h.colors;
    return Success;
}

// Decodes into a local bitmap and moves it to out at the end, so a damaged file leaves out as it
// was.
int PsdRead(const uint8_t* data, size_t size, KitBitmap& out)
{
    const Bytes b { data, size };
    Header h;
    int rc = readHeader(b, h);
    if (rc != Success)
        return rc;
    KitBitmap result;
    rc = decodeRows(b, h, result);
    if (rc != Success)
        return rc;
    setPalette(b, h, result);
    result.xResolution = h.dpiX;
    result.yResolution = h.dpiY;
    out = std::move(result);
    return Success;
}

// The layout is chosen before the first byte is written, so an unsupported depth leaves the device
// untouched. A write that fails later can leave a partial file behind.
int PsdWrite(const KitBitmap& bmp, QIODevice& device)
{
    if (!bmp.allocated || bmp.width <= 0 || bmp.height <= 0)
        return ErrorBadArgument;
    WriteLayout layout;
    const int rc = chooseLayout(bmp, layout);
    if (rc != Success)
        return rc;
    BigEndianWriter out(device);
    writeHeader(out, bmp, layout);
    return out.ok() ? writeImageData(out, bmp, layout) : ErrorFile;
}

} // namespace kit
