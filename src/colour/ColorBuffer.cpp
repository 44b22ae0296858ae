// ColorBuffer: the tagged form of a colour on the private clipboard. Items
// are u16 tag, u32 length, data; a reader skips tags it does not know by
// their length, so the length of every item is checked against the buffer.
#include "colour/ColorData.h"

namespace {

// These values are the stored form, so existing numbers have to stay as they are. The eight tags
// from TagReserved1 to TagColor are written for every colour, the last three only when there is
// something to store.
enum Tag : uint16_t {
    TagReserved1 = 1,
    TagFlags = 2,
    TagPage = 3,
    TagNumber = 4,
    TagExtra1 = 6,
    TagExtra2 = 7,
    TagExtra3 = 8,
    TagColor = 9,
    TagFileName = 10,
    TagColorName = 11,
    TagAdditional = 12,
};

// The u32 item count, eight item headers and their data: 4 + 8 x 6 + (1 + 2 + 2 + 1 + 2 + 2 + 2 +
// 4) = 68. A new fixed item has to be added here and to the count in WriteToBuffer.
constexpr qsizetype FixedBufferSize = 68;
constexpr qsizetype ItemHeader = 6;

// Writes the low byte first whatever the byte order of the machine: 0x0102 in two bytes becomes 02
// 01. getBytes is the inverse, for at most four bytes.
void putBytes(QByteArray& out, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.append(char(v >> (8 * i)));
}

uint32_t getBytes(const char* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint32_t(uint8_t(p[i])) << (8 * i);
    return v;
}

void putItem(QByteArray& out, uint16_t tag, uint64_t value, int width)
{
    putBytes(out, tag, 2);
    putBytes(out, uint32_t(width), 4);
    putBytes(out, value, width);
}

void putText(QByteArray& out, uint16_t tag, const QString& text)
{
    putBytes(out, tag, 2);
    // The length counts the closing zero unit, so a text of two characters has 6 bytes of data and
    // takes 12 with its header.
    putBytes(out, uint32_t(2 * (text.size() + 1)), 4);
    for (QChar c : text)
        putBytes(out, c.unicode(), 2);
    putBytes(out, 0, 2);
}

QString getText(const char* p, qsizetype length)
{
    QString text;
    // Ends at a zero unit or at the end of the data, so an unterminated text is accepted and an
    // odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < length; i += 2) {
        const char16_t unit = char16_t(getBytes(p + i, 2));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

int fieldWidth(uint16_t tag)
{
    switch (tag) {
    case TagReserved1:
    case TagNumber:
        return 1;
    case TagFlags:
    case TagPage:
    case TagExtra1:
    case TagExtra2:
    case TagExtra3:
        return 2;
    case TagColor:
        return 4;
    default:
        // Texts, additional data and unknown tags have no minimum length here.
        return 0;
    }
}

// Stores one item into c; false when its data does not hold the field.
bool storeItem(TColorData& c, uint16_t tag, const char* data, qsizetype length)
{
    // Data longer than the field is accepted and its surplus ignored; a tag that comes twice
    // overwrites the plain field again.
    const int width = fieldWidth(tag);
    if (length < width)
        return false;
    const uint32_t v = width > 0 ? getBytes(data, width) : 0;
    switch (tag) {
    case TagReserved1: c.Reserved1 = uint8_t(v); break;
    case TagFlags: c.Flags = uint16_t(v); break;
    case TagPage: c.Page = uint16_t(v); break;
    case TagNumber: c.Number = uint8_t(v); break;
    // The cast brings the sign back: 0xFFFF is read as -1.
    case TagExtra1: c.Extra1 = int16_t(v); break;
    case TagExtra2: c.Extra2 = int16_t(v); break;
    case TagExtra3: c.Extra3 = int16_t(v); break;
    case TagColor: c.SetRGBQuad(v); break;
    case TagFileName: c.FileName = getText(data, length); break;
    case TagColorName: c.ColorName = getText(data, length); break;
    case TagAdditional: return c.AdditionalData.ReadFromBuffer(data, length) > 0;
    default: break;
    }
    return true;
}

} // namespace

qsizetype TColorData::GetBufferSize() const
{
    qsizetype size = FixedBufferSize;
    if (FileName)
        size += 2 * FileName->size() + 8;
    if (ColorName)
        size += 2 * ColorName->size() + 8;
    if (!AdditionalData.IsEmpty())
        size += AdditionalData.GetBufferSize() + ItemHeader;
    return size;
}

void TColorData::WriteToBuffer(QByteArray& destination) const
{
    const bool hasItems = !AdditionalData.IsEmpty();
    // The count has to match the items written below: a colour with just a colour name has 9.
    // ColorValues and Reserved2 have no tag, so a reader keeps its own values for them.
    putBytes(destination, 8u + (FileName ? 1 : 0) + (ColorName ? 1 : 0) + (hasItems ? 1 : 0), 4);
    putItem(destination, TagReserved1, Reserved1, 1);
    putItem(destination, TagFlags, Flags, 2);
    putItem(destination, TagPage, Page, 2);
    putItem(destination, TagNumber, Number, 1);
    putItem(destination, TagExtra1, uint16_t(Extra1), 2);
    putItem(destination, TagExtra2, uint16_t(Extra2), 2);
    putItem(destination, TagExtra3, uint16_t(Extra3), 2);
    putItem(destination, TagColor, GetRGBQuad(), 4);
    if (FileName)
        putText(destination, TagFileName, *FileName);
    if (ColorName)
        putText(destination, TagColorName, *ColorName);
    if (hasItems) {
        putBytes(destination, TagAdditional, 2);
        putBytes(destination, uint32_t(AdditionalData.GetBufferSize()), 4);
        AdditionalData.WriteToBuffer(destination);
    }
}

qsizetype TColorData::ReadFromBuffer(const char* source, qsizetype size)
{
    if (!source || size < 4)
        return 0;
    const uint32_t count = getBytes(source, 4);
    qsizetype pos = 4;
    // Each item needs at least its header, so a count of 3 is refused at once when fewer than 18
    // bytes follow. The 64-bit product cannot overflow.
    if (qint64(count) * ItemHeader > size - pos)
        return 0;
    // Items go into a copy that replaces this object only after the last one is read, which is how
    // a failure leaves it unchanged.
    TColorData parsed(*this);
    for (uint32_t i = 0; i < count; ++i) {
        if (size - pos < ItemHeader)
            return 0;
        const uint16_t tag = uint16_t(getBytes(source + pos, 2));
        const uint32_t length = getBytes(source + pos + 2, 4);
        pos += ItemHeader;
        // Compared as 64 bits, so a huge length cannot turn negative; with 10 bytes left, a length
        // of 11 is refused.
        if (qint64(length) > size - pos || !storeItem(parsed, tag, source + pos, length))
            return 0;
        pos += length;
    }
    *this = std::move(parsed);
    return pos;
}
