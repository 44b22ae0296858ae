// The listing without a window: which files a folder lists under a mask, the
// column texts, the sort keys and the find-next counters.
#include "filemanager/FolderListing.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using lumora::test::ScratchDir;
using lumora::test::writeFile;

// Checks the folder listing from the scan to the search, without a window. The fixture gives the
// scanning and column tests a scratch folder of real files, while the text, sort, search and mask
// tests work on values alone. The column texts link the parts: size and date are formatted for
// display, and the sort keys parse the same texts back into numbers.
struct ListingFolder : ::testing::Test {
    void make(const QStringList& names)
    {
        for (const QString& name : names)
            writeFile(scratch.file(name), "x");
    }
    ScratchDir scratch;
};

TEST_F(ListingFolder, MasksFallbackHiddenAndSearch)
{
    // The names differ in letter case and extension length, so each rule shows: e.vazx must not
    // pass for *.vaz, and capitals sort ahead of small letters, which puts F.PNG before b.vaz.
    make({ "b.vaz", "A.vaz", ".hidden.vaz", "c.VAZ", "d.tfc", "e.vazx", "F.PNG" });
    QDir().mkpath(scratch.file("folder.vaz"));
    QFile::link(scratch.file("missing"), scratch.file("broken.vaz"));
    struct Case {
        const char* mask;
        const char* search;
        QStringList names;
    };
    // For *.vaz the pattern finds A.vaz and b.vaz, so the fallback stays off and c.VAZ is missing.
    // In *.tfc;*.png the first mask finds d.tfc, yet the second still falls back and adds F.PNG.
    const Case cases[] = {
        // the pattern itself; folders, hidden files and broken links never
        { "*.vaz", "", { "A.vaz", "b.vaz" } },
        // nothing matches the pattern: the extension, letter case ignored
        { "*.png", "", { "F.PNG" } },
        { "*.*", "", { "A.vaz", "F.PNG", "b.vaz", "c.VAZ", "d.tfc", "e.vazx" } },
        { "*.*", "VA", { "A.vaz", "b.vaz", "c.VAZ", "e.vazx" } },
        { "*.vaz", "b", { "b.vaz" } },
        { "*.jpg", "", {} },
        // a list of masks: each by itself, together sorted
        { "*.vaz;*.tfc", "", { "A.vaz", "b.vaz", "d.tfc" } },
        { "*.tfc;*.png", "", { "F.PNG", "d.tfc" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(filemanager::ScanFolder(scratch.path(), c.mask, c.search), c.names) << c.mask << " " << c.search;
    // Qt takes an empty path as the current directory, so an empty folder name has to be caught to
    // give an empty list.
    EXPECT_TRUE(filemanager::ScanFolder(QString(), "*.*").isEmpty());
    EXPECT_TRUE(filemanager::ScanFolder(scratch.file("gone"), "*.*").isEmpty());
}

TEST_F(ListingFolder, LinksCountAsWhatTheyPointAt)
{
    make({ "real.vaz" });
    QDir().mkpath(scratch.file("folder"));
    QFile::link(scratch.file("real.vaz"), scratch.file("link.vaz"));
    QFile::link(scratch.file("folder"), scratch.file("folderlink.vaz"));
    // The pipe's name fits the mask, so its kind alone can keep it out. Without the pipe the check
    // below would prove nothing, hence the assertion.
    ASSERT_EQ(::mkfifo(QFile::encodeName(scratch.file("pipe.vaz")).constData(), 0600), 0);
    EXPECT_EQ(filemanager::ScanFolder(scratch.path(), "*.vaz"), QStringList({ "link.vaz", "real.vaz" }));
}

TEST(ListingColumns, SizeTypeAndDateTexts)
{
    // A KB is 1000 bytes here, with up to three decimals and no trailing zeros: 4100 gives 4.1KB
    // and 1000 gives 1KB. 5000000000 does not fit in 32 bits.
    const std::pair<int64_t, const char*> sizes[] = { { 12345, "12.345KB" }, { 0, "0KB" }, { 1000, "1KB" },
        { 1, "0.001KB" }, { 5000000000LL, "5000000KB" }, { 4608, "4.608KB" }, { 4100, "4.1KB" },
        { 1234567891, "1234567.891KB" } };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(filemanager::SizeText(bytes), QString(text)) << bytes;
    EXPECT_EQ(filemanager::TypeText("flower.vaz"), QString(".VAZ"));
    EXPECT_EQ(filemanager::DateText(QDateTime(QDate(2011, 9, 29), QTime(14, 5))), QString("2011-9-29  14:5"));
    EXPECT_EQ(filemanager::CountText(0), QString(" 0  Patterns"));
}

TEST_F(ListingFolder, ColumnsOfAFileOnDiskAndOfWhatIsNoFile)
{
    writeFile(scratch.file("a.vaz"), QByteArray(12345, 'x'));
    {
        // The time is set after the content, since writing would change it again, and the block
        // closes the file before the columns are read.
        QFile file(scratch.file("a.vaz"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2011, 9, 29), QTime(14, 5, 59)), QFileDevice::FileModificationTime));
    }
    filemanager::ItemColumns columns;
    ASSERT_TRUE(filemanager::ReadItemColumns(scratch.path(), "a.vaz", columns));
    EXPECT_EQ(columns.Size, QString("12.345KB"));
    EXPECT_EQ(columns.Type, QString(".VAZ"));
    EXPECT_EQ(columns.Date, QString("2011-9-29  14:5")) << "local time, seconds dropped";
    filemanager::ItemColumns viaInfo;
    ASSERT_TRUE(filemanager::ReadItemColumns(QFileInfo(scratch.file("a.vaz")), viaInfo));
    EXPECT_EQ(viaInfo.Date, columns.Date);
    ASSERT_TRUE(QDir().mkpath(scratch.file("folder.vaz")));
    // A folder whose name looks like a design and a missing file both give false, so callers must
    // check the result before using the columns.
    for (const char* name : { "folder.vaz", "missing.vaz" })
        EXPECT_FALSE(filemanager::ReadItemColumns(scratch.path(), name, columns)) << name;
}

TEST(ListingSort, KeysAndDirections)
{
    // Month, day, hour and minute each fill two digits of the key, so 2011-9-29 14:5 becomes 2011
    // 09 29 14 05. Compared as plain text, 2011-10-1 would come before 2011-9-29.
    EXPECT_EQ(filemanager::DateSortKey("2011-9-29  14:5"), 201109291405LL);
    EXPECT_EQ(filemanager::DateSortKey("2011-12-1  4:45"), 201112010445LL);
    EXPECT_DOUBLE_EQ(filemanager::SizeSortKey("12.345KB"), 12.345);
    // As text 10KB would sort before 9KB, so this pair shows that sizes compare as numbers.
    const filemanager::SortRow a { "a.vaz", { "9KB", "VAZ", "2011-9-29  14:5" } };
    const filemanager::SortRow b { "b.vaz", { "10KB", "VAZ", "2011-10-1  0:0" } };
    const filemanager::SortRow c { "c.bmp", { "1KB", "BMP", "2010-1-1  0:0" } };
    struct Case {
        int column;
        const filemanager::SortRow *first, *second;
    };
    // each pair is in ascending order of its column
    const Case cases[] = { { 0, &a, &b }, { 1, &a, &b }, { 1, &c, &a }, { 2, &c, &a }, { 2, &a, &b }, { 3, &a, &b },
        { 3, &c, &a } };
    // Each pair is tried both ways round and in descending order, so equal types must reverse with
    // the direction too.
    for (const Case& k : cases) {
        EXPECT_TRUE(filemanager::SortsBefore(*k.first, *k.second, k.column, true)) << k.column;
        EXPECT_FALSE(filemanager::SortsBefore(*k.second, *k.first, k.column, true)) << k.column;
        EXPECT_TRUE(filemanager::SortsBefore(*k.second, *k.first, k.column, false)) << k.column;
    }
}

TEST(ListingFind, CountersOfSuccessiveRuns)
{
    const QStringList names { "rose.vaz", "tulip.vaz", "rosebud.vaz", "lily.vaz", "primrose.vaz" };
    struct Case {
        int start;
        const char* text;
        int found, before, total, next;
    };
    // Starting at 1, rose is found at index 2 (rosebud). Before counts matches up to and including
    // that one, so it is 2 of 3, and the next start is 3, one past the hit. Without a further hit
    // the start stays where it was.
    const Case cases[] = {
        { 0, "rose", 0, 1, 3, 1 },
        { 1, "rose", 2, 2, 3, 3 },
        { 3, "rose", 4, 3, 3, 5 },
        { 5, "rose", -1, 3, 3, 5 },  // no further match
        { 0, "ROSE", 0, 1, 3, 1 },  // letter case ignored
        { 0, "daisy", -1, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // The search text is put into lower case before the call.
        const filemanager::FindResult r = filemanager::FindNext(names, c.start, QString(c.text).toLower());
        EXPECT_EQ(r.Found, c.found) << c.start << c.text;
        EXPECT_EQ(r.Before, c.before) << c.start << c.text;
        EXPECT_EQ(r.Total, c.total) << c.start << c.text;
        EXPECT_EQ(r.NextStart, c.next) << c.start << c.text;
    }
}

TEST(ListingMasks, TypeCodes)
{
    const std::pair<const char*, int> masks[]
        = { { "*.vaz", 1 }, { "*.tfc", 2 }, { "*.*", 27 }, { "*.wal", 33 }, { "*.jpeg", 0 }, { "*.stp", 30 } };
    for (const auto& [mask, code] : masks)
        EXPECT_EQ(filemanager::MaskTypeCode(mask), code) << mask;
    // Texts and masks alternate, so the fifth part has no mask and is dropped, leaving two
    // entries.
    const auto entries = filemanager::ParseFilterList("A (*.vaz)|*.vaz|B (*.*)|*.*|dangling");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Mask, QString("*.*"));
}

} // namespace
