// Format recognition and header checks, before any decoder sees a file.
//
// Besides the size limits, a header is refused when the file is too short to
// hold the pixels it claims, using the best ratio the format's compression
// can reach: a hostile header then never turns into a huge allocation.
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

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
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

// Uncompressed bytes the pixels take, at most `ratio` times the file.
bool fits(uint64_t rawBytes, size_t fileSize, uint64_t ratio)
{
    return rawBytes <= uint64_t(fileSize) * ratio;
}

void setHeader(Sniff& s, int format, int64_t w, int64_t h, int bpp, PixelKind kind)
{
    s.info.format = format;
    s.info.width = int32_t(w > INT32_MAX ? INT32_MAX : w);
    s.info.height = int32_t(h > INT32_MAX ? INT32_MAX : h);
    s.info.bitsPerPixel = bpp;
    s.kind = kind;
}

int sniffBmp(const Bytes& b, Sniff& s)
{
    const uint32_t headerSize = b.le32(14);
    if (!b.has(14, 16) || headerSize < 12)
        return ErrorFormat;
    int64_t w, h;
    int bpp;
    uint32_t compression = 0;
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
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return ErrorFormat;
    setHeader(s, Bmp, w, h, bpp, bpp <= 8 ? PixelKind::Palette : PixelKind::Colour);
    if (headerSize >= 40) {
        s.info.xResolution = dotsPerInch(int32_t(b.le32(38)) / 100.0, 2);
        s.info.yResolution = dotsPerInch(int32_t(b.le32(42)) / 100.0, 2);
    }
    // Plain and bit-field rows are stored as they are, after the headers.
    const uint64_t raw = uint64_t(b.le32(10)) + uint64_t(bytesPerLineFor(int32_t(std::min<int64_t>(w, MaxSide)), bpp)) * uint64_t(h);
    if ((compression == 0 || compression == 3) && !fits(raw, b.size, 1))
        return ErrorFile;
    return Success;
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
    setHeader(s, Png, w, h, depth * channels[type], kind);
    // Deflate never packs more than 1032 bytes into one; a row adds its filter byte.
    const uint64_t raw = uint64_t(h) * (1 + (uint64_t(w) * uint64_t(depth * channels[type]) + 7) / 8);
    return fits(raw, b.size, 1032) ? Success : ErrorFile;
}

int sniffGif(const Bytes& b, Sniff& s)
{
    const uint32_t flags = b.u8(10);
    const int bits = (flags & 0x80) ? int(flags & 7) + 1 : 8;
    setHeader(s, Gif, b.le16(6), b.le16(8), bits, PixelKind::Palette);
    return b.has(0, 13) ? Success : ErrorFile;
}

// First value of a TIFF field: inline when it fits in four bytes.
uint32_t tiffValue(const Bytes& b, size_t entry, bool le)
{
    const uint32_t type = le ? b.le16(entry + 2) : b.be16(entry + 2);
    const uint32_t count = le ? b.le32(entry + 4) : b.be32(entry + 4);
    const size_t unit = type == 3 ? 2 : 4;
    size_t at = entry + 8;
    if (uint64_t(count) * unit > 4)
        at = le ? b.le32(entry + 8) : b.be32(entry + 8);
    if (type == 3)
        return le ? b.le16(at) : b.be16(at);
    return le ? b.le32(at) : b.be32(at);
}

// Every strip or tile (offsets tag, byte counts tag) must lie inside the file.
bool tiffPiecesInside(const Bytes& b, size_t ifd, uint32_t count, bool le)
{
    size_t offsets = 0, lengths = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        const uint32_t tag = le ? b.le16(e) : b.be16(e);
        if (tag == 273 || tag == 324)
            offsets = e;
        else if (tag == 279 || tag == 325)
            lengths = e;
    }
    if (!offsets || !lengths)
        return true;
    const auto field = [&](size_t e, uint32_t& type, uint32_t& n, size_t& at) {
        type = le ? b.le16(e + 2) : b.be16(e + 2);
        n = le ? b.le32(e + 4) : b.be32(e + 4);
        const size_t unit = type == 3 ? 2 : 4;
        at = uint64_t(n) * unit > 4 ? size_t(le ? b.le32(e + 8) : b.be32(e + 8)) : e + 8;
        return (type == 3 || type == 4) && b.has(at, uint64_t(n) * unit);
    };
    uint32_t offType, lenType, n, m;
    size_t offAt, lenAt;
    if (!field(offsets, offType, n, offAt) || !field(lengths, lenType, m, lenAt) || n != m)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t o = offType == 3 ? (le ? b.le16(offAt + 2 * i) : b.be16(offAt + 2 * i))
                                        : (le ? b.le32(offAt + 4 * i) : b.be32(offAt + 4 * i));
        const uint64_t l = lenType == 3 ? (le ? b.le16(lenAt + 2 * i) : b.be16(lenAt + 2 * i))
                                        : (le ? b.le32(lenAt + 4 * i) : b.be32(lenAt + 4 * i));
        if (o + l > b.size)
            return false;
    }
    return true;
}

int sniffTiff(const Bytes& b, Sniff& s)
{
    const bool le = b.data[0] == 'I';
    const size_t ifd = le ? b.le32(4) : b.be32(4);
    const uint32_t count = le ? b.le16(ifd) : b.be16(ifd);
    if (!b.has(ifd, 2 + size_t(count) * 12))
        return ErrorFile;
    int64_t w = 0, h = 0;
    uint32_t bits = 1, samples = 1, photometric = 2;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        const uint32_t tag = le ? b.le16(e) : b.be16(e);
        if (tag == 256)
            w = tiffValue(b, e, le);
        else if (tag == 257)
            h = tiffValue(b, e, le);
        else if (tag == 258)
            bits = tiffValue(b, e, le);
        else if (tag == 262)
            photometric = tiffValue(b, e, le);
        else if (tag == 277)
            samples = tiffValue(b, e, le);
    }
    if (bits == 0 || bits > 64 || samples == 0 || samples > 16)
        return ErrorFormat;
    PixelKind kind = PixelKind::Colour;
    if (photometric == 3 && samples == 1)
        kind = PixelKind::Palette;
    else if (photometric <= 1 && samples == 1)
        kind = PixelKind::Grey;
    setHeader(s, Tiff, w, h, int(bits * samples), kind);
    return tiffPiecesInside(b, ifd, count, le) ? Success : ErrorFile;
}

int sniffPcx(const Bytes& b, Sniff& s)
{
    const uint32_t bits = b.u8(3), planes = b.u8(65), encoding = b.u8(2);
    const int64_t xmin = b.le16(4), ymin = b.le16(6), xmax = b.le16(8), ymax = b.le16(10);
    if (!b.has(0, 128) || encoding > 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes == 0 || planes > 4)
        return ErrorFormat;
    const int bpp = int(bits * planes);
    setHeader(s, Pcx, xmax - xmin + 1, ymax - ymin + 1, bpp, bpp <= 8 ? PixelKind::Palette : PixelKind::Colour);
    // A run of up to 63 bytes costs two.
    const uint64_t raw = uint64_t(b.le16(66)) * planes * uint64_t(s.info.height > 0 ? s.info.height : 0);
    return fits(raw, b.size - 128, encoding ? 32 : 1) ? Success : ErrorFile;
}

int sniffSun(const Bytes& b, Sniff& s)
{
    const int64_t w = b.be32(4), h = b.be32(8);
    const int depth = int(b.be32(12));
    const uint32_t type = b.be32(20);
    if (!b.has(0, 32) || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return ErrorFormat;
    setHeader(s, SunRaster, w, h, depth, depth <= 8 ? PixelKind::Palette : PixelKind::Colour);
    // Rows are padded to 16 bits; a run of up to 256 bytes costs three.
    const uint64_t raw = uint64_t(h) * (((uint64_t(w) * uint64_t(depth) + 15) / 16) * 2);
    return fits(raw, b.size, type == 2 ? 86 : 1) ? Success : ErrorFile;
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
    return Success;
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
    const uint64_t raw = uint64_t(s.info.width) * uint64_t(s.info.height) * uint64_t((depth + 7) / 8);
    // A run packet repeats one pixel up to 128 times.
    return fits(raw, b.size, (b.u8(2) & 8) ? 128 : 1) ? Success : ErrorFile;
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
        if (sof) {
            const int components = int(b.u8(at + 9));
            setHeader(s, Jpeg, b.be16(at + 7), b.be16(at + 5), 8 * components,
                      components == 1 ? PixelKind::Grey : PixelKind::Colour);
            return b.has(at, 10) ? Success : ErrorFile;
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
        break;
    }
    return Success;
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
    else if (b.starts("8BPS", 4)) {
        rc = PsdReadInfo(data, size, s.info);
        s.kind = s.info.bitsPerPixel <= 8 ? PixelKind::Palette : PixelKind::Colour;
    } else if (b.starts("%!PS", 4) || b.starts("\xc5\xd0\xd3\xc6", 4)) {
        rc = sniffEps(b, s);
    } else if (b.has(0, 1) && b.data[0] == 0x0A)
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
