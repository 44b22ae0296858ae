// A selection's runs come out the same whether they are walked from the
// region the work area made its mask from or scanned from the mask itself,
// for any span of columns and any order of rows.
#include "GroupingTestDocument.h"

#include "grouping/SelectionRuns.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <random>

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs runsOf(TRunSpan span)
{
    Runs out;
    for (const TColumnRun& run : span)
        out.emplace_back(run.Begin, run.End);
    return out;
}

class SelectionRunsTest : public lumora::test::GroupingDocument {
protected:
    // The work area's own mask, with one that holds the same bytes but no
    // region beside it.
    std::shared_ptr<TSarvikBitmap> maskCopy()
    {
        const kit::KitBitmap& from = workArea->Mask->KitHandle;
        auto copy = std::make_shared<TSarvikBitmap>();
        EXPECT_TRUE(copy->Create(from.width, from.height, nullptr, uint16_t(from.bitsPerPixel)));
        for (int32_t y = 0; y < from.height; ++y)
            std::memcpy(copy->KitHandle.row(y), from.row(y), size_t(from.bytesPerLine));
        return copy;
    }
};

TEST_F(SelectionRunsTest, RegionWalkAndMaskScanGiveTheSameRuns)
{
    struct Span {
        int32_t left, right;
    };
    const Span spans[] = { { 0, 300 }, { 37, 211 }, { 120, 121 }, { 250, 400 }, { 0, 0 } };
    make(300, 200);
    std::mt19937 random(7);
    for (const uint32_t depth : { 8u, 1u })
        for (int shape = 0; shape < 6; ++shape) {
            QRegion region;
            for (int i = 0; i < 1 + shape * 8; ++i)
                region += QRect(int(random() % 290), int(random() % 190), int(1 + random() % 60), int(1 + random() % 40));
            if (shape == 5)
                region = QRegion(QRect(20, 10, 250, 170), QRegion::Ellipse);
            workArea->MaskDepth = depth;
            select(region.intersected(QRect(0, 0, 300, 200)));
            ASSERT_FALSE(workArea->MaskRegion().isEmpty());
            const std::shared_ptr<TSarvikBitmap> made = workArea->Mask;
            const std::shared_ptr<TSarvikBitmap> copy = maskCopy();
            for (const Span& s : spans) {
                SCOPED_TRACE(testing::Message() << depth << " bits, shape " << shape << ", columns " << s.left << ".."
                                                << s.right);
                workArea->Mask = made;
                TSelectionRuns walked(workArea.get(), s.left, s.right);
                workArea->Mask = copy;
                ASSERT_TRUE(workArea->MaskRegion().isEmpty());
                TSelectionRuns scanned(workArea.get(), s.left, s.right);
                EXPECT_TRUE(walked.Masked());
                // Kept top down for the upper half, asked row by row below,
                // then again from the top (out of order).
                for (int32_t y = -2; y < 100; ++y) {
                    walked.Keep(y);
                    scanned.Keep(y);
                }
                for (const int32_t y : { 150, 205, 3, 99, 100, 180, 0, -1 })
                    EXPECT_EQ(runsOf(walked.Row(y)), runsOf(scanned.Row(y))) << "row " << y;
                for (int32_t y = -2; y < 202; ++y)
                    EXPECT_EQ(runsOf(walked.Row(y)), runsOf(scanned.Row(y))) << "row " << y;
            }
            workArea->Mask = made;
        }
}

// Rows kept top down (where runs of a row repeat those above it, blank rows
// among them) give the runs a fresh scan of each row gives.
TEST_F(SelectionRunsTest, KeptRowsMatchRowsScannedAlone)
{
    make(300, 200);
    const QRegion shapes[] = {
        QRegion(QRect(10, 5, 40, 30)) + QRegion(QRect(100, 5, 40, 30)) + QRegion(QRect(60, 50, 200, 2))
            + QRegion(QRect(0, 52, 300, 1)) + QRegion(QRect(10, 120, 5, 70)),
        QRegion(QRect(20, 10, 250, 170), QRegion::Ellipse),
        QRegion(QRect(0, 0, 300, 200)),
    };
    for (const uint32_t depth : { 8u, 1u })
        for (size_t shape = 0; shape < std::size(shapes); ++shape) {
            SCOPED_TRACE(testing::Message() << depth << " bits, shape " << shape);
            workArea->MaskDepth = depth;
            select(shapes[shape]);
            TSelectionRuns kept(workArea.get(), 0, 300);
            for (int32_t y = 0; y < 200; ++y)
                kept.Keep(y);
            EXPECT_TRUE(kept.Lasting(0, 200));
            std::vector<Runs> keptRows;
            for (int32_t y = 0; y < 200; ++y)
                keptRows.push_back(runsOf(kept.Row(y)));
            TSelectionRuns alone(workArea.get(), 0, 300);
            EXPECT_FALSE(alone.Lasting(0, 1));
            for (int32_t y = 0; y < 200; ++y)
                EXPECT_EQ(keptRows[size_t(y)], runsOf(alone.Row(y))) << "row " << y;
        }
}

} // namespace
