/*
 * Pins down the byte layout of a hand-off record and how its decoder judges input: a four-byte
 * little-endian identifier, a four-byte length in bytes, then the path in UTF-16 with a closing
 * zero unit. The encoder's output feeds the decoder tests, and hand-written hex covers what the
 * encoder would not produce.
 */
#include "platform/CopyData.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CopyData, EncodesThePathWithItsTerminator)
{
    // The length counts bytes and includes the terminator: two characters plus the zero unit make
    // 3 * 2 = 6.
    EXPECT_EQ(EncodeCopyData(1, QStringLiteral("/a")).toHex(), QByteArray("01000000" "06000000" "2f00" "6100" "0000"));
    // An empty argument sends the terminator alone.
    EXPECT_EQ(EncodeCopyData(1, QString()).toHex(), QByteArray("01000000" "02000000" "0000"));
}

TEST(CopyData, DecodesWholeRecordsAndWaitsForPartialOnes)
{
    const QString path = QString::fromUtf8("/designs/\xEC\x9E\x91\xED\x92\x88.vaz");
    const QByteArray record = EncodeCopyData(1, path);
    uint32_t id = 0;
    QString decoded;
    for (qsizetype n = 0; n < record.size(); ++n)
        EXPECT_EQ(DecodeCopyData(record.left(n), id, decoded), CopyDataResult::NeedMore) << n;
    ASSERT_EQ(DecodeCopyData(record, id, decoded), CopyDataResult::Complete);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(decoded, path);
}

TEST(CopyData, RefusesMalformedRecords)
{
    struct Case {
        const char* name;
        QByteArray hex;
    };
    // Each row must give Malformed, not NeedMore, or a receiver would wait for bytes that never
    // help. 04400000 is 0x4004 = 16388 bytes, refused from the header alone.
    const Case cases[] = {
        { "identifier other than 1", "02000000" "04000000" "61000000" },
        { "odd length", "01000000" "03000000" "610000" },
        { "zero length", "01000000" "00000000" },
        { "longer than a path may be", "01000000" "04400000" },
        { "huge length", "01000000" "ffffffff" },
        { "no terminator", "01000000" "04000000" "61006200" },
        { "zero inside the path", "01000000" "06000000" "610000000000" },
        { "bytes after the record", "01000000" "04000000" "61000000" "ff" },
    };
    for (const Case& c : cases) {
        uint32_t id = 0;
        QString path;
        EXPECT_EQ(DecodeCopyData(QByteArray::fromHex(c.hex), id, path), CopyDataResult::Malformed) << c.name;
    }
}
