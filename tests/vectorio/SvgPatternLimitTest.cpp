// An embedded pattern picture as large as the writer takes is read back.
#include "imaging/SarvikBitmap.h"
#include "vectorio/Base64.h"
#include "vectorio/SvgPattern.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A JPEG of n bytes: a small picture and filler after its end marker.
QByteArray jpegOfSize(qsizetype n)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    bytes.append(QByteArray(n - bytes.size(), '\0'));
    return bytes;
}

TEST(SvgPatternLimit, APictureOfTheLimitIsReadAndOneByteMoreIsNot)
{
    struct Case {
        qsizetype bytes;
        bool read;
    } cases[] = { { (qsizetype(1) << 20) - 1, true }, { qsizetype(1) << 20, true }, { (qsizetype(1) << 20) + 1, false } };
    for (const Case& c : cases) {
        SVGPattern pattern;
        pattern.SourceHref = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(Base64Encode(jpegOfSize(c.bytes)));
        EXPECT_EQ(pattern.LoadImage(QString()), c.read) << c.bytes;
    }
}

} // namespace
