/*
 * Checks encoding against fixed rows, decoding with and without padding, and round trips of 0 to
 * 299 bytes.
 */
#include "vectorio/Base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesAndDecodesTheStandardRows)
{
    struct Row {
        QByteArray bytes;
        QByteArray text;
    };
    for (const Row& row : { Row { "abc", "YWJj" }, Row { "ab", "YWI=" }, Row { "a", "YQ==" }, Row { "", "" },
             Row { QByteArray("\xff\xfe\x00\x01", 4), "//4AAQ==" } }) {
        EXPECT_EQ(Base64Encode(row.bytes), row.text) << row.text.constData();
    }
    // Padding counts as zero bytes: "YQ==" gives three bytes.
    EXPECT_EQ(Base64Decode("YQ=="), QByteArray("a\0\0", 3));
    // Unpadded text gives only the bytes its characters carry.
    EXPECT_EQ(Base64Decode("YWI"), QByteArray("ab"));
    // Two characters carry 12 bits, enough for one whole byte.
    EXPECT_EQ(Base64Decode("YQ"), QByteArray("a"));
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) {
        const QByteArray text = Base64Encode(bytes);
        ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        // Only the start is compared, because padding adds zero bytes: one byte comes back as
        // three.
        EXPECT_TRUE(Base64Decode(text).startsWith(bytes)) << i;
        EXPECT_EQ(Base64Decode(text).size(), text.size() / 4 * 3);
        // 37 is odd, so the values run through all 256 bytes before repeating.
        bytes.append(char(i * 37));
    }
}
