// Jacquard files: the three bodies, the names a save takes, round trips of
// whole files and bodies that are short or hostile.
#include "weave/JacquardFile.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/SarvikTag.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

#include "WeaveBytes.h"

namespace {

using namespace weavetest;

// Pads with zero bytes or cuts to exactly 22 bytes, the fixed name field of the Old and Ansi
// bodies. A name that fills the field has no terminator.
QByteArray ansi22(const char* text)
{
    return QByteArray(text).leftJustified(22, '\0', true);
}

// Builds the Unicode name field: always 22 UTF-16 units, so 44 bytes. Units past the end of a
// short text are zero and a longer text is cut.
QByteArray utf16x22(const QString& text)
{
    QByteArray b;
    for (int i = 0; i < 22; ++i)
        b += le16(i < text.size() ? text[i].unicode() : 0);
    return b;
}

// Runs ReadJqdBody over bytes in memory. The result code comes back only through the pointer, so a
// caller that passes none can tell a failed read only by the entries returned.
std::vector<tagTexureData> readBody(const QByteArray& data, TJqdBody body, TMessageCode* code = nullptr)
{
    platform::BinaryReader in(data.constData(), data.size());
    std::vector<tagTexureData> entries;
    const TMessageCode result = ReadJqdBody(in, body, entries);
    if (code)
        *code = result;
    return entries;
}

// The same kind of entry is spelled out byte by byte in each layout, so the reader is checked
// against fixed bytes and not against what the writer happens to produce.
TEST(JacquardBodyTest, TheThreeBodiesReadAsUsedEntries)
{
    // The Old body has a leading byte before the count, one name, and then the weave itself: sizes
    // 2 and 1 followed by its two cells. It holds no weave name as text, so the expected "5" is
    // made by the reader. Pieces with embedded zeros are given an explicit length, as a plain
    // string would end at the first zero.
    const QByteArray old = QByteArray(1, char(9)) + QByteArray(1, char(1)) + QByteArray("\x00\x01\x02\x04", 4)
        + ansi22("4 x 4") + le16(2) + le16(1) + QByteArray("\x01\x00", 2) + QByteArray(1, char(3));
    // Count, group, kind, two names of 22 bytes, mirror and cell size, 49 bytes in all. Mirror 1
    // and cell size 5 differ, so reading them in the wrong order fails.
    const QByteArray ansi = QByteArray(1, char(1)) + QByteArray("\x01\x02", 2) + ansi22("herring")
        + ansi22("7") + QByteArray("\x01\x05", 2);
    // The field order is that of the Ansi body, but each name takes 44 bytes. The accented letter
    // lies outside ASCII and has to survive as one UTF-16 unit.
    const QByteArray unicode = QByteArray(1, char(1)) + QByteArray("\x02\x00", 2)
        + utf16x22(QStringLiteral("Ripstop \u00e9")) + utf16x22(QStringLiteral("twelve"))
        + QByteArray("\x02\x09", 2);
    struct Case {
        TJqdBody body;
        QByteArray data;
        uint8_t group, kind;
        QString item, weave;
        uint8_t mirror, cell;
    };
    const Case cases[] = {
        { TJqdBody::Old, old, 0, 1, QStringLiteral("4 x 4"), QStringLiteral("5"), 3, 3 },
        { TJqdBody::Ansi, ansi, 1, 2, QStringLiteral("herring"), QStringLiteral("7"), 1, 5 },
        { TJqdBody::Unicode, unicode, 2, 0, QStringLiteral("Ripstop \u00e9"), QStringLiteral("twelve"), 2,
            9 },
    };
    for (const Case& c : cases) {
        TMessageCode code = 1;
        const std::vector<tagTexureData> entries = readBody(c.data, c.body, &code);
        ASSERT_EQ(code, NoError) << int(c.body);
        // Has to stop the test on a wrong count, because entries[0] is taken by reference right
        // after.
        ASSERT_EQ(entries.size(), 1u);
        const tagTexureData& e = entries[0];
        EXPECT_EQ(e.Group, c.group);
        EXPECT_EQ(e.Kind, c.kind);
        EXPECT_EQ(e.ItemName, c.item);
        EXPECT_EQ(e.WeaveName, c.weave);
        EXPECT_EQ(e.Mirror, c.mirror);
        EXPECT_EQ(e.CellSize, c.cell);
        // The bodies store no used flag; the reader sets it on each entry it returns.
        EXPECT_EQ(e.Used, 1);
    }
}

TEST(JacquardBodyTest, HostileBodiesAreRefusedAndLeaveTheListAsItWas)
{
    // The part of an Ansi entry after group and kind: two names, mirror 0 and cell size 3. It is
    // valid, so in the Ansi cases only the bytes put in front of it can cause the refusal.
    const QByteArray entry = ansi22("a") + ansi22("b") + QByteArray("\x00\x03", 2);
    struct Case {
        const char* what;
        TJqdBody body;
        QByteArray data;
    };
    // Group and kind are tried at 3, one past the highest value accepted above. A count of 2 is
    // followed by a single entry, so the second read meets the end of the data. The last case
    // announces 200 x 200 = 40000 cells and supplies none.
    const Case cases[] = {
        { "group 3", TJqdBody::Ansi, QByteArray("\x01\x03\x00", 3) + entry },
        { "kind 3", TJqdBody::Ansi, QByteArray("\x01\x00\x03", 3) + entry },
        { "count beyond the entries", TJqdBody::Ansi, QByteArray("\x02\x00\x00", 3) + entry },
        { "no count", TJqdBody::Unicode, QByteArray() },
        { "negative old weave size", TJqdBody::Old,
            QByteArray("\x00\x01\x00\x00\x00\x00", 6) + ansi22("a") + le16(-2) + le16(1) + QByteArray(1, 0) },
        { "old cells past the end", TJqdBody::Old,
            QByteArray("\x00\x01\x00\x00\x00\x00", 6) + ansi22("a") + le16(200) + le16(200) },
    };
    for (const Case& c : cases) {
        platform::BinaryReader in(c.data.constData(), c.data.size());
        // Two entries are there beforehand, so a reader that clears the list or appends to it
        // before it has read everything changes the size.
        std::vector<tagTexureData> entries(2);
        EXPECT_EQ(ReadJqdBody(in, c.body, entries), ErrReadFile) << c.what;
        EXPECT_EQ(entries.size(), 2u) << c.what;
    }
}

// Writes a list with a gap in it and checks both the raw bytes and what the reader makes of them.
TEST(JacquardBodyTest, OnlyUsedEntriesAreWrittenWithNamesCutTo22Units)
{
    std::vector<tagTexureData> entries(3);
    entries[0].ItemName = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"); // 30 characters
    entries[0].WeaveName = QStringLiteral("w");
    entries[0].Used = 1;
    entries[0].Mirror = 2;
    // The unused entry stands between two used ones, so the writer has to skip it and go on, not
    // stop there.
    entries[1].Used = 0;
    entries[2].Group = 2;
    entries[2].ItemName = QStringLiteral("special");
    entries[2].Used = 1;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    WriteJqdBody(out, entries);
    const QByteArray data = buffer.data();
    // One count byte and two entries of group and kind, two 44-byte names, mirror and cell size: 1
    // + 2 * 92 = 185 bytes.
    EXPECT_EQ(data.size(), 1 + 2 * (2 + 44 + 44 + 2));
    EXPECT_EQ(uint8_t(data[0]), 2);
    // Byte 0 is the count, 1 the group and 2 the kind, so the first name starts at 3. The letters
    // a to v fill all 22 units and the rest of the text is dropped.
    EXPECT_EQ(data.mid(3, 44), utf16x22(QStringLiteral("abcdefghijklmnopqrstuv"))) << "no terminator";
    const std::vector<tagTexureData> back = readBody(data, TJqdBody::Unicode);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].ItemName, QStringLiteral("abcdefghijklmnopqrstuv"));
    EXPECT_EQ(back[0].Mirror, 2);
    EXPECT_EQ(back[1].ItemName, QStringLiteral("special"));

    // These entries keep their default members, so this also relies on a new entry being unused.
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    platform::BinaryWriter noneOut(none);
    WriteJqdBody(noneOut, std::vector<tagTexureData>(2));
    EXPECT_EQ(none.data(), QByteArray(1, '\0')) << "a list of unused entries writes a count of 0";
}

TEST(JacquardBodyTest, NamesAndBodyKinds)
{
    // The suffix test is case-sensitive, so "a.JQD" gets a second suffix. A bare ".jqd" gets one
    // too, since nothing stands before its dot.
    for (auto [name, saved] : { std::pair { "a.jqd", "a.jqd" }, std::pair { "a", "a.jqd" },
             std::pair { "a.JQD", "a.JQD.jqd" }, std::pair { ".jqd", ".jqd.jqd" } })
        EXPECT_EQ(JqdFileName(QString::fromLatin1(name)), QString::fromLatin1(saved)) << name;
    // A header without the right magic means the Old body whatever its version, as 303 shows. With
    // the magic, 150 is Old, 200 to 301 is Ansi and 302 begins Unicode; the pair 301 and 302 pins
    // that border.
    for (auto [magic, version, body] : { std::tuple { true, 150, TJqdBody::Old },
             std::tuple { false, 303, TJqdBody::Old }, std::tuple { true, 200, TJqdBody::Ansi },
             std::tuple { true, 301, TJqdBody::Ansi }, std::tuple { true, 302, TJqdBody::Unicode } }) {
        DesignFileHeader header;
        header.SetVersion(uint16_t(version));
        // A new header already carries the accepted magic, so only the negative case has to touch
        // it.
        if (!magic)
            header.Magic1 = 0;
        EXPECT_EQ(JqdBodyFor(header), body) << version;
    }
}

// Gives each test its own small design whose parts agree: a palette, a 10 x 6 image of 8 bits, the
// preview made from it, a matching header, and one used and one unused entry. Files go into a
// temporary directory that is removed with the fixture.
class JacquardFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Red and green change with the index, so an entry that lands in the wrong place shows;
        // entry 3, for example, is (3, 252, 40).
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), 40);
        palette.SetUseColor(5);
        uint32_t quads[256];
        palette.GetRGBQuads(quads, 256);
        ASSERT_TRUE(image.Create(10, 6, reinterpret_cast<const RGBQUAD*>(quads), 8));
        ASSERT_TRUE(image.BeginLineAccess());
        for (int y = 0; y < 6; ++y) {
            // Indices 2 to 5 run diagonally, so a shift by one row or column changes the values.
            // WriteLine has to follow the edits of its line, inside the line access.
            for (int x = 0; x < 10; ++x)
                image.ReadLine(y)[x] = uint8_t(2 + (x + y) % 4);
            image.WriteLine(y);
        }
        image.EndLineAccess();
        // The preview is taken from the pixels, so it comes after the image is filled and its line
        // access has ended.
        ASSERT_EQ(MakeSarvikTag(preview, image, 0, 0, 10, 6), NoError);
        header.SetVersion(DesignVersionCurrent);
        header.CanvasSize.DPI = 120;
        header.CanvasSize.Width = 10;
        header.CanvasSize.Height = 6;
        header.BitsPerPixel = 8;
        entries.resize(2);
        // The values go by position: group, kind, item name, weave name, cell size, two zeros,
        // mirror, used. Reordering the members of the structure would shift them, often without a
        // compile error.
        entries[0] = { 0, 1, QStringLiteral("4 x 4"), QStringLiteral("twill"), 4, 0, 0, 1, 1 };
        entries[1] = { 2, 0, QStringLiteral("spot"), QStringLiteral("x"), 2, 0, 0, 0, 0 };
        path = dir.filePath(QStringLiteral("a.jqd"));
    }
    TPalette palette;
    TUnionBitmap image;
    TSarvikBitmap preview;
    DesignFileHeader header;
    std::vector<tagTexureData> entries;
    QTemporaryDir dir;
    QString path;
};

TEST_F(JacquardFileTest, AWrittenFileReadsBackWithItsPictureAndUsedEntries)
{
    ASSERT_EQ(SaveJqdFile(path, palette, header, nullptr, image, preview, entries), NoError);
    TPalette read;
    TJqdContent content;
    ASSERT_EQ(LoadJqdFile(path, read, content), NoError);
    EXPECT_EQ(read.GetColorRef(3), palette.GetColorRef(3));
    EXPECT_EQ(content.Header.CanvasSize.DPI, 120);
    ASSERT_EQ(content.Image->Width, 10);
    ASSERT_EQ(content.Image->Height, 6);
    ASSERT_TRUE(content.Image->BeginLineAccess());
    // The last pixel, x = 9 and y = 5, holds 2 + 14 % 4 = 4. Checking the far corner shows that
    // rows and columns both came through.
    EXPECT_EQ(content.Image->ReadLine(5)[9], uint8_t(2 + 14 % 4));
    content.Image->EndLineAccess();
    ASSERT_EQ(content.Entries.size(), 1u) << "only the used entry";
    const tagTexureData& e = content.Entries[0];
    EXPECT_EQ(e.ItemName, QStringLiteral("4 x 4"));
    EXPECT_EQ(e.WeaveName, QStringLiteral("twill"));
    EXPECT_EQ(e.Kind, 1);
    EXPECT_EQ(e.Mirror, 1);
    EXPECT_EQ(e.CellSize, 4);
    EXPECT_EQ(e.Used, 1);

    // Right and bottom are exclusive: columns 2 to 6 and rows 1 to 3 give a picture of 5 x 3. The
    // null region passed above saves the whole image.
    const TileRect region { 2, 1, 7, 4 };
    const QString part = dir.filePath(QStringLiteral("part.jqd"));
    ASSERT_EQ(SaveJqdFile(part, palette, header, &region, image, preview, entries), NoError);
    TJqdContent partContent;
    ASSERT_EQ(LoadJqdFile(part, read, partContent), NoError);
    EXPECT_EQ(partContent.Image->Width, 5);
    EXPECT_EQ(partContent.Image->Height, 3);
}

// The list is cut at the limit without an error: the save of one entry too many still returns
// NoError, and the surplus entry is simply missing on loading.
TEST_F(JacquardFileTest, ListsAtTheEntryLimitComeBackAndOnePastIsNotWritten)
{
    const QString fullName = QString(22, QChar(u'n'));
    for (const int listed : { 1, JqdMaxEntries, JqdMaxEntries + 1 }) {
        std::vector<tagTexureData> list(static_cast<size_t>(listed));
        // Each item name is 21 letters and one that cycles through the alphabet, so it fills its
        // field with no terminator. The weave name is the entry's number, which exposes a lost or
        // swapped entry even where the other values repeat.
        for (int i = 0; i < listed; ++i)
            list[size_t(i)] = { uint8_t(i % 3), uint8_t((i + 1) % 3), fullName.left(21) + QChar(u'a' + i % 26),
                QString::number(i), uint8_t(1 + i % 9), 0, 0, uint8_t(i % 4), 1 };
        ASSERT_EQ(SaveJqdFile(path, palette, header, nullptr, image, preview, list), NoError) << listed;
        TPalette read;
        TJqdContent content;
        ASSERT_EQ(LoadJqdFile(path, read, content), NoError) << listed;
        const int kept = std::min(listed, JqdMaxEntries);
        ASSERT_EQ(int(content.Entries.size()), kept) << listed;
        for (int i = 0; i < kept; ++i) {
            const tagTexureData& e = content.Entries[size_t(i)];
            EXPECT_EQ(e.ItemName, list[size_t(i)].ItemName) << listed << " entry " << i;
            EXPECT_EQ(e.WeaveName, list[size_t(i)].WeaveName) << listed << " entry " << i;
            EXPECT_EQ(std::tuple(e.Group, e.Kind, e.CellSize, e.Mirror),
                std::tuple(list[size_t(i)].Group, list[size_t(i)].Kind, list[size_t(i)].CellSize,
                    list[size_t(i)].Mirror))
                << listed << " entry " << i;
        }
    }
}

TEST_F(JacquardFileTest, ShortNewerOrMissingFilesChangeNothing)
{
    ASSERT_EQ(SaveJqdFile(path, palette, header, nullptr, image, preview, entries), NoError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    TPalette target;
    // Entry 3 is (3, 252, 40) in the saved file, so a load that changed the palette before failing
    // would show against this colour.
    target.SetRGB(3, 1, 2, 3);
    const uint32_t before = target.GetColorRef(3);
    // Writes the bytes to a file and loads it into content that already has three entries, which
    // have to be there still after the failure. The file is closed first so that buffered bytes
    // reach the disk before the load.
    auto load = [&](const QByteArray& data) {
        const QString p = dir.filePath(QStringLiteral("x.jqd"));
        QFile out(p);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(data);
        out.close();
        TJqdContent content;
        content.Entries.resize(3);
        const TMessageCode code = LoadJqdFile(p, target, content);
        EXPECT_EQ(content.Entries.size(), 3u);
        return code;
    };
    // Ten bytes less cuts into the single used entry, which takes 92 bytes, so the failure comes
    // only after the picture has been read.
    EXPECT_EQ(load(whole.left(whole.size() - 10)), ErrReadFile) << "body cut short";
    // Only failure is asked for here; which code a cut container gives is left open.
    EXPECT_NE(load(whole.left(200)), NoError) << "container cut short";
    // Bytes 2 and 3, low byte first, now give version 0x7FFF, above the current one. The rest
    // stays whole, so only the version can cause the refusal.
    QByteArray newer = whole;
    newer[2] = char(0xFF);
    newer[3] = char(0x7F);
    EXPECT_EQ(load(newer), InfoNewerFileVersion);
    EXPECT_EQ(target.GetColorRef(3), before);
    TJqdContent content;
    EXPECT_EQ(LoadJqdFile(dir.filePath(QStringLiteral("none.jqd")), target, content), ErrOpenFile);
}

TEST_F(JacquardFileTest, AFailedSaveKeepsTheOldFile)
{
    ASSERT_EQ(SaveJqdFile(path, palette, header, nullptr, image, preview, entries), NoError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    // Makes the next save run out after a small part of the file. The entry list passed to it is
    // empty, so a replaced file would also differ from the old bytes.
    SetAtomicWriteBudget(100);
    EXPECT_EQ(SaveJqdFile(path, palette, header, nullptr, image, preview, {}), ErrWriteFile);
    // Lifts the limit again. It is not part of the fixture, so it would otherwise carry over into
    // later saves.
    SetAtomicWriteBudget(-1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
}

} // namespace
