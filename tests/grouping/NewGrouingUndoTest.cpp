// The grouping workspace's history: each step kind takes back and brings
// again exactly the bitmaps (or the selection) it touched.
#include "grouping/NewGrouingUndo.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// Three equal bitmaps start in one plain colour, 0x112233; a test pushes steps, repaints, undoes,
// and learns from changed() which bitmaps went back.
class NewGrouingUndoTest : public ::testing::Test {
protected:
    // Called again for each row of the table below, so it has to bring bitmaps that already exist
    // and are painted back to the starting colour.
    void SetUp() override
    {
        scratch.redirectUserFolders();
        for (auto* b : { &halftone, &image, &preview })
            ASSERT_TRUE(b->Create(40, 30, nullptr, 24));
        fillAll(0x112233);
    }
    static void fill(TUnionBitmap& b, uint32_t c)
    {
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < b.Width; ++x) {
                // Bytes go blue, green, red, to match the 0x00BBGGRR of GetPixel: 0x112233 is
                // stored as 11 22 33.
                row[x * 3] = uint8_t(c >> 16);
                row[x * 3 + 1] = uint8_t(c >> 8);
                row[x * 3 + 2] = uint8_t(c);
            }
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }
    void fillAll(uint32_t c)
    {
        for (auto* b : { &halftone, &image, &preview })
            fill(*b, c);
    }
    // One pixel stands for the whole bitmap because fill paints evenly. The order is halftone,
    // image, preview, as in the table's restored lists.
    std::vector<bool> changed()
    {
        std::vector<bool> out;
        for (auto* b : { &halftone, &image, &preview })
            out.push_back(b->GetPixel(7, 9) != 0x112233);
        return out;
    }

    ScratchDir scratch;
    TUnionBitmap halftone, image, preview;
    // Must stand before area, which takes its address: members are built in the order they are
    // declared.
    TUnionBitmap* shown = &image;
    VQWorkArea area { &shown };
};

TEST_F(NewGrouingUndoTest, EachKindUndoesAndRedoesTheBitmapsItTouched)
{
    // Which of halftone source, image and preview backup go back.
    const struct {
        int kind;
        // For a filter, pen change or halftone step a set flag moves the step from the image to
        // the preview; a blur gives back halftone source and image with either value.
        bool flag;
        std::vector<bool> restored;
    } rows[] = {
        { NewGrouingUndo::kBlur, false, { true, true, false } },
        { NewGrouingUndo::kBlur, true, { true, true, false } },
        { NewGrouingUndo::kGrouping, true, { false, true, false } },
        { NewGrouingUndo::kFilter, false, { false, true, false } },
        { NewGrouingUndo::kFilter, true, { false, false, true } },
        { NewGrouingUndo::kPenChange, false, { false, true, false } },
        { NewGrouingUndo::kPenChange, true, { false, false, true } },
        { NewGrouingUndo::kIrregularChange, true, { false, true, false } },
        { NewGrouingUndo::kHalftone, false, { false, true, false } },
        { NewGrouingUndo::kHalftone, true, { false, false, true } },
    };
    for (const auto& r : rows) {
        SetUp();
        NewGrouingUndo undo(&halftone, &image, &area, &preview);
        // Pushed before the repaint, because undo returns to the pixels as they are now. All three
        // bitmaps are then repainted, so one restored by mistake shows too.
        undo.Push(r.kind, r.flag);
        EXPECT_EQ(undo.LastKind(), r.kind);
        fillAll(0x445566);
        ASSERT_TRUE(undo.CanUndo());
        EXPECT_EQ(undo.Undo(r.flag), r.kind);
        std::vector<bool> stillChanged;
        for (bool back : r.restored)
            stillChanged.push_back(!back);
        EXPECT_EQ(changed(), stillChanged) << "kind " << r.kind << " flag " << r.flag;
        EXPECT_FALSE(undo.CanUndo());
        // Redo brings back 0x445566, which was painted after Push, so the changed pixels have to
        // be picked up later than Push and before undo overwrites them.
        EXPECT_EQ(undo.Redo(r.flag), r.kind);
        EXPECT_EQ(changed(), std::vector<bool>(3, true)) << "kind " << r.kind << " flag " << r.flag;
        EXPECT_EQ(undo.Redo(r.flag), -1);
    }
}

TEST_F(NewGrouingUndoTest, SelectionStepsGoThroughTheRegionHistory)
{
    NewGrouingUndo undo(&halftone, &image, &area, &preview);
    // Selection steps are pushed after the change, the reverse of bitmap steps, so undoing the
    // second one gives back the first rectangle.
    area.SetRect(QRect(2, 2, 10, 10));
    undo.Push(NewGrouingUndo::kSelection, false);
    area.SetRect(QRect(20, 5, 8, 8));
    undo.Push(NewGrouingUndo::kSelection, false);
    EXPECT_EQ(undo.Undo(false), NewGrouingUndo::kSelection);
    ASSERT_TRUE(area.Mask);
    EXPECT_EQ(area.Bounds, QRect(2, 2, 10, 10));
    EXPECT_EQ(undo.Undo(false), NewGrouingUndo::kSelection);
    EXPECT_FALSE(area.Mask) << "undoing the first selection clears it";
    EXPECT_EQ(changed(), std::vector<bool>(3, false)) << "no bitmap is touched";
}

// A step whose change failed is forgotten: the step before it is the one
// undo takes back, and there is nothing to redo.
TEST_F(NewGrouingUndoTest, ADroppedStepLeavesTheHistoryAsBefore)
{
    NewGrouingUndo undo(&halftone, &image, &area, &preview);
    undo.Push(NewGrouingUndo::kGrouping, false);
    fillAll(0x445566);
    undo.Push(NewGrouingUndo::kFilter, true);
    undo.DropLast();
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.KindAt(undo.Current()), NewGrouingUndo::kGrouping);
    EXPECT_EQ(undo.Undo(false), NewGrouingUndo::kGrouping);
    EXPECT_EQ(changed(), (std::vector<bool> { true, false, true })) << "the image went back";
    // With its only step undone the history has no applied step to drop, so the call leaves the
    // undone one in the list.
    undo.DropLast();
    EXPECT_EQ(undo.Count(), 1) << "an undone step is not the newest";
}

TEST_F(NewGrouingUndoTest, ANewStepAfterUndosDropsTheRedo)
{
    NewGrouingUndo undo(&halftone, &image, &area, &preview);
    EXPECT_EQ(undo.Undo(false), -1);
    EXPECT_EQ(undo.Redo(false), -1);
    EXPECT_EQ(undo.KindAt(0), -1);
    // Each push comes before its fill, so the steps go back to 0x112233, 0x010101 and 0x030303;
    // undoing 5 and then 3 shows the last two in reverse.
    for (int kind : { 1, 3, 5 }) {
        undo.Push(kind, false);
        fill(image, 0x010101 * uint32_t(kind));
    }
    EXPECT_EQ(undo.Undo(false), 5);
    EXPECT_EQ(image.GetPixel(0, 0), 0x030303u);
    EXPECT_EQ(undo.Undo(false), 3);
    EXPECT_EQ(image.GetPixel(0, 0), 0x010101u);
    EXPECT_TRUE(undo.CanRedo());
    // Only step 1 is still applied here, so 3 and 5 are cut off and the list becomes 1, 4.
    undo.Push(4, false);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.Redo(false), -1);
    EXPECT_EQ(undo.Count(), 2);
    EXPECT_EQ(undo.KindAt(1), 4);
    EXPECT_EQ(undo.KindAt(9), 4) << "past the end: the last entry";
    EXPECT_FALSE(undo.FlagAt(1));
    fill(image, 0x0A0A0A);
    EXPECT_EQ(undo.Undo(false), 4);
    EXPECT_EQ(image.GetPixel(0, 0), 0x010101u);
    EXPECT_EQ(undo.Undo(false), 1);
    EXPECT_EQ(image.GetPixel(0, 0), 0x112233u);
    EXPECT_FALSE(undo.CanUndo());
    // Once all steps are undone, the position is before the first entry.
    EXPECT_EQ(undo.Current(), -1);
}

} // namespace
