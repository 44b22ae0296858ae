// The work area: region and mask kept in step, shapes, inversion, and the
// two region histories.
#include "WorkAreaTestSupport.h"

#include "imaging/RegionRowRuns.h"
#include "platform/kit/KitRegion.h"

#include <QPolygon>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

namespace {

using lumora::test::DocumentFixture;
using lumora::test::sameArea;

class WorkAreaTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        makeDocument(60, 40);
    }
};

TEST_F(WorkAreaTest, NoRegionMeansNoSelection)
{
    workArea().SetRect(QRect(2, 2, 5, 5));
    ASSERT_TRUE(workArea().Mask);
    EXPECT_TRUE(workArea().SetRegion(nullptr));
    EXPECT_FALSE(workArea().Mask);
}

TEST_F(WorkAreaTest, TwoDisjointRectanglesGiveBoundsOverBothAndAGap)
{
    const QRegion two = QRegion(5, 4, 3, 2) + QRegion(20, 10, 4, 5);
    ASSERT_TRUE(workArea().SetRegionHandle(two));
    EXPECT_EQ(workArea().Bounds, QRect(QPoint(5, 4), QPoint(23, 14)));
    ASSERT_TRUE(workArea().Mask);
    EXPECT_EQ(workArea().Mask->Width, 19);
    EXPECT_EQ(workArea().Mask->Height, 11);
    EXPECT_EQ(workArea().Mask->BitsPerPixel, 8);
    EXPECT_TRUE(sameArea(maskRegion(), two));
    EXPECT_FALSE(selected(12, 8));
    EXPECT_TRUE(sameArea(kitRegion(), two));
    EXPECT_EQ(workArea().Complex, 0);
}

// Copies skip reading a mask marked as one whole rectangle, so the mark
// must never outlive that mask.
TEST_F(WorkAreaTest, OnlyAMaskMadeFromOneRectangleIsMarkedWhole)
{
    struct Case {
        const char* name;
        QRegion region;
        bool whole;
    };
    const Case cases[] = {
        { "rectangle", QRegion(3, 2, 10, 6), true },
        { "two rectangles joining into one", QRegion(3, 2, 10, 3) + QRegion(3, 5, 10, 3), true },
        { "two disjoint rectangles", QRegion(3, 2, 4, 4) + QRegion(10, 2, 4, 4), false },
        { "ellipse", QRegion(QRect(3, 2, 20, 12), QRegion::Ellipse), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(workArea().SetRegionHandle(c.region));
        EXPECT_EQ(workArea().MaskIsWholeRect(), c.whole);
    }
    workArea().SetRect(QRect(3, 2, 10, 6));
    workArea().Invert();
    EXPECT_FALSE(workArea().MaskIsWholeRect());
    workArea().SetRect(QRect(3, 2, 10, 6));
    workArea().Clear(false);
    EXPECT_FALSE(workArea().MaskIsWholeRect());
    // A mask put in place by other code is read, whatever its shape.
    workArea().SetRect(QRect(3, 2, 10, 6));
    workArea().Mask = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(workArea().Mask->Create(10, 6, nullptr, 8));
    EXPECT_FALSE(workArea().MaskIsWholeRect());
}

// Copies walk the region a mask was made from instead of reading the
// mask: the region must be the mask's inside and must never outlive it.
TEST_F(WorkAreaTest, TheRegionOfTheMaskIsKeptOnlyWithThatMask)
{
    const QRegion shapes[] = { QRegion(3, 2, 10, 6), QRegion(QRect(3, 2, 30, 20), QRegion::Ellipse),
        QRegion(3, 2, 4, 4) + QRegion(10, 2, 4, 4) };
    for (const uint32_t depth : { 8u, 1u }) {
        for (const QRegion& shape : shapes) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << shape.rectCount() << " rectangles");
            workArea().MaskDepth = depth;
            ASSERT_TRUE(workArea().SetRegionHandle(shape));
            ASSERT_FALSE(workArea().MaskRegion().isEmpty());
            EXPECT_TRUE(sameArea(workArea().MaskRegion(), maskRegion()));
            EXPECT_TRUE(sameArea(workArea().MaskRegion(), shape));
        }
    }
    workArea().MaskDepth = 8;
    workArea().SetRect(QRect(3, 2, 10, 6));
    workArea().Invert();
    ASSERT_FALSE(workArea().MaskRegion().isEmpty());
    EXPECT_TRUE(sameArea(workArea().MaskRegion(), maskRegion()));
    workArea().Clear(false);
    EXPECT_TRUE(workArea().MaskRegion().isEmpty());
    workArea().SetRect(QRect(3, 2, 10, 6));
    workArea().FreeMask();
    EXPECT_TRUE(workArea().MaskRegion().isEmpty());
    // A mask put in place by other code is read, whatever its shape.
    workArea().SetRegionHandle(QRegion(QRect(3, 2, 30, 20), QRegion::Ellipse));
    workArea().Mask = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(workArea().Mask->Create(30, 20, nullptr, 8));
    EXPECT_TRUE(workArea().MaskRegion().isEmpty());
}

// What the work area hands out is a region of the caller's own: replacing,
// inverting, clearing or freeing the selection, even in the middle of a walk
// over its rows, leaves it whole and unchanged (the sanitizer build checks
// that nothing freed is read).
TEST_F(WorkAreaTest, AHandedOutRegionOutlivesEveryChangeOfTheSelection)
{
    const QRegion ellipse(QRect(3, 2, 30, 20), QRegion::Ellipse);
    const std::function<void(VQWorkArea&)> changes[] = {
        [](VQWorkArea& a) { a.SetRegionHandle(QRegion(QRect(1, 1, 8, 40), QRegion::Ellipse)); },
        [](VQWorkArea& a) { a.SetRect(QRect(0, 0, 5, 5)); },
        [](VQWorkArea& a) { a.Invert(); },
        [](VQWorkArea& a) { a.Clear(true); },
        [](VQWorkArea& a) { a.FreeMask(); },
        [](VQWorkArea& a) { a.SetRegion(nullptr); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(testing::Message() << "change " << i);
        ASSERT_TRUE(workArea().SetRegionHandle(ellipse));
        QRegion held = workArea().MaskRegion();
        TRegionRowRuns walk(workArea().MaskRegion(), QPoint(3, 2), 30);
        for (int32_t y = 0; y < 10; ++y)
            walk.Row(y);
        changes[i](workArea());
        EXPECT_TRUE(sameArea(held, ellipse));
        // The walk goes on over the shape it started with.
        for (int32_t y = 10; y < 20; ++y) {
            QRegion row;
            for (const TRowRun& run : walk.Row(y))
                row += QRect(3 + run.Start, 2 + y, run.End - run.Start, 1);
            EXPECT_TRUE(sameArea(row, ellipse.intersected(QRect(3, 2 + y, 30, 1)))) << y;
        }
        if (workArea().Mask)
            EXPECT_TRUE(sameArea(workArea().MaskRegion(), maskRegion()));
        else
            EXPECT_TRUE(workArea().MaskRegion().isEmpty());
    }
}

// The mask is told apart by what owns it, not by its address: another
// owner's bitmap at the very address of the mask the region made (as a
// freed mask's memory may be handed out again) is read, never walked.
TEST_F(WorkAreaTest, AMaskAtTheAddressOfTheOneMadeFromTheRegionIsNotTakenForIt)
{
    for (const QRegion& shape : { QRegion(3, 2, 10, 6), QRegion(QRect(3, 2, 30, 20), QRegion::Ellipse) }) {
        ASSERT_TRUE(workArea().SetRegionHandle(shape));
        const std::shared_ptr<TSarvikBitmap> made = workArea().Mask;
        workArea().Mask = std::shared_ptr<TSarvikBitmap>(made.get(), [](TSarvikBitmap*) {});
        EXPECT_EQ(workArea().Mask.get(), made.get());
        EXPECT_TRUE(workArea().MaskRegion().isEmpty());
        EXPECT_FALSE(workArea().MaskIsWholeRect());
        workArea().Mask = made;
        EXPECT_TRUE(sameArea(workArea().MaskRegion(), shape));
        EXPECT_EQ(workArea().MaskIsWholeRect(), shape.rectCount() == 1);
    }
}

TEST_F(WorkAreaTest, OneBitMaskForFullColourDocuments)
{
    workArea().MaskDepth = 24;
    workArea().SetRect(QRect(3, 1, 10, 2));
    ASSERT_TRUE(workArea().Mask);
    EXPECT_EQ(workArea().Mask->BitsPerPixel, 1);
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(3, 1, 10, 2)));
}

// The tools read the selection a pixel at a time, by runs or as a byte map:
// all give the same pixels at either mask depth, none past the mask and none
// without a selection.
TEST_F(WorkAreaTest, ThePixelTestAndTheByteMapAgreeWithTheRegion)
{
    const QRegion shape = QRegion(3, 2, 4, 3) + QRegion(9, 2, 2, 5);  // bounds 3,2 .. 10,6
    for (const uint32_t depth : { 8u, 24u }) {
        SCOPED_TRACE(testing::Message() << "mask depth " << depth);
        workArea().MaskDepth = depth;
        ASSERT_TRUE(workArea().SetRegionHandle(shape));
        const QRect bounds = workArea().Bounds;
        const int32_t width = bounds.width() + 2, height = bounds.height() + 1;
        const std::vector<uint8_t> bytes = workArea().SelectedBytes(width, height);
        ASSERT_EQ(bytes.size(), size_t(width) * size_t(height));
        ASSERT_TRUE(workArea().Mask->BeginLineAccess());
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = y < bounds.height() ? workArea().Mask->GetRow(y) : nullptr;
            for (int32_t x = 0; x < width; ++x) {
                const bool inside = shape.contains(bounds.topLeft() + QPoint(x, y));
                EXPECT_EQ(bytes[size_t(y) * size_t(width) + size_t(x)], inside ? 1 : 0) << x << "," << y;
                EXPECT_EQ(workArea().SelectsAt(row, x), inside) << x << "," << y;
            }
            // Runs of any start and length, over the mask's edges too.
            for (int32_t from = -9; from < width; from += 5) {
                std::vector<uint8_t> run(size_t(width + 9), 7);
                const int32_t hits = workArea().SelectsSpan(row, from, int32_t(run.size()), run.data());
                int32_t expected = 0;
                for (int32_t i = 0; i < int32_t(run.size()); ++i) {
                    const bool inside = workArea().SelectsAt(row, from + i);
                    EXPECT_EQ(run[size_t(i)], inside ? 1 : 0) << from + i << "," << y;
                    expected += inside;
                }
                EXPECT_EQ(hits, expected) << from << "," << y;
            }
        }
        workArea().Mask->EndLineAccess();
    }
    workArea().Clear(false);
    EXPECT_EQ(workArea().SelectedBytes(3, 2), std::vector<uint8_t>(6, 0));
    const uint8_t row[] = { 0xFF };
    EXPECT_FALSE(workArea().SelectsAt(row, 0));
}

TEST_F(WorkAreaTest, IntricateRegionIsComplex)
{
    QRegion comb;
    for (int x = 0; x < 60; x += 2)
        for (int y = 0; y < 40; y += 4)
            comb += QRect(x, y, 1, 2);
    ASSERT_GT(comb.rectCount(), (4000 - 32) / 16);
    workArea().SetRegionHandle(comb);
    EXPECT_EQ(workArea().Complex, 1);
}

TEST_F(WorkAreaTest, ShapeCornersInAnyOrder)
{
    workArea().SetShape(view.get(), false, 30, 20, 10, 5);
    const QRegion reversed = maskRegion();
    workArea().SetShape(view.get(), false, 10, 5, 30, 20);
    EXPECT_TRUE(sameArea(maskRegion(), reversed));
    EXPECT_TRUE(sameArea(reversed, QRegion(QRect(QPoint(10, 5), QPoint(30, 20)))));

    workArea().SetShape(view.get(), false, 10, 10, 10, 10);
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(10, 10, 1, 1)));
}

TEST_F(WorkAreaTest, EllipseStaysInsideItsRectangle)
{
    workArea().SetShape(view.get(), true, 10, 10, 29, 29);
    EXPECT_TRUE(selected(20, 20));
    EXPECT_FALSE(selected(10, 10));
    EXPECT_TRUE(QRect(10, 10, 20, 20).contains(workArea().Bounds));
}

TEST_F(WorkAreaTest, InvertSelectsTheRestOfTheImage)
{
    workArea().SetRect(QRect(10, 10, 20, 10));
    workArea().Invert();
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(0, 0, 60, 40) - QRegion(10, 10, 20, 10)));
    EXPECT_TRUE(sameArea(kitRegion(), maskRegion()));
}

TEST_F(WorkAreaTest, ClearDropsRegionMaskAndOnRequestTheHistory)
{
    workArea().SetRect(QRect(1, 1, 4, 4));
    workArea().AppendRegion();
    workArea().Clear(false);
    EXPECT_FALSE(workArea().Mask);
    EXPECT_FALSE(kit::HasRegion(*carrier()));
    EXPECT_TRUE(workArea().HasHistory());
    workArea().Clear(true);
    EXPECT_FALSE(workArea().HasHistory());
}

TEST_F(WorkAreaTest, ClearAndInvalidateHandsOutTheRegion)
{
    workArea().SetRect(QRect(4, 5, 6, 7));
    QRegion out;
    EXPECT_EQ(workArea().ClearAndInvalidate(&out), QRect(4, 5, 6, 7));
    EXPECT_TRUE(sameArea(out, QRegion(4, 5, 6, 7)));
    EXPECT_FALSE(workArea().Mask);
}

TEST_F(WorkAreaTest, WithoutCarrierOnlyTheMaskSideChanges)
{
    VQWorkArea loose(nullptr);
    loose.SetRect(QRect(1, 1, 2, 2));
    EXPECT_FALSE(loose.Mask);
    const QRegion r(1, 1, 2, 2);
    EXPECT_TRUE(loose.SetRegionHandle(r));
    EXPECT_TRUE(loose.Mask);
    loose.Invert();  // nothing without a carrier
    EXPECT_EQ(loose.Bounds, QRect(1, 1, 2, 2));
}

TEST_F(WorkAreaTest, SavedStackDropsTheOldestBeyondCapacity)
{
    for (int i = 0; i < 7; ++i) {
        workArea().SetRect(QRect(i, 0, 1, 1));
        ASSERT_TRUE(workArea().AppendRegion());
    }
    ASSERT_EQ(workArea().History.size(), 5u);
    EXPECT_TRUE(sameArea(*workArea().History.front(), QRegion(2, 0, 1, 1)));

    workArea().Clear(false);
    workArea().RestoreLast();
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(6, 0, 1, 1)));
    EXPECT_EQ(workArea().History.size(), 4u);
}

TEST_F(WorkAreaTest, AppendWithoutSelectionSavesNothing)
{
    EXPECT_TRUE(workArea().AppendRegion());
    EXPECT_FALSE(workArea().HasHistory());
}

TEST_F(WorkAreaTest, SwapExchangesCurrentAndSaved)
{
    workArea().SetRect(QRect(0, 0, 2, 2));
    workArea().AppendRegion();
    workArea().SetRect(QRect(10, 10, 3, 3));
    workArea().SwapWithSaved();
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(0, 0, 2, 2)));
    ASSERT_EQ(workArea().History.size(), 1u);
    EXPECT_TRUE(sameArea(*workArea().History.back(), QRegion(10, 10, 3, 3)));
}

TEST_F(WorkAreaTest, RegionUndoListWalksBackAndForth)
{
    const QRegion first(1, 1, 5, 5);
    const QRegion second(20, 20, 5, 5);
    workArea().SetRegionHandle(first);
    ASSERT_TRUE(workArea().PushRegion());
    workArea().SetRegionHandle(second);
    ASSERT_TRUE(workArea().PushRegion());

    workArea().UndoRegion();
    EXPECT_TRUE(sameArea(maskRegion(), first));
    EXPECT_TRUE(sameArea(kitRegion(), first));
    workArea().UndoRegion();
    EXPECT_FALSE(workArea().Mask);
    EXPECT_EQ(workArea().HistoryIndex, -1);

    workArea().RedoRegion();
    EXPECT_TRUE(sameArea(maskRegion(), first));
    workArea().RedoRegion();
    EXPECT_TRUE(sameArea(maskRegion(), second));
}

TEST_F(WorkAreaTest, SelectionFollowsTheCurrentLayer)
{
    const auto palette = lumora::test::greyPalette();
    workArea().SetRect(QRect(2, 3, 4, 5));
    ASSERT_TRUE(view->AddLayer("Upper", 60, 40, 8, 0x01000001, palette.data()));
    // The layer change carried the region to the new current bitmap.
    EXPECT_TRUE(sameArea(kitRegion(), QRegion(2, 3, 4, 5)));
    workArea().Invert();
    EXPECT_TRUE(selected(0, 0));
    EXPECT_FALSE(selected(3, 4));
}

} // namespace

// A region's rows walked as runs (what work-area copies walk instead of the
// mask): every pixel of every row is inside a run exactly when the region
// holds it, for regions of many rectangles per row, shifted origins, widths
// that cut the region and rows asked out of order.
namespace regionrowrunstest {

// A region of a few random ellipses, rectangles and polygons, joined,
// cut out of each other or exclusive-ored, inside 0..size.
QRegion randomRegion(std::mt19937& random, int size)
{
    std::uniform_int_distribution<int> at(0, size - 1), kind(0, 2), op(0, 2), count(1, 5);
    QRegion region;
    const int parts = count(random);
    for (int i = 0; i < parts; ++i) {
        const QRect box = QRect(QPoint(at(random), at(random)), QPoint(at(random), at(random))).normalized();
        QRegion part;
        switch (kind(random)) {
        case 0:
            part = QRegion(box, QRegion::Ellipse);
            break;
        case 1:
            part = QRegion(box);
            break;
        default: {
            QPolygon polygon;
            for (int k = 0, n = 3 + count(random) * 2; k < n; ++k)
                polygon << QPoint(at(random), at(random));
            part = QRegion(polygon, op(random) == 0 ? Qt::WindingFill : Qt::OddEvenFill);
        }
        }
        switch (i == 0 ? 0 : op(random)) {
        case 0:
            region = region.united(part);
            break;
        case 1:
            region = region.subtracted(part);
            break;
        default:
            region = region.xored(part);
        }
    }
    return region;
}

// Which columns of row y the runs cover, checking the runs' order.
std::vector<bool> covered(const std::vector<TRowRun>& runs, int32_t width)
{
    std::vector<bool> inside(size_t(width), false);
    int32_t last = -1;
    for (const TRowRun& run : runs) {
        EXPECT_GT(run.Start, last) << "runs apart and in order";
        EXPECT_LT(run.Start, run.End);
        EXPECT_GE(run.Start, 0);
        EXPECT_LE(run.End, width);
        for (int32_t x = std::max(run.Start, 0); x < std::min(run.End, width); ++x)
            inside[size_t(x)] = true;
        last = run.End;
    }
    return inside;
}

TEST(RegionRowRuns, RunsHoldExactlyTheRegionsPixels)
{
    struct Case {
        const char* name;
        QPoint origin;
        int32_t width;  // columns from the origin
        int32_t height;
    };
    // Origins and sizes that take the whole region, cut its left and right
    // edges, or reach beyond it on every side.
    const Case cases[] = {
        { "bounds", QPoint(0, 0), 120, 120 },
        { "cut on the left and top", QPoint(30, 25), 90, 95 },
        { "cut on the right", QPoint(0, 0), 70, 120 },
        { "beyond every side", QPoint(-10, -7), 150, 140 },
    };
    std::mt19937 random(54);
    for (int round = 0; round < 60; ++round) {
        const QRegion region = randomRegion(random, 120);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << c.name);
            TRegionRowRuns runs(region, c.origin, c.width);
            for (int32_t y = 0; y < c.height; ++y) {
                const std::vector<bool> inside = covered(runs.Row(y), c.width);
                for (int32_t x = 0; x < c.width; ++x)
                    ASSERT_EQ(inside[size_t(x)], region.contains(c.origin + QPoint(x, y))) << x << "," << y;
            }
        }
    }
}

TEST(RegionRowRuns, RowsAskedAgainOrSkippedGiveTheSameRuns)
{
    const QRegion region = QRegion(QRect(5, 3, 40, 30), QRegion::Ellipse).subtracted(QRegion(15, 10, 6, 8))
        + QRegion(60, 40, 10, 5);
    TRegionRowRuns walked(region, QPoint(0, 0), 80);
    std::vector<std::vector<bool>> rows;
    for (int32_t y = 0; y < 50; ++y)
        rows.push_back(covered(walked.Row(y), 80));
    // Every third row, then back up to the top, then rows twice each.
    TRegionRowRuns skipping(region, QPoint(0, 0), 80);
    for (int32_t y = 0; y < 50; y += 3)
        EXPECT_EQ(covered(skipping.Row(y), 80), rows[size_t(y)]) << y;
    for (int32_t y = 0; y < 50; ++y) {
        EXPECT_EQ(covered(skipping.Row(y), 80), rows[size_t(y)]) << y;
        EXPECT_EQ(covered(skipping.Row(y), 80), rows[size_t(y)]) << y;
    }
    TRegionRowRuns empty(QRegion(), QPoint(0, 0), 80);
    EXPECT_TRUE(empty.Row(0).empty());
    EXPECT_TRUE(empty.Row(10).empty());
}

} // namespace regionrowrunstest
