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

TEST(VecFloatingCopy, TextBoxesMoveWholeToTheirFlippedPlaceAndStillRead)
{
    // The text's box (10, 10, 60, 30) and a line at y = 40 to x = 110: the
    // selection spans (10, 10) to (110, 40).
    const struct {
        int flip;
        TileRect box;
    } cases[] = {
        { 0, { 0, 0, 50, 20 } },
        { 1, { 50, 0, 100, 20 } },
        { 2, { 0, 10, 50, 30 } },
        { 3, { 50, 10, 100, 30 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flip);
        TVecList list;
        VQVectorUndo undo;
        int32_t groups = 0;
        list.push_back(text({ u"ab" }));
        list.push_back(line({ 10, 40 }, { 110, 40 }));
        // A text along a path, and its path, are not copied.
        list.push_back(curve({ { 20, 20 }, { 30, 15 }, { 40, 15 }, { 50, 20 } }));
        list.push_back(text({ u"cd" }, list[2].get()));
        for (auto& o : list)
            o->Selected = 1;
        TileRect frame;
        ASSERT_TRUE(MakeFloatingCopy(list, 0, &undo, groups, c.flip, frame));
        ASSERT_EQ(list.size(), 6u);
        const TVecData& copy = *list[4];
        ASSERT_EQ(copy.Kind, VecPathText);
        ASSERT_TRUE(copy.Words && copy.Words->LineCount() == 1);
        EXPECT_EQ(copy.Words->GetLine(0)->Glyphs.size(), 2u);
        EXPECT_EQ(copy.Bounds, c.box);
        // The box keeps its corner order, the text its place in the box.
        const QPointF by(c.box.left - 10, c.box.top - 10);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(copy.Points[i], list[0]->Points[i] + by) << i;
        EXPECT_EQ(copy.TextOrigin, QPoint(c.box.left, c.box.top));
        EXPECT_EQ(copy.TextCentre, QPoint(c.box.left + 25, c.box.top + 10));
        EXPECT_TRUE(copy.Selected && list[5]->Selected);
        EXPECT_FALSE(list[0]->Selected);
        EXPECT_TRUE(list[2]->Selected && list[3]->Selected);
        undo.Undo();
        EXPECT_EQ(list.size(), 4u);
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
