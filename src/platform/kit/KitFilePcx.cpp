// PCX: pictures of one to four planes of 1 bit, one plane of 2, 4 or 8 bits
// and three or four planes of 8 bits, read here; palette bitmaps written at
// their own depth (black and white in one plane of 1 bit, other two colours
// and 4 bits in four planes of one bit, 8 bits with the 256-entry palette at
// the end) and colours as three planes.
//
// Files of up to 16 colours keep them in the 16-entry header palette. Two-
// colour files whose two header entries are alike (old files leave them
// out) are black and white.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

uint32_t pcxLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

struct PcxHeader {
    uint32_t encoding, bits, planes, lineBytes;
    int32_t width, height;
};

PcxHeader readPcxHeader(const uint8_t* d)
{
    return PcxHeader { d[2], d[3], d[65], pcxLe16(d + 66), int32_t(pcxLe16(d + 8)) - int32_t(pcxLe16(d + 4)) + 1,
        int32_t(pcxLe16(d + 10)) - int32_t(pcxLe16(d + 6)) + 1 };
}

bool supported(const PcxHeader& h)
{
    const bool layout = (h.bits == 1 && h.planes <= 4) || (h.planes == 1 && (h.bits == 2 || h.bits == 4 || h.bits == 8))
        || (h.bits == 8 && (h.planes == 3 || h.planes == 4));
    return h.encoding <= 1 && h.planes >= 1 && layout && h.width > 0 && h.height > 0
        && h.lineBytes * 8 >= uint32_t(h.width) * h.bits;
}

int pcxNaturalBpp(const PcxHeader& h)
{
    const uint32_t bits = h.bits * h.planes;
    return bits == 1 ? 1 : bits <= 4 ? 4 : h.planes == 1 ? 8 : 24;
}

// Run-length coded bytes: a byte with its two top bits set is a count of
// up to 63 for the byte after it. Runs may go on into the next line.
struct PcxRun {
    bool operator()(const uint8_t* data, size_t size, size_t& at, size_t& count, uint8_t& value) const
    {
        const uint8_t c = data[at++];
        count = 1;
        value = c;
        if ((c & 0xC0) == 0xC0) {
            if (at >= size)
                return false;
            count = c & 0x3F;
            value = data[at++];
        }
        return true;
    }
};

void setPcxPalette(const uint8_t* data, size_t size, const PcxHeader& h, int bpp, KitBitmap& out)
{
    if (bpp == 8) {
        const bool atEnd = size >= 128 + 769 && data[size - 769] == 0x0C;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = data + size - 768 + 3 * i;
            const uint8_t v = uint8_t(i);
            out.palette[i] = atEnd ? RgbQuad { e[2], e[1], e[0], 0 } : RgbQuad { v, v, v, 0 };
        }
        out.colors = 256;
        return;
    }
    const int entries = 1 << (h.bits * h.planes);
    const uint8_t* e = data + 16;
    if (entries == 2 && std::memcmp(e, e + 3, 3) == 0) {
        greyPalette(out.palette, 1);
    } else {
        for (int i = 0; i < std::min(entries, 16); ++i)
            out.palette[i] = RgbQuad { e[3 * i + 2], e[3 * i + 1], e[3 * i], 0 };
    }
    out.colors = entries;
}

// One decoded line (all planes) into the natural row.
void convertLine(const PcxHeader& h, const uint8_t* line, int32_t width, std::vector<uint8_t>& indices, uint8_t* to)
{
    const size_t plane = h.lineBytes;
    if (h.planes == 1 && (h.bits == 1 || h.bits == 4 || h.bits == 8)) {
        std::memcpy(to, line, (size_t(width) * h.bits + 7) / 8);
        return;
    }
    if (h.bits == 8) {  // three or four planes of 8 bits: R, G, B (A)
        for (int32_t x = 0; x < width; ++x, to += 3) {
            to[0] = line[2 * plane + size_t(x)];
            to[1] = line[plane + size_t(x)];
            to[2] = line[size_t(x)];
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        uint32_t v = 0;
        if (h.bits == 2)
            v = (line[size_t(x) >> 2] >> (6 - 2 * (x & 3))) & 3;
        else
            for (uint32_t p = 0; p < h.planes; ++p)
                v |= uint32_t((line[p * plane + (size_t(x) >> 3)] >> (7 - (x & 7))) & 1) << p;
        indices[size_t(x)] = uint8_t(v);
    }
    packRow(indices.data(), 4, width, to);
}

void pcxPutLe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Runs of up to 63 bytes within one plane line; a byte that looks like a
// count goes out as a run of one.
void encodeRuns(const uint8_t* line, size_t n, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

// The 16-entry header palette: black and white for a one-plane 1-bit
// picture, the bitmap's own entries for up to 16 colours, none above.
std::vector<uint8_t> header(const KitBitmap& bmp, uint32_t bits, uint32_t planes, uint32_t lineBytes)
{
    std::vector<uint8_t> h;
    h.reserve(128);
    h.insert(h.end(), { 0x0A, 5, 1, uint8_t(bits) });  // version 3.0 and later, run-length coded
    pcxPutLe16(h, 0);
    pcxPutLe16(h, 0);
    pcxPutLe16(h, uint32_t(bmp.width - 1));
    pcxPutLe16(h, uint32_t(bmp.height - 1));
    pcxPutLe16(h, uint32_t(std::clamp(bmp.xResolution, 0, 0xFFFF)));
    pcxPutLe16(h, uint32_t(std::clamp(bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution, 0, 0xFFFF)));
    const bool mono = bits * planes == 1;
    const int entries = mono ? 2 : bits * planes <= 4 ? 1 << bmp.bitsPerPixel : 0;
    for (int i = 0; i < 16; ++i) {
        const uint8_t level = i == 1 ? 255 : 0;
        const RgbQuad q = mono ? RgbQuad { level, level, level, 0 } : i < entries ? bmp.palette[i] : RgbQuad {};
        h.insert(h.end(), { q.red, q.green, q.blue });
    }
    h.push_back(0);
    h.push_back(uint8_t(planes));
    pcxPutLe16(h, lineBytes);
    pcxPutLe16(h, 1);  // colour palette
    h.resize(128, 0);
    return h;
}

} // namespace

bool pcxLoads(const uint8_t* data, size_t size)
{
    return size >= 128 && supported(readPcxHeader(data));
}

int pcxLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    if (size < 128)
        return ErrorFile;
    const PcxHeader h = readPcxHeader(data);
    if (!supported(h) || h.width != sniff.info.width || h.height != sniff.info.height)
        return ErrorFormat;
    const int bpp = pcxNaturalBpp(h);
    RowCollector collector;
    KitBitmap result;
    const int rc = collector.begin(h.width, h.height, bpp, rect, result);
    if (rc != Success)
        return rc;
    // Files from version 3.0 on end an 8-bit picture with its palette: one
    // that lacks it was cut short.
    const bool paletteAtEnd = size >= 128 + 769 && data[size - 769] == 0x0C;
    if (bpp == 8 && data[1] >= 5 && !paletteAtEnd)
        return ErrorFile;
    if (bpp <= 8)
        setPcxPalette(data, size, h, bpp, result);
    result.xResolution = int32_t(pcxLe16(data + 12));
    result.yResolution = int32_t(pcxLe16(data + 14));
    std::vector<uint8_t> line(size_t(h.lineBytes) * h.planes), indices(size_t(h.width));
    RunSource<PcxRun> source(data, size, 128, h.encoding == 1);
    for (int32_t y = 0; y < h.height; ++y) {
        if (!source.take(line.data(), line.size()))
            return ErrorFile;
        uint8_t* to = collector.rowFor(y);
        if (!to)
            continue;
        convertLine(h, line.data(), h.width, indices, to);
        collector.put(y);
        if (collector.complete(y))
            break;
    }
    out = std::move(result);
    return Success;
}

int pcxSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    if (bmp.width > 0x10000 || bmp.height > 0x10000)
        return ErrorBadArgument;
    const bool colour = bpp > 8;
    // Readers show a one-plane 1-bit picture in black (0) and white (1),
    // whatever its header palette says: two other colours go out in four
    // planes, as 4-bit pictures do.
    bool whiteFirst = false;
    const bool mono = bpp == 1 && blackAndWhite(bmp, whiteFirst);
    const bool planar = bpp == 4 || (bpp == 1 && !mono);
    const uint32_t bits = colour || bpp == 8 ? 8 : 1;
    const uint32_t planes = colour ? 3 : planar ? 4 : 1;
    const uint32_t lineBytes = uint32_t(((size_t(bmp.width) * bits + 7) / 8 + 1) & ~size_t(1));  // even
    if (lineBytes > 0xFFFF)
        return ErrorBadArgument;
    BlockWriter writer(out);
    const std::vector<uint8_t> head = header(bmp, bits, planes, lineBytes);
    writer.put(head.data(), head.size());
    std::vector<uint8_t> indices(static_cast<size_t>(bmp.width)), plane(lineBytes), coded;
    BgrRows colours(bmp);
    const size_t used = (size_t(bmp.width) * bits + 7) / 8;
    for (int32_t y = 0; y < bmp.height && writer.ok(); ++y) {
        coded.clear();
        if (colour) {
            const uint8_t* bgr = colours.row(y);
            for (int c = 2; c >= 0; --c) {  // red, green, blue planes
                std::fill(plane.begin(), plane.end(), 0);
                for (int32_t x = 0; x < bmp.width; ++x)
                    plane[size_t(x)] = bgr[size_t(x) * 3 + size_t(c)];
                encodeRuns(plane.data(), plane.size(), coded);
            }
        } else if (planar) {
            unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, indices.data());
            for (uint32_t p = 0; p < planes; ++p) {
                std::fill(plane.begin(), plane.end(), 0);
                for (int32_t x = 0; x < bmp.width; ++x)
                    if ((indices[size_t(x)] >> p) & 1)
                        plane[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
                encodeRuns(plane.data(), plane.size(), coded);
            }
        } else {
            std::fill(plane.begin(), plane.end(), 0);
            std::memcpy(plane.data(), bmp.row(y), used);
            if (mono && whiteFirst) {  // a set bit is white
                for (size_t i = 0; i < used; ++i)
                    plane[i] = uint8_t(~plane[i]);
                if (bmp.width % 8)
                    plane[used - 1] &= uint8_t(0xFF << (8 - bmp.width % 8));
            }
            encodeRuns(plane.data(), plane.size(), coded);
        }
        writer.put(coded.data(), coded.size());
    }
    if (bpp == 8) {
        std::vector<uint8_t> table { 0x0C };
        for (int i = 0; i < 256; ++i)
            table.insert(table.end(), { bmp.palette[i].red, bmp.palette[i].green, bmp.palette[i].blue });
        writer.put(table.data(), table.size());
    }
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
