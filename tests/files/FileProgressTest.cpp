// The save and open progress on a real status bar: the blocks follow the
// share of the file read, seeks and peeks keep the reading where it belongs,
// a save or an open fills the bar once, and the bar is cleared when the
// work ends, also half way.
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileProgress.h"
#include "files/FileType.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QEvent>
#include <QScopedValueRollback>
#include <QtTest/QTest>
#include <functional>
#include <set>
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

// A layered design: one run fills the bar once over the composite and the
// layers when it is saved, and once over the whole file when it is read.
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
        EXPECT_EQ(log.runs(), 1);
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

// What one long operation painted: one run whose blocks only grow, reach
// the full bar, and are cleared at the end.
void expectOneFullRun(const PaintLog& log, const std::string& what)
{
    SCOPED_TRACE(what);
    const int full = (250 - 6) / 12;
    ASSERT_FALSE(log.counts.empty());
    EXPECT_EQ(log.runs(), 1);
    EXPECT_EQ(log.counts.back(), 0);
    size_t end = log.counts.size();
    while (end > 0 && log.counts[end - 1] == 0)
        --end;
    ASSERT_GT(end, 0u);
    for (size_t i = 1; i < end; ++i)
        if (log.counts[i] < log.counts[i - 1]) {
            ADD_FAILURE() << "the bar went back from " << log.counts[i - 1] << " to " << log.counts[i];
            break;
        }
    EXPECT_EQ(log.counts[end - 1], full);
    // Grows in steps, not in one jump at the end.
    const auto distinct = std::set<int>(log.counts.begin(), log.counts.begin() + qsizetype(end)).size();
    EXPECT_GT(distinct, 4u);
}

// A raster file of the kit's, full colour, w x h.
void writeForeign(const QString& path, kit::FileFormat format, int32_t w, int32_t h)
{
    kit::KitBitmap bmp;
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, w, h, 24, nullptr), kit::Success);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w * 3; ++x)
            bmp.row(y)[x] = uint8_t(x * 7 + y * 3);
    ASSERT_EQ(kit::SaveFile(path, bmp, format, 24, 0), kit::Success);
}

struct LongOperation {
    const char* name;
    // Runs the operation against the folders; the code it returned.
    std::function<TMessageCode(designtest::Folders&)> run;
};

// Saving a 3-layer design, reading it back, and opening foreign images of the
// row-wise readers: each shows one run from empty to full and leaves the bar
// clear.
TEST_F(DesignProgress, EachLongSaveOrOpenFillsTheBarOnceAndClearsIt)
{
    designtest::Design d;
    d.create(1200, 900, 24, 1);
    d.addLayer("Middle", 2);
    d.addLayer("Top", 3);
    ASSERT_EQ(d.view->LayerCount(), 3);
    writeForeign(path("photo.png"), kit::Png, 900, 700);
    writeForeign(path("scan.tif"), kit::Tiff, 900, 700);
    writeForeign(path("picture.jpg"), kit::Jpeg, 900, 700);
    writeForeign(path("plain.bmp"), kit::Bmp, 1500, 1000);  // tile by tile: 12 tiles
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QScopedValueRollback<TStatusProgress*> frameBar(StatusProgress, &progress);

    const auto open = [this](const QString& name, uint16_t depth) {
        designtest::Design e;
        return LoadByType(e.document, designs(), name, ftByExtension, depth, false);
    };
    const LongOperation operations[] = {
        { "save of 3 layers", [&](designtest::Folders& f) { return SaveToFile(d.document, f.designs(), "three.tfc", 2, ftTfc); } },
        { "open of 3 layers", [&](designtest::Folders&) { return open("three.tfc", 24); } },
        { "autosave write", [&](designtest::Folders& f) { return WriteWholeDesign(d.document, f.path("auto.tfc"), 2); } },
        { "open PNG", [&](designtest::Folders&) { return open("photo.png", 24); } },
        { "open TIFF", [&](designtest::Folders&) { return open("scan.tif", 24); } },
        { "open JPEG", [&](designtest::Folders&) { return open("picture.jpg", 24); } },
        { "open BMP", [&](designtest::Folders&) { return open("plain.bmp", 24); } },
        { "open PNG on a palette canvas", [&](designtest::Folders&) { return open("photo.png", 8); } },
    };
    for (const LongOperation& operation : operations) {
        PaintLog log(bar);
        ASSERT_EQ(operation.run(*this), 0u) << operation.name;
        expectOneFullRun(log, operation.name);
        EXPECT_EQ(progress.Position, 0) << operation.name;
    }
}

// A reading that fails half way, of a design or a foreign image, leaves the
// bar clear.
TEST_F(DesignProgress, AFailedOpenLeavesTheBarClear)
{
    designtest::Design d;
    d.create(1000, 800, 8, 1);
    d.addLayer("Upper", 2);
    ASSERT_EQ(SaveToFile(d.document, designs(), "whole.vaz", 2, ftVaz), 0u);
    writeForeign(path("whole.png"), kit::Png, 900, 700);
    writeForeign(path("whole.tif"), kit::Tiff, 900, 700);
    const struct {
        const char* source;
        const char* cut;
        uint16_t depth;
    } cases[] = {
        { "whole.vaz", "cut.vaz", 8 },
        { "whole.png", "cut.png", 24 },
        { "whole.tif", "cut.tif", 24 },
    };
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QScopedValueRollback<TStatusProgress*> frameBar(StatusProgress, &progress);
    for (const auto& c : cases) {
        const QByteArray bytes = designtest::readAll(path(c.source));
        ASSERT_TRUE(designtest::writeAll(path(c.cut), bytes.left(bytes.size() * 3 / 4))) << c.cut;
        PaintLog log(bar);
        designtest::Design e;
        EXPECT_NE(LoadByType(e.document, designs(), c.cut, ftByExtension, c.depth, false), 0u) << c.cut;
        EXPECT_GT(log.runs(), 0) << c.cut;  // it got under way
        ASSERT_FALSE(log.counts.empty()) << c.cut;
        EXPECT_EQ(log.counts.back(), 0) << c.cut;
        EXPECT_EQ(blocks(), 0) << c.cut;
    }
}

} // namespace
