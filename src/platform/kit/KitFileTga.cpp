// Targa: palette, full-colour and grey pictures, plain or run-length coded,
// in either row order, read here; palette bitmaps written as 8-bit palette
// files (the format holds no fewer bits), others as 24-bit colour, rows top
// down.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

uint32_t tgaLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

struct TgaHeader {
    uint32_t idLength, mapType, type, mapFirst, mapLength, mapBits, depth, descriptor;
    int32_t width, height;
};

TgaHeader readTgaHeader(const uint8_t* d)
{
    return TgaHeader { d[0], d[1], d[2], tgaLe16(d + 3), tgaLe16(d + 5), d[7], d[16], d[17], int32_t(tgaLe16(d + 12)),
        int32_t(tgaLe16(d + 14)) };
}

// The low three bits of the type give the kind: 1 palette, 2 colour, 3 grey. Bit 3 marks
// run-length packets and is left to tgaLoad(), so type 10 passes here as kind 2. Depths accepted
// here also bound a pixel to four bytes, which Unpacker's pixel buffer relies on.
bool tgaSupported(const TgaHeader& h)
{
    const uint32_t kind = h.type & 7;
    if (kind == 1)
        return h.mapType == 1 && h.depth == 8 && (h.mapBits == 15 || h.mapBits == 16 || h.mapBits == 24 || h.mapBits == 32);
    if (kind == 2)
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    if (kind == 3)
        return h.depth == 8 || h.depth == 16;
    return false;
}

// Scales 0..31 to 0..255, rounded to the nearest: 31 gives 255, 16 gives (4080 + 15) / 31 = 132.
uint8_t five(uint32_t v) { return uint8_t((v * 255 + 15) / 31); }

// A 15- or 16-bit pixel (A RRRRR GGGGG BBBBB, little-endian) as B, G, R.
void from16(const uint8_t* p, uint8_t* to)
{
    const uint32_t v = tgaLe16(p);
    to[0] = five(v & 31);
    to[1] = five((v >> 5) & 31);
    to[2] = five((v >> 10) & 31);
}

// Run-length packets over the whole picture: a packet may run on into the
// next row.
class Unpacker {
public:
    Unpacker(const uint8_t* data, size_t size, size_t at, size_t pixelBytes, bool runs)
        : data_(data), size_(size), at_(at), bytes_(pixelBytes), runs_(runs)
    {
    }

    // The next n pixels into out; false when the data end first.
    bool take(uint8_t* out, size_t n)
    {
        // Without packets the pixels lie back to back. The length is compared with what remains,
        // not added to at_, so the test cannot overflow.
        if (!runs_) {
            const size_t want = n * bytes_;
            if (at_ > size_ || want > size_ - at_)
                return false;
            std::memcpy(out, data_ + at_, want);
            at_ += want;
            return true;
        }
        // left_ and repeat_ outlive the call, because a packet need not end with the row. With
        // rows of 10 pixels, a packet of 16 fills the first row and leaves left_ at 6 for the next
        // call, which uses those up before it reads another packet byte.
        while (n > 0) {
            if (left_ == 0) {
                if (at_ >= size_)
                    return false;
                const uint8_t packet = data_[at_++];
                repeat_ = (packet & 0x80) != 0;
                // The low seven bits hold the count less one: 0x83 is one pixel repeated 4 times,
                // 0x03 is 4 pixels stored one by one.
                left_ = size_t(packet & 0x7F) + 1;
                if (repeat_) {
                    if (bytes_ > size_ - std::min(at_, size_))
                        return false;
                    // The repeated pixel is kept aside, since the run may be continued by a later
                    // call when at_ has already moved past it.
                    std::memcpy(pixel_, data_ + at_, bytes_);
                    at_ += bytes_;
                }
            }
            const size_t count = std::min(left_, n);
            if (repeat_) {
                for (size_t i = 0; i < count; ++i, out += bytes_)
                    std::memcpy(out, pixel_, bytes_);
            } else {
                const size_t want = count * bytes_;
                if (at_ > size_ || want > size_ - at_)
                    return false;
                std::memcpy(out, data_ + at_, want);
                at_ += want;
                out += want;
            }
            left_ -= count;
            n -= count;
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    size_t bytes_;
    bool runs_;
    size_t left_ = 0;
    bool repeat_ = false;
    uint8_t pixel_[4] {};
};

// Fills the palette from mapFirst on, so that stored pixel values index it directly. The caller
// must have checked that the whole map lies inside the data.
void readColourMap(const uint8_t* map, const TgaHeader& h, KitBitmap& out)
{
    const size_t entryBytes = (h.mapBits + 7) / 8;
    // Pixels are 8-bit indices, so entries from 256 on cannot be reached and are dropped.
    for (uint32_t i = 0; i < h.mapLength && h.mapFirst + i < 256; ++i) {
        const uint8_t* e = map + size_t(i) * entryBytes;
        uint8_t bgr[3];
        if (h.mapBits <= 16)
            from16(e, bgr);
        else
            std::memcpy(bgr, e, 3);
        out.palette[h.mapFirst + i] = RgbQuad { bgr[0], bgr[1], bgr[2], 0 };
    }
    // Counts from entry 0, including the gap below mapFirst: a map of 16 entries starting at 16
    // gives 32 colours.
    out.colors = int32_t(std::min<uint32_t>(h.mapFirst + h.mapLength, 256));
}

void tgaPutLe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

} // namespace

bool tgaLoads(const uint8_t* data, size_t size)
{
    return size >= 18 && tgaSupported(readTgaHeader(data));
}

// Checks the header against the sniffed size, sets up the palette, then passes stored rows through
// Unpacker to the collector. The out bitmap is assigned at the very end, so a failed load leaves
// it as it was.
int tgaLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    if (size < 18)
        return ErrorFile;
    const TgaHeader h = readTgaHeader(data);
    if (!tgaSupported(h) || h.width != sniff.info.width || h.height != sniff.info.height)
        return ErrorFormat;
    const uint32_t kind = h.type & 7;
    // A full-colour or grey file may carry a map too; its bytes are counted here so that the
    // pixels are still found behind it.
    const size_t mapBytes = h.mapType == 1 ? size_t(h.mapLength) * ((h.mapBits + 7) / 8) : 0;
    const size_t pixelsAt = 18 + size_t(h.idLength) + mapBytes;
    if (pixelsAt > size)
        return ErrorFile;
    const int natural = kind == 2 ? 24 : 8;
    RowCollector collector;
    KitBitmap result;
    const int rc = collector.begin(h.width, h.height, natural, rect, result);
    if (rc != Success)
        return rc;
    if (kind == 1)
        readColourMap(data + 18 + h.idLength, h, result);
    else if (kind == 3) {
        greyPalette(result.palette, 8);
        result.colors = 256;
    }
    // Rounded up to whole bytes: 15-bit pixels take 2.
    const size_t pixelBytes = (h.depth + 7) / 8;
    Unpacker pixels(data, size, pixelsAt, pixelBytes, (h.type & 8) != 0);
    std::vector<uint8_t> stored(size_t(h.width) * pixelBytes);
    const bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    // Stored rows run from one edge to the other; only the wanted ones are kept.
    for (int32_t k = 0; k < h.height; ++k) {
        // Rows outside the rectangle are unpacked as well, because the start of a row in packed
        // data is known only after the rows before it.
        if (!pixels.take(stored.data(), size_t(h.width)))
            return ErrorFile;
        // In a bottom-up file of 10 rows, stored row 0 is picture row 9.
        const int32_t y = topDown ? k : h.height - 1 - k;
        uint8_t* to = collector.rowFor(y);
        if (!to)
            continue;
        for (int32_t x = 0; x < h.width; ++x) {
            const uint8_t* p = stored.data() + size_t(rightToLeft ? h.width - 1 - x : x) * pixelBytes;
            // An index or a grey level; of a 16-bit grey pixel the second byte is dropped.
            if (natural == 8)
                to[x] = p[0];
            else if (pixelBytes == 2)
                from16(p, to + size_t(x) * 3);
            else
                std::memcpy(to + size_t(x) * 3, p, 3);
        }
        collector.put(y);
        // Bottom-up rows arrive with y falling, so the early stop is kept to top-down files; the
        // others are read to their last stored row.
        if (topDown && collector.complete(y))
            break;
    }
    out = std::move(result);
    return Success;
}

int tgaSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    // Width and height are 16-bit fields in the header.
    if (bmp.width > 0xFFFF || bmp.height > 0xFFFF)
        return ErrorBadArgument;
    const bool palette = bpp <= 8;
    std::vector<uint8_t> head { 0, uint8_t(palette ? 1 : 0), uint8_t(palette ? 1 : 2) };
    // The whole palette of the bitmap's depth is written, 16 entries for 4 bits, although the
    // indices themselves are widened to 8 bits.
    const uint32_t entries = palette ? 1u << bmp.bitsPerPixel : 0;
    tgaPutLe16(head, 0);
    tgaPutLe16(head, entries);
    head.push_back(palette ? 24 : 0);
    tgaPutLe16(head, 0);
    tgaPutLe16(head, 0);
    tgaPutLe16(head, uint32_t(bmp.width));
    tgaPutLe16(head, uint32_t(bmp.height));
    head.push_back(palette ? 8 : 24);
    // The same descriptor bit that tgaLoad() tests for top-down order.
    head.push_back(0x20);  // rows top down
    for (uint32_t i = 0; i < entries; ++i)
        head.insert(head.end(), { bmp.palette[i].blue, bmp.palette[i].green, bmp.palette[i].red });
    BlockWriter writer(out);
    writer.put(head.data(), head.size());
    BgrRows rows(bmp);
    // One byte per pixel, the form the 8-bit file stores; left empty for colour, where BgrRows
    // supplies rows already in the file's B, G, R order.
    std::vector<uint8_t> indices(palette ? size_t(bmp.width) : 0);
    for (int32_t y = 0; y < bmp.height && writer.ok(); ++y) {
        if (palette) {
            unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, indices.data());
            writer.put(indices.data(), indices.size());
        } else {
            writer.put(rows.row(y), size_t(bmp.width) * 3);
        }
    }
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
