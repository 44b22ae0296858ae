// The user colour library file: both layouts read, the current one written,
// and damaged or hostile files refused without a crash or a huge allocation.
#include "colour/UserColorLibraryFile.h"
#include "colour/ColorRecordStream.h"

#include "platform/BinaryStream.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using lumora::test::writeFile;
using lumora::test::readFile;
using lumora::test::le32;

using platform::BinaryWriter;


// One legacy record: 22-byte name, u32 flags, i16 page, number, B, G, R, spare;
// for kind 6 the two 50-byte book texts follow.
QByteArray legacyRecord(const QByteArray& name, uint32_t flags, uint16_t page, uint8_t number, uint8_t red,
    uint8_t green, uint8_t blue, const QByteArray& text1 = {}, const QByteArray& text2 = {})
{
    // Padding with zero bytes and cutting at 22 keeps the fields that follow at fixed offsets
    // whatever the name's length, so a plain record is 22 + 4 + 2 + 5 = 33 bytes.
    QByteArray r = name.leftJustified(22, '\0', true);
    r += le32(int32_t(flags));
    r += char(page);
    r += char(page >> 8);
    r += char(number);
    r += char(blue);
    r += char(green);
    r += char(red);
    r += char(0x77);
    // The low four bits of the flags are the kind. 0x16 gives 6 and adds two texts of 50 bytes,
    // 133 in all, while 0x10 (kind 0) and 0x83 (kind 3) stay at 33.
    if ((flags & 0xF) == 6) {
        r += text1.leftJustified(50, '\0', true);
        r += text2.leftJustified(50, '\0', true);
    }
    return r;
}



// The file name set here is a path that no test writes to, so a test can tell whether a later save
// replaced it.
std::unique_ptr<TColorData> userColour(const QString& name, uint8_t red, uint8_t green, uint8_t blue)
{
    auto c = std::make_unique<TColorData>();
    const QString file = QStringLiteral("/elsewhere/old.ucl");
    c->SetUserColor(0, 12, 3, red, green, blue, &file, &name);
    return c;
}

// A current-layout record; extra bytes can follow it in the same buffer.
QByteArray currentRecord(const TColorData& c)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT is used because the fatal ASSERT macros of GoogleTest only compile in functions that
    // return void.
    EXPECT_TRUE(c.WriteRecord(buffer, ColorRecordMode2));
    return bytes;
}

class UserColorLibraryFileTest : public ::testing::Test {
protected:
    // Must stay above path, whose initialiser calls it; members are initialised in the order they
    // are declared.
    lumora::test::ScratchDir scratch;
    QString path = scratch.file("colours.ucl");
};

// Only the second entry gets protection and an additional data tag, so the comparison after
// reading covers both a bare record and one with every extra used here.
TEST_F(UserColorLibraryFileTest, CurrentLayoutRoundTripStampsTheSavedPath)
{
    TColorEntryList entries;
    entries.push_back(userColour(QStringLiteral("Sky"), 10, 20, 30));
    entries.push_back(userColour(QStringLiteral("Rose"), 200, 100, 150));
    entries[1]->SetProtect(true);
    const uint8_t order[4] = { 7, 0, 0, 0 };
    entries[1]->AdditionalData.Add(100, 4, 1, order);

    ASSERT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
    // Write changes the entries it is given as well as the file: each one now names the saved path
    // and has the flag that marks a file name as present.
    for (const auto& e : entries) {
        EXPECT_EQ(e->GetFileName(), path);
        EXPECT_TRUE(e->GetFlags() & ColorFlagFileName);
    }
    const QByteArray bytes = readFile(path);
    // The header is eight bytes, two little-endian 32-bit values: the layout version 501, then the
    // entry count.
    EXPECT_EQ(bytes.left(8), le32(501) + le32(2));

    TColorEntryList back;
    ASSERT_EQ(UserColorLibraryFile::Read(path, back), 0u);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(back[i]->IsSame(*entries[i])) << i;
    EXPECT_EQ(back[0]->GetColorName(), "Sky");
    EXPECT_TRUE(back[1]->GetProtect());
}

TEST_F(UserColorLibraryFileTest, LegacyRecordsOfKindSixCarryTheirBookTexts)
{
    // A legacy file has no version value; its first four bytes are already the record count.
    QByteArray file = le32(3);
    file += legacyRecord("Teal", 0x10, 3, 4, 1, 2, 3);  // user, kind 0
    file += legacyRecord("Book", 0x16, 9, 8, 40, 50, 60, "19-1664 TCX", "PANTONE cotton");  // user, kind 6
    file += legacyRecord("Fixed", 0x83, 1021, 2, 90, 91, 92);  // protected user colour of kind 3
    writeFile(path, file);

    TColorEntryList entries;
    ASSERT_EQ(UserColorLibraryFile::Read(path, entries), 0u);
    ASSERT_EQ(entries.size(), 3u);

    const TColorData& teal = *entries[0];
    EXPECT_EQ(teal.GetColorName(), "Teal");
    // The mask keeps the low 15 bits and then drops the two flags for the colour name and the file
    // name, so the user flag must be all that remains of 0x10.
    EXPECT_EQ(teal.GetFlags() & 0x7FFF & ~(ColorFlagColorName | ColorFlagFileName), ColorFlagUser);
    EXPECT_EQ(teal.Page, 3);
    EXPECT_EQ(teal.Number, 4);
    EXPECT_EQ(teal.GetRed(), 1);
    EXPECT_EQ(teal.GetBlue(), 3);
    // A legacy record has no field for a file name, and reading one leaves the name empty instead
    // of filling in the path.
    EXPECT_EQ(teal.GetFileName(), "");

    const TColorData& book = *entries[1];
    EXPECT_EQ(book.GetKind(), ColorKindDtp);
    // The first book text arrives as tag 101 and the second as tag 104, both as additional data of
    // the colour.
    const TAdditionalColorDataTag* code = book.AdditionalData.FindTag(101);
    const TAdditionalColorDataTag* name = book.AdditionalData.FindTag(104);
    // Both pointers are used below, so a missing tag has to end the test here.
    ASSERT_TRUE(code && name);
    EXPECT_EQ(code->Type, 2);
    // Of the 50-byte field only the text and one zero byte are kept: 11 characters + 1 = 12, and
    // 14 + 1 = 15 for the second text.
    EXPECT_EQ(code->Data, QByteArray("19-1664 TCX", 12));  // with its terminator
    EXPECT_EQ(name->Data, QByteArray("PANTONE cotton", 15));

    // The 133-byte record was consumed whole: the third one reads correctly.
    const TColorData& fixed = *entries[2];
    EXPECT_EQ(fixed.GetColorName(), "Fixed");
    EXPECT_TRUE(fixed.GetProtect());
    EXPECT_EQ(fixed.GetKind(), ColorKindStandard);
    // 1021 is 0x03FD, so this fails unless both page bytes are read, low byte first.
    EXPECT_EQ(fixed.Page, 1021);
    EXPECT_EQ(fixed.GetGreen(), 91);

    // Re-saving keeps the names: the current layout writes them.
    ASSERT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
    TColorEntryList again;
    ASSERT_EQ(UserColorLibraryFile::Read(path, again), 0u);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1]->GetColorName(), "Book");
    EXPECT_TRUE(again[1]->AdditionalData.FindTag(104));
}

TEST_F(UserColorLibraryFileTest, FirstValueChoosesTheLayout)
{
    // 500 is a legacy count, 501 the current version.
    QByteArray legacy = le32(500);
    // The red value wraps above 255 (entry 499 gets 243), so the name is what identifies an entry
    // here.
    for (int i = 0; i < 500; ++i)
        legacy += legacyRecord("c" + QByteArray::number(i), 0x10, 0, 0, uint8_t(i), 0, 0);
    writeFile(path, legacy);
    TColorEntryList entries;
    ASSERT_EQ(UserColorLibraryFile::Read(path, entries), 0u);
    ASSERT_EQ(entries.size(), 500u);
    EXPECT_EQ(entries[499]->GetColorName(), "c499");

    const auto sky = userColour(QStringLiteral("Sky"), 1, 2, 3);
    writeFile(path, le32(501) + le32(1) + currentRecord(*sky));
    // The list still holds the 500 legacy entries. A size of 1 afterwards shows that Read replaces
    // the contents and does not append.
    ASSERT_EQ(UserColorLibraryFile::Read(path, entries), 0u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->IsSame(*sky));
}

TEST_F(UserColorLibraryFileTest, CountsAreCheckedAgainstTheFile)
{
    const auto sky = userColour(QStringLiteral("Sky"), 1, 2, 3);
    const QByteArray record = currentRecord(*sky);
    struct Case {
        const char* what;
        QByteArray bytes;
        TMessageCode code;
        size_t entries;
    };
    // The cases separate two endings. A file that stops exactly between records is accepted with
    // what it holds, even if the count promised more; one that stops inside a record, or inside
    // the leading values, gives an error and no entries. The kind-6 case cuts 133 bytes to 90,
    // which leaves the first text whole and 7 bytes of the second.
    const Case cases[] = {
        // A count far beyond the file: capped, reading stops at the end.
        { "huge count", le32(501) + le32(0x7FFFFFFF) + record + record, 0, 2 },
        { "huge legacy count", le32(400) + legacyRecord("a", 0x10, 0, 0, 1, 1, 1), 0, 1 },
        { "negative count", le32(501) + le32(-5) + record, 0, 0 },
        { "negative legacy count", le32(-1), 0, 0 },
        // A record cut short fails the whole library.
        { "short current record", le32(501) + le32(2) + record + record.left(20), ErrReadFile, 0 },
        { "short legacy record", le32(2) + legacyRecord("a", 0x10, 0, 0, 1, 1, 1) + QByteArray(10, 'x'),
            ErrReadFile, 0 },
        { "short kind-6 texts", le32(1) + legacyRecord("b", 0x16, 0, 0, 1, 1, 1, "x", "y").left(90), ErrReadFile, 0 },
        { "short count", le32(501) + QByteArray(2, '\0'), ErrReadFile, 0 },
        { "short version", QByteArray(3, '\0'), ErrReadFile, 0 },
        { "empty file", QByteArray(), ErrReadFile, 0 },
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        TColorEntryList entries;
        // The stale entry makes an expected size of 0 meaningful: Read has to empty the list even
        // when it fails.
        entries.push_back(userColour(QStringLiteral("old"), 0, 0, 0));
        EXPECT_EQ(UserColorLibraryFile::Read(path, entries), c.code) << c.what;
        EXPECT_EQ(entries.size(), c.entries) << c.what;
    }
}

// The count is the file's; a name is held to the record's 65534 units.
TEST_F(UserColorLibraryFileTest, LibrariesOfLongNamesAndManyEntriesComeBackWhole)
{
    constexpr int RecordTextLimit = MaxColorTextUnits;
    struct Case {
        // The last figure is how many units of the name are expected back, which differs from the
        // written length only above the limit.
        int entries, nameLength, read;
    };
    for (const Case& c : { Case { 1, 1, 1 }, Case { 3, 32767, 32767 }, Case { 2, RecordTextLimit, RecordTextLimit },
             Case { 2, RecordTextLimit + 1, RecordTextLimit }, Case { 5000, 30, 30 } }) {
        // Names are filled with a character outside Latin-1 and end in a letter that depends on
        // the index. At one unit over the limit exactly that letter is lost. Red and green
        // together hold the index, for example entry 300 has red 44 and green 1, so entries in the
        // wrong order are noticed even when names repeat.
        TColorEntryList entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back(userColour(QString(c.nameLength - 1, QChar(0xAC00)) + QChar(u'a' + i % 26),
                uint8_t(i), uint8_t(i / 256), 7));
        ASSERT_EQ(UserColorLibraryFile::Write(path, entries), 0u) << c.nameLength;
        TColorEntryList back;
        ASSERT_EQ(UserColorLibraryFile::Read(path, back), 0u) << c.nameLength;
        ASSERT_EQ(int(back.size()), c.entries) << c.nameLength;
        for (int i = 0; i < c.entries; ++i) {
            EXPECT_EQ(back[size_t(i)]->GetColorName(), entries[size_t(i)]->GetColorName().left(c.read))
                << c.nameLength << " entry " << i;
            EXPECT_EQ(back[size_t(i)]->GetColorRef(), entries[size_t(i)]->GetColorRef()) << i;
            // Unlike legacy records, entries read from the current layout carry the path of their
            // library.
            EXPECT_EQ(back[size_t(i)]->GetFileName(), path) << i;
        }
    }
}

TEST_F(UserColorLibraryFileTest, HostileTextLengthInARecordIsRefused)
{
    const auto sky = userColour(QStringLiteral("Sky"), 1, 2, 3);
    QByteArray record = currentRecord(*sky);
    // The colour name's unit count follows the 53 fixed bytes.
    record[53] = char(0xFF);
    // With both bytes at 0xFF the count reads 65535, one above the limit of 65534 and far more
    // than the few bytes left in the file. The failed record must not leave a partial entry in the
    // list.
    record[54] = char(0xFF);
    writeFile(path, le32(501) + le32(1) + record);
    TColorEntryList entries;
    EXPECT_EQ(UserColorLibraryFile::Read(path, entries), ErrReadFile);
    EXPECT_TRUE(entries.empty());
}

// A file that cannot be opened has its own code, distinct from the ErrReadFile that an empty or
// shortened file gives.
TEST_F(UserColorLibraryFileTest, MissingFileIsTheOpenFailure)
{
    TColorEntryList entries;
    EXPECT_EQ(UserColorLibraryFile::Read(scratch.file("none.ucl"), entries), ErrCreateFile);
}

TEST_F(UserColorLibraryFileTest, SaveReplacesTheWholeFileAndFailsWithoutTouchingTheEntries)
{
    // A longer old file leaves no tail behind the new content.
    writeFile(path, QByteArray(5000, 'z'));
    TColorEntryList entries;
    entries.push_back(userColour(QStringLiteral("Sky"), 1, 2, 3));
    ASSERT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
    const QByteArray saved = readFile(path);
    // Version and count take 8 bytes and one record follows; any remainder of the 5000 old bytes
    // would make the file larger.
    EXPECT_EQ(saved.size(), 8 + currentRecord(*entries[0]).size());

    // A folder that does not exist: nothing written, the entries keep their path.
    TColorEntryList other;
    other.push_back(userColour(QStringLiteral("Rose"), 1, 2, 3));
    // The folder is never created, so the open fails. The entries may therefore only take the new
    // path once the file could be opened.
    EXPECT_EQ(UserColorLibraryFile::Write(scratch.file("missing/x.ucl"), other), ErrCreateFile);
    EXPECT_EQ(other[0]->GetFileName(), "/elsewhere/old.ucl");
}

} // namespace
