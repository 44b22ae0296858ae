// Format recognition and header checks, before any decoder sees a file.
//
// Besides the size limits, a header is refused when the file is too short to
// hold the pixels it claims, using the best ratio the format's compression
// can reach: a hostile header then never turns into a huge allocation. The
// same bound (Sniff::pixelsBacked) also judges sizes a decoder finds later
// (a GIF frame larger than its screen) and caps what GraphicsMagick may
// allocate.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/PsdCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace kit::detail {

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;

    bool has(size_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    uint32_t u8(size_t o) const { return has(o, 1) ? data[o] : 0; }
    uint32_t le16(size_t o) const { return has(o, 2) ? uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 : 0; }
    uint32_t le32(size_t o) const { return has(o, 4) ? le16(o) | le16(o + 2) << 16 : 0; }
    uint32_t be16(size_t o) const { return has(o, 2) ? uint32_t(data[o]) << 8 | data[o + 1] : 0; }
    uint32_t be32(size_t o) const { return has(o, 4) ? be16(o) << 16 | be16(o + 2) : 0; }
    bool starts(const char* magic, size_t n, size_t at = 0) const
    {
        return has(at, n) && std::memcmp(data + at, magic, n) == 0;
    }
};

constexpr uint64_t Unbounded = uint64_t(1) << 62;

uint64_t saturatingProduct(uint64_t a, uint64_t b)
{
    return a != 0 && b > Unbounded / a ? Unbounded : a * b;
}

// Pixels that `rawBytes` uncompressed bytes hold at `bitsPerPixel`.
uint64_t pixelsIn(uint64_t rawBytes, int bitsPerPixel)
{
    return saturatingProduct(rawBytes, 8) / uint64_t(std::max(bitsPerPixel, 1));
}

// Output bytes an LZW stream of `bytes` bytes can reach with codes of at
// least `minBits` bits: each code stands for at most one byte more than the
// codes before it have defined, and never for more than the 4096-entry table.
uint64_t lzwOutput(uint64_t bytes, int minBits)
{
    const uint64_t codes = saturatingProduct(bytes, 8) / uint64_t(minBits);
    return saturatingProduct(codes, std::min<uint64_t>(codes + 1, 4096));
}

void setHeader(Sniff& s, int format, int64_t w, int64_t h, int bpp, PixelKind kind)
{
    s.info.format = format;
    s.info.width = int32_t(w > INT32_MAX ? INT32_MAX : w < INT32_MIN ? INT32_MIN : w);
    s.info.height = int32_t(h > INT32_MAX ? INT32_MAX : h < INT32_MIN ? INT32_MIN : h);
    s.info.bitsPerPixel = bpp;
    s.kind = kind;
}

// The header's own size must be backed by the file.
int backed(const Sniff& s)
{
    const int64_t w = s.info.width, h = s.info.height;
    if (w <= 0 || h <= 0)
        return Success;  // refused as unsized later
    return uint64_t(w) * uint64_t(h) <= s.pixelsBacked ? Success : ErrorFile;
}

int sniffBmp(const Bytes& b, Sniff& s)
{
    const uint32_t headerSize = b.le32(14);
    if (!b.has(14, 16) || headerSize < 12)
        return ErrorFormat;
    int64_t w, h;
    int bpp;
    uint32_t compression = 0, used = 0;
    if (headerSize == 12) {
        w = b.le16(18);
        h = b.le16(20);
        bpp = int(b.le16(24));
    } else {
        w = int32_t(b.le32(18));
        h = int32_t(b.le32(22));
        h = h < 0 ? -h : h;
        bpp = int(b.le16(28));
        compression = b.le32(30);
        used = b.le32(46);
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return ErrorFormat;
    setHeader(s, Bmp, w, h, bpp, bpp <= 8 ? PixelKind::Palette : PixelKind::Colour);
    if (headerSize >= 40) {
        s.info.xResolution = dotsPerInch(int32_t(b.le32(38)) / 100.0, 2);
        s.info.yResolution = dotsPerInch(int32_t(b.le32(42)) / 100.0, 2);
    }
    if (bpp <= 8)
        s.info.colors = used > 0 && used < (1u << bpp) ? int32_t(used) : 1 << bpp;
    const uint64_t offset = b.le32(10);
    const uint64_t pixelBytes = b.size > offset ? b.size - offset : 0;
    if (compression == 0 || compression == 3 || compression == 6) {
        // Plain and bit-field rows are stored as they are, after the headers.
        const uint64_t stride = uint64_t(bytesPerLineFor(int32_t(std::clamp<int64_t>(w, 0, MaxSide)), bpp));
        s.pixelsBacked = stride > 0 && w > 0 ? pixelBytes / stride * uint64_t(w) : 0;
    } else {
        // Run-length rows: a two-byte run gives at most 255 pixels.
        s.pixelsBacked = saturatingProduct(pixelBytes, 128);
    }
    return backed(s);
}

// Palette size and physical size from the chunks before the image data.
void readPngChunks(const Bytes& b, Sniff& s)
{
    size_t at = 8;
    while (b.has(at, 12)) {
        const uint32_t length = b.be32(at);
        if (b.starts("IDAT", 4, at + 4) || !b.has(at + 8, uint64_t(length) + 4))
            return;
        if (b.starts("PLTE", 4, at + 4))
            s.info.colors = int32_t(std::min<uint32_t>(length / 3, 256));
        else if (b.starts("pHYs", 4, at + 4) && length >= 9 && b.u8(at + 16) == 1) {
            s.info.xResolution = dotsPerInch(b.be32(at + 8) / 100.0, 2);
            s.info.yResolution = dotsPerInch(b.be32(at + 12) / 100.0, 2);
        }
        at += 12 + size_t(length);
    }
}

int sniffPng(const Bytes& b, Sniff& s)
{
    if (!b.starts("IHDR", 4, 12))
        return ErrorFormat;
    const int64_t w = b.be32(16), h = b.be32(20);
    const int depth = int(b.u8(24)), type = int(b.u8(25));
    static const int channels[7] = { 1, 0, 3, 1, 2, 0, 4 };
    if (type > 6 || channels[type] == 0 || depth == 0)
        return ErrorFormat;
    const PixelKind kind = type == 3 ? PixelKind::Palette : type == 0 ? PixelKind::Grey : PixelKind::Colour;
    const int bpp = depth * channels[type];
    setHeader(s, Png, w, h, bpp, kind);
    if (kind == PixelKind::Grey)
        s.info.colors = 1 << std::min(depth, 8);
    readPngChunks(b, s);
    // Deflate never packs more than 1032 bytes into one; a row adds its filter byte.
    const uint64_t raw = saturatingProduct(b.size, 1032);
    const uint64_t filterBytes = uint64_t(std::max<int64_t>(h, 0));
    s.pixelsBacked = pixelsIn(raw > filterBytes ? raw - filterBytes : 0, bpp);
    return backed(s);
}

// The first frame's image descriptor: decoders size the picture by it.
size_t gifFirstFrame(const Bytes& b)
{
    size_t at = 13;
    const uint32_t flags = b.u8(10);
    if (flags & 0x80)
        at += 3 * (size_t(2) << (flags & 7));
    while (b.has(at, 1)) {
        const uint32_t block = b.data[at];
        if (block == 0x2C)
            return b.has(at, 10) ? at : 0;
        if (block != 0x21)
            return 0;
        at += 2;  // extension introducer and label, then sub-blocks
        while (b.has(at, 1) && b.data[at] != 0)
            at += 1 + size_t(b.data[at]);
        ++at;
    }
    return 0;
}

int sniffGif(const Bytes& b, Sniff& s)
{
    const uint32_t flags = b.u8(10);
    const int bits = (flags & 0x80) ? int(flags & 7) + 1 : 8;
    int64_t w = b.le16(6), h = b.le16(8);
    int tableBits = bits;
    const size_t frame = gifFirstFrame(b);
    if (frame) {  // the picture is the first frame, at its own size
        w = b.le16(frame + 5);
        h = b.le16(frame + 7);
        if (b.u8(frame + 9) & 0x80)
            tableBits = int(b.u8(frame + 9) & 7) + 1;
    }
    setHeader(s, Gif, w, h, tableBits, PixelKind::Palette);
    s.info.colors = 1 << tableBits;
    // Codes start at three bits (two-bit minimum code size plus one).
    s.pixelsBacked = lzwOutput(frame ? b.size - frame : 0, 3);
    return b.has(0, 13) ? backed(s) : ErrorFile;
}

struct TiffReader {
    const Bytes& b;
    bool le;
    uint32_t u16(size_t o) const { return le ? b.le16(o) : b.be16(o); }
    uint32_t u32(size_t o) const { return le ? b.le32(o) : b.be32(o); }
    uint32_t type(size_t e) const { return u16(e + 2); }
    uint32_t count(size_t e) const { return u32(e + 4); }
    static size_t unit(uint32_t type) { return type == 3 ? 2 : type == 5 ? 8 : type == 1 ? 1 : 4; }
    // Where the field's values lie: inline when they fit in four bytes.
    size_t at(size_t e) const
    {
        return uint64_t(count(e)) * unit(type(e)) > 4 ? size_t(u32(e + 8)) : e + 8;
    }
    uint32_t value(size_t e, uint32_t i = 0) const
    {
        const size_t p = at(e) + size_t(i) * unit(type(e));
        return type(e) == 3 ? u16(p) : type(e) == 1 ? b.u8(p) : u32(p);
    }
    double rational(size_t e) const
    {
        const size_t p = at(e);
        const uint32_t den = u32(p + 4);
        return type(e) == 5 && den ? double(u32(p)) / den : 0;
    }
};

// Bytes of the strips or tiles, each of which must lie inside the file; 0
// when a piece lies outside.
uint64_t tiffPieceBytes(const TiffReader& r, size_t offsets, size_t lengths, size_t fileSize)
{
    if (!offsets || !lengths)
        return fileSize;
    const auto usable = [&](size_t e) {
        const uint32_t t = r.type(e);
        return (t == 3 || t == 4 || t == 16) && r.b.has(r.at(e), uint64_t(r.count(e)) * r.unit(t));
    };
    const uint32_t n = r.count(offsets);
    if (!usable(offsets) || !usable(lengths) || n != r.count(lengths) || r.type(offsets) == 16)
        return 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t o = r.value(offsets, i), l = r.value(lengths, i);
        if (o + l > fileSize)
            return 0;
        total += l;
    }
    return std::min<uint64_t>(total, fileSize);
}

// Uncompressed bytes `bytes` of data can give under the compression.
uint64_t tiffRawLimit(uint32_t compression, uint64_t bytes, int64_t width)
{
    switch (compression) {
    case 1: return bytes;
    case 5: return lzwOutput(bytes, 9);
    case 8: case 32946: return saturatingProduct(bytes, 1032);
    case 32773: return saturatingProduct(bytes, 64);
    case 2: case 3: case 4:  // fax: one bit can carry a whole blank row
        return saturatingProduct(saturatingProduct(bytes, 8), uint64_t(std::max<int64_t>(width, 1) + 7) / 8);
    case 6: case 7: return saturatingProduct(bytes, 4096 * 3);
    default: return saturatingProduct(bytes, 32768);
    }
}

int sniffTiff(const Bytes& b, Sniff& s)
{
    const TiffReader r { b, b.data[0] == 'I' };
    const size_t ifd = r.u32(4);
    const uint32_t count = r.u16(ifd);
    if (!b.has(ifd, 2 + size_t(count) * 12))
        return ErrorFile;
    int64_t w = 0, h = 0;
    uint32_t bits = 1, samples = 1, photometric = 2, compression = 1, unit = 2;
    size_t offsets = 0, lengths = 0, xres = 0, yres = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        switch (r.u16(e)) {
        case 256: w = r.value(e); break;
        case 257: h = r.value(e); break;
        case 258: bits = r.value(e); break;
        case 259: compression = r.value(e); break;
        case 262: photometric = r.value(e); break;
        case 273: case 324: offsets = e; break;
        case 277: samples = r.value(e); break;
        case 279: case 325: lengths = e; break;
        case 282: xres = e; break;
        case 283: yres = e; break;
        case 296: unit = r.value(e); break;
        default: break;
        }
    }
    if (bits == 0 || bits > 64 || samples == 0 || samples > 16)
        return ErrorFormat;
    PixelKind kind = PixelKind::Colour;
    if (photometric == 3 && samples == 1)
        kind = PixelKind::Palette;
    else if (photometric <= 1 && samples == 1)
        kind = PixelKind::Grey;
    const int bpp = int(bits * samples);
    setHeader(s, Tiff, w, h, bpp, kind);
    if (kind == PixelKind::Palette)
        s.info.colors = 1 << std::min<uint32_t>(bits, 8);
    else if (kind == PixelKind::Grey)
        s.info.colors = 1 << std::min<uint32_t>(bits, 8);
    if (xres && unit != 1) {
        s.info.xResolution = dotsPerInch(r.rational(xres), unit == 3 ? 2 : 1);
        s.info.yResolution = yres ? dotsPerInch(r.rational(yres), unit == 3 ? 2 : 1) : s.info.xResolution;
    }
    const uint64_t pieces = tiffPieceBytes(r, offsets, lengths, b.size);
    if (pieces == 0 && offsets && lengths)
        return ErrorFile;
    s.pixelsBacked = pixelsIn(tiffRawLimit(compression, pieces, w), bpp);
    return backed(s);
}

int sniffPcx(const Bytes& b, Sniff& s)
{
    const uint32_t bits = b.u8(3), planes = b.u8(65), encoding = b.u8(2);
    const int64_t xmin = b.le16(4), ymin = b.le16(6), xmax = b.le16(8), ymax = b.le16(10);
    if (!b.has(0, 128) || encoding > 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes == 0 || planes > 4)
        return ErrorFormat;
    const int bpp = int(bits * planes);
    setHeader(s, Pcx, xmax - xmin + 1, ymax - ymin + 1, bpp, bpp <= 8 ? PixelKind::Palette : PixelKind::Colour);
    if (bpp <= 8)
        s.info.colors = 1 << bpp;
    s.info.xResolution = int32_t(b.le16(12));
    s.info.yResolution = int32_t(b.le16(14));
    // Each plane's row is at least as long as its pixels, whatever the header's
    // line length says; a run of up to 63 bytes costs two.
    const uint64_t w = uint64_t(std::max<int64_t>(s.info.width, 1));
    const uint64_t planeRow = std::max<uint64_t>(b.le16(66), (w * bits + 7) / 8) * planes;
    const uint64_t rows = saturatingProduct(b.size - 128, encoding ? 32 : 1) / std::max<uint64_t>(planeRow, 1);
    s.pixelsBacked = saturatingProduct(rows, w);
    return backed(s);
}

int sniffSun(const Bytes& b, Sniff& s)
{
    const int64_t w = b.be32(4), h = b.be32(8);
    const int depth = int(b.be32(12));
    const uint32_t type = b.be32(20);
    if (!b.has(0, 32) || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return ErrorFormat;
    setHeader(s, SunRaster, w, h, depth, depth <= 8 ? PixelKind::Palette : PixelKind::Colour);
    // A colour map holds as many entries as its length says.
    const uint32_t mapType = b.be32(24), mapLength = b.be32(28);
    if (depth <= 8)
        s.info.colors = mapType == 1 && mapLength >= 3 && mapLength / 3 <= (1u << depth) ? int32_t(mapLength / 3) : 1 << depth;
    // Rows are padded to 16 bits; a run of up to 256 bytes costs three.
    const uint64_t row = ((uint64_t(std::max<int64_t>(w, 1)) * uint64_t(depth) + 15) / 16) * 2;
    s.pixelsBacked = saturatingProduct(saturatingProduct(b.size, type == 2 ? 86 : 1) / row, uint64_t(std::max<int64_t>(w, 0)));
    return backed(s);
}

bool isPict(const Bytes& b, size_t at)
{
    // The version opcode follows the picture size and frame.
    return (b.starts("\x00\x11\x02\xff", 4, at + 10)) || b.starts("\x11\x01", 2, at + 10);
}

int sniffPict(const Bytes& b, size_t at, Sniff& s)
{
    const int64_t top = int16_t(b.be16(at + 2)), left = int16_t(b.be16(at + 4));
    const int64_t bottom = int16_t(b.be16(at + 6)), right = int16_t(b.be16(at + 8));
    setHeader(s, Pict, right - left, bottom - top, 0, PixelKind::Unknown);
    // Pixel data are PackBits rows; a one-bit picture packs 512 pixels into
    // a byte at best, an embedded JPEG a few thousand.
    s.pixelsBacked = saturatingProduct(b.size, 4096);
    return backed(s);
}

bool isTga(const Bytes& b)
{
    const uint32_t mapType = b.u8(1), type = b.u8(2), depth = b.u8(16);
    const bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return b.has(0, 18) && mapType <= 1 && typeOk && depthOk && ((type & 7) != 1 || mapType == 1);
}

int sniffTga(const Bytes& b, Sniff& s)
{
    const uint32_t type = b.u8(2) & 7;
    const int depth = int(b.u8(16));
    const PixelKind kind = type == 1 ? PixelKind::Palette : type == 3 ? PixelKind::Grey : PixelKind::Colour;
    setHeader(s, Tga, b.le16(12), b.le16(14), depth, kind);
    if (kind != PixelKind::Colour)
        s.info.colors = 1 << std::min(depth, 8);
    // A run packet repeats one pixel up to 128 times.
    const uint64_t pixelBytes = uint64_t((depth + 7) / 8);
    s.pixelsBacked = saturatingProduct(b.size, (b.u8(2) & 8) ? 128 : 1) / pixelBytes;
    return backed(s);
}

int sniffJpeg(const Bytes& b, Sniff& s)
{
    size_t at = 2;
    while (b.has(at, 4)) {
        if (b.data[at] != 0xFF)
            return ErrorFormat;
        const uint32_t marker = b.data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (marker == 0xE0 && b.starts("JFIF\0", 5, at + 4) && b.u8(at + 11) != 0) {
            s.info.xResolution = dotsPerInch(b.be16(at + 12), b.u8(at + 11));
            s.info.yResolution = dotsPerInch(b.be16(at + 14), b.u8(at + 11));
        }
        if (sof) {
            const int components = int(b.u8(at + 9));
            setHeader(s, Jpeg, b.be16(at + 7), b.be16(at + 5), 8 * components,
                      components == 1 ? PixelKind::Grey : PixelKind::Colour);
            if (components == 1)
                s.info.colors = 256;
            // Huffman coding spends at least a bit on every 8 x 8 block;
            // progressive and arithmetic coding a little less.
            s.pixelsBacked = saturatingProduct(b.size, 4096);
            return b.has(at, 10) ? backed(s) : ErrorFile;
        }
        if (marker == 0xDA || marker == 0xD9)
            return ErrorFormat;
        at += 2 + b.be16(at + 2);
    }
    return ErrorFile;
}

// PostScript is rendered at 72 dots per inch over its bounding box: the box
// gives the size before Ghostscript is ever run.
int sniffEps(const Bytes& b, Sniff& s)
{
    size_t at = 0, length = b.size;
    if (b.data[0] == 0xC5) {  // DOS EPS: the PostScript section lies inside
        at = b.le32(4);
        length = b.le32(8);
        if (!b.has(at, length))
            return ErrorFile;
    }
    setHeader(s, Eps, 0, 0, 24, PixelKind::Colour);
    s.pixelsBacked = saturatingProduct(b.size, 65536);
    const std::string_view text(reinterpret_cast<const char*>(b.data + at), std::min<size_t>(length, 1 << 20));
    const std::string_view key = "%%BoundingBox:";
    for (size_t p = text.find(key); p != std::string_view::npos; p = text.find(key, p + 1)) {
        const std::string line(text.substr(p + key.size(), 200));
        double box[4];
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4)
            continue;  // "(atend)"
        const double w = box[2] - box[0], h = box[3] - box[1];
        if (!(w > 0 && h > 0 && w <= MaxSide && h <= MaxSide))
            return ErrorFormat;
        setHeader(s, Eps, int64_t(w + 1), int64_t(h + 1), 24, PixelKind::Colour);
        return backed(s);
    }
    return Success;
}

int sniffPsd(const Bytes& b, Sniff& s)
{
    const int rc = PsdReadInfo(b.data, b.size, s.info);
    // Bitmap, indexed and grey files carry a colour count (and load as
    // indices); RGB and CMYK none.
    s.kind = s.info.colors == 0 ? PixelKind::Colour : s.info.bitsPerPixel > 8 ? PixelKind::Grey : PixelKind::Palette;
    // The reader has checked every row against the bytes present.
    s.pixelsBacked = uint64_t(std::max(s.info.width, 0)) * uint64_t(std::max(s.info.height, 0));
    return rc;
}

} // namespace

int sniffFile(const uint8_t* data, size_t size, Sniff& s)
{
    const Bytes b { data, size };
    s = Sniff {};
    int rc = ErrorFormat;
    if (b.starts("BM", 2))
        rc = sniffBmp(b, s);
    else if (b.starts("\x89PNG\r\n\x1a\n", 8))
        rc = sniffPng(b, s);
    else if (b.starts("GIF87a", 6) || b.starts("GIF89a", 6))
        rc = sniffGif(b, s);
    else if (b.starts("II*\0", 4) || b.starts("MM\0*", 4))
        rc = sniffTiff(b, s);
    else if (b.starts("\xff\xd8\xff", 3))
        rc = sniffJpeg(b, s);
    else if (b.starts("\x59\xa6\x6a\x95", 4))
        rc = sniffSun(b, s);
    else if (b.starts("8BPS", 4))
        rc = sniffPsd(b, s);
    else if (b.starts("%!PS", 4) || b.starts("\xc5\xd0\xd3\xc6", 4))
        rc = sniffEps(b, s);
    else if (b.has(0, 1) && b.data[0] == 0x0A)
        rc = sniffPcx(b, s);
    else if (isPict(b, 512))
        rc = sniffPict(b, 512, s);
    else if (isPict(b, 0))
        rc = sniffPict(b, 0, s);
    else if (isTga(b))
        rc = sniffTga(b, s);
    if (rc != Success)
        return rc;
    const FileInfo& i = s.info;
    const bool sized = i.format == Eps || i.format == Pict || (i.width > 0 && i.height > 0);
    if (!sized || i.width > MaxSide || i.height > MaxSide || int64_t(i.width) * i.height > MaxPixels)
        return ErrorFormat;
    return Success;
}

bool sizeBacked(const Sniff& s, int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels
        && uint64_t(width) * uint64_t(height) <= s.pixelsBacked;
}

int naturalDepth(const Sniff& s)
{
    const int bpp = s.info.bitsPerPixel;
    if (s.kind == PixelKind::Colour)
        return 24;
    if (s.kind == PixelKind::Unknown || bpp <= 0)
        return 0;
    if (s.kind == PixelKind::Grey && bpp > 8)
        return bpp <= 16 ? 8 : 24;
    if (bpp > 8)
        return 24;
    return bpp == 1 ? 1 : bpp <= 4 ? 4 : 8;
}

int32_t dotsPerInch(double value, int unit)
{
    const double dpi = unit == 2 ? value * 2.54 : value;
    if (!(dpi > 0) || dpi > 1e6)
        return 0;
    return int32_t(dpi + 0.5);
}

} // namespace kit::detail
