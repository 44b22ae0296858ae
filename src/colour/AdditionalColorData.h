// Keyed extra data of a colour: an ordered list of typed arrays.
//
// Keys are not unique: Add appends without looking, lookups see the first
// item with a key. The element size comes from the type (1 and 2: one byte,
// 3 and 6: two, 4 and 5: four); an item of any other type carries no data.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

struct TAdditionalColorDataTag {
    uint16_t Key = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    QByteArray Data;  // Count x element size bytes
};

class TAdditionalColorData {
public:
    // Most bytes one item may hold; larger items are refused (Add returns false).
    static constexpr qsizetype MaxItemBytes = 64 * 1024 * 1024;

    static int ElementSize(uint16_t type);

    // Appends a copy of count x ElementSize(type) bytes from data (which may be
    // null only when that size is 0). False when the size is absurd.
    bool Add(uint16_t key, uint16_t type, uint32_t count, const void* data);
    void Remove(uint16_t key);
    // Data of the first item with the key, or null.
    const uint8_t* Find(uint16_t key) const;
    const TAdditionalColorDataTag* FindTag(uint16_t key) const;
    uint16_t GetType(uint16_t key) const;
    void AddFrom(const TAdditionalColorData& other);
    void Clear() { items_.clear(); }
    bool Equals(const TAdditionalColorData& other) const;

    bool IsEmpty() const { return items_.empty(); }
    int ItemCount() const { return int(items_.size()); }
    const std::vector<TAdditionalColorDataTag>& Items() const { return items_; }

    // Buffer form: u32 item count, then per item u16 key, u16 type, u32 count, data.
    qsizetype GetBufferSize() const;
    // Appends the buffer form to destination; returns the bytes written.
    qsizetype WriteToBuffer(QByteArray& destination) const;
    // Appends the items held in source (size bytes); returns the bytes read,
    // or 0 when the buffer is cut short or its counts do not fit (then
    // nothing is added).
    qsizetype ReadFromBuffer(const char* source, qsizetype size);

private:
    std::vector<TAdditionalColorDataTag> items_;
};
