// The whole-file reading progress on a real status bar: the blocks follow
// the share of the file read, seeks and peeks keep the reading where it
// belongs, and the bar is cleared when the reading ends, also half way.
#include "files/FileProgress.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

class FileProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(700, 21);
        bar.Panels = { { 100, {} }, { 100, {} }, { 100, {} }, { 100, {} }, { 250, {} } };
        progress.UpdatePanel();
        bytes.resize(100000);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    }

    int blocks()
    {
        int columns = 0;
        for (int x = 0; x < bar.Canvas().width(); ++x)
            columns += bar.Canvas().pixelColor(x, 10) == QColor(0, 0, 128) ? 1 : 0;
        return columns / 9;
    }

    TStatusBar bar;
    TStatusProgress progress { &bar, 4 };
    QByteArray bytes;
    QBuffer buffer;
};

TEST_F(FileProgress, BlocksFollowTheShareReadAndClearAtTheEnd)
{
    const int full = (250 - 6) / 12;
    {
        TProgressReader reader(buffer, &progress);
        EXPECT_EQ(BodyProgress(), nullptr);  // the body leaves the bar to the reading
        QByteArray half = reader.read(50000);
        ASSERT_EQ(half, bytes.left(50000));
        EXPECT_NEAR(blocks(), full / 2, 1);
        // A peek and a seek back read on from the right place.
        char next[4];
        ASSERT_EQ(reader.peek(next, 4), 4);
        EXPECT_EQ(QByteArray(next, 4), bytes.mid(50000, 4));
        ASSERT_TRUE(reader.seek(10));
        EXPECT_EQ(reader.read(6), bytes.mid(10, 6));
        ASSERT_TRUE(reader.seek(50000));
        EXPECT_EQ(reader.readAll(), bytes.mid(50000));
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(blocks(), full);
    }
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(progress.Position, 0);
    EXPECT_EQ(BodyProgress(), StatusProgress);
}

TEST_F(FileProgress, AReadingGivenUpHalfWayClearsTheBar)
{
    {
        TProgressReader reader(buffer, &progress);
        reader.read(30000);
        EXPECT_GT(blocks(), 0);
    }
    EXPECT_EQ(blocks(), 0);
}

} // namespace
