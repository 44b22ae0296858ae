// The pen of the selected objects: widths set and stepped, pen styles,
// custom dashes and arrow heads, each change undone in one step.
#include "VecTestSupport.h"

#include "vector/VecPenEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// Three lines on layer 0, the first two selected, and a selected one on
// layer 9.
struct VecPenEditor : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    TVecPenEditor pen { list, 0, &undo };

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            list.push_back(line({ 10, 10.0 + 20 * i }, { 50, 10.0 + 20 * i }));
        list.push_back(line({ 10, 70 }, { 50, 70 }, 9));
        for (size_t i : { 0, 1, 3 })
            list[i]->Selected = 1;
        for (auto& o : list)
            o->LineWidth = 2;
    }
    std::vector<double> widths() const
    {
        std::vector<double> all;
        for (const auto& o : list)
            all.push_back(o->LineWidth);
        return all;
    }
};

TEST(PenWidthSteps, ObjectAndBoxTables)
{
    const struct {
        double from;
        bool up;
        double object;  // StepPenWidth
        double box;  // StepWidthBox
    } rows[] = {
        { 0.25, false, 0.25, 0.25 },
        { 0.5, false, 0.25, 0.25 },
        { 0.75, false, 0.5, 0.5 },
        { 1, false, 0.75, 0.75 },
        { 1.5, false, 0.5, 0.5 },
        { 0.3, false, 0.25, 0.25 },  // off the table: no negative width
        { 0.3, true, 1.3, 0.25 },
        { 0.25, true, 0.5, 0.5 },
        { 0.75, true, 1, 1 },
        { 1, true, 2, 2 },
        { 7, true, 8, 8 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << (row.up ? " up" : " down"));
        EXPECT_DOUBLE_EQ(StepPenWidth(row.from, row.up), row.object);
        EXPECT_DOUBLE_EQ(StepWidthBox(row.from, row.up), row.box);
    }
}

TEST_F(VecPenEditor, WidthSetOrSteppedOnTheSelectionOfTheLayerInOneUndoStep)
{
    list[1]->LineWidth = 0.25;
    pen.SetPenWidth(true, PenWidthStepDown);
    EXPECT_EQ(widths(), (std::vector<double> { 1, 0.25, 2, 2 }));
    pen.SetPenWidth(true, PenWidthStepUp);
    EXPECT_EQ(widths(), (std::vector<double> { 2, 0.5, 2, 2 }));
    pen.SetPenWidth(true, 0);  // no pen of width 0
    EXPECT_EQ(widths(), (std::vector<double> { 1, 1, 2, 2 }));
    undo.Undo();
    EXPECT_EQ(widths(), (std::vector<double> { 2, 0.5, 2, 2 }));
    EXPECT_GT(pen.Dirty.right, 50);

    // One object by index; an index off the list changes nothing.
    pen.SetPenWidth(false, 6, 2);
    pen.SetPenWidth(false, 6, -1);
    pen.SetPenWidth(false, 6, 4);
    EXPECT_EQ(widths(), (std::vector<double> { 2, 0.5, 6, 2 }));
}

TEST_F(VecPenEditor, StylesDashesAndArrowHeads)
{
    TArrowCap cap;
    cap.Fill = 0;
    cap.Both = 1;
    cap.WidthScale = 3;
    list[0]->DashStyle = 2;
    pen.SetLineStyle(PenStyleArrow, cap);
    for (size_t i : { 0, 1 }) {
        EXPECT_EQ(list[i]->DashStyle, 0);  // an arrow line is solid
        ASSERT_NE(list[i]->ArrowCap, nullptr);
        EXPECT_EQ(*list[i]->ArrowCap, cap);
        EXPECT_EQ(list[i]->GetArrowFlag(1), 1);
    }
    EXPECT_EQ(list[2]->ArrowCap, nullptr);

    // The heads' values change on the objects that have heads only.
    list[0]->Selected = list[2]->Selected = 1;
    list[1]->Selected = 0;
    cap.Both = 0;
    cap.Height = 7;
    pen.SetArrowCapParams(cap);
    EXPECT_EQ(list[0]->ArrowCap->Height, 7);
    EXPECT_EQ(list[0]->GetArrowFlag(1), 0);
    EXPECT_EQ(list[1]->ArrowCap->Height, 1);
    EXPECT_EQ(list[2]->ArrowCap, nullptr);
    undo.Undo();
    EXPECT_EQ(list[0]->ArrowCap->Height, 1);
    EXPECT_EQ(list[0]->GetArrowFlag(1), 1);

    // A dash style drops the heads.
    pen.SetLineStyle(3, cap);
    EXPECT_EQ(list[0]->DashStyle, 3);
    EXPECT_EQ(list[0]->ArrowCap, nullptr);
    EXPECT_EQ(list[0]->GetArrowFlag(1), 0);
    pen.SetLineStyle(7, cap);  // not a style
    EXPECT_EQ(list[0]->DashStyle, 3);
}

TEST_F(VecPenEditor, CustomDashLengthsAreStoredInPenWidths)
{
    list[1]->LineWidth = 0;
    const std::array<double, 6> lengths { 8, 2, 4, 2, 6, 6 };
    const struct {
        int count;
        double dashCount;
        std::array<double, 6> first;  // object 0, width 2
    } rows[] = {
        { 4, 4, { 4, 1, 2, 1, 0, 0 } },
        { 3, 4, { 4, 1, 2, 1, 0, 0 } },  // only the style
        { 6, 6, { 4, 1, 2, 1, 3, 3 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        pen.ApplyCustomDash(row.count, lengths);
        EXPECT_EQ(list[0]->DashStyle, 5);
        EXPECT_EQ(list[0]->DashCount, row.dashCount);
        EXPECT_EQ(list[0]->DashLengths, row.first);
    }
    // A width of 0 divides as 1.
    EXPECT_EQ(list[1]->DashLengths, lengths);
    EXPECT_EQ(list[2]->DashStyle, 0);
}

} // namespace
