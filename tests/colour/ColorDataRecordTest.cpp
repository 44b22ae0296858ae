/*
 * Checks how colours are read, written and skipped as file records in three layouts, chosen by a
 * mode number. Mode 2 holds the full colour, mode 1 an older and smaller form, and mode 0 can be
 * read but is written as mode 1, so its records are built by hand. The helpers run a colour
 * through an in-memory device and report how far the device moved, because the next record starts
 * where the last one ended. Skipping must therefore move exactly as far as reading. A failed read
 * can leave the target partly changed.
 */
#include "colour/ColorData.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray writeRecord(const TColorData& c, int mode)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(c.WriteRecord(buffer, mode));
    return bytes;
}

// Reads one record from bytes; returns the bytes consumed (-1 on failure).
qint64 readRecord(TColorData& c, const QByteArray& bytes, int mode)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return c.ReadRecord(buffer, mode) ? buffer.pos() : -1;
}

// Comparing the bytes consumed with the bytes written catches a reader that stops short even when
// the fields look right.
TColorData roundTrip(const TColorData& c, int mode)
{
    TColorData back;
    const QByteArray bytes = writeRecord(c, mode);
    EXPECT_EQ(readRecord(back, bytes, mode), bytes.size());
    return back;
}

// Ten bytes: flags, page, number, a skipped byte, then blue, green, red and a zero. The skipped
// 0xEE would show up in the colour if reading started one byte early.
QByteArray mode0Record(uint16_t flags, uint16_t page)
{
    QByteArray r(10, '\0');
    r[0] = char(flags);
    r[1] = char(flags >> 8);
    r[2] = char(page);
    r[3] = char(page >> 8);
    r[4] = 5;  // number
    r[5] = char(0xEE);  // skipped
    r[6] = 1;  // blue
    r[7] = 2;  // green
    r[8] = 3;  // red
    return r;
}

// The 53 bytes are a 4-byte marker, 13 bytes of small fields, 4 bytes of colour and four 8-byte
// doubles.
TEST(ColorRecord, NewColourInModeTwoIsFiftyThreeBytes)
{
    EXPECT_EQ(writeRecord(TColorData(), 2).size(), 53);

    TColorData c;
    c.SetRGB(0x10, 0x20, 0x30);
    c.SetProtect(true);
    c.Page = 0x0102;
    c.Number = 3;
    c.Reserved1 = 0xA1;
    c.Reserved2 = 0xA2;
    c.Extra1 = -2;
    c.Extra2 = 0x1234;
    c.Extra3 = 7;
    // Flags 0x8000 is the protect bit. The doubles are 16, 32, 48 and 999: SetRGB also fills
    // ColorValues with the three components.
    const QByteArray expected = hex("01000000" "a1" "0080" "0201" "03" "a2" "feff" "3412" "0700"
                                    "30201000"
                                    "0000000000003040" "0000000000004040" "0000000000004840"
                                    "0000000000388f40");
    EXPECT_EQ(writeRecord(c, 2).toHex(), expected.toHex());

    const TColorData back = roundTrip(c, 2);
    EXPECT_EQ(back.Flags, 0x8000);
    EXPECT_EQ(back.Extra1, -2);
    EXPECT_EQ(back.Reserved2, 0xA2);
    EXPECT_EQ(back.ColorValues, c.ColorValues);
    EXPECT_TRUE(back.IsSame(c));
}

TEST(ColorRecord, ModeTwoTextsAndBlockLayout)
{
    TColorData c;
    c.SetRGB(1, 2, 3);
    c.ColorName = QStringLiteral("Ab");
    c.Flags |= ColorFlagColorName;
    QByteArray bytes = writeRecord(c, 2);
    EXPECT_EQ(bytes.size(), 53 + 2 + 6);
    // A text is a 16-bit length followed by UTF-16 units, and the length includes the closing
    // zero: Ab is stored as 3 units. A text whose flag is not set takes no bytes at all.
    EXPECT_EQ(bytes.mid(53).toHex(), hex("0300410062000000").toHex());
    TColorData back = roundTrip(c, 2);
    EXPECT_EQ(back.Flags, ColorFlagColorName);
    EXPECT_EQ(back.GetColorName(), QStringLiteral("Ab"));
    EXPECT_FALSE(back.HasFileName());

    c.FileName = QStringLiteral("f");
    c.Flags |= ColorFlagFileName;
    c.AdditionalData.Add(101, 2, 3, "xy");
    c.AdditionalData.Add(5, 4, 1, "\x01\x02\x03\x04");
    bytes = writeRecord(c, 2);
    // The colour name comes before the file name. The block then opens with FF and a 32-bit item
    // count, and each item has key, type, element count and data.
    EXPECT_EQ(bytes.mid(53).toHex(),
        hex("0300410062000000" "020066000000" "ff02000000" "6500" "0200" "03000000" "787900" "0500" "0400"
            "01000000" "01020304")
            .toHex());
    back = roundTrip(c, 2);
    EXPECT_EQ(back.GetFileName(), QStringLiteral("f"));
    ASSERT_EQ(back.AdditionalData.ItemCount(), 2);
    EXPECT_EQ(back.AdditionalData.Items()[1].Data, QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_TRUE(back.IsSame(c));
}

// The flags decide whether a text is stored. A flagged but empty text still takes 4 bytes, its
// length and closing zero, so the reader finds what the flags promise.
TEST(ColorRecord, NameFlagWithoutTextStillWritesAReadableRecord)
{
    TColorData c;
    c.Flags = ColorFlagColorName | ColorFlagFileName;
    const QByteArray bytes = writeRecord(c, 2);
    EXPECT_EQ(bytes.size(), 53 + 4 + 4);
    TColorData back;
    EXPECT_EQ(readRecord(back, bytes, 2), bytes.size());
    EXPECT_EQ(back.GetColorName(), QString());
}

TEST(ColorRecord, ModeOneUserColourWithAnsiTexts)
{
    TColorData c;
    const QString file = QStringLiteral("lib");
    const QString name = QString::fromUtf8("가A");
    c.SetUserColor(0, 0x0203, 4, 0x10, 0x20, 0x30, &file, &name);
    c.SetProtect(true);
    c.ColorValues[0] = 1.5;
    // Nine fixed bytes are followed by the two texts, file name first, which is the reverse of
    // mode 2. Lengths here count bytes without a closing zero, so the two characters of the colour
    // name give 3.
    const QByteArray bytes = writeRecord(c, 1);
    // Flags carry the old user bit and no protect bit; texts are CP949.
    EXPECT_EQ(bytes.toHex(), hex("1000" "0302" "04" "30201000" "0300" "6c6962" "0300" "b0a141").toHex());

    const TColorData back = roundTrip(c, 1);
    // The name flags are not among the stored ones. Reading sets them because the texts are there,
    // and the protect bit is lost.
    EXPECT_EQ(back.Flags, ColorFlagUser | ColorFlagFileName | ColorFlagColorName);
    EXPECT_EQ(back.GetFileName(), file);
    EXPECT_EQ(back.GetColorName(), name);
    EXPECT_EQ(back.ColorValues[0], NoColorValue) << "mode 1 carries no ColorValues";
    EXPECT_EQ(writeRecord(c, 0), bytes) << "a mode-0 request writes the mode-1 layout";
}

// Old bit 0x80 moves to 0x8000 and old bit 0x10 to 0x4000, while the kind in the low bits stays:
// 0x95 becomes 0xC005. Bit 0x0200 passes unchanged.
TEST(ColorRecord, ModeOneOldFlagConversion)
{
    const std::pair<uint16_t, uint16_t> cases[] = {
        { 0x95, 0xC005 }, { 0x15, 0x4005 }, { 0x85, 0x8005 }, { 0x05, 0x0005 }, { 0x0200, 0x0200 },
    };
    for (auto [stored, expected] : cases) {
        QByteArray r = hex("0000" "0000" "00" "00000000");
        r[0] = char(stored);
        r[1] = char(stored >> 8);
        // The old user bit means that two text lengths follow, even when both are zero. Empty
        // texts must not set the name flags.
        if (stored & 0x10)
            r += hex("0000" "0000");  // two absent texts
        TColorData c;
        EXPECT_EQ(readRecord(c, r, 1), r.size()) << stored;
        EXPECT_EQ(c.Flags, expected) << stored;
    }
}

TEST(ColorRecord, ModeOneDtpTextBecomesItem101)
{
    TColorData c;
    c.SetPantoneColor(7, 1, 5, 6, 7);
    c.SetType(ColorKindDtp);
    c.AdditionalData.Add(AdditionalKeyDtpText, 2, 4, "PMS\0");
    const QByteArray bytes = writeRecord(c, 1);
    // The closing zero is dropped when writing, leaving 3 bytes, and is put back when reading,
    // which restores a count of 4.
    EXPECT_EQ(bytes.mid(9).toHex(), hex("0300504d53").toHex());

    TColorData back;
    EXPECT_EQ(readRecord(back, bytes, 1), bytes.size());
    const TAdditionalColorDataTag* tag = back.AdditionalData.FindTag(AdditionalKeyDtpText);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Type, 2);
    EXPECT_EQ(tag->Count, 4u);
    EXPECT_EQ(tag->Data, QByteArray("PMS\0", 4));

    // A block after the text wins over the text.
    const QByteArray withBlock = bytes + hex("ff01000000" "1400" "0100" "01000000" "7a");
    EXPECT_EQ(readRecord(back, withBlock, 1), withBlock.size());
    ASSERT_EQ(back.AdditionalData.ItemCount(), 1);
    EXPECT_EQ(back.AdditionalData.Items()[0].Key, 100);
}

// Kind 1 becomes 3 with its page looked up in the table, and kind 2 becomes 4 with 1000 added to
// the page, so 12 gives 1012. The results 20 to 167 span exactly the table's 148 entries. A page
// that is not listed, such as 14, stays as it is, and so do other kinds and the flags above the
// kind.
TEST(ColorRecord, LegacyKindAndPageTable)
{
    struct Case {
        uint16_t flags, page, kind, expectedPage;
    };
    const Case cases[] = {
        { 1, 11, 3, 20 }, { 1, 20, 3, 23 }, { 1, 1020, 3, 167 }, { 1, 14, 3, 14 }, { 2, 12, 4, 1012 },
        { 0x8001, 11, 3, 20 }, { 5, 11, 5, 11 },
    };
    EXPECT_EQ(LegacyStandardCodes.size(), 148u);
    for (const Case& k : cases) {
        TColorData c;
        EXPECT_EQ(readRecord(c, mode0Record(k.flags, k.page), 0), 10);
        EXPECT_EQ(c.GetKind(), k.kind) << k.flags << "/" << k.page;
        EXPECT_EQ(c.Page, k.expectedPage) << k.flags << "/" << k.page;
        EXPECT_EQ(c.Flags & ~ColorKindMask, k.flags & ~ColorKindMask);
        EXPECT_EQ(c.Red, 3);
        EXPECT_EQ(c.Blue, 1);
    }
}

// A block may also open with 50 (0x32) instead of FF. Stored keys are mapped on reading: 21 gives
// 101, 40 gives 200, and 0x0165 is cut to its low byte, 101. Type 0x0301 is likewise cut to 1.
TEST(ColorRecord, OldBlockMarkerAndKeyMapping)
{
    TColorData plain;
    const QByteArray fixed = writeRecord(plain, 2);
    // Block opened by 50; stored keys 21, 0x0165, 40, 50; type 50 has no elements.
    const QByteArray block = hex("32" "04000000" "1500" "0200" "02000000" "6869" "6501" "0103" "01000000" "ff"
                                 "2800" "0300" "01000000" "0102" "3200" "3200" "09000000");
    TColorData c;
    EXPECT_EQ(readRecord(c, fixed + block, 2), fixed.size() + block.size());
    const auto& items = c.AdditionalData.Items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Key, 101);
    EXPECT_EQ(items[1].Key, 101);
    EXPECT_EQ(items[1].Type, 1);
    EXPECT_EQ(items[2].Key, 200);
    // Key and type 50 both become 0xFFFF. The count of 9 must not consume any bytes, as this type
    // has no element size.
    EXPECT_EQ(items[3].Key, 0xFFFF);
    EXPECT_EQ(items[3].Type, 0xFFFF);
    EXPECT_TRUE(items[3].Data.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.AdditionalData.Find(101)), 2), QByteArray("hi"));
}

// The reader has to look at one byte to learn whether a block follows. That byte may be the start
// of the next record, whose marker begins with 01, so it must be returned to the device.
TEST(ColorRecord, ByteAfterRecordThatIsNoBlockIsGivenBack)
{
    QByteArray bytes = writeRecord(TColorData(), 2);
    bytes.append(char(0x01));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TColorData c;
    EXPECT_TRUE(c.ReadRecord(buffer, 2));
    EXPECT_EQ(buffer.pos(), 53);
}

// The kind runs from 0 to 6 and the types from 1 to 6, the types that have an element size. Text
// lengths run from 0 to 11, so a name flag with an empty text occurs too.
TColorData randomColour(std::mt19937& rng)
{
    auto next = [&](int n) { return int(rng() % unsigned(n)); };
    TColorData c;
    c.SetRGB(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
    c.Flags = uint16_t(next(7) | (next(2) ? ColorFlagUser : 0) | (next(2) ? ColorFlagProtect : 0));
    c.Page = uint16_t(next(2000));
    c.Number = uint8_t(next(256));
    if (next(2)) {
        c.ColorName = QString(next(12), QChar(u'a' + next(26)));
        c.Flags |= ColorFlagColorName;
    }
    if (next(2)) {
        c.FileName = QString(next(12), QChar(u'가' + next(100)));
        c.Flags |= ColorFlagFileName;
    }
    for (int i = next(3); i > 0; --i) {
        const uint16_t type = uint16_t(1 + next(6));
        const uint32_t count = uint32_t(next(5));
        // The data is made exactly as long as count times element size, since Add receives the
        // count and no byte length.
        const QByteArray data(int(count) * TAdditionalColorData::ElementSize(type), char(next(256)));
        const uint16_t keys[] = { 0, 1, 2, 100, 101, 102, 103, 104, 200 };  // the keys in use
        c.AdditionalData.Add(keys[next(9)], type, count, data.constData());
    }
    return c;
}

// The fixed seed makes a failure repeatable. Positions are compared after each record, so a
// mismatch is reported at the record that caused it and not at the end of the stream.
TEST(ColorRecord, SkipConsumesWhatReadConsumes)
{
    std::mt19937 rng(1234);
    for (int mode : { 0, 1, 2 }) {
        std::vector<TColorData> colours;
        QByteArray bytes;
        for (int i = 0; i < 60; ++i) {
            colours.push_back(randomColour(rng));
            bytes += mode == 0 ? mode0Record(uint16_t(rng() % 3), uint16_t(rng() % 1100))
                               : writeRecord(colours.back(), mode);
        }
        QBuffer reading(&bytes), skipping(&bytes);
        reading.open(QIODevice::ReadOnly);
        skipping.open(QIODevice::ReadOnly);
        // The same object reads all the records, so each read must clear the texts and items left
        // by the one before.
        TColorData read, skipped;
        for (size_t i = 0; i < colours.size(); ++i) {
            ASSERT_TRUE(read.ReadRecord(reading, mode)) << mode << ":" << i;
            ASSERT_TRUE(skipped.SkipRecords(skipping, mode, 1)) << mode << ":" << i;
            ASSERT_EQ(reading.pos(), skipping.pos()) << mode << ":" << i;
            // Skipping still takes the kind from the record, with the same conversion as reading.
            EXPECT_EQ(skipped.GetKind(), read.GetKind());
            const uint16_t kind = colours[i].GetKind();
            // Mode 1 drops fields such as the protect bit, so the full comparison is made for mode
            // 2. The two old kinds are left out of it.
            if (mode == 2 && kind != ColorKindPantone1000Old && kind != ColorKindPantoneDezudezOld) {
                EXPECT_TRUE(read.IsSame(colours[i])) << i;
            }
        }
        EXPECT_EQ(reading.pos(), bytes.size());
        // One call that skips all 60 records must end at the same place as 60 single calls.
        skipping.seek(0);
        EXPECT_TRUE(skipped.SkipRecords(skipping, mode, int(colours.size())));
        EXPECT_EQ(skipping.pos(), bytes.size());
        EXPECT_FALSE(skipped.SkipRecords(skipping, mode, 1)) << "nothing left to skip";
    }
}

// Entry n read after skipping n records is entry n read from the start,
// whatever the marker of a record before it.
TEST(ColorRecord, SkippingAndReadingAgreeWhateverTheMarker)
{
    TColorData named;
    named.SetRGB(10, 20, 30);
    named.ColorName = QStringLiteral("first");
    named.Flags |= ColorFlagColorName;
    TColorData second;
    second.SetRGB(40, 50, 60);
    // As little-endian numbers these are 0, all bits set, and the top bit alone. The value must
    // affect neither the texts nor the distance moved.
    for (const char* marker : { "00000000", "ffffffff", "00000080" }) {
        SCOPED_TRACE(marker);
        // The first 4 bytes of the record are exchanged for the test marker. The second record
        // keeps its own, because a leading FF there would look like a block belonging to the first
        // record.
        QByteArray bytes = hex(marker) + writeRecord(named, 2).mid(4) + writeRecord(second, 2);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TColorData read, skipped;
        ASSERT_TRUE(read.ReadRecord(buffer, 2));
        EXPECT_EQ(read.GetColorName(), QStringLiteral("first"));
        const qint64 afterRead = buffer.pos();
        buffer.seek(0);
        ASSERT_TRUE(skipped.SkipRecords(buffer, 2, 1));
        EXPECT_EQ(buffer.pos(), afterRead);
        ASSERT_TRUE(read.ReadRecord(buffer, 2));
        EXPECT_EQ(read.GetRed(), 40);
        EXPECT_EQ(buffer.pos(), bytes.size());
    }
}

TEST(ColorRecord, DamagedRecordsFailWithoutAllocating)
{
    TColorData named;
    named.SetRGB(1, 2, 3);
    named.ColorName = QStringLiteral("name");
    named.Flags |= ColorFlagColorName;
    named.AdditionalData.Add(1, 4, 2, "12345678");
    const QByteArray good = writeRecord(named, 2);

    struct Case {
        const char* what;
        QByteArray bytes;
        int mode;
    };
    // The length claims 65535 units, or 131070 bytes, where 10 are present. The first 53 bytes
    // carry the name flag, so the reader does expect a text.
    QByteArray hugeText = good.left(53) + hex("ffff") + QByteArray(10, 'x');
    QByteArray hugeCount = writeRecord(TColorData(), 2) + hex("ff" "ffffff7f" "0100");
    // Almost 2^31 elements of 4 bytes come to about 8 GB, so the size must be checked against the
    // remaining bytes before any memory is taken.
    QByteArray hugeItem = writeRecord(TColorData(), 2) + hex("ff" "01000000" "0100" "0400" "ffffff7f");
    QByteArray hugeAnsi = hex("1000" "0000" "00" "00000000" "ff7f" "41");
    const Case cases[] = {
        { "cut in the fixed part", good.left(30), 2 },
        { "cut in the name", good.left(58), 2 },
        { "cut in the block", good.left(good.size() - 3), 2 },
        { "text longer than the file", hugeText, 2 },
        { "block count beyond the file", hugeCount, 2 },
        { "item size beyond the file", hugeItem, 2 },
        { "ANSI text beyond the file", hugeAnsi, 1 },
        { "mode 0 cut short", mode0Record(0, 0).left(9), 0 },
    };
    for (const Case& k : cases) {
        TColorData c;
        EXPECT_EQ(readRecord(c, k.bytes, k.mode), -1) << k.what;
        // A failed read may leave an item behind, unlike ReadFromBuffer, which changes nothing on
        // refusal. The limit shows that a huge count did not fill the list.
        EXPECT_LE(c.AdditionalData.ItemCount(), 1) << k.what;
    }
}

// Texts are cleared first, but Page and Red are not assigned until the fixed part has been read.
// With 20 of its 53 bytes present, page 33 and red 9 must survive.
TEST(ColorRecord, RecordCutInTheFixedPartKeepsTheFields)
{
    TColorData c;
    c.SetVQStandardColor(33, 4, 9, 9, 9);
    c.ColorName = QStringLiteral("dropped");
    EXPECT_EQ(readRecord(c, writeRecord(TColorData(), 2).left(20), 2), -1);
    EXPECT_EQ(c.Page, 33);
    EXPECT_EQ(c.Red, 9);
    EXPECT_FALSE(c.HasColorName()) << "texts are dropped before reading";
}

} // namespace
