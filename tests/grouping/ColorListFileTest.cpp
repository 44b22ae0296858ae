// The last-used colour list files: round trip as text, and clean lists
// from missing, short, hostile or absurd files.
#include "grouping/ColorListFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

using namespace lumora::test;

TEST(ColorListFileTest, RoundTripsAsTextKeepingOnlyTheLowThreeBytes)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("backupGroupingColorList.tmp"));
    ASSERT_TRUE(SaveColorList({ 0x0000FF, 0xAB123456, 0x010203 }, path, 0));
    EXPECT_EQ(readFile(path), QByteArray("3\n0 0 255\n18 52 86\n1 2 3\n"));
    std::vector<uint32_t> read { 0x777777 };
    LoadColorList(read, path);
    EXPECT_EQ(read, (std::vector<uint32_t> { 0x777777, 0x0000FF, 0x123456, 0x010203 })) << "appended to what is there";
}

TEST(ColorListFileTest, AnEmptyListWithoutRestoresLeavesTheFileAlone)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("backupPenColorList.tmp"));
    writeFile(path, "1\n9 9 9\n");
    ASSERT_TRUE(SaveColorList({}, path, 0));
    EXPECT_EQ(readFile(path), QByteArray("1\n9 9 9\n"));
    ASSERT_TRUE(SaveColorList({}, path, 2)) << "restored colours count: the empty list is written";
    EXPECT_EQ(readFile(path), QByteArray("0\n"));
    const QString missing = dir.file(QStringLiteral("no/such/folder/list.tmp"));
    EXPECT_FALSE(SaveColorList({ 1 }, missing, 0));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ColorListFileTest, ReadsCleanListsFromBadFiles)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("list.tmp"));
    const struct {
        QByteArray content;
        std::vector<uint32_t> colours;
    } rows[] = {
        { "3\n1 2 3\n", { 0x010203, 0x010203, 0x010203 } },  // short: the last colour repeats
        { "2\n", { 0, 0 } },  // none read: 0
        { "-4\n1 2 3\n", {} },
        { "0\n1 2 3\n", {} },
        { "garbage\n1 2 3\n", {} },
        { "", {} },
        { "2\n1 2 3\n4 x 6\n", { 0x010203, 0x010203 } },
        { "2\n1 2 3\n4 5 256\n", { 0x010203, 0x010203 } },  // a byte out of range ends the data
        { "1\n-1 2 3\n", { 0 } },
        { "1\n\n  7   8 9  \n", { 0x070809 } },
    };
    for (const auto& r : rows) {
        writeFile(path, r.content);
        std::vector<uint32_t> read;
        LoadColorList(read, path);
        EXPECT_EQ(read, r.colours) << r.content.constData();
    }
    // An absurd count is cut to the file's room.
    writeFile(path, "1000000000\n1 1 1\n");
    std::vector<uint32_t> read;
    LoadColorList(read, path);
    EXPECT_EQ(read.size(), size_t(MaxColorListFileCount));
    EXPECT_EQ(read.back(), 0x010101u);
    // A missing file keeps the list.
    read = { 5 };
    LoadColorList(read, dir.file(QStringLiteral("missing.tmp")));
    EXPECT_EQ(read, std::vector<uint32_t> { 5 });
}

} // namespace
