// Windows and OS/2 bitmaps with plain or bit-field rows, read and written
// here; run-length files go to GraphicsMagick.
//
// Bit-field channels of any width are scaled to the full 0-255 range (five
// bits of 31 give 255), palette files keep their indices and palette.
// Written files carry the 40-byte header, every palette entry and the
// resolution.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

// Both readers assemble the value byte by byte, so neither alignment nor the machine's byte order
// matters. They check no bounds; the caller makes sure the bytes are there.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

enum Compression : uint32_t { Plain = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// One channel of a bit-field pixel: its position and a table from its value
// to 0-255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    std::vector<uint8_t> levels;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An absent channel must stop here: countr_zero gives 32 for a zero mask, and shifting a
        // 32-bit value by 32 is undefined.
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        const uint32_t top = mask >> shift;
        // A mask with holes counts as its whole span.
        const uint32_t span = uint32_t((uint64_t(1) << std::bit_width(top)) - 1);
        // The table stops at 65536 entries, which also keeps the + 1 from wrapping for a 32-bit
        // span. Wider channels are computed per pixel in operator().
        const uint32_t entries = std::min<uint32_t>(span, 0xFFFF) + 1;
        levels.resize(entries);
        // Adding half the span rounds to nearest. For mask 0x7C00 the shift is 10 and the span 31,
        // so value 16 gives (4080 + 15) / 31 = 132 and value 31 gives 255.
        for (uint32_t v = 0; v < entries; ++v)
            levels[v] = uint8_t((uint64_t(v) * 255 + span / 2) / span);
        wide_ = span > 0xFFFF;
        span_ = span;
    }

    uint8_t operator()(uint32_t pixel) const
    {
        // Without a mask the table is empty, so indexing it would read out of bounds.
        if (mask == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        return wide_ ? uint8_t((uint64_t(v) * 255 + span_ / 2) / span_) : levels[v];
    }

private:
    bool wide_ = false;
    uint32_t span_ = 1;
};

struct Header {
    int32_t width = 0, height = 0;
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = Plain;
    size_t headerSize = 0;
    // In the order red, green, blue; they stay zero for depths that use no masks.
    uint32_t masks[3] {};
    size_t pixelsAt = 0;
    size_t paletteAt = 0;
    size_t paletteEntrySize = 4;
    int paletteEntries = 0;
};

bool readHeader(const uint8_t* data, size_t size, Header& h)
{
    // 26 bytes are the 14-byte file header plus the smallest information header of 12.
    if (size < 26)
        return false;
    h.headerSize = le32(data + 14);
    // The subtraction cannot wrap after the check above. Once this passes, every field read inside
    // the information header lies in the data.
    if (h.headerSize < 12 || h.headerSize > size - 14)
        return false;
    const uint8_t* info = data + 14;
    if (h.headerSize == 12) {
        h.width = int32_t(le16(info + 4));
        h.height = int32_t(le16(info + 6));
        h.bpp = int(le16(info + 10));
        h.paletteEntrySize = 3;
    } else {
        if (h.headerSize < 40)
            return false;
        h.width = int32_t(le32(info + 4));
        const int32_t height = int32_t(le32(info + 8));
        // A negative height marks rows stored top to bottom. INT32_MIN has no positive
        // counterpart, so it becomes 0 rather than overflowing in abs.
        h.topDown = height < 0;
        h.height = height == INT32_MIN ? 0 : std::abs(height);
        h.bpp = int(le16(info + 14));
        h.compression = le32(info + 16);
        const uint32_t used = le32(info + 32);
        // Zero or an excessive count means the full palette: at 4 bits, 10 stays 10, while 0 or
        // 200 gives 16. The count therefore never exceeds 256.
        if (h.bpp <= 8)
            h.paletteEntries = used > 0 && used < (1u << h.bpp) ? int(used) : 1 << h.bpp;
    }
    if (h.bpp <= 8 && h.headerSize == 12)
        h.paletteEntries = 1 << h.bpp;
    h.paletteAt = 14 + h.headerSize;
    if (h.compression == BitFields || h.compression == AlphaBitFields) {
        // Masks follow a 40-byte header, and lie inside the larger ones.
        const size_t at = h.headerSize == 40 ? h.paletteAt : 14 + 40;
        if (at + 12 > size)
            return false;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = le32(data + at + 4 * size_t(i));
        // The palette begins after the masks, and the alpha form stores a fourth mask, which is
        // skipped and not used.
        if (h.headerSize == 40)
            h.paletteAt += h.compression == AlphaBitFields ? 16 : 12;
    } else if (h.bpp == 16) {
        // Plain 16-bit pixels hold five bits a channel, with the top bit unused.
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.bpp == 32) {
        h.masks[0] = 0x00FF0000;
        h.masks[1] = 0x0000FF00;
        h.masks[2] = 0x000000FF;
    }
    h.pixelsAt = le32(data + 10);
    return true;
}

bool plainRows(const Header& h)
{
    const bool depthOk = h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32;
    const bool fields = h.compression == BitFields || h.compression == AlphaBitFields;
    return depthOk && (h.compression == Plain || (fields && (h.bpp == 16 || h.bpp == 32)));
}

// Appends the low bytes of v, lowest first: 0x1234 in 2 bytes becomes 34 12.
void putLe(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

bool bmpLoads(const uint8_t* data, size_t size)
{
    Header h;
    return readHeader(data, size, h) && plainRows(h);
}

int bmpLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    Header h;
    // The header is parsed afresh, and its size must match the one in sniff, since that is the
    // size the earlier header check dealt with.
    if (!readHeader(data, size, h) || !plainRows(h) || h.width != sniff.info.width || h.height != sniff.info.height)
        return ErrorFormat;
    const size_t stride = size_t(bytesPerLineFor(h.width, h.bpp));
    // The offset is tested first so that size - pixelsAt cannot wrap. After this every row,
    // padding included, can be read without further checks.
    if (h.pixelsAt > size || stride * size_t(h.height) > size - h.pixelsAt)
        return ErrorFile;
    if (h.bpp <= 8 && h.paletteAt + size_t(h.paletteEntries) * h.paletteEntrySize > size)
        return ErrorFile;
    const int natural = h.bpp <= 8 ? h.bpp : 24;
    RowCollector collector;
    KitBitmap result;
    // Decoding goes into a local bitmap, so out keeps its contents on every error return.
    int rc = collector.begin(h.width, h.height, natural, rect, result);
    if (rc != Success)
        return rc;
    // Runs zero times above 8 bits, where paletteEntries stays 0. The file stores blue, green,
    // red, and a fourth byte, if present, is dropped.
    for (int i = 0; i < h.paletteEntries; ++i) {
        const uint8_t* e = data + h.paletteAt + size_t(i) * h.paletteEntrySize;
        result.palette[i] = RgbQuad { e[0], e[1], e[2], 0 };
    }
    result.colors = h.paletteEntries;
    result.xResolution = sniff.info.xResolution;
    result.yResolution = sniff.info.yResolution;
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    // Only the pixel bytes of a row are copied, not its padding: 5 pixels at 24 bits take 15
    // bytes.
    const size_t rowBytes = (size_t(h.width) * h.bpp + 7) / 8;
    const LoadRect& r = collector.rect();
    // The collector expects rows top to bottom, so y counts up in picture order whatever the
    // file's order.
    for (int32_t y = r.row; y < r.row + r.height; ++y) {
        // In a bottom-up file of 100 rows, picture row 0 is stored row 99.
        const uint8_t* in = data + h.pixelsAt + size_t(h.topDown ? y : h.height - 1 - y) * stride;
        // No null check is needed because the loop visits wanted rows only. The whole row is
        // filled even for a narrower rectangle; put() then takes the part needed.
        uint8_t* to = collector.rowFor(y);
        if (h.bpp <= 8 || (h.bpp == 24 && h.compression == Plain)) {
            std::memcpy(to, in, rowBytes);
        } else if (h.bpp == 16) {
            for (int32_t x = 0; x < h.width; ++x, to += 3) {
                const uint32_t v = le16(in + 2 * size_t(x));
                to[0] = blue(v);
                to[1] = green(v);
                to[2] = red(v);
            }
        } else {
            // Only 32-bit pixels get here, as plainRows refuses bit fields at 24 bits. Bits
            // outside the three masks are ignored.
            for (int32_t x = 0; x < h.width; ++x, to += 3) {
                const uint32_t v = le32(in + 4 * size_t(x));
                to[0] = blue(v);
                to[1] = green(v);
                to[2] = red(v);
            }
        }
        collector.put(y);
    }
    out = std::move(result);
    return Success;
}

int bmpSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    // Indices are written unchanged, so a palette depth must equal the bitmap's own; 24 bits
    // accepts any bitmap through BgrRows.
    const bool palette = bpp <= 8;
    if ((palette && bpp != bmp.bitsPerPixel) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24))
        return ErrorBadArgument;
    const uint64_t stride = uint64_t(bytesPerLineFor(bmp.width, bpp));
    const uint32_t entries = palette ? 1u << bpp : 0;
    // Pixels start after both headers and the palette: 54 + 256 * 4 = 1078 at 8 bits, 54 at 24.
    const uint64_t offset = 14 + 40 + uint64_t(entries) * 4;
    const uint64_t imageBytes = stride * uint64_t(bmp.height);
    if (offset + imageBytes > 0xFFFFFFFFu)
        return ErrorBadArgument;  // beyond what the header's sizes hold
    std::vector<uint8_t> head;
    head.reserve(size_t(offset));
    head.push_back('B');
    head.push_back('M');
    putLe(head, uint32_t(offset + imageBytes), 4);
    putLe(head, 0, 4);
    putLe(head, uint32_t(offset), 4);
    putLe(head, 40, 4);
    putLe(head, uint32_t(bmp.width), 4);
    putLe(head, uint32_t(bmp.height), 4);  // bottom-up
    putLe(head, 1, 2);
    putLe(head, uint32_t(bpp), 2);
    putLe(head, Plain, 4);
    putLe(head, uint32_t(imageBytes), 4);
    // An inch is 0.0254 metres, so 96 dots per inch become 3780 per metre; zero or less writes 0,
    // meaning none.
    const auto perMetre = [](int32_t dpi) { return uint32_t(dpi > 0 ? int64_t(dpi / 0.0254 + 0.5) : 0); };
    putLe(head, perMetre(bmp.xResolution), 4);
    // A missing vertical resolution takes the horizontal one.
    putLe(head, perMetre(bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution), 4);
    putLe(head, 0, 4);  // colours used: all of them
    putLe(head, 0, 4);
    for (uint32_t i = 0; i < entries; ++i) {
        const RgbQuad& q = bmp.palette[i];
        head.insert(head.end(), { q.blue, q.green, q.red, 0 });
    }
    BlockWriter writer(out);
    writer.put(head.data(), head.size());
    BgrRows rows(bmp);
    // Zeroed once: each row overwrites only the first used bytes, so the padding stays zero.
    std::vector<uint8_t> padded(static_cast<size_t>(stride), 0);
    const size_t used = palette ? (size_t(bmp.width) * bpp + 7) / 8 : size_t(bmp.width) * 3;
    // The positive height written above promises bottom-up rows, so the last row goes first. The
    // loop ends early once a write has failed.
    for (int32_t y = bmp.height - 1; y >= 0 && writer.ok(); --y) {
        std::memcpy(padded.data(), palette ? bmp.row(y) : rows.row(y), used);
        writer.put(padded.data(), padded.size());
    }
    // The writer buffers its output, so success is known only after the remaining bytes have been
    // flushed.
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
