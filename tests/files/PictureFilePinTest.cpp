// Pins of opening a JPEG photograph as a design and exporting designs as
// PNG: a 1301 x 957 full-colour picture of shading and noise is saved as
// JPEG (the file's bytes hashed), opened at 24 and at 8 bits (the design's
// pixels and, at 8 bits, its palette hashed), and each design so opened, and
// a two-layer 8-bit design, exported as PNG (the file's bytes hashed). The
// values were recorded on the reader and writer before opening and
// exporting large pictures was made faster. A second picture, 2051 x 1957,
// is past the size whose 256 colours are chosen from a reduced sample and
// mapped tile by tile: its pins were recorded before that road was made
// faster.
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "views/VQLayerImage.h"
#include "DesignTestSupport.h"
#include "support/PinHash.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

using designtest::Design;
using lumora::test::PinHash;

constexpr int32_t PictureWidth = 1301;
constexpr int32_t PictureHeight = 957;

struct PictureFilePins : ::testing::Test, designtest::Folders {
    uint64_t fileHash(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        PinHash hash;
        hash.mix(uint64_t(bytes.size()));
        hash.mixWords(bytes.constData(), size_t(bytes.size()));
        return hash.value;
    }

    static uint64_t designHash(Design& design)
    {
        TUnionBitmap& image = *design.document.Image();
        PinHash hash;
        hash.mix(uint64_t(image.Width) << 32 | uint32_t(image.Height));
        hash.mix(uint64_t(image.BitsPerPixel));
        const QByteArray all = designtest::pixels(image);
        hash.mixWords(all.constData(), size_t(all.size()));
        if (image.BitsPerPixel == 8)
            for (int i = 0; i < 256; ++i)
                hash.mix(uint64_t(design.palette.GetColorRef(i)));
        return hash.value;
    }

    // The photograph: shading across and down with noise, B,G,R, written
    // by the kit at JPEG quality factor 30.
    void writePhotograph(const QString& name = QStringLiteral("photo.jpg"), int32_t width = PictureWidth,
        int32_t height = PictureHeight)
    {
        kit::KitBitmap bitmap;
        ASSERT_EQ(kit::CreateBitmap(bitmap, 0, width, height, 24, nullptr), kit::Success);
        uint32_t state = 0x9E3779B9u;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = bitmap.row(y);
            for (int32_t x = 0; x < width; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const uint8_t noise = uint8_t(state & 15);
                row[3 * x] = uint8_t(x / 6 + noise);
                row[3 * x + 1] = uint8_t(y / 4 + noise);
                row[3 * x + 2] = uint8_t(((x + y) / 9) ^ (noise << 2));
            }
        }
        ASSERT_EQ(kit::SaveFile(path(name), bitmap, kit::Jpeg, 24, 30), kit::Success);
    }
};

TEST_F(PictureFilePins, OpenedJpegAndExportedPng)
{
    writePhotograph();
    PinHash all;
    all.mix(fileHash(QStringLiteral("photo.jpg")));
    for (uint16_t bits : {uint16_t(24), uint16_t(8)}) {
        Design opened;
        ASSERT_EQ(LoadByType(opened.document, designs(), QStringLiteral("photo.jpg"), ftByExtension, bits, false), 0u);
        all.mix(designHash(opened));
        const QString png = QStringLiteral("photo%1.png").arg(bits);
        ASSERT_EQ(SaveToFile(opened.document, designs(), png, 2, ftPng), 0u);
        all.mix(fileHash(png));
    }
    Design layered;
    layered.create(PictureWidth, PictureHeight, 8, 3);
    layered.addLayer(QStringLiteral("upper"), 5);
    ASSERT_EQ(SaveToFile(layered.document, designs(), QStringLiteral("layered.png"), 2, ftPng), 0u);
    all.mix(fileHash(QStringLiteral("layered.png")));
    EXPECT_EQ(all.value, 0x6f4a935faf324204ull) << std::hex << "0x" << all.value;
}

TEST_F(PictureFilePins, OpenedLargeJpeg)
{
    const QString name = QStringLiteral("large.jpg");
    writePhotograph(name, 2051, 1957);
    PinHash all;
    all.mix(fileHash(name));
    for (uint16_t bits : {uint16_t(24), uint16_t(8)}) {
        Design opened;
        ASSERT_EQ(LoadByType(opened.document, designs(), name, ftByExtension, bits, false), 0u);
        all.mix(designHash(opened));
    }
    EXPECT_EQ(all.value, 0xa3c05ff0095578d4ull) << std::hex << "0x" << all.value;
}

} // namespace
