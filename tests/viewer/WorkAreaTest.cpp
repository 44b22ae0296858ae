// The work area: region and mask kept in step, shapes, inversion, and the
// two region histories.
#include "WorkAreaTestSupport.h"

#include "platform/kit/KitRegion.h"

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

TEST_F(WorkAreaTest, OneBitMaskForFullColourDocuments)
{
    workArea().MaskDepth = 24;
    workArea().SetRect(QRect(3, 1, 10, 2));
    ASSERT_TRUE(workArea().Mask);
    EXPECT_EQ(workArea().Mask->BitsPerPixel, 1);
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(3, 1, 10, 2)));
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
