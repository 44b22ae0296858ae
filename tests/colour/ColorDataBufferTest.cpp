/*
 * Checks how a colour is stored in a memory buffer and how its list of additional items behaves. A
 * buffer is an item count followed by tagged items, each with a length, so a reader can step over
 * tags it does not know. One richly filled colour serves the round trip, the appending read and,
 * cut or altered, the refusal cases. A refused buffer must leave the target colour as it was, so
 * the whole buffer has to prove good before anything is stored.
 */
#include "colour/ColorData.h"

#include <gtest/gtest.h>

namespace {

// Names are assigned directly here, so their flags must be set by hand as well. The second
// additional item has count 0 and null data, which covers items without bytes.
TColorData richColour()
{
    TColorData c;
    c.SetUserColor(0, 0x1234, 9, 10, 20, 30, nullptr, nullptr);
    c.FileName = QStringLiteral("lib.ucl");
    c.ColorName = QString::fromUtf8("빨강");
    c.Flags |= ColorFlagFileName | ColorFlagColorName | ColorFlagProtect;
    c.Reserved1 = 0x5A;
    c.Reserved2 = 0x77;
    c.Extra1 = -1;
    c.Extra2 = 2;
    c.Extra3 = 300;
    c.AdditionalData.Add(102, 6, 2, "\x01\x02\x03\x04");
    c.AdditionalData.Add(0, 1, 0, nullptr);
    return c;
}

// The size is 4 bytes for the count, 8 headers of 6 bytes (tag and length) and 16 bytes of data: 4
// + 48 + 16 = 68. Tag 5 is not written. The colour is little-endian, so 0x00112233 ends as 33 22
// 11 00.
TEST(ColorBuffer, PlainColourLayout)
{
    TColorData c;
    c.SetRGB(0x11, 0x22, 0x33);
    c.Flags = 0x8005;
    c.Page = 0x0102;
    c.Number = 7;
    QByteArray bytes;
    c.WriteToBuffer(bytes);
    EXPECT_EQ(c.GetBufferSize(), 68);
    const QByteArray expected = QByteArray::fromHex("08000000"
                                                    "0100" "01000000" "00"
                                                    "0200" "02000000" "0580"
                                                    "0300" "02000000" "0201"
                                                    "0400" "01000000" "07"
                                                    "0600" "02000000" "0000"
                                                    "0700" "02000000" "0000"
                                                    "0800" "02000000" "0000"
                                                    "0900" "04000000" "33221100");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(ColorBuffer, RoundTripCarriesAllButReserved2AndValues)
{
    const TColorData c = richColour();
    // Writing appends to what the array already holds, so the colour starts after the 6 bytes of
    // the prefix.
    QByteArray bytes("prefix");
    c.WriteToBuffer(bytes);
    ASSERT_EQ(bytes.size() - 6, c.GetBufferSize());
    // A text costs 2 bytes per character plus 8, of which 6 are the item header: 22 bytes for
    // lib.ucl.
    EXPECT_EQ(c.GetBufferSize(), 68 + (2 * 7 + 8) + (2 * 2 + 8) + (c.AdditionalData.GetBufferSize() + 6));

    TColorData back;
    EXPECT_EQ(back.ReadFromBuffer(bytes.constData() + 6, bytes.size() - 6), c.GetBufferSize());
    EXPECT_EQ(back.Flags, c.Flags);
    EXPECT_EQ(back.Page, c.Page);
    EXPECT_EQ(back.Number, 9);
    EXPECT_EQ(back.Reserved1, 0x5A);
    EXPECT_EQ(back.Reserved2, 0) << "not carried";
    EXPECT_EQ(back.Extra1, -1);
    EXPECT_EQ(back.Extra3, 300);
    EXPECT_EQ(back.GetColorRef(), c.GetColorRef());
    EXPECT_EQ(back.GetFileName(), c.GetFileName());
    EXPECT_EQ(back.GetColorName(), c.GetColorName());
    EXPECT_EQ(back.ColorValues[0], NoColorValue) << "not carried";
    ASSERT_EQ(back.AdditionalData.ItemCount(), 2);
    EXPECT_EQ(back.AdditionalData.Items()[0].Data, QByteArray("\x01\x02\x03\x04"));
    // IsSame holds although Reserved2 is 0x77 on one side and 0 on the other, so it does not
    // compare that field.
    EXPECT_TRUE(back.IsSame(c));
}

TEST(ColorBuffer, ReadingAddsToExistingItemsAndSkipsUnknownTags)
{
    // The item with tag 5 and three bytes must be passed over by its length, or the number 0x2A
    // after it would be missed.
    QByteArray bytes = QByteArray::fromHex("02000000" "0500" "03000000" "aabbcc" "0400" "01000000" "2a");
    TColorData c;
    c.AdditionalData.Add(1, 1, 1, "z");
    EXPECT_EQ(c.ReadFromBuffer(bytes), bytes.size());
    EXPECT_EQ(c.Number, 0x2A);
    EXPECT_EQ(c.AdditionalData.ItemCount(), 1);

    QByteArray more;
    richColour().WriteToBuffer(more);
    EXPECT_EQ(c.ReadFromBuffer(more), more.size());
    EXPECT_EQ(c.AdditionalData.ItemCount(), 3);
}

TEST(ColorBuffer, TruncatedOrLyingBuffersAreRefused)
{
    QByteArray good;
    richColour().WriteToBuffer(good);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Setting the first and last byte of the count gives 0x7F0000FF items. A reader must not
    // reserve memory for a count before checking it against the bytes present.
    QByteArray bigCount = good;
    bigCount[0] = char(0xFF);
    bigCount[3] = char(0x7F);
    QByteArray longItem = good;
    longItem[6] = char(0xF0);  // length of the first item
    QByteArray shortField = QByteArray::fromHex("01000000" "0900" "02000000" "1122");
    QByteArray lyingItems = QByteArray::fromHex("01000000" "0c00" "08000000" "ffffff00" "00000000");
    // Type 4 has 4-byte elements, so 0xFFFFFFFF of them need more bytes than 32 bits can express.
    // In 32-bit arithmetic the size would wrap.
    QByteArray lyingItemSize = QByteArray::fromHex("01000000" "0c00" "0c000000" "01000000" "0100" "0400"
                                                   "ffffffff");
    const Case cases[] = {
        { "empty", QByteArray() },
        { "cut in the count", good.left(3) },
        { "cut in an item header", good.left(8) },
        { "cut at the end", good.left(good.size() - 1) },
        { "item count beyond the buffer", bigCount },
        { "item length beyond the buffer", longItem },
        { "field longer than its item", shortField },
        { "additional count beyond its item", lyingItems },
        { "additional item beyond its item", lyingItemSize },
    };
    for (const Case& k : cases) {
        TColorData c;
        c.SetRGB(1, 2, 3);
        EXPECT_EQ(c.ReadFromBuffer(k.bytes), 0) << k.what;
        EXPECT_EQ(c.GetColorRef(), PackRGB(1, 2, 3)) << k.what << ": a refused buffer changes nothing";
        EXPECT_FALSE(c.HasFileName()) << k.what;
        EXPECT_TRUE(c.AdditionalData.IsEmpty()) << k.what;
    }
}

TEST(AdditionalColorData, ListOperations)
{
    TAdditionalColorData list;
    EXPECT_EQ(list.Find(5), nullptr);
    EXPECT_EQ(list.GetType(5), 0);
    // Keys may repeat. Lookups and Remove both act on the first match, so removing key 5 uncovers
    // the second item with type 1.
    list.Add(5, 3, 1, "ab");
    list.Add(5, 1, 1, "c");
    EXPECT_EQ(list.GetType(5), 3) << "lookups see the first item";
    list.Remove(5);
    EXPECT_EQ(list.GetType(5), 1);
    // 0x40000000 elements of 4 bytes make exactly 2^32, which would wrap to 0 in 32 bits and look
    // like an empty item.
    EXPECT_FALSE(list.Add(9, 4, 0x40000000u, nullptr)) << "absurd sizes are refused";
    EXPECT_EQ(list.ItemCount(), 1);

    const int sizes[] = { 0, 1, 1, 2, 4, 4, 2, 0 };
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(TAdditionalColorData::ElementSize(uint16_t(type)), sizes[type]) << type;
}

// The comparison runs one way: each item of this list must be matched in the other, and extra
// items or bytes there are ignored. Swapping the sides can change the answer.
TEST(AdditionalColorData, EqualsComparesThisListsItemsOnly)
{
    TAdditionalColorData a, b;
    EXPECT_TRUE(a.Equals(b));
    b.Add(1, 1, 2, "xy");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(b.Equals(a));
    a.Add(1, 1, 1, "x");
    EXPECT_TRUE(a.Equals(b)) << "only this item's bytes are compared";
    EXPECT_FALSE(b.Equals(a)) << "the other item has fewer bytes";
    a.Add(2, 4, 1, "1234");
    EXPECT_FALSE(a.Equals(b));
    b.Add(2, 4, 1, "1234");
    EXPECT_TRUE(a.Equals(b));
    // Adding a list to itself doubles it from 2 to 4, so the copy must not chase the items it is
    // appending.
    a.AddFrom(a);
    EXPECT_EQ(a.ItemCount(), 4);
}

} // namespace
