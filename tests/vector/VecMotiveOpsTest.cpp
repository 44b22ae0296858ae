// Motifs put on the canvas and laid along paths: the floating copies and their
// frame, what is left out, and the undo of both.
#include "VecTestSupport.h"

#include "vector/VecMotive.h"
#include "vector/VecMotiveOps.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

namespace {

using namespace vectest;

TEST(VecMotiveOps, InsertMotivePlacesSelectedCopiesInOneBundle)
{
    TVecMotive motive(0);
    motive.AddObject(*line({ 100, 50 }, { 140, 90 }));
    motive.AddObject(*line({ 120, 60 }, { 130, 70 }));
    auto withText = line({ 0, 0 }, { 5, 5 });
    auto label = text({ u"ab" }, withText.get());
    withText->PathOwner = label.get();
    motive.Objects.push_back(std::move(withText));  // a path a text follows stays behind
    motive.Objects.push_back(std::move(label));

    TVecList list;
    list.push_back(line({ 1, 1 }, { 9, 9 }, 4));
    list.back()->Selected = 1;
    VQVectorUndo undo;
    TileRect frame;
    EXPECT_EQ(InsertMotive(list, motive, 4, &undo, frame), 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Selected, 0);
    // Frame: the bounds (0 .. 140, 0 .. 90 with the text's path) grown by
    // twice the pen width 2.
    EXPECT_EQ(frame, (TileRect { 0, 0, 148, 98 }));
    EXPECT_EQ(list[1]->Points.front(), QPointF(104, 54));
    EXPECT_EQ(list[1]->LayerKey, 4);
    EXPECT_EQ(list[1]->Selected, 1);
    EXPECT_EQ(list[2]->GroupCode, 0);
    EXPECT_EQ(undo.BundleCount(), 1);
    undo.Undo();
    EXPECT_EQ(list.size(), 1u);
}

TEST(VecMotiveOps, FillLaysTheMotifOnSelectedPathsAndUndoes)
{
    TVecMotive motive(0);
    motive.AddObject(*line({ 0, 0 }, { 10, 20 }));
    TVecList list;
    list.push_back(line({ 0, 0 }, { 100, 0 }));
    list.push_back(text({ u"x" }));
    list.push_back(line({ 0, 10 }, { 100, 10 }));
    list.push_back(line({ 0, 20 }, { 100, 20 }));
    for (size_t i : { 0, 1, 3 })
        list[i]->Selected = 1;
    VQVectorUndo undo;
    EXPECT_EQ(FillSelectionWithMotive(list, motive, 0, &undo), 1);
    for (size_t i : { 0, 3 }) {
        EXPECT_EQ(list[i]->MotifPath, 1) << i;
        ASSERT_EQ(list[i]->Children.size(), 1u) << i;
        EXPECT_DOUBLE_EQ(list[i]->MotifWidth, 10);
        EXPECT_DOUBLE_EQ(list[i]->MotifCentreY, 10);
    }
    EXPECT_EQ(list[1]->MotifPath, 0);
    EXPECT_EQ(list[2]->MotifPath, 0);
    // Both paths are one step: one undo takes both back, one redo lays both again.
    EXPECT_EQ(undo.BundleCount(), 1);
    undo.Undo();
    ASSERT_EQ(list.size(), 4u);
    for (size_t i : { 0, 3 }) {
        EXPECT_EQ(list[i]->MotifPath, 0) << i;
        EXPECT_TRUE(list[i]->Children.empty()) << i;
    }
    EXPECT_FALSE(undo.CanUndo());
    undo.Redo();
    ASSERT_EQ(list.size(), 4u);
    for (size_t i : { 0, 3 })
        EXPECT_EQ(list[i]->Children.size(), 1u) << i;
    EXPECT_TRUE(list[2]->Children.empty());
}

} // namespace
