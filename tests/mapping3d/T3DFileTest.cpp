/*
 * Checks that a design written by SaveT3DFile comes back from LoadT3DFile, and what reader and
 * writer leave behind when something fails. Design supplies a small picture with one grid, and
 * maskOf a one-bit mask with a known patch; the save tests write to a scratch folder and compare
 * what is read back. ReadMaskSection is also fed hand-built bytes, one body for each of three
 * header versions, so that those layouts stay readable. The last test makes a save fail partway
 * and then loads a shortened file.
 */
#include "Mapping3DFixtures.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "imaging/SarvikBitmap.h"
#include "mapping3d/T3DFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace m3d;

namespace {

std::unique_ptr<TUnionBitmap> maskOf(int32_t w, int32_t h)
{
    auto mask = makeImage(w, h, 0, 1);
    // Columns 2..4 of rows 1..2 protected.
    EXPECT_TRUE(mask->BeginLineAccess());
    for (int y = 1; y <= 2; ++y) {
        uint8_t* row = mask->ReadLine(y);
        // One bit per pixel, leftmost pixel in the high bit: 0x38 is 00111000, which sets columns
        // 2, 3 and 4.
        row[0] = 0x38;
        mask->WriteLine(y);
    }
    mask->EndLineAccess();
    return mask;
}

bool bit(TUnionBitmap& mask, int x, int y) { return mask.GetPixel(x, y) != 0; }

// A design of 10 x 6 with one grid.
struct Design {
    TPalette palette;
    std::unique_ptr<TUnionBitmap> image = makeImage(10, 6, 0x336699);
    TData3D data;
    Design()
    {
        // Slot 2 rather than slot 0, so the round trip must also bring back which slot the grid
        // belongs to.
        addGrid(data, makeGrid(3, 2, 4, 5), 2);
        data.BaseImage = makeImage(10, 6, 0x112233);
        data.BaseImage->SetColorSpaceTag(ColorSpaceHls);
    }
};

} // namespace

TEST(T3DFile, RoundTripWithAndWithoutMask)
{
    lumora::test::ScratchDir dir;
    for (const bool masked : { false, true }) {
        SCOPED_TRACE(masked);
        Design design;
        auto mask = masked ? maskOf(10, 6) : nullptr;
        DesignFileHeader header = headerOf(DesignVersionCurrent, StorageModeZlib);
        header.BitsPerPixel = 24;
        header.CanvasSize.Width = 10;
        header.CanvasSize.Height = 6;
        const QString path = dir.file("d.t3d");
        ASSERT_EQ(SaveT3DFile(path, header, design.palette, *design.image, mask.get(), design.data), 0u);
        TT3DContent content;
        ASSERT_EQ(LoadT3DFile(path, ftT3d, content), 0u);
        EXPECT_EQ(content.Image->GetPixel(4, 4), design.image->GetPixel(4, 4));
        ASSERT_TRUE(content.Data);
        EXPECT_EQ(content.Data->Grids[0], design.data.Grids[0]);
        EXPECT_EQ(content.Data->SlotGrids[2].Count, 1);
        EXPECT_EQ(bool(content.Mask), masked);
        if (masked) {
            EXPECT_TRUE(bit(*content.Mask, 3, 2));
            EXPECT_FALSE(bit(*content.Mask, 1, 2));
        }
    }
}

TEST(T3DFile, OlderMaskLayoutsAreRead)
{
    // Rows of (10 + 7) / 8 = 2 bytes, leftmost pixel in the high bit.
    QByteArray rows;
    for (int y = 0; y < 6; ++y) {
        rows.append(char(y == 1 || y == 2 ? 0x38 : 0));
        rows.append(char(0));
    }
    QByteArray block;
    {
        TSarvikBitmap whole;
        whole.Create(10, 6, nullptr, 1);
        for (int y = 0; y < 6; ++y) {
            uint8_t* row = whole.KitHandle.row(y);
            row[0] = uint8_t(rows[y * 2]);
        }
        QBuffer buffer(&block);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(whole.SavePixels(buffer, StorageModeRaw));
    }
    QByteArray stream;
    {
        auto mask = maskOf(10, 6);
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(mask->SaveToStream(buffer, StorageModeRaw, false));
    }
    struct Case {
        uint16_t version;
        QByteArray body;
    };
    for (const Case& c : { Case { 221, rows }, Case { 250, block }, Case { 300, stream } }) {
        SCOPED_TRACE(c.version);
        // The length is given because the flag's second byte is zero and would end a plain C
        // string.
        QByteArray bytes = QByteArray("\x01\x00", 2) + c.body + "tail";
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<TUnionBitmap> mask;
        ASSERT_EQ(ReadMaskSection(buffer, headerOf(c.version), 10, 6, mask), 0u);
        ASSERT_TRUE(mask);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(bit(*mask, x, y), x >= 2 && x <= 4 && y >= 1 && y <= 2) << x << "," << y;
        // The reader must stop exactly at the end of the body: one byte too many or too few, and
        // the next four would not spell the tail.
        EXPECT_EQ(buffer.read(4), QByteArray("tail"));
        // Five bytes are the two of the flag and three of the body, so each layout breaks off
        // early. The mask still holds the previous result here, so the last check shows that a
        // failed read empties it.
        QByteArray cut = bytes.left(5);
        QBuffer shortBuffer(&cut);
        shortBuffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadMaskSection(shortBuffer, headerOf(c.version), 10, 6, mask), ErrReadFile);
        EXPECT_FALSE(mask);
    }
    QByteArray none("\x00\x00", 2);
    QBuffer buffer(&none);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TUnionBitmap> mask = maskOf(2, 2);
    EXPECT_EQ(ReadMaskSection(buffer, headerOf(DesignVersionCurrent), 10, 6, mask), 0u);
    EXPECT_FALSE(mask) << "flag 0: no mask";
}

TEST(T3DFile, NameCheckAddsTheExtensionOnce)
{
    struct Case {
        const char* name;
        const char* checked;
    };
    for (const Case& c : { Case { "room", "room.t3d" }, Case { "room.t3d", "room.t3d" },
             Case { "ROOM.T3D", "ROOM.T3D" }, Case { "room.vaz", "room.vaz.t3d" } })
        EXPECT_EQ(T3DCheckName(QString::fromLatin1(c.name)), QString::fromLatin1(c.checked));
}

TEST(T3DFile, AFailedSaveKeepsTheOldFileAndADamagedFileLoadsNothing)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file("d.t3d");
    Design design;
    DesignFileHeader header = headerOf(DesignVersionCurrent);
    header.BitsPerPixel = 24;
    ASSERT_EQ(SaveT3DFile(path, header, design.palette, *design.image, nullptr, design.data), 0u);
    const QByteArray good = lumora::test::readFile(path);
    SetAtomicWriteBudget(good.size() / 2);
    // The extra grid makes the second save differ from the first, so equal bytes afterwards prove
    // that the old file stayed. The budget of half the old size stops the write partway.
    addGrid(design.data, makeGrid(2, 2, 1, 1), 0);
    EXPECT_NE(SaveT3DFile(path, header, design.palette, *design.image, nullptr, design.data), 0u);
    SetAtomicWriteBudget(-1);
    EXPECT_EQ(lumora::test::readFile(path), good);

    lumora::test::writeFile(path, good.left(good.size() - 20));
    TT3DContent content;
    EXPECT_EQ(LoadT3DFile(path, ftT3d, content), ErrReadFile);
    EXPECT_TRUE(!content.Data || content.Data->GridCount == 0);
}
