// Sun raster: 1-, 8-, 24- and 32-bit pictures, plain or run-length coded,
// read here; black-and-white 1-bit bitmaps, palette bitmaps as 8 bits with
// a map of their colours, and colours written here, uncompressed.
//
// A two-entry colour map of a 1-bit picture is read as GraphicsMagick reads
// it: a set bit shows the first entry (without a map a set bit is black).
// Readers differ there, so the writer gives a 1-bit picture no map: black
// and white go out as bits, other two colours as 8-bit indices over a
// two-entry map.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

enum Type : uint32_t { Old = 0, Standard = 1, RunLength = 2, RgbOrder = 3 };

struct SunHeader {
    int32_t width, height;
    uint32_t depth, length, type, mapType, mapLength;
};

SunHeader readSunHeader(const uint8_t* d)
{
    return SunHeader { int32_t(be32(d + 4)), int32_t(be32(d + 8)), be32(d + 12), be32(d + 16), be32(d + 20),
        be32(d + 24), be32(d + 28) };
}

bool sunSupported(const SunHeader& h)
{
    const bool depthOk = h.depth == 1 || h.depth == 8 || h.depth == 24 || h.depth == 32;
    const bool mapOk = h.mapType == 0 || (h.mapType == 1 && h.mapLength % 3 == 0 && h.mapLength <= 768);
    return depthOk && mapOk && h.type <= RgbOrder && h.width > 0 && h.height > 0;
}

// Run-length coded bytes: 0x80 n v is n + 1 copies of v, 0x80 0 a single 0x80.
struct SunRun {
    bool operator()(const uint8_t* data, size_t size, size_t& at, size_t& count, uint8_t& value) const
    {
        const uint8_t c = data[at++];
        value = c;
        count = 1;
        if (c == 0x80) {
            if (at >= size)
                return false;
            const uint8_t n = data[at++];
            if (n != 0) {
                if (at >= size)
                    return false;
                count = size_t(n) + 1;
                value = data[at++];
            }
        }
        return true;
    }
};

void putBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// Entries of the colour map of an 8-bit picture: the bitmap's colours when
// it says how many and every pixel is one of them, else all its depth holds.
uint32_t mapEntries(const KitBitmap& bmp)
{
    const uint32_t all = 1u << std::min<int>(bmp.bitsPerPixel, 8);
    if (bmp.colors <= 0 || uint32_t(bmp.colors) >= all)
        return all;
    std::vector<uint8_t> indices(size_t(bmp.width));
    for (int32_t y = 0; y < bmp.height; ++y) {
        unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, indices.data());
        if (*std::max_element(indices.begin(), indices.end()) >= bmp.colors)
            return all;
    }
    return uint32_t(bmp.colors);
}

} // namespace

bool sunLoads(const uint8_t* data, size_t size)
{
    return size >= 32 && sunSupported(readSunHeader(data));
}

int sunLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    if (size < 32)
        return ErrorFile;
    const SunHeader h = readSunHeader(data);
    if (!sunSupported(h) || h.width != sniff.info.width || h.height != sniff.info.height)
        return ErrorFormat;
    const size_t pixelsAt = 32 + size_t(h.mapLength);
    if (pixelsAt > size)
        return ErrorFile;
    const int natural = h.depth <= 8 ? int(h.depth) : 24;
    RowCollector collector;
    KitBitmap result;
    const int rc = collector.begin(h.width, h.height, natural, rect, result);
    if (rc != Success)
        return rc;
    const uint32_t entries = h.mapLength / 3;
    const uint8_t* map = data + 32;
    if (natural <= 8) {
        if (entries > 0) {
            for (uint32_t i = 0; i < entries; ++i)
                result.palette[i] = RgbQuad { map[2 * entries + i], map[entries + i], map[i], 0 };
            result.colors = int32_t(entries);
        } else {
            greyPalette(result.palette, natural);
            result.colors = 1 << natural;
        }
    }
    const size_t stored = ((size_t(h.width) * h.depth + 15) / 16) * 2;
    std::vector<uint8_t> row(stored);
    RunSource<SunRun> source(data, size, pixelsAt, h.type == RunLength);
    const bool rgb = h.type == RgbOrder;
    const size_t step = h.depth / 8;
    for (int32_t y = 0; y < h.height; ++y) {
        if (!source.take(row.data(), stored))
            return ErrorFile;
        uint8_t* to = collector.rowFor(y);
        if (!to)
            continue;
        if (h.depth == 1) {
            // A set bit is the first entry (black without a map).
            for (size_t i = 0; i < (size_t(h.width) + 7) / 8; ++i)
                to[i] = uint8_t(~row[i]);
        } else if (h.depth == 8) {
            std::memcpy(to, row.data(), size_t(h.width));
        } else {
            // 32 bits carry a pad byte first.
            const uint8_t* p = row.data() + (h.depth == 32 ? 1 : 0);
            for (int32_t x = 0; x < h.width; ++x, p += step, to += 3) {
                to[0] = rgb ? p[2] : p[0];
                to[1] = p[1];
                to[2] = rgb ? p[0] : p[2];
            }
        }
        collector.put(y);
        if (collector.complete(y))
            break;
    }
    out = std::move(result);
    return Success;
}

int sunSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    bool whiteFirst = false;
    // Readers agree on a 1-bit picture without a colour map only (a set bit
    // is black); they differ on which entry of a two-entry map a set bit
    // shows. So two other colours go out as indices over their map.
    const bool mono = bpp == 1 && bmp.bitsPerPixel == 1 && blackAndWhite(bmp, whiteFirst);
    const uint32_t depth = mono ? 1 : bpp <= 8 ? 8 : 24;
    const size_t rowBytes = ((size_t(bmp.width) * depth + 15) / 16) * 2;
    const uint64_t length = uint64_t(rowBytes) * uint64_t(bmp.height);
    if (length > 0xFFFFFFFFu)
        return ErrorBadArgument;
    const uint32_t entries = depth == 8 ? mapEntries(bmp) : 0;
    std::vector<uint8_t> head;
    putBe32(head, 0x59A66A95);
    putBe32(head, uint32_t(bmp.width));
    putBe32(head, uint32_t(bmp.height));
    putBe32(head, depth);
    putBe32(head, uint32_t(length));
    putBe32(head, Standard);
    putBe32(head, entries ? 1 : 0);  // colour map of equal red, green and blue parts
    putBe32(head, entries * 3);
    for (const int part : { 2, 1, 0 })  // reds, greens, blues
        for (uint32_t i = 0; i < entries; ++i)
            head.push_back(part == 2 ? bmp.palette[i].red : part == 1 ? bmp.palette[i].green : bmp.palette[i].blue);
    BlockWriter writer(out);
    writer.put(head.data(), head.size());
    std::vector<uint8_t> row(rowBytes, 0);
    BgrRows colours(bmp);
    const size_t used = (size_t(bmp.width) * depth + 7) / 8;
    for (int32_t y = 0; y < bmp.height && writer.ok(); ++y) {
        const uint8_t* in = bmp.row(y);
        if (depth == 1) {
            // A set bit is black: the index of black set, white clear.
            for (size_t i = 0; i < used; ++i)
                row[i] = whiteFirst ? in[i] : uint8_t(~in[i]);
            if (bmp.width % 8)
                row[used - 1] &= uint8_t(0xFF << (8 - bmp.width % 8));
        } else if (depth == 8) {
            unpackRow(in, bmp.bitsPerPixel, bmp.width, row.data());
        } else {
            std::memcpy(row.data(), colours.row(y), used);
        }
        writer.put(row.data(), row.size());
    }
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
