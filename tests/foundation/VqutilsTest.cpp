/*
 * Checks a set of small helpers: the version word and its byte order, the greatest common divisor,
 * filling a rectangle in an 8-bit raster, turning a decimal into a fraction, plane transforms and
 * finding the most frequent value. The tests share no state, and each builds its own objects. In
 * the transform and most-frequent-value tests the order of calls matters, since every call changes
 * what the next one sees.
 */
#include "foundation/Fraction.h"
#include "foundation/MaxValue.h"
#include "foundation/Transfer.h"
#include "foundation/Vqutils.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

// The two letters take the low bytes and the number the high half: 303 is 0x012F, so the word is
// 0x012F5651. The file holds the low byte first, hence 2F before 01.
TEST(Vqutils, LumVersionBytesInFileOrder)
{
    const uint32_t word = Vqutils::LumVersion('Q', 'V', 303);
    EXPECT_EQ(word, 0x012F5651u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(TLumVersion::FromWord(word).Write(buffer));
    EXPECT_EQ(bytes, QByteArray("QV\x2F\x01", 4));

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TLumVersion v;
    ASSERT_TRUE(v.Read(in));
    EXPECT_EQ(v.Sarvik, 'Q');
    EXPECT_EQ(v.Method, 'V');
    EXPECT_EQ(v.Number, 303);
    EXPECT_EQ(v.ToWord(), word);
    // Three bytes are one short of a whole version, and Read must report that.
    QByteArray shortBytes("QV\x2F");
    QBuffer truncated(&shortBytes);
    truncated.open(QIODevice::ReadOnly);
    EXPECT_FALSE(TLumVersion().Read(truncated));
}

TEST(Vqutils, Gcd)
{
    // The result is never negative, whatever the signs. With one zero it is the size of the other
    // number, and two zeros give 0.
    const int32_t cases[][3] = { { 12, 18, 6 }, { -12, 18, 6 }, { 7, 0, 7 }, { -7, 0, 7 }, { 0, 0, 0 }, { 17, 5, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(Vqutils::gcd(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST(Vqutils, FillRectTakesCornersInAnyOrderAndExcludesTheLarger)
{
    // The stride is two bytes wider than the bitmap, so a fill that runs into the row padding is
    // noticed. The corners (4, 3) and (1, 1) cover columns 1 to 3 and rows 1 to 2.
    const int w = 6, h = 4, stride = 8;
    std::vector<uint8_t> bits(size_t(stride * h), 0);
    Vqutils::FillRect(bits.data(), stride, w, h, 4, 3, 1, 1, 9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x)
            EXPECT_EQ(bits[size_t(y * stride + x)], (y >= 1 && y < 3 && x >= 1 && x < 4) ? 9 : 0) << x << "," << y;
    // Outside the bitmap nothing is written; top = bottom writes nothing.
    std::vector<uint8_t> small(size_t(stride * h), 0);
    Vqutils::FillRect(small.data(), stride, w, h, -5, -5, 100, 100, 1);
    EXPECT_EQ(std::count(small.begin(), small.end(), 1), w * h);
    Vqutils::FillRect(small.data(), stride, w, h, 0, 2, 6, 2, 7);
    EXPECT_EQ(std::count(small.begin(), small.end(), 7), 0);
}

TEST(Fraction, ExpandsToAReducedFraction)
{
    struct Case {
        int limit;
        double value;
        eSign sign;
        int32_t numerator;
        int32_t denominator;
    };
    // The first number limits the decimals, and 0 sets no limit. With 2, the value 0.125 rounds to
    // 0.13, or 13/100; with 1, 0.96 rounds to 1.0 and reduces to 1/1. The sign is kept apart, so
    // -2.25 has the numerator 9.
    const Case cases[] = {
        { 0, 0.5, eSign::plus, 1, 2 },
        { 0, -2.25, eSign::minus, 9, 4 },
        { 0, 3.0, eSign::plus, 3, 1 },
        { 2, 0.125, eSign::plus, 13, 100 },
        { 10, 0.375, eSign::plus, 3, 8 },
        { 1, 0.96, eSign::plus, 1, 1 },
    };
    for (const Case& c : cases) {
        TFraction f(c.limit);
        f.Value(c.value);
        EXPECT_EQ(f.sign, c.sign) << c.value;
        EXPECT_EQ(f.numerator, c.numerator) << c.value;
        EXPECT_EQ(f.denominator, c.denominator) << c.value;
    }
}

TEST(Transfer, RotationThenTranslation)
{
    TTransfer t;
    t.rotation(std::numbers::pi_v<long double> / 2);
    long double x = 0, y = 0;
    t.convert2(1, 0, x, y);
    EXPECT_NEAR(double(x), 0.0, 1e-15);
    EXPECT_NEAR(double(y), 1.0, 1e-15);
    // The translation applies after the rotation already held: (1, 0) turns to (0, 1) and moves to
    // (5, 1). In the other order it would end at (0, 6).
    t.translation(5, 0);
    t.convert2(1, 0, x, y);
    EXPECT_NEAR(double(x), 5.0, 1e-15);
    EXPECT_NEAR(double(y), 1.0, 1e-15);
    TTransfer s;
    s.scaling(2, 3);
    long double px = 1, py = 1;
    s.convert(px, py);
    EXPECT_EQ(px, 2.0L);
    EXPECT_EQ(py, 3.0L);
}

// Append adds a count to a value: 7 collects 1 + 2 = 3, 3 has 2 and 9 has 3. Asking for the
// maximum also empties the table, so a second call gives 0.
TEST(MaxValue, MostFrequentValueThenEmpty)
{
    TMaxValue m;
    m.SetSize(2);
    m.Append(7, 1);
    m.Append(3, 2);
    m.Append(7, 2);
    m.Append(9, 3);  // one more distinct value than sized for
    EXPECT_EQ(m.Maximum(), 7);  // 7 and 9 both count 3: the earlier wins
    EXPECT_EQ(m.Used(), 0);
    EXPECT_EQ(m.Maximum(), 0);
}
