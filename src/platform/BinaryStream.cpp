/*
 * Moves integers, floats and UTF-16 text to and from little-endian bytes by shifting, so the
 * host's byte order does not matter. The reader has two sources: a null device_ means memory, with
 * at_ as the position; otherwise the device keeps its own position. Typed reads try takeField on
 * memory first and fall back to read(), which records a failure in ok_. On the writing side every
 * field ends in write(), which does the same.
 */
#include "platform/BinaryStream.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {
template <typename T> T fromLittle(const unsigned char* p)
{
    T v = 0;
    // The lowest byte comes first: 34 12 gives 0x34 | 0x12 << 8 = 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= T(p[i]) << (8 * i);
    return v;
}
template <typename T> void toLittle(T v, unsigned char* p)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}
} // namespace

qint64 BinaryReader::remaining() const
{
    if (!device_)
        return size_ - at_;
    // A sequential device has no end to measure from, so only the bytes available now count;
    // skip() and bytes() refuse more than that.
    if (device_->isSequential())
        return device_->bytesAvailable();
    // The position can lie past the end, for instance in a file that has shrunk, and that counts
    // as nothing left.
    const qint64 left = device_->size() - device_->pos();
    return left > 0 ? left : 0;
}

bool BinaryReader::seek(qint64 offset)
{
    if (!device_) {
        // An offset equal to size_ is allowed: it is the end position, where nothing remains. A
        // failed reader stays failed, even for a valid offset.
        if (!ok_ || offset < 0 || offset > size_)
            ok_ = false;
        else
            at_ = offset;
        return ok_;
    }
    if (!ok_ || offset < 0 || (!device_->isSequential() && offset > device_->size()) || !device_->seek(offset))
        ok_ = false;
    return ok_;
}

bool BinaryReader::skip(qint64 count)
{
    if (!ok_ || count < 0 || count > remaining())
        ok_ = false;
    else if (!device_)
        at_ += count;
    else
        ok_ = device_->seek(device_->pos() + count);
    return ok_;
}

bool BinaryReader::peek(void* data, qint64 count)
{
    // Unlike read(), a short peek leaves ok_ alone, so a caller can probe for optional data and
    // still read on.
    if (!ok_ || count < 0)
        return false;
    if (device_)
        return device_->peek(static_cast<char*>(data), count) == count;
    if (count > size_ - at_)
        return false;
    std::memcpy(data, data_ + at_, size_t(count));
    return true;
}

bool BinaryReader::read(void* data, qint64 count)
{
    if (!ok_)
        return false;
    if (!device_) {
        // Compared with the bytes left rather than by adding count to at_, which could overflow
        // for a huge count.
        if (count < 0 || count > size_ - at_) {
            ok_ = false;
            return false;
        }
        std::memcpy(data, data_ + at_, size_t(count));
        at_ += count;
        return true;
    }
    if (count < 0 || device_->read(static_cast<char*>(data), count) != count)
        ok_ = false;
    return ok_;
}

namespace {
// Records of many small fields are parsed from memory: a field that is there
// is taken without the general read.
template <typename T> bool takeField(const char* data, qint64 size, qint64& at, T& value)
{
    // Too few bytes leave at and value unchanged and set no error; the caller then goes through
    // read(), which fails, sets ok_ to false and makes the field 0.
    if (size - at < qint64(sizeof(T)))
        return false;
    value = fromLittle<T>(reinterpret_cast<const unsigned char*>(data + at));
    at += qint64(sizeof(T));
    return true;
}
} // namespace

uint8_t BinaryReader::u8()
{
    uint8_t v = 0;
    if (!device_ && ok_ && takeField(data_, size_, at_, v))
        return v;
    unsigned char b[1] {};
    return read(b, 1) ? b[0] : 0;
}
uint16_t BinaryReader::u16()
{
    uint16_t v = 0;
    if (!device_ && ok_ && takeField(data_, size_, at_, v))
        return v;
    unsigned char b[2] {};
    return read(b, 2) ? fromLittle<uint16_t>(b) : 0;
}
uint32_t BinaryReader::u32()
{
    uint32_t v = 0;
    if (!device_ && ok_ && takeField(data_, size_, at_, v))
        return v;
    unsigned char b[4] {};
    return read(b, 4) ? fromLittle<uint32_t>(b) : 0;
}
uint64_t BinaryReader::u64()
{
    uint64_t v = 0;
    if (!device_ && ok_ && takeField(data_, size_, at_, v))
        return v;
    unsigned char b[8] {};
    return read(b, 8) ? fromLittle<uint64_t>(b) : 0;
}
// Reinterprets the 32 bits without converting the number; a failed read has all bits zero and so
// returns 0.0.
float BinaryReader::f32() { return std::bit_cast<float>(u32()); }
double BinaryReader::f64() { return std::bit_cast<double>(u64()); }

QByteArray BinaryReader::bytes(qint64 count)
{
    // Checked before the allocation, so a corrupt count fails here instead of reserving a huge
    // buffer.
    if (!ok_ || count < 0 || count > remaining()) {
        ok_ = false;
        return {};
    }
    QByteArray b(count, Qt::Uninitialized);
    if (!read(b.data(), count))
        return {};
    return b;
}

QString BinaryReader::utf16(qint64 units)
{
    const QByteArray raw = bytes(units * 2);
    if (!ok_)
        return {};
    QString s(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
    for (qint64 i = 0; i < units; ++i)
        s[i] = QChar(fromLittle<uint16_t>(p + 2 * i));
    // Only one zero unit is dropped: 41 00 00 00 read as 2 units gives "A", while a second
    // trailing zero would stay in the text. DecodeCopyData relies on the resulting length to tell
    // whether a terminator was there.
    if (!s.isEmpty() && s.back() == QChar(0))
        s.chop(1);
    return s;
}

void BinaryWriter::write(const void* data, qint64 count)
{
    // A count of zero or less is a no-op, not a failure, so empty texts can be written. A partial
    // write clears ok_ and stops all later output.
    if (ok_ && count > 0 && device_.write(static_cast<const char*>(data), count) != count)
        ok_ = false;
}
void BinaryWriter::u8(uint8_t v) { write(&v, 1); }
void BinaryWriter::u16(uint16_t v)
{
    unsigned char b[2];
    toLittle(v, b);
    write(b, 2);
}
void BinaryWriter::u32(uint32_t v)
{
    unsigned char b[4];
    toLittle(v, b);
    write(b, 4);
}
void BinaryWriter::u64(uint64_t v)
{
    unsigned char b[8];
    toLittle(v, b);
    write(b, 8);
}
void BinaryWriter::f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
void BinaryWriter::f64(double v) { u64(std::bit_cast<uint64_t>(v)); }

void BinaryWriter::utf16(const QString& s)
{
    QByteArray b(s.size() * 2, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        toLittle<uint16_t>(s[i].unicode(), p + 2 * i);
    bytes(b);
}

void BinaryWriter::zeros(qint64 count)
{
    static const char z[4096] = {};
    while (ok_ && count > 0) {
        // Written in blocks of at most 4096: 10000 zeros go out as 4096, 4096 and 1808. The loop
        // also ends at the first failed write.
        const qint64 n = std::min<qint64>(count, sizeof z);
        write(z, n);
        count -= n;
    }
}

} // namespace platform
