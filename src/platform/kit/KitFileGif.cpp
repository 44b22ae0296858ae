// GIF: the first frame at its own size, as indices with the frame's colour
// table (or the file's), read here; palette bitmaps written here with their
// whole palette. Full-colour bitmaps go to GraphicsMagick, which reduces
// them to a palette first.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

// GIF codes are at most 12 bits wide, so both the decoder's tables and the encoder's numbering
// stop at 2^12 = 4096 codes.
constexpr int MaxCodes = 4096;

// The place and shape of the first picture. `table` points into the caller's file bytes and owns
// nothing, so a Frame must not outlive them. Without a colour table `table` stays null and
// `tableBits` keeps its 8, which makes gifLoad choose an 8-bit grey result.
struct Frame {
    int32_t width = 0, height = 0;
    bool interlaced = false;
    const uint8_t* table = nullptr;  // R,G,B entries
    int entries = 0;
    int tableBits = 8;
    size_t dataAt = 0;  // the minimum code size byte
};

// Walks the blocks from the start of the file, skipping extensions until the first image
// descriptor. It returns false for an unknown block, the trailer or the end of the data, and may
// have filled part of f by then.
bool findFrame(const uint8_t* data, size_t size, Frame& f)
{
    if (size < 13)
        return false;
    const uint32_t screenFlags = data[10];
    size_t at = 13;
    // The low three bits hold the table's size less one: 7 means 8 bits, 256 entries and 768 bytes
    // to step over.
    if (screenFlags & 0x80) {
        f.tableBits = int(screenFlags & 7) + 1;
        f.entries = 1 << f.tableBits;
        f.table = data + at;
        at += size_t(3) * size_t(f.entries);
    }
    while (at < size) {
        if (data[at] == 0x2C) {
            // A descriptor takes 10 bytes and at least the code size byte must follow. The loop
            // condition keeps `at` below `size`, so the subtraction cannot wrap.
            if (size - at < 11)
                return false;
            const uint8_t* d = data + at;
            f.width = int32_t(d[5] | d[6] << 8);
            f.height = int32_t(d[7] | d[8] << 8);
            const uint32_t flags = d[9];
            f.interlaced = (flags & 0x40) != 0;
            at += 10;
            // A table of the frame's own replaces the file's table set above, bits and entry count
            // included.
            if (flags & 0x80) {
                f.tableBits = int(flags & 7) + 1;
                f.entries = 1 << f.tableBits;
                f.table = data + at;
                at += size_t(3) * size_t(f.entries);
            }
            f.dataAt = at;
            return at < size && f.width > 0 && f.height > 0;
        }
        if (data[at] != 0x21 || size - at < 2)
            return false;
        at += 2;
        // Each sub-block is a length byte and that many bytes, so a length of 4 moves on by 5. The
        // loop ends at the zero length byte, which the increment after it steps over. A length
        // running past the data just ends both loops.
        while (at < size && data[at] != 0)
            at += 1 + size_t(data[at]);
        ++at;
    }
    return false;
}

// Codes packed least significant bit first in sub-blocks of up to 255 bytes.
class CodeReader {
public:
    CodeReader(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}

    // -1 at the end of the data.
    int next(int bits)
    {
        // At most 11 bits are waiting when another byte is added, so the buffer never holds more
        // than 19 of its 32 bits. Codes may straddle sub-blocks, which is why the bits kept here
        // outlive a block while `left_` counts only the current one.
        while (count_ < bits) {
            if (left_ == 0) {
                if (at_ >= size_ || data_[at_] == 0)
                    return -1;
                left_ = data_[at_++];
            }
            if (at_ >= size_)
                return -1;
            buffer_ |= uint32_t(data_[at_++]) << count_;
            count_ += 8;
            --left_;
        }
        const int code = int(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return code;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    size_t left_ = 0;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

// Decodes exactly `total` indices into out; false for damaged or short data.
bool decodeLzw(const uint8_t* data, size_t size, size_t at, uint8_t* out, size_t total)
{
    if (at >= size)
        return false;
    const int minimum = data[at];
    if (minimum < 1 || minimum > 8)
        return false;
    // The codes below `clear` stand for single indices. With a minimum of 2 these are 0 to 3,
    // `clear` is 4, `end` is 5, and the first string defined gets code 6.
    const int clear = 1 << minimum, end = clear + 1;
    // Each string is kept as its last index and the code of the string before it. `first` and
    // `length` spare a walk along the prefixes when a string is extended or placed in the output.
    std::vector<uint16_t> prefix(MaxCodes);
    std::vector<uint8_t> suffix(MaxCodes), first(MaxCodes);
    std::vector<uint16_t> length(MaxCodes);
    for (int c = 0; c < clear; ++c) {
        prefix[size_t(c)] = 0;
        suffix[size_t(c)] = first[size_t(c)] = uint8_t(c);
        length[size_t(c)] = 1;
    }
    CodeReader codes(data, size, at + 1);
    int bits = minimum + 1, next = clear + 2, previous = -1;
    size_t written = 0;
    while (written < total) {
        const int code = codes.next(bits);
        if (code < 0)
            return false;
        if (code == clear) {
            bits = minimum + 1;
            next = clear + 2;
            // No string precedes the first code after a clear, so that code must be a single index
            // and defines nothing.
            previous = -1;
            continue;
        }
        if (code == end)
            return false;
        int entry = code;
        if (previous < 0) {
            if (code >= clear)
                return false;
        } else if (code < next) {
            // The new string is the previous one plus the first index of this one. A full table is
            // no error: its strings stay usable at 12 bits until the file sends a clear.
            if (next < MaxCodes) {
                prefix[size_t(next)] = uint16_t(previous);
                suffix[size_t(next)] = first[size_t(code)];
                first[size_t(next)] = first[size_t(previous)];
                length[size_t(next)] = uint16_t(length[size_t(previous)] + 1);
                ++next;
            }
        } else if (code == next && next < MaxCodes) {
            // The code being defined right now may already be used; its string is then the
            // previous one plus that string's own first index. With a minimum of 2, the codes 4,
            // 1, 6 give index 1 three times: 6 is not yet known and becomes 1, 1.
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = first[size_t(previous)];
            first[size_t(next)] = first[size_t(previous)];
            length[size_t(next)] = uint16_t(length[size_t(previous)] + 1);
            entry = next++;
        } else {
            return false;
        }
        // The string, written from its end back along the prefixes; what
        // would run past the picture is left out.
        const size_t n = length[size_t(entry)];
        size_t p = written + n;
        // With 8 of 10 indices written and a string of 4, p runs from 11 down to 8; 11 and 10 are
        // dropped, 9 and 8 are stored. The walk ends by length, not by a marker in `prefix`.
        for (int c = entry; p > written; c = prefix[size_t(c)]) {
            --p;
            if (p < total)
                out[p] = suffix[size_t(c)];
        }
        written = std::min(written + n, total);
        // The next code to be defined would no longer fit, so reading widens here: with 9 bits
        // this happens when `next` reaches 512. The width must change at the same code as in the
        // writer, or all later codes are misread.
        if (next == (1 << bits) && bits < 12)
            ++bits;
        previous = code;
    }
    return true;
}

// Row y of an interlaced picture is the k-th row stored.
std::vector<int32_t> storedOrder(int32_t height)
{
    std::vector<int32_t> rows;
    rows.reserve(size_t(height));
    // The four passes together visit each row once. For a height of 10 the stored order is 0, 8,
    // 4, 2, 6, 1, 3, 5, 7, 9.
    for (const auto& [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
        for (int32_t y = start; y < height; y += step)
            rows.push_back(y);
    std::vector<int32_t> order(static_cast<size_t>(height));
    // This inverts the list, so a picture row finds its place in the data: in the example above
    // row 4 is stored third, and order[4] is 2.
    for (size_t k = 0; k < rows.size(); ++k)
        order[size_t(rows[k])] = int32_t(k);
    return order;
}

// ---- writing ----------------------------------------------------------------------

class CodeWriter {
public:
    explicit CodeWriter(BlockWriter& out) : out_(out) {}
    // Fewer than 8 bits remain between calls, so a code of 12 bits brings the buffer to 19 at
    // most. The code must fit in `bits`, since higher bits would spill into the next code.
    void put(int code, int bits)
    {
        buffer_ |= uint32_t(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            byte(uint8_t(buffer_));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }
    void finish()
    {
        // The last byte is filled up with zero bits. The zero length byte that ends the sub-blocks
        // must come after the last block has been flushed.
        if (count_ > 0)
            byte(uint8_t(buffer_));
        if (fill_ > 0)
            flushBlock();
        const uint8_t terminator = 0;
        out_.put(&terminator, 1);
    }

private:
    void byte(uint8_t b)
    {
        // Slot 0 is kept for the length, so block and length go out in one call. Flushing at 255
        // keeps the length within its byte.
        block_[1 + fill_++] = b;
        if (fill_ == 255)
            flushBlock();
    }
    void flushBlock()
    {
        block_[0] = uint8_t(fill_);
        out_.put(block_, size_t(fill_) + 1);
        fill_ = 0;
    }

    BlockWriter& out_;
    uint32_t buffer_ = 0;
    int count_ = 0;
    uint8_t block_[256] {};
    int fill_ = 0;
};

// Codes of the string table by (prefix code, next index), open addressing.
class CodeTable {
public:
    CodeTable() : keys_(Slots), codes_(Slots) { clear(); }
    void clear() { std::fill(keys_.begin(), keys_.end(), 0u); }
    int find(int prefix, uint8_t index) const
    {
        const uint32_t key = key_(prefix, index);
        // The search ends at an empty slot. There always is one, as encodeLzw clears the table
        // before it holds 4096 of the 16384 slots.
        for (size_t s = slot(key);; s = (s + 1) & (Slots - 1)) {
            if (keys_[s] == 0)
                return -1;
            if (keys_[s] == key)
                return codes_[s];
        }
    }
    // The pair must not be in the table yet; encodeLzw adds only what find has just missed.
    void add(int prefix, uint8_t index, int code)
    {
        const uint32_t key = key_(prefix, index);
        size_t s = slot(key);
        while (keys_[s] != 0)
            s = (s + 1) & (Slots - 1);
        keys_[s] = key;
        codes_[s] = uint16_t(code);
    }

private:
    static constexpr size_t Slots = 1 << 14;
    // The added 1 keeps 0 free to mark an empty slot: prefix 0 with index 0 becomes key 1.
    static uint32_t key_(int prefix, uint8_t index) { return (uint32_t(prefix) << 8 | index) + 1; }
    // The product wraps at 32 bits, and its top 14 bits choose one of the 2^14 slots.
    static size_t slot(uint32_t key) { return (key * 2654435761u) >> 18 & (Slots - 1); }
    std::vector<uint32_t> keys_;
    std::vector<uint16_t> codes_;
};

void encodeLzw(const KitBitmap& bmp, int minimum, BlockWriter& out)
{
    const uint8_t codeSize = uint8_t(minimum);
    out.put(&codeSize, 1);
    const int clear = 1 << minimum, end = clear + 1;
    CodeWriter codes(out);
    CodeTable table;
    int bits = minimum + 1, next = clear + 2;
    codes.put(clear, bits);
    std::vector<uint8_t> indices(static_cast<size_t>(bmp.width));
    // The code of the longest known string that ends at the last pixel read, or -1 before the
    // first pixel. It lives outside the row loop because strings run on across row ends.
    int current = -1;
    for (int32_t y = 0; y < bmp.height; ++y) {
        unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, indices.data());
        for (int32_t x = 0; x < bmp.width; ++x) {
            const uint8_t index = indices[size_t(x)];
            if (current < 0) {
                current = index;
                continue;
            }
            const int found = table.find(current, index);
            if (found >= 0) {
                current = found;
                continue;
            }
            codes.put(current, bits);
            // The table starts afresh one code short of full, as readers expect.
            if (next < MaxCodes - 1) {
                table.add(current, index, next);
                // The reader widens its codes once it has defined code 2^bits - 1.
                if (next == (1 << bits) && bits < 12)
                    ++bits;
                ++next;
            } else {
                // The clear still goes out at the old width, because the reader returns to the
                // short codes only after reading it. The index that ended the string is kept below
                // and starts the next one.
                codes.put(clear, bits);
                table.clear();
                bits = minimum + 1;
                next = clear + 2;
            }
            current = index;
        }
    }
    if (current >= 0)
        codes.put(current, bits);
    codes.put(end, bits);
    codes.finish();
}

void putLe16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

} // namespace

int gifLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    Frame f;
    if (!findFrame(data, size, f) || f.width != sniff.info.width || f.height != sniff.info.height)
        return ErrorFormat;
    if (f.table && size_t(f.table - data) + size_t(3) * size_t(f.entries) > size)
        return ErrorFile;
    const size_t total = size_t(f.width) * size_t(f.height);
    // The whole frame is decoded even for a small rectangle, since each code depends on those
    // before it and interlaced rows are stored out of order.
    std::vector<uint8_t> indices(total);
    if (!decodeLzw(data, size, f.dataAt, indices.data(), total))
        return ErrorFile;
    // Tables of 2 to 4 bits share the 4-bit depth and those of 5 to 8 bits the 8-bit depth; a
    // 3-bit table gives a 4-bit bitmap with 8 colours.
    const int bpp = f.tableBits == 1 ? 1 : f.tableBits <= 4 ? 4 : 8;
    RowCollector collector;
    KitBitmap result;
    const int rc = collector.begin(f.width, f.height, bpp, rect, result);
    if (rc != Success)
        return rc;
    if (f.table) {
        for (int i = 0; i < f.entries; ++i)
            result.palette[i] = RgbQuad { f.table[3 * i + 2], f.table[3 * i + 1], f.table[3 * i], 0 };
        result.colors = f.entries;
    } else {
        greyPalette(result.palette, bpp);
        result.colors = 1 << bpp;
    }
    const std::vector<int32_t> order = f.interlaced ? storedOrder(f.height) : std::vector<int32_t> {};
    const LoadRect& r = collector.rect();
    for (int32_t y = r.row; y < r.row + r.height; ++y) {
        const int32_t stored = f.interlaced ? order[size_t(y)] : y;
        packRow(indices.data() + size_t(stored) * size_t(f.width), bpp, f.width, collector.rowFor(y));
        collector.put(y);
    }
    // The caller's bitmap is replaced only here, so each error return above leaves it as it was.
    out = std::move(result);
    return Success;
}

int gifSave(const KitBitmap& bmp, QIODevice& out)
{
    const int bpp = bmp.bitsPerPixel;
    // The format holds each side in 16 bits.
    if ((bpp != 1 && bpp != 4 && bpp != 8) || bmp.width > 0xFFFF || bmp.height > 0xFFFF)
        return ErrorBadArgument;
    std::vector<uint8_t> head { 'G', 'I', 'F', '8', '9', 'a' };
    putLe16(head, uint32_t(bmp.width));
    putLe16(head, uint32_t(bmp.height));
    head.push_back(uint8_t(0x80 | (bpp - 1) << 4 | (bpp - 1)));  // global table of 2^bpp entries
    head.push_back(0);
    head.push_back(0);
    for (int i = 0; i < (1 << bpp); ++i)
        head.insert(head.end(), { bmp.palette[i].red, bmp.palette[i].green, bmp.palette[i].blue });
    head.push_back(0x2C);
    putLe16(head, 0);
    putLe16(head, 0);
    putLe16(head, uint32_t(bmp.width));
    putLe16(head, uint32_t(bmp.height));
    head.push_back(0);
    BlockWriter writer(out);
    writer.put(head.data(), head.size());
    // GIF asks for a minimum code size of 2 even for two colours, so a 1-bit bitmap is coded with
    // 3-bit codes at first.
    encodeLzw(bmp, std::max(bpp, 2), writer);
    const uint8_t trailer = 0x3B;
    writer.put(&trailer, 1);
    return writer.flush() ? Success : ErrorFile;
}

} // namespace kit::detail
