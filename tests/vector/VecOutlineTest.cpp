// Outline copies: their factors with and without keeping the ratio, the
// centre of the on-curve points, their place behind the start object, the
// group, one undo step, and the selections that give nothing.
#include "VecTestSupport.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecOutline.h"
#include "vector/VectorUndo.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <limits>

using namespace vectest;

namespace {

std::unique_ptr<TVecData> rectangle(double l, double t, double r, double b)
{
    const QPointF a(l, t), c(r, t), d(r, b), e(l, b);
    auto path = curve({ a, a, c, c, c, d, d, d, e, e, e, a, a });
    path->Closed = 1;
    path->Selected = 1;
    return path;
}

struct VecOutline : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    int32_t groups = 0;
    TileRect dirty { INT_MAX, INT_MAX, 0, 0 };

    TOutlineResult run(int count, int margin, bool keep)
    {
        return OutlineSelected(list, 0, &undo, groups, count, margin, keep, dirty);
    }
};

} // namespace

TEST_F(VecOutline, FactorsWithAndWithoutKeepingTheRatio)
{
    const struct {
        bool keep;
        TileRect first, second;
    } cases[] = {
        // 100 x 50 with margin 10: 1.2 and 1.4 about (50, 25), or 1.2 both ways.
        { false, { -10, -10, 110, 60 }, { -20, -20, 120, 70 } },
        { true, { -10, -5, 110, 55 }, { -20, -10, 120, 60 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        list.clear();
        list.push_back(rectangle(0, 0, 100, 50));
        ASSERT_EQ(run(2, 10, c.keep), OutlineMade);
        ASSERT_EQ(list.size(), 3u);
        // Outermost first, the start object last.
        EXPECT_EQ(list[0]->Bounds, c.second);
        EXPECT_EQ(list[1]->Bounds, c.first);
        EXPECT_EQ(list[2]->Bounds, (TileRect { 0, 0, 100, 50 }));
        EXPECT_TRUE(list[0]->Selected && list[1]->Selected);
        EXPECT_FALSE(list[2]->Selected);
        EXPECT_NE(GroupOf(list[0]->GroupCode), 0);
        EXPECT_EQ(list[0]->GroupCode, list[1]->GroupCode);
    }
    // The whole run is one undo step.
    undo.Undo();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Bounds, (TileRect { 0, 0, 100, 50 }));
}

TEST_F(VecOutline, TheCentreLeavesTheLastOnCurvePointOut)
{
    // On-curve points (0, 0), (10, 0), (10, 10): centre (5, 0).
    auto open = curve({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, 10 }, { 10, 10 } });
    open->Selected = 1;
    list.push_back(std::move(open));
    ASSERT_EQ(run(1, 5, false), OutlineMade);
    // Factor 2 both ways about (5, 0).
    EXPECT_EQ(list[0]->Points.front(), QPointF(-5, 0));
    EXPECT_EQ(list[0]->Points.back(), QPointF(15, 20));
}

TEST_F(VecOutline, NothingWithoutAShapeToOutline)
{
    auto text = std::make_unique<TVecData>(0);
    text->Kind = VecPlainText;
    text->Selected = 1;
    list.push_back(std::move(text));
    EXPECT_EQ(run(2, 10, false), OutlineNothing);
    list.push_back(line({ 0, 10 }, { 50, 10 }));  // no height
    list.back()->Selected = 1;
    EXPECT_EQ(run(2, 10, false), OutlineNothing);
    list.push_back(rectangle(0, 0, 20, 20));
    list[1]->Selected = 0;
    EXPECT_EQ(run(2, 0, false), OutlineNothing);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(undo.CanUndo());
    // Count 0 only groups the selection.
    ASSERT_EQ(run(0, 10, false), OutlineMade);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_NE(GroupOf(list[2]->GroupCode), 0);
    EXPECT_EQ(list[0]->GroupCode, list[2]->GroupCode);
}

TEST_F(VecOutline, CopiesBeyondWhatADesignHoldsAreRefusedWhole)
{
    // A 60 x 60 square at (40, 40)-(100, 100): each outline 1000 dots out
    // on every side, the right side at 100 + 1000 n.
    const struct {
        int count;
        int margin;
        TOutlineResult result;
    } cases[] = {
        { 159, 1000, OutlineMade },  // right side near 159100: the last count within reach
        { 160, 1000, OutlineBeyondReach },  // near 160100
        { 2, 1 << 30, OutlineBeyondReach },  // refused before any copy is made
        { std::numeric_limits<int>::max(), 1, OutlineBeyondReach },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        list.clear();
        VQVectorUndo steps;
        list.push_back(rectangle(40, 40, 100, 100));
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(OutlineSelected(list, 0, &steps, groups, c.count, c.margin, false, dirty), c.result);
        EXPECT_LT(clock.elapsed(), 1000);
        if (c.result == OutlineBeyondReach) {
            // Nothing changed: the square alone, still selected, no step.
            ASSERT_EQ(list.size(), 1u);
            EXPECT_TRUE(list[0]->Selected);
            EXPECT_EQ(list[0]->GroupCode, 0);
            EXPECT_FALSE(steps.CanUndo());
            continue;
        }
        ASSERT_EQ(list.size(), size_t(c.count) + 1);
        // Extents are taken in whole dots: a few dots of drift over the run.
        EXPECT_NEAR(list[0]->Points[3].x(), 100 + 1000.0 * c.count, 10);
        TVecList back;
        EXPECT_EQ(readBlock(block(list), back), NoError);
        EXPECT_EQ(back.size(), list.size());
    }
}
