/*
 * Keeps the items in one vector in the order they were added, and turns that list into a byte
 * buffer and back. The lookups all go through FindTag, so they agree on which of several items
 * with one key counts. Sizes are derived from type and count through ElementSize when items are
 * added, compared or read, while writing uses the stored bytes.
 */
#include "colour/AdditionalColorData.h"

#include <cstring>

namespace {

constexpr qsizetype ItemHeaderSize = 8;  // u16 key, u16 type, u32 count

// Low byte first whatever the machine's own order: putU32 writes 0x12345678 as 78 56 34 12.
void putU16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void putU32(QByteArray& out, uint32_t v)
{
    putU16(out, uint16_t(v));
    putU16(out, uint16_t(v >> 16));
}
// The cast to uint8_t keeps a byte such as 0xFF from being sign-extended where char is signed.
uint16_t getU16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
uint32_t getU32(const char* p) { return uint32_t(getU16(p)) | uint32_t(getU16(p + 2)) << 16; }

} // namespace

int TAdditionalColorData::ElementSize(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 6:
        return 2;
    case 4:
    case 5:
        return 4;
    default:
        return 0;
    }
}

bool TAdditionalColorData::Add(uint16_t key, uint16_t type, uint32_t count, const void* data)
{
    // Worked out in 64 bits, since count x 4 can exceed 32 bits. An unknown type gives 0 bytes, so
    // its item is stored with its count but without data.
    const qint64 bytes = qint64(count) * ElementSize(type);
    if (bytes > MaxItemBytes || (bytes > 0 && !data))
        return false;
    TAdditionalColorDataTag tag;
    tag.Key = key;
    tag.Type = type;
    tag.Count = count;
    tag.Data = QByteArray(static_cast<const char*>(data), bytes);
    items_.push_back(std::move(tag));
    return true;
}

void TAdditionalColorData::Remove(uint16_t key)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->Key == key) {
            // Erasing invalidates the iterator, so the loop ends here. A later item with the same
            // key stays and becomes the one the lookups see.
            items_.erase(it);
            return;
        }
    }
}

const TAdditionalColorDataTag* TAdditionalColorData::FindTag(uint16_t key) const
{
    for (const auto& item : items_)
        if (item.Key == key)
            return &item;
    return nullptr;
}

const uint8_t* TAdditionalColorData::Find(uint16_t key) const
{
    const TAdditionalColorDataTag* tag = FindTag(key);
    // Points into the item's own storage, so it holds only until the list changes. An item without
    // data still gives a non-null pointer.
    return tag ? reinterpret_cast<const uint8_t*>(tag->Data.constData()) : nullptr;
}

uint16_t TAdditionalColorData::GetType(uint16_t key) const
{
    const TAdditionalColorDataTag* tag = FindTag(key);
    return tag ? tag->Type : 0;
}

void TAdditionalColorData::AddFrom(const TAdditionalColorData& other)
{
    if (&other == this) {
        // Inserting a vector's own range into itself is not allowed, as growth may move the
        // elements being read; the copy avoids that.
        const auto copy = other.items_;
        items_.insert(items_.end(), copy.begin(), copy.end());
        return;
    }
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

bool TAdditionalColorData::Equals(const TAdditionalColorData& other) const
{
    for (const auto& item : items_) {
        const TAdditionalColorDataTag* match = other.FindTag(item.Key);
        if (!match)
            return false;
        const qint64 bytes = qint64(ElementSize(item.Type)) * item.Count;
        // Both arrays must hold the full length before memcmp reads it.
        if (match->Data.size() < bytes || item.Data.size() < bytes)
            return false;
        if (bytes > 0 && std::memcmp(match->Data.constData(), item.Data.constData(), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

qsizetype TAdditionalColorData::GetBufferSize() const
{
    // 4 bytes for the item count; one item of type 3 with count 5 makes 4 + 8 + 10 = 22.
    qsizetype size = 4;
    for (const auto& item : items_)
        size += ItemHeaderSize + item.Data.size();
    return size;
}

qsizetype TAdditionalColorData::WriteToBuffer(QByteArray& destination) const
{
    const qsizetype start = destination.size();
    putU32(destination, uint32_t(items_.size()));
    for (const auto& item : items_) {
        putU16(destination, item.Key);
        putU16(destination, item.Type);
        putU32(destination, item.Count);
        destination.append(item.Data);
    }
    return destination.size() - start;
}

qsizetype TAdditionalColorData::ReadFromBuffer(const char* source, qsizetype size)
{
    if (!source || size < 4)
        return 0;
    const uint32_t count = getU32(source);
    qsizetype pos = 4;
    // Turns down an impossible count before the loop: 12 bytes that claim 2 items would need 16
    // after the count, but only 8 are left.
    if (qint64(count) * ItemHeaderSize > size - pos)
        return 0;
    // Items collect in a separate list and join this one only after the last has been read, so a
    // failure halfway adds nothing.
    TAdditionalColorData parsed;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - pos < ItemHeaderSize)
            return 0;
        const uint16_t key = getU16(source + pos);
        const uint16_t type = getU16(source + pos + 2);
        const uint32_t n = getU32(source + pos + 4);
        pos += ItemHeaderSize;
        const qint64 bytes = qint64(n) * ElementSize(type);
        if (bytes > size - pos || !parsed.Add(key, type, n, source + pos))
            return 0;
        pos += bytes;
    }
    AddFrom(parsed);
    // An empty list returns 4, which tells it from the 0 of a failure. Bytes after the last item
    // are left unread.
    return pos;
}
