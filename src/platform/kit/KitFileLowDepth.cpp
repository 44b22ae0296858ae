// PCX at 1 and 4 bits and Sun raster at 1 bit: both formats hold these
// depths, which GraphicsMagick writes only for black-and-white pictures.
//
// PCX keeps the colours in the 16-entry header palette: one plane of one bit,
// or four planes of one bit (bit p of an index in plane p). Sun raster keeps
// them in a two-entry colour map; as the readers of this format take it, a
// set bit shows the first entry, so index 0 is stored as a set bit.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

void putLe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void putBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// PCX run-length coding of one plane line: runs of up to 63 bytes, and any
// byte that looks like a run count written as a run of one.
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

std::vector<uint8_t> pcxHeader(const KitBitmap& bmp, uint32_t planes, uint32_t planeBytes)
{
    std::vector<uint8_t> h;
    h.reserve(128);
    h.push_back(0x0A);
    h.push_back(5);  // version 3.0 and later
    h.push_back(1);  // run-length coded
    h.push_back(1);  // bits per pixel and plane
    putLe16(h, 0);
    putLe16(h, 0);
    putLe16(h, uint32_t(bmp.width - 1));
    putLe16(h, uint32_t(bmp.height - 1));
    putLe16(h, uint32_t(std::clamp(bmp.xResolution, 0, 0xFFFF)));
    putLe16(h, uint32_t(std::clamp(bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution, 0, 0xFFFF)));
    for (int i = 0; i < 16; ++i) {
        const RgbQuad q = i < (1 << bmp.bitsPerPixel) ? bmp.palette[i] : RgbQuad {};
        h.insert(h.end(), { q.red, q.green, q.blue });
    }
    h.push_back(0);
    h.push_back(uint8_t(planes));
    putLe16(h, planeBytes);
    putLe16(h, 1);  // colour palette
    h.resize(128, 0);
    return h;
}

} // namespace

int pcxSave(const KitBitmap& bmp, QIODevice& out)
{
    const int bpp = bmp.bitsPerPixel;
    if ((bpp != 1 && bpp != 4) || bmp.width > 0x10000 || bmp.height > 0x10000)
        return ErrorBadArgument;
    const uint32_t planes = bpp == 1 ? 1 : 4;
    const uint32_t planeBytes = uint32_t(((bmp.width + 7) / 8 + 1) & ~1);  // even, as readers expect
    if (planeBytes > 0xFFFF)
        return ErrorBadArgument;
    BlockWriter writer(out);
    const std::vector<uint8_t> header = pcxHeader(bmp, planes, planeBytes);
    writer.put(header.data(), header.size());
    std::vector<uint8_t> indices(static_cast<size_t>(bmp.width));
    std::vector<uint8_t> plane(planeBytes);
    std::vector<uint8_t> coded;
    for (int32_t y = 0; y < bmp.height && writer.ok(); ++y) {
        coded.clear();
        if (bpp == 1) {
            std::fill(plane.begin(), plane.end(), 0);
            std::memcpy(plane.data(), bmp.row(y), size_t((bmp.width + 7) / 8));
            encodeRuns(plane.data(), plane.size(), coded);
        } else {
            unpackRow(bmp.row(y), 4, bmp.width, indices.data());
            for (uint32_t p = 0; p < planes; ++p) {
                std::fill(plane.begin(), plane.end(), 0);
                for (int32_t x = 0; x < bmp.width; ++x)
                    if ((indices[size_t(x)] >> p) & 1)
                        plane[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
                encodeRuns(plane.data(), plane.size(), coded);
            }
        }
        writer.put(coded.data(), coded.size());
    }
    return writer.flush() ? Success : ErrorFile;
}

int sunSave(const KitBitmap& bmp, QIODevice& out)
{
    if (bmp.bitsPerPixel != 1)
        return ErrorBadArgument;
    const size_t rowBytes = size_t((bmp.width + 15) / 16) * 2;
    const uint64_t length = uint64_t(rowBytes) * uint64_t(bmp.height);
    if (length > 0xFFFFFFFFu)
        return ErrorBadArgument;
    std::vector<uint8_t> header;
    putBe32(header, 0x59A66A95);
    putBe32(header, uint32_t(bmp.width));
    putBe32(header, uint32_t(bmp.height));
    putBe32(header, 1);
    putBe32(header, uint32_t(length));
    putBe32(header, 1);  // standard, not run-length coded
    putBe32(header, 1);  // colour map of equal red, green and blue parts
    putBe32(header, 6);
    header.insert(header.end(), { bmp.palette[0].red, bmp.palette[1].red, bmp.palette[0].green,
                                    bmp.palette[1].green, bmp.palette[0].blue, bmp.palette[1].blue });
    BlockWriter writer(out);
    writer.put(header.data(), header.size());
    std::vector<uint8_t> row(rowBytes, 0);
    const size_t used = size_t((bmp.width + 7) / 8);
    for (int32_t y = 0; y < bmp.height && writer.ok(); ++y) {
        const uint8_t* in = bmp.row(y);
        for (size_t i = 0; i < used; ++i)
            row[i] = uint8_t(~in[i]);
        if (bmp.width % 8)
            row[used - 1] &= uint8_t(0xFF << (8 - bmp.width % 8));
        writer.put(row.data(), row.size());
    }
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
