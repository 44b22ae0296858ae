// The head of a vector style file: header, palette by file version, the
// thumbnail of the objects alone on white and the closing 100.
#include "DesignTestSupport.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "foundation/MessageCode.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace designtest;

QByteArray headerFor(uint16_t version)
{
    QByteArray header(32, '\0');
    header[0] = 'Q';
    header[1] = 'V';
    header[2] = char(version & 0xFF);
    header[3] = char(version >> 8);
    for (int i = 4; i < 32; ++i)
        header[i] = char(i);
    return header;
}

QByteArray paletteBytes(const TPalette& palette, int mode)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(palette.WriteToStream(buffer, mode));
    return buffer.data();
}

TEST(VectorTag, LaysOutHeaderPaletteThumbnailAndEnd)
{
    for (const uint16_t bpp : { 8, 24 })
        for (const uint16_t version : { 301, 302 }) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, version " << version);
            Folders folders;
            Design design;
            design.create(40, 50, bpp);
            QBuffer file;
            file.open(QIODevice::WriteOnly);
            ASSERT_EQ(design.document.VectorStore.SaveVectorTag(file, design.palette, 0x24, headerFor(version)), 0u);
            ASSERT_TRUE(file.isOpen());
            const QByteArray bytes = file.data();
            const QByteArray palette = paletteBytes(design.palette, version >= 302 ? 2 : 1);
            const int rowBytes = bpp == 8 ? 80 : 240;
            ASSERT_EQ(bytes.size(), 32 + 2 + palette.size() + 2 + rowBytes * 100 + 4);
            EXPECT_EQ(bytes.left(32), headerFor(version));
            EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 32), 40);
            EXPECT_EQ(bytes.mid(34, palette.size()), palette);
            const int depthAt = 34 + int(palette.size());
            EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + depthAt), bpp);
            // No objects: every thumbnail pixel is white (palette index 255
            // of the test palette), the design itself is not shown.
            const QByteArray rows = bytes.mid(depthAt + 2, rowBytes * 100);
            EXPECT_EQ(rows, QByteArray(rowBytes * 100, char(0xFF)));
            EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + bytes.size() - 4), 100);
        }
}

TEST(VectorTag, ThumbnailShowsTheObjectsOfTheSelectionRegion)
{
    Folders folders;
    Design design;
    design.create(200, 100, 24);
    // A horizontal line across the whole design at y 50.
    auto line = std::make_unique<TVecData>(design.document.Image()->LayerKey);
    line->Count = 1;
    line->ResizePoints(4);
    line->Points = { { 1, 50 }, { 70, 50 }, { 130, 50 }, { 198, 50 } };
    line->LineWidth = 10;
    line->LineColor = 0x0000FF;
    line->UpdateBounds();
    design.document.VectorStore.Objects.push_back(std::move(line));
    // Row y of the thumbnail (80 x 100, 24 bits) of a tag written now.
    auto thumbnailRow = [&](int y) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        EXPECT_EQ(design.document.VectorStore.SaveVectorTag(file, design.palette, 0x24, headerFor(303)), 0u);
        const QByteArray bytes = file.data();
        return bytes.mid(bytes.size() - 4 - 240 * 100 + 240 * y, 240);
    };
    const QByteArray black(3, '\0'), white(3, char(0xFF));
    // 200 x 100 fits as 80 x 40: the line at y 20, black (outlines only).
    EXPECT_EQ(thumbnailRow(20).left(3), black);
    EXPECT_EQ(thumbnailRow(60).left(3), white);
    // A selection holding the line: 200 x 60 fits as 80 x 24, the line at
    // y 4.
    design.selectRect(0, 40, 200, 100);
    EXPECT_EQ(thumbnailRow(4).left(3), black);
    EXPECT_EQ(thumbnailRow(20).left(3), white);
    // Flag 4 keeps only objects wholly inside: the line crosses this one.
    design.selectRect(0, 40, 100, 100);
    EXPECT_EQ(thumbnailRow(8), QByteArray(240, char(0xFF)));
}

TEST(VectorTag, FailedWriteReportsTheCodeAndClosesTheFile)
{
    Folders folders;
    Design design;
    design.create(20, 20, 8);
    QByteArray stored;
    QBuffer readOnly(&stored);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(design.document.VectorStore.SaveVectorTag(readOnly, design.palette, 0x24, headerFor(303)), ErrWriteFile);
    EXPECT_FALSE(readOnly.isOpen());
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    EXPECT_EQ(design.document.VectorStore.SaveVectorTag(file, design.palette, 0x24, QByteArray(7, 'x')), ErrNoMemory);
}

} // namespace
