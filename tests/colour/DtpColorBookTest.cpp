// The DTP colour book file: its three heads, entries by position, an entry
// replaced in place, the tags and the two searches the DTP window runs.
#include "colour/DtpColorBook.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using lumora::test::writeFile;
using lumora::test::le32;


// Serialises the entries without any head, so each test can put the head it needs in front. The
// check inside is an EXPECT because the fatal ASSERT macros can be used just in functions that
// return void.
QByteArray records(const std::vector<TColorData>& entries, int mode)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    for (const TColorData& e : entries)
        EXPECT_TRUE(e.WriteRecord(buffer, mode));
    return bytes;
}

void addText16(TColorData& c, uint16_t key, const QString& text)
{
    QByteArray units;
    // The terminating zero is stored and counted as a unit, low byte first: "Ab" becomes 41 00 62
    // 00 00 00 with a count of 3.
    for (QChar ch : text + QChar(0)) {
        units += char(ch.unicode() & 0xFF);
        units += char(ch.unicode() >> 8);
    }
    c.AdditionalData.Add(key, 6, uint32_t(text.size() + 1), units.constData());
}

void addText8(TColorData& c, uint16_t key, const QByteArray& text)
{
    // The terminating zero belongs to the data here as well, so a text of nine characters is
    // stored as ten items.
    const QByteArray data = text + '\0';
    c.AdditionalData.Add(key, 2, uint32_t(data.size()), data.constData());
}

void addOrder(TColorData& c, int32_t order)
{
    // Spelled out low byte first, so the stored bytes do not depend on the byte order of the
    // machine.
    const uint8_t bytes[4] = { uint8_t(order), uint8_t(order >> 8), uint8_t(order >> 16), uint8_t(order >> 24) };
    c.AdditionalData.Add(DtpTag::BookOrder, 4, 1, bytes);
}

// Entry i: colour (i, 2i, 3i), code "11-0%03d TCX", name "Colour i".
TColorData bookEntry(int i)
{
    TColorData c;
    const QString empty;
    // Seven entries go to a page, so entry 12 is page 2, number 6. Blue is 3 * i cut to a byte and
    // would wrap from i = 86, where 258 is stored as 2; the books built here stay at 20 entries or
    // fewer.
    c.SetUserColor(0, uint16_t(i / 7 + 1), uint8_t(i % 7 + 1), uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), &empty,
        &empty);
    // The old type is combined in because SetType replaces all bits but protect, and the user flag
    // would be lost otherwise.
    c.SetType(uint16_t(c.GetType() | ColorKindDtp));
    addOrder(c, i + 1);
    addText16(c, DtpTag::PantoneCode, QString::asprintf("11-0%03d TCX", i));
    addText16(c, DtpTag::PantoneName, QStringLiteral("Colour %1").arg(i));
    return c;
}

std::vector<TColorData> bookEntries(int n)
{
    std::vector<TColorData> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(bookEntry(i));
    return entries;
}


QByteArray currentBook(const std::vector<TColorData>& entries)
{
    // The version and the count take four bytes each, so the records start at offset 8.
    return le32(501) + le32(int32_t(entries.size())) + records(entries, ColorRecordMode2);
}

class DtpColorBookTest : public ::testing::Test {
protected:
    lumora::test::ScratchDir scratch;
    QString path = scratch.file("book.pcl");
};

TEST_F(DtpColorBookTest, HeadVersionChoosesTheRecordMode)
{
    // Mode-1 entries of kind 6 keep their first 8-bit text as key 101.
    std::vector<TColorData> plain;
    // 499 is the largest count that cannot be taken for version 500. In the oldest form the first
    // number is the count itself, so this is the edge between reading it as a count and as a
    // version.
    for (int i = 0; i < 499; ++i) {
        TColorData c;
        c.SetRGB(uint8_t(i), 1, 2);
        plain.push_back(c);
    }
    struct Case {
        QByteArray bytes;
        int32_t count;
        int mode;
        qint64 start;
    };
    const Case cases[] = {
        { le32(499) + records(plain, ColorRecordMode1), 499, ColorRecordMode1, 4 },
        { le32(500) + le32(499) + records(plain, ColorRecordMode1), 499, ColorRecordMode1, 8 },
        { le32(501) + le32(499) + records(plain, ColorRecordMode2), 499, ColorRecordMode2, 8 },
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        TDtpBookFile book;
        ASSERT_TRUE(book.Open(path));
        EXPECT_EQ(book.Count(), c.count);
        EXPECT_EQ(book.Head().Mode, c.mode);
        EXPECT_EQ(book.Head().DataStart, c.start);
        TColorData entry;
        // Goes straight to the last entry, which works just when mode and data start are both
        // right. Its red is 498 cut to a byte, 242. The index after it must be refused.
        ASSERT_TRUE(book.ReadEntry(498, entry));
        EXPECT_EQ(entry.GetRed(), uint8_t(498));
        EXPECT_FALSE(book.ReadEntry(499, entry));
    }
}

TEST_F(DtpColorBookTest, DamagedHeadsAreRefused)
{
    const std::vector<TColorData> two = bookEntries(2);
    // In turn: less than one number, a version without a count, a count far beyond the data, an
    // old-style count of 400 with two records, and the largest possible values, which would
    // overflow careless size arithmetic.
    for (const QByteArray& bytes : { QByteArray(3, '\0'), le32(501), le32(501) + le32(1000000) + records(two, 2),
             le32(400) + records(two, 1), le32(0x7FFFFFFF) + le32(0x7FFFFFFF) }) {
        writeFile(path, bytes);
        TDtpBookFile book;
        EXPECT_FALSE(book.Open(path)) << bytes.size();
    }
    TDtpBookFile missing;
    EXPECT_FALSE(missing.Open(scratch.file("none.pcl")));

    // A record cut short is refused when it is read, not before.
    const QByteArray whole = currentBook(two);
    // Ten missing bytes leave the file long enough for Open to accept the count. ReadAll then
    // fails on the second record and must not hand out the first one either.
    writeFile(path, whole.left(whole.size() - 10));
    TDtpBookFile cut;
    ASSERT_TRUE(cut.Open(path));
    std::vector<TColorData> all;
    EXPECT_FALSE(cut.ReadAll(all));
    EXPECT_TRUE(all.empty());
}

// A book that declares more entries than it holds costs memory only for the
// records read: 16 MB whose second record is damaged.
TEST_F(DtpColorBookTest, ADeclaredCountReservesNothingBeforeItsRecordsAreRead)
{
    const QByteArray first = records(bookEntries(1), ColorRecordMode2);
    // A block that claims more items than the file holds.
    const QByteArray damaged = records({ TColorData() }, ColorRecordMode2) + QByteArray::fromHex("ffffffff7f0100");
    QByteArray body = first + damaged;
    body.append(16 * 1024 * 1024 - body.size(), '\0');
    // The first count allows 4 bytes per entry, the second 53, the size of a plain mode-2 record.
    // 316551 such records fit into the 16 MB, so the size alone cannot disprove that count.
    for (const int32_t count : { int32_t(body.size() / 4), int32_t(body.size() / 53) }) {
        SCOPED_TRACE(count);
        writeFile(path, le32(501) + le32(count) + body);
        // The peak is reset after the file is written, so the buffers used for writing do not
        // count, and before Open, so everything the reader allocates does.
        lumora::test::ResetPeakResident();
        const uint64_t before = lumora::test::ResidentBytes();
        TDtpBookFile book;
        std::vector<TColorData> all;
        // Either step may refuse the book; what matters is that one of them does.
        EXPECT_FALSE(book.Open(path) && book.ReadAll(all));
        EXPECT_TRUE(all.empty());
        // Room for 316551 entries would need over 10 MB for their four doubles alone, so reserving
        // by the declared count breaks this limit. Loading the whole 16 MB body would break it
        // too.
        EXPECT_LT(lumora::test::PeakResidentBytes(), before + 8 * 1024 * 1024);
    }
}

TEST_F(DtpColorBookTest, ReplaceEntryRewritesOnlyThatRecord)
{
    const std::vector<TColorData> entries = bookEntries(4);
    writeFile(path, currentBook(entries));
    // A much shorter record: nothing of the old one may stay behind.
    TColorData replacement;
    replacement.SetRGB(9, 8, 7);
    ASSERT_TRUE(DtpColorBook::ReplaceEntry(path, 1, replacement));

    TDtpBookFile book;
    ASSERT_TRUE(book.Open(path));
    std::vector<TColorData> back;
    ASSERT_TRUE(book.ReadAll(back));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_TRUE(back[0].IsSame(entries[0]));
    // The entry read back has to be on the left. The replacement has an empty additional list,
    // which equals anything, so the reverse call would miss tags left over from the old record.
    EXPECT_TRUE(back[1].IsSame(replacement));
    EXPECT_TRUE(back[2].IsSame(entries[2]));
    EXPECT_TRUE(back[3].IsSame(entries[3]));
    // The size must match a book written afresh: the later records have moved up and no old tail
    // remains.
    EXPECT_EQ(QFileInfo(path).size(), currentBook({ entries[0], replacement, entries[2], entries[3] }).size());

    // Indexes start at 0, so 4 is the first one past the end.
    EXPECT_FALSE(DtpColorBook::ReplaceEntry(path, 4, replacement));
    EXPECT_FALSE(DtpColorBook::ReplaceEntry(scratch.file("none.pcl"), 0, replacement));
}

TEST_F(DtpColorBookTest, CopyBookKeepsTheTargetWhenTheSourceIsMissing)
{
    const QString target = scratch.file("work.bak");
    writeFile(target, "old");
    // The copy has to find the source missing before it touches the target, or the old backup
    // would be lost.
    EXPECT_FALSE(DtpColorBook::CopyBook(scratch.file("none.pcl"), target));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    // Closed before the next copy because an open handle can keep a file from being replaced on
    // Windows.
    kept.close();
    writeFile(path, currentBook(bookEntries(2)));
    EXPECT_TRUE(DtpColorBook::CopyBook(path, target));
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(path).size());
}

TEST(DtpTags, NamesAndTextsOfEveryType)
{
    EXPECT_EQ(DtpColorBook::TagName(0), "Default Name");
    EXPECT_EQ(DtpColorBook::TagName(100), "PANTONE Book Order");
    EXPECT_EQ(DtpColorBook::TagName(101), QStringLiteral("PANTONE\u00AE Color"));
    EXPECT_EQ(DtpColorBook::TagName(102), "PANTONE Color Name");
    for (uint16_t key : { 1, 103, 104, 200, 7 })
        EXPECT_EQ(DtpColorBook::TagName(key), "") << key;

    TColorData c = bookEntry(12);
    // Key 0 reads the colour's own name instead of an entry in the additional list.
    c.SetColorName(QStringLiteral("Named"));
    // Key 104 has no tag name, yet its text can still be read, so an empty TagName does not mean
    // an empty tag.
    addText8(c, 104, "eight bit");
    const uint8_t flag = 0;
    c.AdditionalData.Add(DtpTag::EditFlag, 1, 1, &flag);
    EXPECT_EQ(DtpColorBook::TagText(c, 0), "Named");
    // bookEntry(12) stores the order as i + 1, and the number is turned into decimal text.
    EXPECT_EQ(DtpColorBook::TagText(c, 100), "13");
    EXPECT_EQ(DtpColorBook::TagText(c, 101), "11-0012 TCX");
    EXPECT_EQ(DtpColorBook::TagText(c, 104), "eight bit");
    EXPECT_EQ(DtpColorBook::TagText(c, 1), "");  // a byte item has no text
    EXPECT_EQ(DtpColorBook::TagText(c, 555), "");

    addText16(c, DtpTag::BookName, QStringLiteral("PANTONE\u00AE f + h cotton"));
    // The label drops the space after the registered sign; the stored text has it.
    EXPECT_EQ(DtpColorBook::BookNameLabel(c), QStringLiteral("PANTONE\u00AEf + h cotton"));
    EXPECT_EQ(DtpColorBook::BookNameLabel(bookEntry(1)), "");
}

TEST(DtpSearch, TheThreeWaysTheWindowSearches)
{
    // Codes 11-0000 ... 11-0019; names "Colour 0" ... "Colour 19".
    const std::vector<TColorData> entries = bookEntries(20);
    const std::vector<uint16_t> keys { DtpTag::PantoneCode, DtpTag::PantoneName };
    struct Case {
        const char* text;
        bool exact, cont;
        // Matters just when cont is set: the plain searches start from the first entry even with
        // 15 or -8 here.
        int current;
        int found;
    };
    // Going back from 15, entries 14 to 10 contain "colour 1", but entry 1 equals it and wins over
    // the nearer partial matches. "colour" equals no text, so the search from 6 falls back to the
    // nearest partial match, 5. The current entry itself is never a result in the continued cases.
    const Case cases[] = {
        { "11-0003", false, false, 15, 3 },  // plain: the first match from the start
        { "COLOUR 1", false, false, -8, 1 },  // any letter case, any tag
        { "colour 1", false, true, 1, 10 },  // Page Down: the next match after the current one
        { "colour 1", false, true, 19, -1 },
        { "colour 1", true, true, 15, 1 },  // Page Up: the first exact match before the current one
        { "colour 1", true, true, 1, -1 },
        { "colour", true, true, 6, 5 },  // no exact match: the last match before the current one
        { "0004 t", false, false, 0, 4 },  // any part of the text
        { "missing", false, false, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DtpColorBook::Search(entries, keys, QString::fromLatin1(c.text), c.exact, c.cont, c.current),
            c.found)
            << c.text << " exact " << c.exact << " continue " << c.cont << " current " << c.current;
}

TEST(DtpSearch, NearestKeepsTheFirstOfEqualDistances)
{
    // Entries 1 and 2 are equal on purpose, so the result shows which of two exact matches is
    // kept.
    std::vector<TColorData> entries(4);
    entries[0].SetRGB(10, 10, 10);
    entries[1].SetRGB(50, 50, 50);
    entries[2].SetRGB(50, 50, 50);
    entries[3].SetRGB(30, 30, 30);
    EXPECT_EQ(DtpColorBook::Nearest(entries, 50, 50, 50), 1);  // exact, later exact entries ignored
    EXPECT_EQ(DtpColorBook::Nearest(entries, 20, 20, 20), 0);  // 10 from both 0 and 3
    EXPECT_EQ(DtpColorBook::Nearest(entries, 32, 31, 29), 3);
    // An empty list has no index to return, so callers must check for -1 before using the result.
    EXPECT_EQ(DtpColorBook::Nearest({}, 1, 2, 3), -1);
}

} // namespace
