// Outline copies: their factors with and without keeping the ratio, the
// centre of the on-curve points, their place behind the start object, the
// group, one undo step, and the selections that give nothing.
#include "VecTestSupport.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecOutline.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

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

    bool run(int count, int margin, bool keep) { return OutlineSelected(list, 0, &undo, groups, count, margin, keep, dirty); }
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
        ASSERT_TRUE(run(2, 10, c.keep));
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
    ASSERT_TRUE(run(1, 5, false));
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
    EXPECT_FALSE(run(2, 10, false));
    list.push_back(line({ 0, 10 }, { 50, 10 }));  // no height
    list.back()->Selected = 1;
    EXPECT_FALSE(run(2, 10, false));
    list.push_back(rectangle(0, 0, 20, 20));
    list[1]->Selected = 0;
    EXPECT_FALSE(run(2, 0, false));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(undo.CanUndo());
    // Count 0 only groups the selection.
    ASSERT_TRUE(run(0, 10, false));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_NE(GroupOf(list[2]->GroupCode), 0);
    EXPECT_EQ(list[0]->GroupCode, list[2]->GroupCode);
}
