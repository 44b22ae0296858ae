#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

using platform::decodeAnsi;
using platform::encodeAnsi;

TEST(AnsiCodec, Cp949RoundTrip)
{
    const QString text = QString::fromUtf8("Abc 가나다 빨강");
    const QByteArray bytes = encodeAnsi(text);
    EXPECT_EQ(bytes.left(6), QByteArray("Abc \xB0\xA1", 6));
    EXPECT_EQ(decodeAnsi(bytes), text);
    EXPECT_TRUE(decodeAnsi(QByteArray()).isEmpty());
    EXPECT_TRUE(encodeAnsi(QString()).isEmpty());
}

TEST(AnsiCodec, BadInputIsReplacedNotDropped)
{
    // 0xFF is no CP949 lead byte; a lead byte at the end has no trail byte.
    EXPECT_EQ(decodeAnsi(QByteArray("a\xFF" "b", 3)), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(decodeAnsi(QByteArray("a\xB0", 2)), QStringLiteral("a\uFFFD"));
    // Characters CP949 cannot hold, a surrogate pair among them.
    EXPECT_EQ(encodeAnsi(QString::fromUtf8("x\u0E01y\U0001F600z")), QByteArray("x?y?z"));
    QString lone;
    lone.append(QChar(0xD800));
    EXPECT_EQ(encodeAnsi(lone), QByteArray("?"));
    lone.append(QStringLiteral("ab"));
    EXPECT_EQ(encodeAnsi(lone), QByteArray("?ab")) << "a lone high surrogate does not swallow the next character";
}

} // namespace
