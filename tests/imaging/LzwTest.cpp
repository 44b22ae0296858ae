#include "imaging/Lzw.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr int Clear = 256;
constexpr int End = 257;

QByteArray Fixture(const QString& name)
{
    QFile file(lumora::test::dataFile("lzw/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

// Packs codes of the given widths LSB first into sub-blocks of at most
// blockSize data bytes, closed by a zero count.
QByteArray Pack(const std::vector<std::pair<int, int>>& codes, int blockSize = 255)
{
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    QByteArray stream;
    for (int at = 0; at < data.size(); at += blockSize) {
        const QByteArray block = data.mid(at, blockSize);
        stream.append(char(block.size()));
        stream.append(block);
    }
    stream.append('\0');
    return stream;
}

// Nine-bit codes, enough for streams that define fewer than 254 entries.
QByteArray Pack9(const std::vector<int>& codes, int blockSize = 255)
{
    std::vector<std::pair<int, int>> wide;
    for (int c : codes)
        wide.emplace_back(c, 9);
    return Pack(wide, blockSize);
}

// The width of the i-th code after a clear when every code before it was a
// literal: each literal after the first defines one entry.
int LiteralWidth(int i)
{
    const int nextFree = 258 + std::max(0, i - 1);
    return nextFree < 512 ? 9 : nextFree < 1024 ? 10 : nextFree < 2048 ? 11 : 12;
}

struct Decoded {
    QByteArray out;
    Lzw::DecodeResult result;
};

Decoded DecodeBytes(QByteArray stream, size_t capacity, size_t maxInput = SIZE_MAX)
{
    QBuffer file(&stream);
    file.open(QIODevice::ReadOnly);
    // Guard bytes behind the capacity show any write past it.
    QByteArray out(int(capacity) + 16, '\xA5');
    Decoded d;
    d.result = Lzw::Decode(file, reinterpret_cast<uint8_t*>(out.data()), capacity, maxInput);
    EXPECT_EQ(out.mid(int(capacity)), QByteArray(16, '\xA5')) << "wrote past the capacity";
    EXPECT_LE(d.result.outputBytes, capacity);
    EXPECT_LE(d.result.inputBytes, size_t(stream.size()));
    d.out = out.left(int(d.result.outputBytes));
    return d;
}

class LzwReference : public testing::TestWithParam<const char*> {};

// Streams written by ImageMagick's GIF encoder (tests/data/lzw/make_fixtures.py):
// they cover width growth to 12 bits, full tables with clear codes, and codes
// equal to the next free code.
TEST_P(LzwReference, DecodesToTheExactBytes)
{
    const QString name = GetParam();
    QByteArray stream = Fixture(name + ".lzw");
    const QByteArray raw = Fixture(name + ".raw");
    ASSERT_FALSE(stream.isEmpty());
    ASSERT_FALSE(raw.isEmpty());

    const Decoded d = DecodeBytes(stream, size_t(raw.size()));
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.result.inputBytes, size_t(stream.size()));
    EXPECT_EQ(d.out, raw);

    QBuffer file(&stream);
    file.open(QIODevice::ReadOnly);
    QByteArray out(raw.size(), 0);
    EXPECT_EQ(Lzw::LZWdecoder_1(file, reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()),
                  size_t(stream.size())),
        size_t(raw.size()));
    EXPECT_EQ(out, raw);
}

TEST_P(LzwReference, StreamLengthIsCountedFromTheStartPosition)
{
    const QString name = GetParam();
    const QByteArray stream = Fixture(name + ".lzw");
    const QByteArray raw = Fixture(name + ".raw");
    QByteArray file = QByteArray("header") + stream + QByteArray("next section");
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(6);
    QByteArray out(raw.size(), 0);
    const size_t used = Lzw::LZWdecoder(buffer, reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()));
    EXPECT_EQ(used, size_t(stream.size()));
    EXPECT_EQ(out, raw);
    EXPECT_EQ(file.mid(6 + int(used)), QByteArray("next section"));
}

TEST_P(LzwReference, TruncatedStreamStopsWithAPrefixOfTheImage)
{
    const QString name = GetParam();
    const QByteArray stream = Fixture(name + ".lzw");
    const QByteArray raw = Fixture(name + ".raw");
    // The last cut loses only the end code and the closing zero count.
    for (int cut : { 1, 3, int(stream.size() / 2), int(stream.size() - 2) }) {
        const Decoded d = DecodeBytes(stream.left(cut), size_t(raw.size()));
        EXPECT_FALSE(d.result.complete) << cut;
        EXPECT_EQ(d.out, raw.left(d.out.size())) << cut;
        if (cut <= stream.size() / 2) {
            EXPECT_LT(d.out.size(), raw.size()) << cut;
        }
    }
    // The same through an input limit on an intact file.
    const Decoded limited = DecodeBytes(stream, size_t(raw.size()), size_t(stream.size() / 2));
    EXPECT_FALSE(limited.result.complete);
    EXPECT_LE(limited.result.inputBytes, size_t(stream.size() / 2));
    EXPECT_EQ(limited.out, raw.left(limited.out.size()));
}

TEST_P(LzwReference, SmallerOutputBufferStopsWithoutOverrun)
{
    const QString name = GetParam();
    const QByteArray raw = Fixture(name + ".raw");
    const Decoded d = DecodeBytes(Fixture(name + ".lzw"), size_t(raw.size() - 100));
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.out, raw.left(d.out.size()));
}

TEST_P(LzwReference, CorruptedBytesNeverReachOutsideTheBuffers)
{
    const QString name = GetParam();
    const QByteArray stream = Fixture(name + ".lzw");
    const QByteArray raw = Fixture(name + ".raw");
    std::mt19937 rng(2104);
    for (int round = 0; round < 60; ++round) {
        QByteArray bad = stream;
        for (int flips = 0; flips < 4; ++flips)
            bad[int(rng() % bad.size())] = char(rng());
        DecodeBytes(bad, size_t(raw.size())); // checks bounds itself
    }
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, LzwReference, testing::Values("design", "noise", "flat"));

TEST(Lzw, CodeEqualToNextFreeRepeatsThePreviousStringAndItsFirstByte)
{
    const Decoded d = DecodeBytes(Pack9({ Clear, 'A', 'B', 258, 260, End }), 64);
    // 258 = "AB", then 260 is the next free code: "AB" + 'A'.
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.out, QByteArray("ABABABA"));
}

TEST(Lzw, ClearMidStreamResetsTheWidthAndTheTable)
{
    // 255 literals define 258..511 and widen the codes to 10 bits; the clear
    // code still travels at 10 bits, everything after it at 9 again.
    std::vector<std::pair<int, int>> codes { { Clear, 9 } };
    QByteArray expected;
    for (int i = 0; i < 255; ++i) {
        codes.emplace_back(i, LiteralWidth(i));
        expected.append(char(i));
    }
    codes.emplace_back(Clear, 10);
    // After the clear 'C' adds no entry, so 258 is the next free code again.
    codes.insert(codes.end(), { { 'C', 9 }, { 258, 9 }, { 'D', 9 }, { 259, 9 }, { End, 9 } });
    expected.append("CCCDCCD");
    const Decoded d = DecodeBytes(Pack(codes), 1024);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.out, expected);
}

TEST(Lzw, EndCodeSkipsTheRestOfTheData)
{
    // The end code ends inside the second of three two-byte sub-blocks.
    QByteArray stream = Pack9({ Clear, 'x', End, 'y', 'y' }, 2);
    const Decoded d = DecodeBytes(stream + "after", 16);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.out, QByteArray("x"));
    EXPECT_EQ(d.result.inputBytes, size_t(stream.size()));
}

TEST(Lzw, FullTableWithoutClearStops)
{
    // 3839 literals define 258..4095; a further code would define a 4097th entry.
    std::vector<std::pair<int, int>> codes { { Clear, 9 } };
    for (int i = 0; i < 3840; ++i)
        codes.emplace_back(i % 256, LiteralWidth(i));
    std::vector<std::pair<int, int>> fits(codes.begin(), codes.end() - 1);
    fits.emplace_back(End, 12);
    codes.emplace_back(End, 12);

    const Decoded full = DecodeBytes(Pack(fits), 8192);
    EXPECT_TRUE(full.result.complete);
    EXPECT_EQ(full.out.size(), 3839);

    const Decoded over = DecodeBytes(Pack(codes), 8192);
    EXPECT_FALSE(over.result.complete);
    EXPECT_EQ(over.out, full.out);
}

struct DamagedStream {
    const char* name;
    QByteArray stream;
    QByteArray written; // what may come out before the decoder stops
};

class LzwDamaged : public testing::TestWithParam<DamagedStream> {};

TEST_P(LzwDamaged, StopsInsideItsBounds)
{
    const DamagedStream& c = GetParam();
    const Decoded d = DecodeBytes(c.stream, 32);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.out, c.written);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwDamaged,
    testing::Values(DamagedStream { "NoLeadingClear", Pack9({ 'A', 'B', End }), "" },
        DamagedStream { "CodeAboveNextFree", Pack9({ Clear, 'A', 'B', 300, End }), "AB" },
        DamagedStream { "UndefinedWithoutPrevious", Pack9({ Clear, 258, End }), "" },
        DamagedStream { "UndefinedAfterClear", Pack9({ Clear, 'A', 'B', Clear, 258, End }), "AB" },
        DamagedStream { "ZeroCountBeforeEnd", Pack9({ Clear, 'A', 'B' }), "AB" },
        DamagedStream { "NoTerminatingZero", Pack9({ Clear, 'A', End }).chopped(1), "A" },
        DamagedStream { "OutputBeyondCapacity", [] {
                           std::vector<int> codes { Clear, 'A' };
                           for (int c = 258; c < 265; ++c)
                               codes.push_back(c); // strings of 2..8 'A's, 36 in all
                           codes.push_back(End);
                           return Pack9(codes);
                       }(),
            QByteArray(28, 'A') },
        DamagedStream { "Empty", QByteArray(), "" }),
    [](const testing::TestParamInfo<DamagedStream>& info) { return std::string(info.param.name); });

TEST(Lzw, LimitedReaderTakesNoMoreThanCount)
{
    const QByteArray stream = Pack9({ Clear, 'a', 'b', 'c', End });
    QByteArray file = stream + QByteArray(100, '\x07');
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    uint8_t out[8] {};
    EXPECT_EQ(Lzw::LZWdecoder_1(buffer, out, sizeof out, size_t(stream.size())), 3u);
    EXPECT_EQ(buffer.pos(), stream.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 3), QByteArray("abc"));
}

} // namespace
