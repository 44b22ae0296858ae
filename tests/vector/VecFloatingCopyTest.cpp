// Floating copies: relative placement, flips, new groups for grouped
// sources, one undo step.
#include "VecTestSupport.h"

#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

TEST(VecFloatingCopy, CopiesSitRelativeToTheSelectionAndFlipAboutIt)
{
    const struct {
        int flip;
        QPointF firstOfLeftLine;
    } cases[] = {
        { 0, { 0, 0 } },
        { 1, { 100, 0 } },  // the left edge lands 100 px right of the origin
        { 2, { 0, 40 } },
        { 3, { 100, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flip);
        TVecList list;
        VQVectorUndo undo;
        int32_t groups = 0;
        list.push_back(line({ 50, 60 }, { 50, 100 }));
        list.push_back(line({ 60, 70 }, { 150, 70 }));
        list[0]->Selected = list[1]->Selected = 1;
        TileRect frame;
        ASSERT_TRUE(MakeFloatingCopy(list, 0, &undo, groups, c.flip, frame));
        ASSERT_EQ(list.size(), 4u);
        EXPECT_FALSE(list[0]->Selected);
        EXPECT_TRUE(list[2]->Selected && list[3]->Selected);
        EXPECT_EQ(list[2]->Points.front(), c.firstOfLeftLine);
        EXPECT_EQ(frame, (TileRect { 0, 0, 100, 40 }));
        undo.Undo();
        EXPECT_EQ(list.size(), 2u);
    }
}

TEST(VecFloatingCopy, GroupedCopiesFormNewGroups)
{
    TVecList list;
    int32_t groups = 30000;
    for (int i = 0; i < 4; ++i) {
        list.push_back(line({ 10.0 * i, 0 }, { 10.0 * i, 20 }));
        list.back()->Selected = 1;
    }
    list[0]->GroupCode = 20000 + 3;  // group 2 with quick sets
    list[1]->GroupCode = 20000;
    list[3]->GroupCode = 10000;
    TileRect frame;
    ASSERT_TRUE(MakeFloatingCopy(list, 0, nullptr, groups, 0, frame));
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[4]->GroupCode, list[5]->GroupCode);
    EXPECT_NE(GroupOf(list[4]->GroupCode), 2);
    EXPECT_NE(GroupOf(list[4]->GroupCode), 0);
    EXPECT_EQ(list[6]->GroupCode, 0);
    EXPECT_NE(GroupOf(list[7]->GroupCode), GroupOf(list[4]->GroupCode));
    EXPECT_GT(GroupOf(list[7]->GroupCode), 3);
    EXPECT_EQ(groups, 30000 + 3 * GroupStep);
    // Nothing selected: nothing made.
    for (auto& o : list)
        o->Selected = 0;
    EXPECT_FALSE(MakeFloatingCopy(list, 0, nullptr, groups, 0, frame));
    EXPECT_EQ(list.size(), 8u);
}

TEST(VecFloatingCopy, MoveFloatsTheSelectionItselfAndOneUndoPutsItBack)
{
    TVecList list;
    VQVectorUndo undo;
    list.push_back(line({ 50, 60 }, { 50, 100 }));
    list.push_back(curve({ { 60, 70 }, { 90, 40 }, { 120, 40 }, { 150, 70 } }));
    list.push_back(text({ u"ab" }, list[1].get()));
    list.push_back(line({ 0, 0 }, { 5, 5 }));
    list[0]->Selected = list[1]->Selected = list[2]->Selected = 1;
    TileRect frame;
    ASSERT_TRUE(MakeFloatingMove(list, 0, &undo, frame));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->Points.front(), QPointF(40, 50));  // the text's box starts at (10, 10)
    EXPECT_EQ(list[1]->Points.back(), QPointF(140, 60));
    EXPECT_EQ(list[2]->TextOrigin, QPoint(0, 0));
    EXPECT_EQ(list[3]->Points.front(), QPointF(0, 0));
    EXPECT_EQ(frame.top, 30 - 60);  // the path grows by three text lines
    ASSERT_EQ(undo.BundleCount(), 1);
    const auto& steps = undo.Bundle(0)->UndoSteps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1]->Data->Action, UndoModify);
    EXPECT_EQ(steps[2]->Data->Action, UndoTextModify);
    undo.Undo();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->Points.front(), QPointF(50, 60));
    EXPECT_EQ(list[1]->Points.back(), QPointF(150, 70));
    EXPECT_EQ(list[2]->TextOrigin, QPoint(10, 10));
    EXPECT_EQ(list[2]->Words->Path, list[1].get());

    list[0]->Selected = list[1]->Selected = list[2]->Selected = 0;
    EXPECT_FALSE(MakeFloatingMove(list, 0, &undo, frame));
}
