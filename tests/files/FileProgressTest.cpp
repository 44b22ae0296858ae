// The whole-file reading progress on a real status bar: the blocks follow
// the share of the file read, seeks and peeks keep the reading where it
// belongs, and the bar is cleared when the reading ends, also half way.
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileProgress.h"
#include "files/FileType.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QEvent>
#include <QScopedValueRollback>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The navy blocks on the bar's middle row.
int blocksOn(TStatusBar& bar)
{
    int columns = 0;
    for (int x = 0; x < bar.Canvas().width(); ++x)
        columns += bar.Canvas().pixelColor(x, 10) == QColor(0, 0, 128) ? 1 : 0;
    return columns / 9;
}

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

    int blocks() { return blocksOn(bar); }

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

TEST_F(FileProgress, WritingFollowsTheExpectedSizeAndStopsShortOfFullUntilDone)
{
    const int full = (250 - 6) / 12;
    QBuffer target;
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    {
        TProgressWriter writer(target, &progress, 100000);
        ASSERT_EQ(writer.write(bytes.left(50000)), 50000);
        EXPECT_NEAR(blocks(), full / 2, 1);
        // More than expected: the bar waits short of full.
        ASSERT_EQ(writer.write(bytes), bytes.size());
        EXPECT_EQ(blocks(), full - 1);
    }
    EXPECT_EQ(target.data(), bytes.left(50000) + bytes);
    EXPECT_EQ(blocks(), 0);
}

// The block counts a shown bar painted, in order.
class PaintLog : public QObject {
public:
    explicit PaintLog(TStatusBar& bar) : bar_(bar) { bar_.installEventFilter(this); }
    ~PaintLog() override { bar_.removeEventFilter(this); }
    // How many times the bar went from empty to showing blocks.
    int runs() const
    {
        int runs = 0, last = 0;
        for (int now : counts) {
            runs += last == 0 && now > 0 ? 1 : 0;
            last = now;
        }
        return runs;
    }
    std::vector<int> counts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            counts.push_back(blocksOn(bar_));
        return false;
    }

private:
    TStatusBar& bar_;
};

class DesignProgress : public FileProgress, public designtest::Folders {};

// A layered design: the bar shows blocks while the layers are written after
// the composite, and fills once over the whole file when it is read.
TEST_F(DesignProgress, LayeredDesignsShowTheBarThroughTheLayers)
{
    designtest::Design d;
    d.create(1000, 1000, 8, 1);
    d.addLayer("Upper", 2);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QScopedValueRollback<TStatusProgress*> frameBar(StatusProgress, &progress);
    {
        PaintLog log(bar);
        ASSERT_EQ(SaveToFile(d.document, designs(), "layered.vaz", 2, ftVaz), 0u);
        // The composite's run, then the layers' run; clear at the end.
        EXPECT_EQ(log.runs(), 2);
        ASSERT_FALSE(log.counts.empty());
        EXPECT_EQ(log.counts.back(), 0);
    }
    {
        PaintLog log(bar);
        designtest::Design e;
        ASSERT_EQ(LoadByType(e.document, designs(), "layered.vaz", ftVaz, 8, false), 0u);
        ASSERT_EQ(e.view->LayerCount(), 2);
        EXPECT_EQ(log.runs(), 1);
        ASSERT_FALSE(log.counts.empty());
        EXPECT_EQ(*std::max_element(log.counts.begin(), log.counts.end()), (250 - 6) / 12);
        EXPECT_EQ(log.counts.back(), 0);
    }
}

} // namespace
