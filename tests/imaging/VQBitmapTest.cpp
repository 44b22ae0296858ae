/*
 * Checks a bitmap whose block is reached through Lock and Unlock: Bits is null until Lock hands
 * out the address and null again after Unlock. Create fixes the row padding and a zeroed block,
 * SetBits copies packed source rows into it, and SavePixels and LoadPixels pass it through a
 * device.
 */
#include "imaging/VQBitmap.h"

#include "platform/kit/KitBitmap.h"

#include <QBuffer>
#include <gtest/gtest.h>

TEST(VQBitmap, CreatePadsRowsAndRefusesAbsurdSizes)
{
    VQBitmap b;
    ASSERT_TRUE(b.Create(5, 3, 24));
    EXPECT_EQ(b.BytesPerLine, 16);
    EXPECT_EQ(b.Bits, nullptr);
    uint8_t* p = b.Lock();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, b.Bits);
    EXPECT_TRUE(std::all_of(p, p + 48, [](uint8_t v) { return v == 0; }));
    b.Unlock();
    EXPECT_EQ(b.Bits, nullptr);
    // 33 bits need 5 bytes, padded to 8.
    ASSERT_TRUE(b.Create(33, 1, 1));
    EXPECT_EQ(b.BytesPerLine, 8);

    for (auto [w, h, bpp] : { std::tuple { 0, 1, 8 }, { 1, -2, 8 }, { kit::MaxSide + 1, 1, 1 }, { 65536, 65536, 8 },
             { 4, 4, 3 } }) {
        EXPECT_FALSE(b.Create(w, h, uint16_t(bpp))) << w << "x" << h << "@" << bpp;
        // The bitmap created before does not survive a refused Create.
        EXPECT_EQ(b.Lock(), nullptr);
    }
}

TEST(VQBitmap, SetBitsCopiesPackedRows)
{
    VQBitmap b;
    ASSERT_TRUE(b.Create(2, 2, 24));
    const uint8_t rows[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    b.SetBits(rows, true);
    const uint8_t* p = b.Lock();
    EXPECT_EQ(p[0], 7) << "bottom-up: the first source row is the last block row";
    // Rows are 6 bytes padded to 8, so this is the last byte of the first source row.
    EXPECT_EQ(p[b.BytesPerLine + 5], 6);

    // A 1-bit source row is ceil(width / 8) bytes, not width bytes.
    VQBitmap mono;
    ASSERT_TRUE(mono.Create(20, 2, 1));
    const uint8_t bits[6] = { 0xFF, 0x00, 0xF0, 0x81, 0x42, 0x30 };
    mono.SetBits(bits, false);
    const uint8_t* m = mono.Lock();
    EXPECT_EQ(m[2], 0xF0);
    // Source rows of 3 bytes go into block rows of 4, so the second begins at byte 4.
    EXPECT_EQ(m[4], 0x81);
    EXPECT_EQ(m[6], 0x30);

    // A 32-bit source row is four bytes a pixel.
    VQBitmap deep;
    ASSERT_TRUE(deep.Create(2, 1, 32));
    const uint8_t quads[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    deep.SetBits(quads, false);
    EXPECT_EQ(deep.Lock()[7], 8);
}

TEST(VQBitmap, FillAndPixelBlocksRoundTrip)
{
    VQBitmap b;
    ASSERT_TRUE(b.Create(3, 3, 8));
    b.Fill(0xAB);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(b.SavePixels(buffer, 2));
    buffer.seek(0);
    VQBitmap c;
    ASSERT_TRUE(c.Create(3, 3, 8));
    ASSERT_TRUE(c.LoadPixels(buffer, 2));
    const uint8_t* p = c.Lock();
    // Covers 3 rows of 4 bytes, padding included.
    EXPECT_TRUE(std::all_of(p, p + 12, [](uint8_t v) { return v == 0xAB; }));
    EXPECT_EQ(c.Bits, p) << "stays locked when it was locked";
    VQBitmap empty;
    // Nothing was created, so there is nothing to save.
    EXPECT_FALSE(empty.SavePixels(buffer, 0));
}
