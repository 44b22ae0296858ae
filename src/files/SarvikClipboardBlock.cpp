// Reading the private block's header and measuring its layout. Nothing past
// the block's length is ever read: every offset below is checked first.
#include "files/SarvikClipboard.h"

#include "platform/AnsiCodec.h"

#include <cstring>

namespace {

// Assembles the value low byte first, so neither the alignment of p nor the host's byte order
// matters: bytes 34 12 (hex) give 0x1234. The caller must already know that two bytes are there.
uint16_t blockU16(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t blockU32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    // Each byte is widened before its shift; b[3] << 24 as a plain int could run into the sign
    // bit.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// A cursor over [position, end) of a block.
struct BlockCursor {
    const char* data;
    qsizetype position;
    qsizetype end;

    // Comparing n with the bytes left, rather than adding it to position, cannot overflow on a
    // huge n.
    bool has(qsizetype n) const { return n >= 0 && n <= end - position; }
    bool u16(uint16_t& out)
    {
        if (!has(2))
            return false;
        out = blockU16(data + position);
        position += 2;
        return true;
    }
    bool u32(uint32_t& out)
    {
        if (!has(4))
            return false;
        out = blockU32(data + position);
        position += 4;
        return true;
    }
    // A length-prefixed 8-bit text; absent (false in present) when n < 1.
    bool text(QByteArray& out, bool& present)
    {
        uint32_t n = 0;
        if (!u32(n))
            return false;
        // The length counts as signed, so 0 and 0xFFFFFFFF both mean no text, and only the four
        // prefix bytes are consumed.
        present = int32_t(n) >= 1;
        if (!present)
            return true;
        if (!has(qsizetype(n)))
            return false;
        out = QByteArray(data + position, qsizetype(n));
        position += qsizetype(n);
        return true;
    }
};

// A text stored as extra colour data: the bytes with their terminating zero.
void addTextItem(TColorData& color, uint16_t key, const QByteArray& text)
{
    QByteArray bytes = text;
    bytes.append('\0');
    // The size passed includes the zero: "AB" is stored as 3 bytes.
    color.AdditionalData.Add(key, 2, uint32_t(bytes.size()), bytes.constData());
}

// One packed record of the version-1 layout.
bool readVersion1Color(BlockCursor& cursor, TColorData& color)
{
    uint16_t flags = 0, page = 0;
    // The fixed part is 2 + 2 + 5 bytes; the fifth byte after the page is stepped over unused.
    if (!cursor.u16(flags) || !cursor.u16(page) || !cursor.has(5))
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(cursor.data + cursor.position);
    const uint8_t number = b[0], blue = b[1], green = b[2], red = b[3];
    cursor.position += 5;
    QByteArray name, file, dtp, user;
    bool hasName = false, hasFile = false, hasDtp = false, hasUser = false;
    // All four texts are read, in stored order, before color is touched, so a truncated record
    // leaves it unchanged.
    if (!cursor.text(name, hasName) || !cursor.text(file, hasFile) || !cursor.text(dtp, hasDtp)
        || !cursor.text(user, hasUser))
        return false;
    color.SetRGB(red, green, blue);
    color.SetLegacyFlags(flags);
    color.Page = page;
    color.Number = number;
    if (hasName) {
        color.SetColorName(platform::decodeAnsi(name));
        color.Flags |= ColorFlagColorName | ColorFlagUser;
    }
    if (hasFile) {
        color.SetFileName(platform::decodeAnsi(file));
        color.Flags |= ColorFlagFileName;
    }
    if (hasDtp) {
        addTextItem(color, AdditionalKeyDtpText, dtp);
        color.Flags |= 6;
    }
    if (hasUser) {
        addTextItem(color, 104, user);
        color.Flags |= ColorFlagUser;
    }
    return true;
}

// An oldest-layout record: only the flags and the colour bytes are used; its
// other fields pointed into the writer's memory.
void readOldColor(const char* record, TColorData& color, uint16_t& flags)
{
    // The caller gets the flags unmasked because the 8-bit paste tests them for refused bits,
    // which the masked copy in color.Flags may have lost.
    flags = blockU16(record + 6);
    const auto* c = reinterpret_cast<const uint8_t*>(record + 18);
    color.SetRGB(c[2], c[1], c[0]);
    color.Flags = uint16_t(flags & (ColorKindMask | ColorFlagUser | ColorFlagProtect));
}

// Needs layout.Header filled in and a block of at least 28 bytes. Fills Colors and PixelOffset,
// and for version 0 OldFlags too.
TMessageCode measurePaletteColors(const QByteArray& block, TClipboardBlockLayout& layout)
{
    const TClipboardBlockHeader& h = layout.Header;
    const qsizetype size = block.size();
    const char* data = block.constData();
    const int count = h.ColorCount;
    // Checked before the count sizes any allocation or product; 0 is valid and leaves Colors
    // empty.
    if (count < 0 || count > 256)
        return ErrBadClipboardBlock;
    layout.Colors.assign(size_t(count), TColorData());
    if (h.Version == 0) {
        const qsizetype records = qsizetype(count) * OldColorRecordSize;
        if (records > size - 28)
            return ErrBadClipboardBlock;
        layout.OldFlags.assign(size_t(count), 0);
        for (int m = 0; m < count; ++m)
            readOldColor(data + 28 + qsizetype(m) * OldColorRecordSize, layout.Colors[size_t(m)],
                layout.OldFlags[size_t(m)]);
        layout.PixelOffset = 28 + records;
        return 0;
    }
    // The first test keeps the subtraction from going negative, and also catches a block too short
    // to hold the size field.
    if (size < ClipboardHeaderSize || qsizetype(h.ColorDataSize) > size - ClipboardHeaderSize)
        return ErrBadClipboardBlock;
    const qsizetype colorEnd = ClipboardHeaderSize + qsizetype(h.ColorDataSize);
    BlockCursor cursor { data, ClipboardHeaderSize, colorEnd };
    for (int m = 0; m < count; ++m) {
        TColorData& color = layout.Colors[size_t(m)];
        if (h.Version == 1) {
            if (!readVersion1Color(cursor, color))
                return ErrBadClipboardBlock;
            continue;
        }
        // The record reports its own length; a result of 0 or less ends the reading, so the cursor
        // moves forward with each colour.
        const qsizetype used = color.ReadFromBuffer(data + cursor.position, cursor.end - cursor.position);
        if (used <= 0)
            return ErrBadClipboardBlock;
        cursor.position += used;
    }
    // Version 1 trusts the declared size, later versions the records themselves: with 100 bytes
    // declared and 90 read, pixels start 100 bytes after the header in version 1, but 90 after it
    // in later ones.
    layout.PixelOffset = h.Version == 1 ? colorEnd : cursor.position;
    return 0;
}

} // namespace

TMessageCode CheckClipboardBlock(const QByteArray& block, int32_t maxWidth, int32_t maxHeight,
    TClipboardBlockLayout& layout)
{
    // Clears what an earlier block left; the paste takes an empty OldFlags to mean there are no
    // oldest-layout records.
    layout = TClipboardBlockLayout();
    const char* data = block.constData();
    const qsizetype size = block.size();
    if (size < 28)
        return ErrBadClipboardBlock;
    TClipboardBlockHeader& h = layout.Header;
    h.Version = uint8_t(data[0]);
    h.Stamp = int32_t(blockU32(data + 4));
    h.BitsPerPixel = int32_t(blockU32(data + 8));
    h.Width = int32_t(blockU32(data + 12));
    h.Height = int32_t(blockU32(data + 16));
    h.ColorCount = int32_t(blockU32(data + 20));
    h.Masked = uint8_t(data[24]);
    if (h.Version > ClipboardBlockVersion)
        return ErrBadClipboardBlock;
    if (h.BitsPerPixel != 8 && h.BitsPerPixel != 15 && h.BitsPerPixel != 24)
        return ErrBadClipboardBlock;
    if (h.Width < 1 || h.Height < 1)
        return ErrBadClipboardBlock;
    if (h.Width > maxWidth || h.Height > maxHeight)
        return ErrPieceTooLarge;
    const int64_t rows = h.Height;
    if (h.BitsPerPixel == 8) {
        // In version 0 the colour records already start at byte 28, so there is no size field to
        // read.
        if (h.Version > 0)
            h.ColorDataSize = size >= ClipboardHeaderSize ? blockU32(data + 28) : 0;
        if (const TMessageCode code = measurePaletteColors(block, layout))
            return code;
        layout.RowBytes = h.Width;
        // Masked adds no bytes here, since pixels outside the work area are stored as index 0.
        if (int64_t(layout.RowBytes) * rows > int64_t(size - layout.PixelOffset))
            return ErrBadClipboardBlock;
        return 0;
    }
    if (size < ClipboardHeaderSize)
        return ErrBadClipboardBlock;
    // For full colour this field is no size: the paste takes its low 24 bits as the transparent
    // colour.
    h.ColorDataSize = blockU32(data + 28);
    layout.PixelOffset = ClipboardHeaderSize;
    layout.RowBytes = qsizetype(h.Width) * (h.BitsPerPixel == 15 ? 2 : 3);
    int64_t needed = int64_t(layout.RowBytes) * rows;
    if (h.Masked) {
        // The mask follows the last pixel row directly: 10 x 4 pixels at 24 bits put it 120 bytes
        // after PixelOffset. The offsets are set before the length check below, so they may be
        // used only when 0 is returned.
        layout.MaskOffset = layout.PixelOffset + qsizetype(needed);
        layout.MaskRowBytes = ClipboardMaskRowBytes(h.Width);
        needed += int64_t(layout.MaskRowBytes) * rows;
    }
    if (needed > int64_t(size - layout.PixelOffset))
        return ErrBadClipboardBlock;
    return 0;
}
