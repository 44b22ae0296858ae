#include "imaging/CompressedBlock.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

QByteArray DesignLike(int size)
{
    // Runs of a few palette indices with a little noise.
    std::mt19937 rng(7);
    const uint8_t inks[] = { 2, 3, 17, 40, 200 };
    QByteArray data;
    while (data.size() < size) {
        const char ink = char(inks[rng() % 5]);
        for (int run = 1 + int(rng() % 60); run > 0 && data.size() < size; --run)
            data.append(rng() % 50 == 0 ? char(rng()) : ink);
    }
    return data;
}

QByteArray Random(int size, uint32_t range)
{
    std::mt19937 rng(11);
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data)
        c = char(rng() % range);
    return data;
}

QByteArray Le32(uint32_t v)
{
    const char b[4] = { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
    return QByteArray(b, 4);
}

QByteArray ZlibCompress(const QByteArray& data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(int(length), Qt::Uninitialized);
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())),
        Z_OK);
    out.resize(int(length));
    return out;
}

// zlib's own inflate of a whole stream into n bytes; empty when it fails.
QByteArray ZlibUncompress(const QByteArray& stream, int n)
{
    QByteArray out(n, Qt::Uninitialized);
    uLongf length = uLongf(n);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.constData()),
            uLong(stream.size()))
            != Z_OK
        || length != uLongf(n))
        return QByteArray();
    return out;
}

QByteArray Packed(const QByteArray& data);

QByteArray Write(const QByteArray& data, uint8_t mode)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteCompressedBlock(buffer, data.constData(), size_t(data.size()), mode));
    return file;
}

// Reads one block of n bytes from the whole of file; the block must end the
// file exactly.
bool Read(QByteArray file, int n, uint8_t mode, QByteArray* out = nullptr)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QByteArray data(n, '\xEE');
    const bool ok = ReadCompressedBlock(buffer, data.data(), size_t(n), mode);
    if (ok) {
        EXPECT_EQ(buffer.pos(), file.size());
    }
    if (out)
        *out = data;
    return ok;
}

// The same through the two halves a threaded reader uses: the stored bytes
// taken, then decoded (here on another thread).
bool TakeAndDecode(QByteArray file, int n, uint8_t mode, QByteArray* out = nullptr)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    std::vector<uint8_t> stored;
    if (!TakeCompressedBlock(buffer, size_t(n), mode, stored))
        return false;
    EXPECT_EQ(buffer.pos(), file.size());
    QByteArray data(n, '\xEE');
    bool ok = false;
    std::thread([&] { ok = DecodeCompressedBlock(stored, data.data(), size_t(n), mode); }).join();
    if (out)
        *out = data;
    return ok;
}

struct RoundTrip {
    const char* name;
    QByteArray data;
    uint8_t mode;
    bool packed; // mode 2 stores a zlib stream rather than the bytes
};

class CompressedBlockRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CompressedBlockRoundTrip, StoresTheLayoutAndReadsBackTheSameBytes)
{
    const RoundTrip& c = GetParam();
    const QByteArray file = Write(c.data, c.mode);
    if (c.mode != StorageModeZlib)
        EXPECT_EQ(file, c.data);
    else if (c.packed) {
        // Our writer's stream is one zlib itself inflates, shorter than the data.
        EXPECT_EQ(file.left(4), Le32(uint32_t(file.size() - 4)));
        EXPECT_LT(file.size() - 4, c.data.size());
        EXPECT_EQ(ZlibUncompress(file.mid(4), int(c.data.size())), c.data);
    } else
        EXPECT_EQ(file, Le32(uint32_t(c.data.size())) + c.data);

    QByteArray back;
    ASSERT_TRUE(Read(file, int(c.data.size()), c.mode, &back));
    EXPECT_EQ(back, c.data);
    QByteArray twoHalves;
    ASSERT_TRUE(TakeAndDecode(file, int(c.data.size()), c.mode, &twoHalves));
    EXPECT_EQ(twoHalves, c.data);
}

INSTANTIATE_TEST_SUITE_P(Modes, CompressedBlockRoundTrip,
    testing::Values(RoundTrip { "RawEmpty", QByteArray(), StorageModeRaw, false },
        RoundTrip { "RawDesign", DesignLike(5000), StorageModeRaw, false },
        RoundTrip { "ZlibEmpty", QByteArray(), StorageModeZlib, false },
        RoundTrip { "ZlibOneByte", QByteArray(1, 'x'), StorageModeZlib, false },
        RoundTrip { "ZlibDesign", DesignLike(20000), StorageModeZlib, true },
        // Compresses to about half: more than the quarter and third buffers
        // of the old writer held, still stored compressed.
        RoundTrip { "ZlibHalfEntropy", Random(20000, 16), StorageModeZlib, true },
        RoundTrip { "ZlibIncompressible", Random(3000, 256), StorageModeZlib, false },
        RoundTrip { "Mode3IsRaw", DesignLike(777), 3, false },
        RoundTrip { "Mode255IsRaw", DesignLike(64), 255, false }),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(CompressedBlock, ZlibBlockOfNothingIsOneZeroLength)
{
    EXPECT_EQ(Write(QByteArray(), StorageModeZlib), Le32(0));
}

TEST(CompressedBlock, ConsecutiveBlocksReadBackInOrder)
{
    const QByteArray a = DesignLike(3000), b = Random(500, 256), c = DesignLike(1000);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteCompressedBlock(buffer, a.constData(), size_t(a.size()), StorageModeZlib));
    ASSERT_TRUE(WriteCompressedBlock(buffer, b.constData(), size_t(b.size()), StorageModeZlib));
    ASSERT_TRUE(WriteCompressedBlock(buffer, c.constData(), size_t(c.size()), StorageModeRaw));
    buffer.seek(0);
    QByteArray ra(a.size(), 0), rb(b.size(), 0), rc(c.size(), 0);
    EXPECT_TRUE(ReadCompressedBlock(buffer, ra.data(), size_t(ra.size()), StorageModeZlib));
    EXPECT_TRUE(ReadCompressedBlock(buffer, rb.data(), size_t(rb.size()), StorageModeZlib));
    EXPECT_TRUE(ReadCompressedBlock(buffer, rc.data(), size_t(rc.size()), StorageModeRaw));
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
    EXPECT_EQ(rc, c);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(CompressedBlock, EveryBlockIsItsOwnZlibStream)
{
    // Blocks in a row, the first one stopped part-way because it did not
    // shrink: each following block must still be what the writer makes of it
    // alone, a stream zlib inflates by itself, whatever the writer kept from
    // the blocks before.
    const QByteArray noise = Random(3000, 256), design = DesignLike(20000), small = DesignLike(300);
    const QByteArray designBlock = Write(design, StorageModeZlib), smallBlock = Write(small, StorageModeZlib);
    const QByteArray file = Write(noise, StorageModeZlib) + Write(design, StorageModeZlib)
        + Write(small, StorageModeZlib);
    EXPECT_EQ(file, Le32(3000) + noise + designBlock + smallBlock);
    EXPECT_EQ(ZlibUncompress(designBlock.mid(4), design.size()), design);
    EXPECT_EQ(ZlibUncompress(smallBlock.mid(4), small.size()), small);
}

// Files written by zlib (older saves, other writers) read back the same at
// every level zlib writes, through both readers; one stream is long enough
// to be inflated in slices rather than whole.
TEST(CompressedBlock, BlocksWrittenByZlibReadBack)
{
    const QByteArray design = DesignLike(20000), halfEntropy = Random(20000, 16), large = Random(10 << 20, 16);
    for (const QByteArray* data : {&design, &halfEntropy, &large})
        for (int level : {1, 6, 9}) {
            SCOPED_TRACE(testing::Message() << data->size() << " bytes, level " << level);
            uLongf length = compressBound(uLong(data->size()));
            QByteArray stream(int(length), Qt::Uninitialized);
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                          reinterpret_cast<const Bytef*>(data->constData()), uLong(data->size()), level),
                Z_OK);
            stream.resize(int(length));
            const QByteArray file = Le32(uint32_t(stream.size())) + stream;
            QByteArray back, twoHalves;
            ASSERT_TRUE(Read(file, int(data->size()), StorageModeZlib, &back));
            EXPECT_TRUE(back == *data);
            ASSERT_TRUE(TakeAndDecode(file, int(data->size()), StorageModeZlib, &twoHalves));
            EXPECT_TRUE(twoHalves == *data);
            if (data == &large)
                break;  // one level is enough for the slice reader
        }
}

TEST(CompressedBlock, LzwModeIsRefusedWithoutMovingBytes)
{
    const QByteArray data = DesignLike(100);
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteCompressedBlock(out, data.constData(), size_t(data.size()), StorageModeLzw));
    EXPECT_TRUE(file.isEmpty());

    QByteArray source = Le32(100) + data;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QByteArray back(100, 0);
    EXPECT_FALSE(ReadCompressedBlock(in, back.data(), 100, StorageModeLzw));
    EXPECT_EQ(in.pos(), 0);
}

TEST(CompressedBlock, WriteToAFailingDeviceFails)
{
    const QByteArray data = DesignLike(4000);
    QByteArray file;
    QBuffer readOnly(&file);
    readOnly.open(QIODevice::ReadOnly);
    for (uint8_t mode : { StorageModeRaw, StorageModeZlib })
        EXPECT_FALSE(WriteCompressedBlock(readOnly, data.constData(), size_t(data.size()), mode));
}

struct Damaged {
    const char* name;
    QByteArray file;
    int n;
    uint8_t mode;
};

class CompressedBlockDamaged : public testing::TestWithParam<Damaged> {};

TEST_P(CompressedBlockDamaged, ReadFails)
{
    const Damaged& c = GetParam();
    EXPECT_FALSE(Read(c.file, c.n, c.mode));
    EXPECT_FALSE(TakeAndDecode(c.file, c.n, c.mode));
}

QByteArray Packed(const QByteArray& data)
{
    const QByteArray z = ZlibCompress(data);
    return Le32(uint32_t(z.size())) + z;
}

QByteArray Corrupted()
{
    QByteArray block = Packed(DesignLike(4000));
    for (int i = 10; i < block.size(); i += 7)
        block[i] = char(block[i] ^ 0x5A);
    return block;
}

// The writer never stores a length above n; both readers (whole, and in two
// halves) take such a block as its n bytes as they are and leave the rest of
// the claimed length alone.
TEST(CompressedBlock, StoredLengthAboveNReadsNBytesAsTheyAre)
{
    const QByteArray data = DesignLike(100);
    for (uint32_t stored : { 101u, 4096u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(stored);
        QByteArray read;
        ASSERT_TRUE(Read(Le32(stored) + data, 100, StorageModeZlib, &read));
        EXPECT_EQ(read, data);

        QByteArray bytes = Le32(stored) + data + QByteArray("next");
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::vector<uint8_t> taken;
        ASSERT_TRUE(TakeCompressedBlock(file, 100, StorageModeZlib, taken));
        EXPECT_EQ(file.pos(), 104) << "the file stands behind the n bytes";
        QByteArray decoded(100, '\0');
        ASSERT_TRUE(DecodeCompressedBlock(taken, decoded.data(), 100, StorageModeZlib));
        EXPECT_EQ(decoded, data);
    }
    EXPECT_FALSE(Read(Le32(101) + data.left(99), 100, StorageModeZlib));
    QByteArray cut = Le32(101) + data.left(99);
    QBuffer file(&cut);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<uint8_t> taken;
    EXPECT_FALSE(TakeCompressedBlock(file, 100, StorageModeZlib, taken));
}

// Whole-image bodies store streams of many megabytes. One that is a small
// share of its pixels is read whole, a larger one in slices; both must read
// back the same bytes and refuse the same damage.
TEST(CompressedBlock, LargeStreamsReadBackAndRefuseDamage)
{
    struct Large {
        const char* name;
        QByteArray data;
        bool smallShare;  // the stream is at most a fifth of the pixels
    };
    // Noise that does not compress, then a plain ground that all but vanishes.
    const auto noiseThenGround = [](int noise, int ground) { return Random(noise, 256) + QByteArray(ground, '\0'); };
    const Large cases[] = {
        { "MostlyGround", noiseThenGround(5 << 20, 25 << 20), true },
        { "MostlyNoise", noiseThenGround(6 << 20, 4 << 20), false },
    };
    for (const Large& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.data.size());
        const QByteArray file = Write(c.data, StorageModeZlib);
        const int stream = int(file.size()) - 4;
        ASSERT_GT(stream, 4 << 20);
        EXPECT_EQ(stream <= n / 5, c.smallShare);

        QByteArray back;
        ASSERT_TRUE(Read(file, n, StorageModeZlib, &back));
        EXPECT_TRUE(back == c.data);

        QByteArray cut = file.left(file.size() - 9);
        cut.replace(0, 4, Le32(uint32_t(stream - 9)));
        EXPECT_FALSE(Read(cut, n, StorageModeZlib));
        EXPECT_FALSE(Read(file.left(file.size() - 9), n, StorageModeZlib));  // the file ends early
        QByteArray corrupt = file;
        for (int i = 1000; i < corrupt.size(); i += 100003)
            corrupt[i] = char(corrupt[i] ^ 0x5A);
        EXPECT_FALSE(Read(corrupt, n, StorageModeZlib));
        EXPECT_FALSE(Read(file, n + 1, StorageModeZlib));  // inflates short
        EXPECT_FALSE(Read(file, n - 1, StorageModeZlib));  // inflates long
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, CompressedBlockDamaged,
    testing::Values(Damaged { "RawTruncated", DesignLike(99), 100, StorageModeRaw },
        Damaged { "LengthTruncated", QByteArray("\x10\x00", 2), 100, StorageModeZlib },
        Damaged { "StoredLengthBeyondFile", Le32(90) + ZlibCompress(DesignLike(100)).left(20), 100,
            StorageModeZlib },
        Damaged { "RawFormTruncated", Le32(100) + DesignLike(60), 100, StorageModeZlib },
        // A stream that inflates to fewer than n bytes was once taken as a full block.
        Damaged { "InflatesShort", Packed(DesignLike(3000)), 3100, StorageModeZlib },
        Damaged { "InflatesLong", Packed(DesignLike(3000)), 2900, StorageModeZlib },
        Damaged { "StreamCutShort", [] {
                     const QByteArray z = ZlibCompress(DesignLike(3000));
                     return Le32(uint32_t(z.size() - 6)) + z.left(z.size() - 6);
                 }(),
            3000, StorageModeZlib },
        Damaged { "CorruptStream", Corrupted(), 4000, StorageModeZlib }),
    [](const testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

} // namespace
