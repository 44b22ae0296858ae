// The weave texture library: item files byte for byte, hostile item files,
// the folders of a library and the one-time conversion of the old layout.
#include "weave/Texture.h"

#include "files/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/UserFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "WeaveBytes.h"

namespace {

using namespace weavetest;

// "4" with a plain weave (no shaft part) and one with both shaft matrices.
QByteArray goldenItem()
{
    // The first record has shaft flag 0, width 2, height 2 and four cells, and ends there. The
    // second has flag 1, width 2 and height 1, so two cells, then a shaft count of 3 with two
    // matrices: 3 x height 1 = 3 bytes and 3 x width 2 = 6 bytes. Changing a size or the count
    // means changing the byte runs after it too.
    return utf16Name(QStringLiteral("4")) + le32(2) + utf16Name(QStringLiteral("a")) + le16(0) + le16(2)
        + le16(2) + bytes({ 1, 0, 0, 1 }) + utf16Name(QStringLiteral("b")) + le16(1) + le16(2) + le16(1)
        + bytes({ 1, 0 }) + le16(3) + bytes({ 7, 8, 9 }) + bytes({ 1, 2, 3, 4, 5, 6 });
}

void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on with the file missing. The file is closed when the helper returns, so
    // the data is on disk before a test loads it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing with a non-empty expectation also
    // fails when the file is missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TextureItemTest, ItemFilesRoundTripByteForByteWithAndWithoutShafts)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.ttd"));
    // Loading must stop after the two counted records and accept what follows them; the save
    // further down then shows that the extra bytes are not carried along.
    write(source, goldenItem() + QByteArray("trailing bytes"));
    TTextureItem item;
    ASSERT_EQ(item.LoadFromFile(source), NoError);
    EXPECT_EQ(item.FileName, source);
    EXPECT_EQ(item.Name, QStringLiteral("4"));
    // The size comes from the item's name "4", not from its weaves, which are only two cells wide
    // here.
    EXPECT_EQ(item.GetSize(), 4);
    ASSERT_EQ(item.Weaves.size(), 2u);
    const TVazBitData& plain = *item.Weaves[0];
    EXPECT_EQ(plain.ShaftFlag, 0);
    EXPECT_EQ(plain.Cells, (std::vector<uint8_t> { 1, 0, 0, 1 }));
    EXPECT_TRUE(plain.ShaftRows.empty());
    const TVazBitData& shafts = *item.Weaves[1];
    EXPECT_EQ(shafts.ShaftCount, 3);
    EXPECT_EQ(shafts.ShaftRows, (std::vector<uint8_t> { 7, 8, 9 }));
    EXPECT_EQ(shafts.ShaftColumns, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));

    // SaveToFile takes its target from FileName, so the copy goes to a second file and the source
    // stays as it was.
    item.FileName = dir.filePath(QStringLiteral("b.ttd"));
    ASSERT_EQ(item.SaveToFile(), NoError);
    EXPECT_EQ(read(item.FileName), goldenItem()) << "the counted records only, the same bytes";
}

TEST(TextureItemTest, HostileItemFilesAreRefusedAndKeepNothing)
{
    // A sound beginning up to the name of the first weave, so the cases built on it start at the
    // shaft flag and fail only for the field they are about.
    const QByteArray head = utf16Name(QStringLiteral("x")) + le32(1) + utf16Name(QStringLiteral("w"));
    struct Case {
        const char* what;
        QByteArray data;
    };
    // Each case promises more than its bytes hold or gives an impossible size. "Cells cut short"
    // announces 3 x 3 = 9 cells and has 2; "shaft matrices cut short" needs 4 x 1 + 4 x 1 = 8
    // bytes and has 1. Negative values are written as two's complement, so -1 becomes bytes of FF.
    const Case cases[] = {
        { "empty file", QByteArray() },
        { "name longer than the file", le32(1000000) + QByteArray(10, 'a') },
        { "weave count beyond the bytes", utf16Name(QStringLiteral("x")) + le32(0x7FFFFFFF) },
        { "negative weave count", utf16Name(QStringLiteral("x")) + le32(-1) },
        { "zero width", head + le16(0) + le16(0) + le16(2) + bytes({ 1, 1 }) },
        { "negative height", head + le16(0) + le16(2) + le16(-1) + bytes({ 1, 1 }) },
        { "cells cut short", head + le16(0) + le16(3) + le16(3) + bytes({ 1, 1 }) },
        { "negative shaft count", head + le16(1) + le16(1) + le16(1) + bytes({ 1 }) + le16(-2) },
        { "shaft matrices cut short",
            head + le16(1) + le16(1) + le16(1) + bytes({ 1 }) + le16(4) + bytes({ 1 }) },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.ttd"));
        write(path, c.data);
        TTextureItem item;
        // Several cases carry a readable name "x" before the bad field. The preset name shows that
        // a refused load does not leave such a half-read result in the item.
        item.Name = QStringLiteral("kept");
        EXPECT_EQ(item.LoadFromFile(path), ErrReadFile) << c.what;
        EXPECT_TRUE(item.Weaves.empty()) << c.what;
        EXPECT_EQ(item.Name, QStringLiteral("kept")) << c.what;
    }
    // A file that is not there gives its own code, distinct from one that opens but holds bad
    // data.
    TTextureItem missing;
    EXPECT_EQ(missing.LoadFromFile(dir.filePath(QStringLiteral("none.ttd"))), ErrOpenFile);
}

TEST(TextureItemTest, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ttd"));
    write(path, goldenItem());
    TTextureItem item;
    ASSERT_EQ(item.LoadFromFile(path), NoError);
    item.Name = QStringLiteral("changed");
    // The budget is set through a free function and outlives the item, so it has to be put back to
    // -1 before the next save. The check in between is an EXPECT, not an ASSERT, so the reset runs
    // even when that check fails.
    SetAtomicWriteBudget(12);
    EXPECT_EQ(item.SaveToFile(), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    EXPECT_EQ(read(path), goldenItem());
    // Saving does not create missing folders; it fails with a different code from the one for an
    // interrupted write.
    item.FileName = dir.filePath(QStringLiteral("missing/folder/a.ttd"));
    EXPECT_EQ(item.SaveToFile(), ErrCreateFile);
}

TEST(TextureItemTest, SizesOfItemNames)
{
    // The whole name has to be a number: "4a" gives -1 although it starts with a digit, and so
    // does the empty name.
    for (auto [name, size] : { std::pair { "4", 4 }, std::pair { "16", 16 }, std::pair { "herring", -1 },
             std::pair { "", -1 }, std::pair { "4a", -1 } }) {
        TTextureItem item;
        item.Name = QString::fromLatin1(name);
        EXPECT_EQ(item.GetSize(), size) << name;
    }
}

class TextureLibraryTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QTemporaryDir dir;
    std::vector<TMessageCode> reported;
    TTexture library;
    void SetUp() override
    {
        // Failures arrive through this callback as well as through return values, so a test can
        // check which codes were reported and how many.
        library.OnFailure = [this](TMessageCode code) { reported.push_back(code); };
    }
};

TEST_F(TextureLibraryTest, FoldersLoadWhateverTheirCaseAndBadItemsAreSkipped)
{
    // The folders decide the list: Found/Plain is (0, 0), deriv/TWILL is (1, 1), and Special holds
    // its items directly as (2, 0). The text file has sound item bytes, so only its extension
    // keeps it out.
    write(path(QStringLiteral("Found/Plain/4.ttd")), goldenItem());
    write(path(QStringLiteral("deriv/TWILL/h.TTD")), goldenItem());
    write(path(QStringLiteral("Special/s.ttd")), goldenItem());
    write(path(QStringLiteral("Special/broken.ttd")), QByteArray("xx"));
    write(path(QStringLiteral("Special/notes.txt")), goldenItem());
    ASSERT_TRUE(library.Load(dir.path()));
    EXPECT_EQ(library.Items(0, 0).size(), 1u);
    EXPECT_EQ(library.Items(1, 1).size(), 1u);
    EXPECT_EQ(library.Items(2, 0).size(), 1u);
    for (auto [group, kind] :
        { std::pair { 0, 1 }, std::pair { 0, 2 }, std::pair { 1, 0 }, std::pair { 1, 2 } })
        EXPECT_TRUE(library.Items(group, kind).empty()) << group << "/" << kind;
    // One bad item is reported once, and Load still returns true with the sound items in place.
    EXPECT_EQ(reported, std::vector<TMessageCode> { ErrReadFile });

    TTexture none;
    EXPECT_TRUE(none.Load(path(QStringLiteral("no-such-folder"))));
    // Numbers 0 to 6 stand for the lists in order: 5 gives group 1, kind 2, and 6 gives group 2,
    // kind 0.
    for (int list = 0; list < 7; ++list)
        EXPECT_TRUE(none.Items(list / 3, list % 3 * (list < 6)).empty());
}

// An old foundation index of three entries: the first with its data file
// (with the "QV" head and named records), the second without one, the third
// with bare records; and a derivation index with a named entry.
TEST_F(TextureLibraryTest, TheOldLayoutIsConvertedOnceIntoItemFilesBesideTheData)
{
    // After the entry count come pairs of item number and weave count: 4 with two weaves, 5 with
    // one, 6 with one. The number is also the extension of the data file, as in twill.4.
    const QByteArray index = le16(3) + le16(4) + le16(2) + le16(5) + le16(1) + le16(6) + le16(1);
    write(path(QStringLiteral("Found/twill/twill.inf")), index);
    QByteArray named = QByteArray("QV") + le16(303);
    for (const char* name : { "first", "second" })
        named += QByteArray(name).leftJustified(22, '\0') + le16(0) + le16(2) + le16(1) + bytes({ 1, 0 });
    write(path(QStringLiteral("Found/twill/twill.4")), named);
    // A bare record is two 16-bit sizes and the cells, with neither head nor name.
    write(path(QStringLiteral("Found/twill/twill.6")), le16(1) + le16(2) + bytes({ 1, 0 }));
    write(path(QStringLiteral("Deriv/plain/plain.inf")),
        le16(1) + QByteArray("herring").leftJustified(22, '\0') + le16(1));
    write(path(QStringLiteral("Deriv/plain/plain.1")), le16(1) + le16(1) + bytes({ 1 }));

    ASSERT_TRUE(library.Load(dir.path()));
    // Entry 5 has no data file, yet that is not reported as a failure; the entry is left out,
    // which leaves two items of three.
    EXPECT_TRUE(reported.empty());
    const TTextureItemList& twill = library.Items(0, 1);
    ASSERT_EQ(twill.size(), 2u);
    std::vector<QString> names;
    for (const auto& item : twill)
        names.push_back(item->Name);
    // Sorting keeps the test independent of the order in which the items were listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString> { QStringLiteral("4"), QStringLiteral("6") }));
    TTextureItem four;
    // A separate item reads the file back from disk, which proves that the conversion wrote it and
    // did not just fill the list in memory.
    ASSERT_EQ(four.LoadFromFile(path(QStringLiteral("Found/twill/twill.4.ttd"))), NoError);
    ASSERT_EQ(four.Weaves.size(), 2u);
    EXPECT_EQ(four.Weaves[1]->Name, QStringLiteral("second"));
    TTextureItem six;
    ASSERT_EQ(six.LoadFromFile(path(QStringLiteral("Found/twill/twill.6.ttd"))), NoError);
    ASSERT_EQ(six.Weaves.size(), 1u);
    EXPECT_EQ(six.Weaves[0]->Name, QStringLiteral("1")) << "bare records are numbered";
    ASSERT_EQ(library.Items(1, 0).size(), 1u);
    EXPECT_EQ(library.Items(1, 0)[0]->Name, QStringLiteral("herring"));
    for (const char* moved : { "Found/twill/OldBackup/twill.inf", "Found/twill/OldBackup/twill.4",
             "Found/twill/OldBackup/twill.6", "Deriv/plain/OldBackup/plain.inf" })
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(moved)))) << moved;
    // With the index moved away, a later load finds nothing to convert.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Found/twill/twill.inf"))));

    const QByteArray converted = read(path(QStringLiteral("Found/twill/twill.4.ttd")));
    ASSERT_TRUE(library.Load(dir.path()));
    EXPECT_EQ(library.Items(0, 1).size(), 2u) << "the second load reads the item files";
    EXPECT_EQ(read(path(QStringLiteral("Found/twill/twill.4.ttd"))), converted);
    EXPECT_TRUE(library.CheckOldTextureFile(dir.path()));
}

TEST_F(TextureLibraryTest, AShortOldDataFileStopsTheConversionAndMovesNothingOfIt)
{
    // The index promises three weaves for item 4, but the data file holds a single 2 x 2 record.
    write(path(QStringLiteral("Found/plain/plain.inf")), le16(1) + le16(4) + le16(3));
    write(path(QStringLiteral("Found/plain/plain.4")), le16(2) + le16(2) + bytes({ 1, 0, 0, 1 }));
    EXPECT_FALSE(library.CheckOldTextureFile(dir.path()));
    EXPECT_EQ(reported, std::vector<TMessageCode> { ErrReadFile });
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Found/plain/plain.inf"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Found/plain/plain.4"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Found/plain/plain.4.ttd"))));
    EXPECT_TRUE(library.Items(0, 0).empty());
}

// The library a fresh install starts with: every list of the weave table has
// weaves, a foundation item's weaves are as large as its name says, and no
// weave has an end or a pick that floats over the whole repeat (the cloth
// would fall apart there).
TEST(ShippedTextureLibraryTest, EveryListHoldsSoundWeaves)
{
    TTexture library;
    std::vector<TMessageCode> reported;
    library.OnFailure = [&reported](TMessageCode code) { reported.push_back(code); };
    const QString root = platform::installFolder() + QStringLiteral("/resources/Texture");
    ASSERT_TRUE(library.Load(root)) << root.toStdString();
    EXPECT_TRUE(reported.empty());
    for (const auto& [group, kind] : { std::pair { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 }, { 2, 0 } })
        EXPECT_FALSE(library.Items(group, kind).empty()) << group << "/" << kind;
    for (int group = 0; group < 3; ++group)
        for (int kind = 0; kind < 3; ++kind) {
            if (!TTexture::ValidList(group, kind))
                continue;
            for (const auto& item : library.Items(group, kind))
                for (const auto& weave : item->Weaves) {
                    const std::string name = (item->Name + u'/' + weave->Name).toStdString();
                    // Only foundation items are named by their size; a name such as "herring" has
                    // size -1 and could not match.
                    if (group == TTexture::grFoundation) {
                        EXPECT_EQ(weave->Width, item->GetSize()) << name;
                        EXPECT_EQ(weave->Height, item->GetSize()) << name;
                    }
                    for (int r = 0; r < weave->Height; ++r) {
                        int marks = 0;
                        for (int c = 0; c < weave->Width; ++c)
                            marks += weave->Marked(r, c);
                        EXPECT_TRUE(marks > 0 && marks < weave->Width) << name << " pick " << r;
                    }
                    for (int c = 0; c < weave->Width; ++c) {
                        // Rows alone are not enough: cells 1, 0 over 1, 0 give each pick one mark
                        // of two, but the first end has two of two and floats.
                        int marks = 0;
                        for (int r = 0; r < weave->Height; ++r)
                            marks += weave->Marked(r, c);
                        EXPECT_TRUE(marks > 0 && marks < weave->Height) << name << " end " << c;
                    }
                }
        }
    // Stops the test before the first item is indexed in an empty list.
    ASSERT_FALSE(library.Items(0, 0).empty());
    const TVazBitData& plain = *library.Items(0, 0)[0]->Weaves.at(0);
    EXPECT_EQ(plain.Cells, (std::vector<uint8_t> { 1, 0, 0, 1 }));
}

} // namespace
