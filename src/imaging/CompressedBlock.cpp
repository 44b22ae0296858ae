#include "imaging/CompressedBlock.h"

#include "platform/BinaryStream.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <libdeflate.h>
#include <new>
#include <zlib.h>

namespace {

// Inflate input is read in slices of this size, so reading needs no buffer
// the size of the stored stream.
constexpr size_t InflateChunk = 256 * 1024;
// Streams up to this size are read whole and inflated in one call.
constexpr size_t InflateWholeLimit = 4 * 1024 * 1024;

bool WriteRaw(QIODevice& file, const void* data, size_t n)
{
    if (n == 0)
        return true;
    if (n > size_t(std::numeric_limits<qint64>::max()))
        return false;
    return file.write(static_cast<const char*>(data), qint64(n)) == qint64(n);
}

bool ReadRaw(QIODevice& file, void* buffer, size_t n)
{
    if (n == 0)
        return true;
    if (n > size_t(std::numeric_limits<qint64>::max()))
        return false;
    return file.read(static_cast<char*>(buffer), qint64(n)) == qint64(n);
}

// One compressor per thread: setting one up costs about as much as
// deflating a whole tile, and a design has thousands. libdeflate works on
// whole buffers, as blocks are, at about twice zlib's speed; its output is a
// zlib stream like compress()'s at the same level (other bytes, the same
// format), so files stay readable by zlib and by older readers.
constexpr int DeflateLevel = 6;  // zlib's default level, the level saves always used

class Deflater {
public:
    Deflater() : compressor_(libdeflate_alloc_compressor(DeflateLevel)) {}
    ~Deflater() { libdeflate_free_compressor(compressor_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates data into out (room for capacity bytes); the compressed
    // length, or 0 when the stream does not fit.
    size_t run(const void* data, size_t n, uint8_t* out, size_t capacity)
    {
        return compressor_ ? libdeflate_zlib_compress(compressor_, data, n, out, capacity) : 0;
    }

private:
    libdeflate_compressor* compressor_;
};

size_t Deflate(const void* data, size_t n, uint8_t* out, size_t capacity)
{
    thread_local Deflater deflater;
    return deflater.run(data, n, out, capacity);
}

bool FitsZlibBlock(size_t n)
{
    return n <= std::numeric_limits<uint32_t>::max() && n <= std::numeric_limits<uLong>::max();
}

void PutU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

// The mode-2 block in memory: the u32 length, then the stream when it is
// shorter than the data, else the data as they are.
bool EncodeZlib(const void* data, size_t n, std::vector<uint8_t>& out)
{
    if (!FitsZlibBlock(n))
        return false;
    try {
        // Only a stream shorter than n is worth storing, so n - 1 bytes of room
        // are enough; the compressor reports a stream that does not fit.
        out.resize(4 + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t packedLength = n > 1 ? Deflate(data, n, out.data() + 4, n - 1) : 0;
    if (packedLength > 0 && packedLength < n) {
        PutU32(out.data(), uint32_t(packedLength));
        out.resize(4 + packedLength);
    } else {
        PutU32(out.data(), uint32_t(n));
        if (n > 0)
            std::memcpy(out.data() + 4, data, n);
    }
    return true;
}

bool WriteZlib(QIODevice& file, const void* data, size_t n)
{
    std::vector<uint8_t> block;
    return EncodeZlib(data, n, block) && file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size()))
        == qint64(block.size());
}

// Inflates exactly `stored` bytes of the file into buffer; succeeds only when
// the stream ends and has produced exactly n bytes. zlib's streaming inflate:
// a whole-image body is read in slices, never held whole.
bool Inflate(QIODevice& file, void* buffer, size_t n, size_t stored)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[std::min(stored, InflateChunk)]);
    bool ok = chunk != nullptr;
    int rc = Z_OK;
    size_t produced = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (ok && stored > 0) {
        const size_t take = std::min(stored, InflateChunk);
        if (!ReadRaw(file, chunk.get(), take)) {
            ok = false;
            break;
        }
        stored -= take;
        zs.next_in = chunk.get();
        zs.avail_in = uInt(take);
        while (rc == Z_OK && zs.avail_in > 0) {
            const size_t room = std::min<size_t>(n - produced, std::numeric_limits<uInt>::max());
            zs.next_out = out + produced;
            zs.avail_out = uInt(room);
            rc = inflate(&zs, Z_NO_FLUSH);
            produced += room - zs.avail_out;
            if (rc == Z_BUF_ERROR && produced == n)
                ok = false; // more output than the block holds
            else if (rc != Z_OK && rc != Z_STREAM_END)
                ok = false;
            if (!ok)
                break;
        }
    }
    inflateEnd(&zs);
    return ok && rc == Z_STREAM_END && produced == n;
}

// One decompressor per thread, as for deflating. A stream must end within
// the stored bytes and give exactly n bytes; more or fewer is a failure.
class Inflater {
public:
    Inflater() : decompressor_(libdeflate_alloc_decompressor()) {}
    ~Inflater() { libdeflate_free_decompressor(decompressor_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool run(const uint8_t* stored, size_t length, void* out, size_t n)
    {
        return decompressor_
            && libdeflate_zlib_decompress(decompressor_, stored, length, out, n, nullptr) == LIBDEFLATE_SUCCESS;
    }

private:
    libdeflate_decompressor* decompressor_;
};

// A whole-image body's stream is read whole too, at about twice the speed of
// inflating it in slices, when holding it adds little to the pixels: at most
// a fifth of them. Without the memory for it, it is read in slices.
constexpr size_t WholeStreamShare = 5;

bool InflateWhole(QIODevice& file, void* buffer, size_t n, size_t stored)
{
    std::unique_ptr<uint8_t[]> streamBytes(new (std::nothrow) uint8_t[stored]);
    if (!streamBytes)
        return Inflate(file, buffer, n, stored);
    thread_local Inflater inflater;
    return ReadRaw(file, streamBytes.get(), stored) && inflater.run(streamBytes.get(), stored, buffer, n);
}

bool ReadZlib(QIODevice& file, void* buffer, size_t n)
{
    platform::BinaryReader reader(file);
    const uint32_t stored = reader.u32();
    if (!reader.ok())
        return false;
    // A length of n or more stands for the n bytes as they are (a length
    // above n, which the writer never stores, leaves the rest unread).
    const size_t present = std::min<size_t>(stored, n);
    if (!file.isSequential() && qint64(present) > reader.remaining())
        return false;
    if (stored >= n)
        return ReadRaw(file, buffer, n);
    if (stored > InflateWholeLimit)
        return stored <= n / WholeStreamShare ? InflateWhole(file, buffer, n, stored) : Inflate(file, buffer, n, stored);
    // A tile's stream is read whole and inflated in one call.
    thread_local std::vector<uint8_t> streamBytes;
    try {
        streamBytes.resize(stored);
    } catch (const std::bad_alloc&) {
        return false;
    }
    thread_local Inflater inflater;
    return ReadRaw(file, streamBytes.data(), stored) && inflater.run(streamBytes.data(), stored, buffer, n);
}

} // namespace

bool WriteCompressedBlock(QIODevice& file, const void* data, size_t n, uint8_t mode)
{
    if (mode == StorageModeLzw)
        return false;
    if (mode == StorageModeZlib)
        return WriteZlib(file, data, n);
    return WriteRaw(file, data, n);
}

bool EncodeCompressedBlock(const void* data, size_t n, uint8_t mode, std::vector<uint8_t>& out)
{
    if (mode == StorageModeLzw)
        return false;
    if (mode == StorageModeZlib)
        return EncodeZlib(data, n, out);
    try {
        out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TakeCompressedBlock(QIODevice& file, size_t n, uint8_t mode, std::vector<uint8_t>& stored)
{
    if (mode == StorageModeLzw)
        return false;
    platform::BinaryReader reader(file);
    size_t head = 0;
    size_t length = n;
    uint32_t declared = 0;
    if (mode == StorageModeZlib) {
        // The stored length stays in front: it tells a stream from bytes
        // stored as they are.
        declared = reader.u32();
        if (!reader.ok())
            return false;
        // As ReadCompressedBlock reads it: a length above n (which the writer
        // never stores) stands for the n bytes as they are.
        declared = uint32_t(std::min<size_t>(declared, n));
        head = 4;
        length = declared;
    }
    if (!file.isSequential() && qint64(length) > reader.remaining())
        return false;
    try {
        stored.resize(head + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (head > 0)
        PutU32(stored.data(), declared);
    return ReadRaw(file, stored.data() + head, length);
}

bool DecodeCompressedBlock(const std::vector<uint8_t>& stored, void* buffer, size_t n, uint8_t mode)
{
    if (mode == StorageModeLzw)
        return false;
    if (mode != StorageModeZlib) {
        if (stored.size() != n)
            return false;
        if (n > 0)
            std::memcpy(buffer, stored.data(), n);
        return true;
    }
    if (stored.size() < 4)
        return false;
    const size_t length = stored.size() - 4;
    if (length == n) {
        if (n > 0)
            std::memcpy(buffer, stored.data() + 4, n);
        return true;
    }
    thread_local Inflater inflater;
    return length < n && inflater.run(stored.data() + 4, length, buffer, n);
}

bool ReadCompressedBlock(QIODevice& file, void* buffer, size_t n, uint8_t mode)
{
    if (mode == StorageModeLzw)
        return false;
    if (mode == StorageModeZlib)
        return ReadZlib(file, buffer, n);
    return ReadRaw(file, buffer, n);
}
