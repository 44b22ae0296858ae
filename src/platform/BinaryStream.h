// Field-by-field little-endian reading and writing of binary records.
//
// Both classes fail sticky: after the first short read or write every later
// call does nothing and ok() stays false, so a record can be read in one go
// and checked once at the end. Reads never trust sizes from the file: use
// remaining() to check a count before allocating for it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

namespace platform {

class BinaryReader {
public:
    explicit BinaryReader(QIODevice& device) : device_(&device) {}
    // Over bytes in memory, which must outlive the reader: a record of many
    // small fields is read with no call to a device per field.
    BinaryReader(const char* data, qint64 size) : data_(data), size_(size > 0 ? size : 0) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // The device read (only for a reader over a device).
    QIODevice& device() { return *device_; }
    bool inMemory() const { return device_ == nullptr; }

    // Bytes between the current position and the end (0 for sequential devices
    // whose size is unknown).
    qint64 remaining() const;
    qint64 pos() const { return device_ ? device_->pos() : at_; }
    // For a reader over memory: the bytes from the current position on
    // (remaining() of them), for a caller that scans many fixed fields in
    // place and moves on with skip(). Null over a device.
    const char* here() const { return device_ ? nullptr : data_ + at_; }
    bool seek(qint64 offset);
    bool skip(qint64 count);
    // Copies the next count bytes without moving on; false when fewer are left.
    bool peek(void* data, qint64 count);

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int8_t i8() { return int8_t(u8()); }
    int16_t i16() { return int16_t(u16()); }
    int32_t i32() { return int32_t(u32()); }
    int64_t i64() { return int64_t(u64()); }
    float f32();
    double f64();

    // Reads exactly count bytes into data; false (and not ok) when short.
    bool read(void* data, qint64 count);
    // Reads count bytes after checking count against remaining(); empty on failure.
    QByteArray bytes(qint64 count);
    // count UTF-16LE code units; a trailing zero unit is dropped.
    QString utf16(qint64 units);

private:
    QIODevice* device_ = nullptr;
    const char* data_ = nullptr;
    qint64 size_ = 0;
    qint64 at_ = 0;
    bool ok_ = true;
};

class BinaryWriter {
public:
    explicit BinaryWriter(QIODevice& device) : device_(device) {}

    bool ok() const { return ok_; }
    QIODevice& device() { return device_; }

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i8(int8_t v) { u8(uint8_t(v)); }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void i64(int64_t v) { u64(uint64_t(v)); }
    void f32(float v);
    void f64(double v);
    void write(const void* data, qint64 count);
    void bytes(const QByteArray& b) { write(b.constData(), b.size()); }
    // The text as UTF-16LE code units, without a terminator.
    void utf16(const QString& s);
    // count zero bytes.
    void zeros(qint64 count);

private:
    QIODevice& device_;
    bool ok_ = true;
};

} // namespace platform
