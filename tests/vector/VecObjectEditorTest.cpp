// The editing operations on the object list: selection, sets, groups,
// locks, order, deletion, colour, movement, floating placement and the list
// helpers, each undone in one step.
#include "VecTestSupport.h"

#include "vector/VecArea.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

struct FakeTool : TVecToolValues {
    uint32_t colour = 0x00FF00;
    int slot = 3;
    uint32_t PenColor() override { return colour; }
    int PaletteSlot() override { return slot; }
};

// Three lines on layer 0 (a, b, c bottom to top) and one on layer 9.
struct VecObjectEditor : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    TVecDocumentState state;
    int32_t groups = 0;
    FakeTool tool;
    // Members are built in declaration order, so the editor comes last, after everything it is
    // handed. The 0 is its layer, which keeps the fourth line out of its reach.
    TVecObjectEditor edit { list, 0, &undo, state, groups, tool };

    // Also called by hand in ChangeOrderTable, on a list just cleared. The colours 1 to 4 serve as
    // names that stay with the objects when their indexes change.
    void SetUp() override
    {
        list.push_back(line({ 10, 10 }, { 50, 10 }));
        list.push_back(line({ 10, 30 }, { 50, 30 }));
        list.push_back(line({ 10, 50 }, { 50, 50 }));
        list.push_back(line({ 10, 70 }, { 50, 70 }, 9));
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->LineColor = uint32_t(i + 1);
    }
    // Writes the flags directly, on every layer and without an undo step, so the steps counted in
    // the tests belong to the commands alone. The indexes are not checked.
    void select(std::initializer_list<int> indexes)
    {
        for (auto& o : list)
            o->Selected = 0;
        for (int i : indexes)
            list[size_t(i)]->Selected = 1;
        edit.CountSelected();
    }
    // The objects by their line colour, bottom first.
    std::vector<uint32_t> order() const
    {
        std::vector<uint32_t> all;
        for (const auto& o : list)
            all.push_back(o->LineColor);
        return all;
    }
};

} // namespace

TEST_F(VecObjectEditor, ClickShiftClickAndFrameSelect)
{
    EXPECT_EQ(edit.ObjectAt(30, 31), 1);
    EXPECT_EQ(edit.ObjectAt(30, 70), -1);  // another layer
    EXPECT_TRUE(edit.ClickSelect(30, 31, false, false));
    EXPECT_EQ(edit.CountSelected(), 1);
    EXPECT_EQ(state.CurrentObjectIndex, 1);
    edit.ClickSelect(30, 50, true, false);
    EXPECT_EQ(edit.CountSelected(), 2);
    edit.ClickSelect(30, 50, true, false);  // Shift-click again removes it
    EXPECT_FALSE(list[2]->Selected);
    edit.ClickSelect(30, 40, false, false);  // empty canvas clears
    EXPECT_EQ(edit.CountSelected(), 0);
    EXPECT_FALSE(state.HasSelection);

    // This frame holds the lines at y = 10 and 30 whole. The next one starts at x = 40 and cuts
    // the three lines, which run from 10 to 50: none counts as inside, while the touch flag takes
    // all three.
    edit.SelectInRect({ 0, 0, 60, 40 }, VecFlagInsideArea, false);
    EXPECT_TRUE(list[0]->Selected && list[1]->Selected && !list[2]->Selected);
    edit.SelectInRect({ 40, 0, 60, 60 }, VecFlagInsideArea, false);
    EXPECT_EQ(edit.CountSelected(), 0);
    edit.SelectInRect({ 40, 0, 60, 60 }, VecFlagTouchArea, false);
    EXPECT_EQ(edit.CountSelected(), 3);
    // Windows rule: the right edge is outside.
    edit.SelectInRect({ 0, 0, 50, 20 }, VecFlagTouchArea | VecFlagInsideArea, false);
    // The line at y = 10 crosses this frame, yet with both flags set being inside decides. Its end
    // at x = 50 lies on the right edge, so it is not taken.
    EXPECT_EQ(edit.CountSelected(), 0);

    // A locked object is not picked.
    list[1]->Locked = 1;
    EXPECT_EQ(edit.ObjectAt(30, 31), -1);
}

TEST_F(VecObjectEditor, GroupsAndSetsShareTheGroupCode)
{
    select({ 1 });
    edit.GroupSelected();
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(undo.BundleCount(), 0);

    select({ 0, 1 });
    edit.StoreSelectionSet(3);
    edit.GroupSelected();
    EXPECT_EQ(groups, GroupStep);
    // One field holds both: set 3 is the bit 1 << 3 = 8, and the group is added on top as
    // GroupStep. Ungrouping later takes the group part away and leaves the 8.
    EXPECT_EQ(list[0]->GroupCode, GroupStep + 8);
    EXPECT_TRUE(edit.IsSelectionGrouped());
    // A click on one member picks the group, unless single.
    edit.ClickSelect(30, 10, false, false);
    EXPECT_TRUE(list[1]->Selected);
    edit.ClickSelect(30, 10, false, true);
    EXPECT_FALSE(list[1]->Selected);
    select({ 0, 1 });
    edit.UngroupSelected();
    EXPECT_EQ(list[0]->GroupCode, 8);
    EXPECT_FALSE(edit.IsSelectionGrouped());
    select({ 2 });
    edit.RecallSelectionSet(3);
    EXPECT_TRUE(list[0]->Selected && list[1]->Selected && !list[2]->Selected);
    // A set nobody is in deselects all and leaves HasSelection.
    edit.RecallSelectionSet(5);
    EXPECT_EQ(edit.CountSelected(), 0);
    undo.Undo();
    EXPECT_EQ(list[0]->GroupCode, GroupStep + 8);
}

// A command that leaves every object as it was records no step; storing a
// selection set changes the saved group codes and is one step.
TEST_F(VecObjectEditor, CommandsThatChangeNothingRecordNoStep)
{
    select({ 0, 1 });
    edit.UngroupSelected();
    EXPECT_EQ(undo.BundleCount(), 0) << "ungroup of ungrouped objects";
    select({});
    // The argument asks for unlocking: false locks the selection, true unlocks.
    edit.LockSelected(false);
    EXPECT_EQ(undo.BundleCount(), 0) << "lock with nothing selected";
    edit.LockSelected(true);
    EXPECT_EQ(undo.BundleCount(), 0) << "unlock with nothing locked";
    edit.StoreSelectionSet(2);
    EXPECT_EQ(undo.BundleCount(), 0) << "storing an empty set nobody was in";

    select({ 0, 2 });
    edit.StoreSelectionSet(2);
    EXPECT_EQ(undo.BundleCount(), 1);
    EXPECT_EQ(list[0]->GroupCode, 4);
    edit.StoreSelectionSet(2);
    EXPECT_EQ(undo.BundleCount(), 1) << "the same set stored again";
    undo.Undo();
    EXPECT_EQ(list[0]->GroupCode, 0);
    EXPECT_EQ(list[2]->GroupCode, 0);
    undo.Redo();
    EXPECT_EQ(list[2]->GroupCode, 4);

    // Grouped and ungrouped picked together: only the grouped one changes.
    list[1]->GroupCode = GroupStep;
    select({ 0, 1 });
    edit.UngroupSelected();
    // The first step is the stored set that was redone, the second the ungroup. Object 0 carries
    // only the set bit 4 and has no group to lose, so the ungroup holds a single entry, for object
    // 1.
    ASSERT_EQ(undo.BundleCount(), 2);
    EXPECT_EQ(undo.Bundle(1)->UndoSteps.size(), 1u);
}

TEST_F(VecObjectEditor, LockAndUnlock)
{
    select({ 0, 2 });
    edit.LockSelected(false);
    EXPECT_TRUE(list[0]->Locked && list[2]->Locked && !list[1]->Locked);
    EXPECT_FALSE(list[0]->Selected);
    EXPECT_TRUE(state.HasLockedObjects);
    EXPECT_FALSE(state.HasSelection);
    // Locking has cleared the selection, so unlocking has to go by the Locked flags and not by
    // what is selected.
    edit.LockSelected(true);
    EXPECT_FALSE(list[0]->Locked || list[2]->Locked);
    EXPECT_FALSE(state.HasLockedObjects);
    undo.Undo();
    EXPECT_TRUE(list[0]->Locked && list[2]->Locked);
    // The undo was built without the state and works on the objects, so the flags drawn from them
    // have to be worked out again after an undo or redo.
    RefreshSelectionState(list, 0, state);
    EXPECT_TRUE(state.HasLockedObjects);
    EXPECT_FALSE(state.HasSelection);
    // Taking the lock back brings back the selection it took away, and
    // doing it again takes it away again.
    undo.Undo();
    RefreshSelectionState(list, 0, state);
    EXPECT_FALSE(state.HasLockedObjects);
    EXPECT_TRUE(list[0]->Selected && list[2]->Selected && !list[1]->Selected);
    EXPECT_TRUE(state.HasSelection);
    undo.Redo();
    EXPECT_TRUE(list[0]->Locked && list[2]->Locked);
    EXPECT_FALSE(list[0]->Selected || list[2]->Selected);
    undo.Undo();
    // Other changes taken back leave the selection as the user left it.
    edit.MoveSelected(5, 0);
    select({ 1 });
    undo.Undo();
    // The move is taken back, x from 15 to 10, but its step does not restore the selection of that
    // time as the lock step does.
    EXPECT_EQ(list[0]->Points[0].x(), 10);
    EXPECT_FALSE(list[0]->Selected || list[2]->Selected);
    EXPECT_TRUE(list[1]->Selected);
    // Only the current layer counts.
    select({});
    list[3]->Locked = list[3]->Selected = 1;
    RefreshSelectionState(list, 0, state);
    EXPECT_FALSE(state.HasLockedObjects || state.HasSelection);
}

TEST(VecDashLengths, ByStyleAndWidth)
{
    const double keep = -1;
    // Lengths scale with the width of 2. Styles 1 to 4 are built from dashes of three widths, 3 *
    // 2 = 6, and of one width, 2. Style 5 multiplies the object's own lengths, so 1 to 6 become 2
    // to 12. Styles 0 and 9 write nothing.
    const struct {
        uint8_t style;
        std::array<double, 6> expected;
    } cases[] = {
        { 0, { keep, keep, keep, keep, keep, keep } },
        { 1, { 6, 2, keep, keep, keep, keep } },
        { 2, { 2, 2, keep, keep, keep, keep } },
        { 3, { 6, 2, 2, 2, keep, keep } },
        { 4, { 6, 2, 2, 2, 2, 2 } },
        { 5, { 2, 4, 6, 8, 10, 12 } },
        { 9, { keep, keep, keep, keep, keep, keep } },
    };
    for (const auto& c : cases) {
        TVecData object(0);
        object.LineWidth = 2;
        object.DashStyle = c.style;
        object.DashLengths = { 1, 2, 3, 4, 5, 6 };
        std::array<double, 6> lengths;
        lengths.fill(keep);
        LoadDashLengths(object, lengths);
        EXPECT_EQ(lengths, c.expected) << "style " << int(c.style);
    }
}

TEST_F(VecObjectEditor, ChangeOrderTable)
{
    const struct {
        const char* what;
        std::initializer_list<int> selected;
        bool toFront, oneStep;
        std::vector<uint32_t> expected;
    } cases[] = {
        { "bring to front keeps neighbours in order", { 0, 1 }, true, false, { 3, 4, 1, 2 } },
        { "one step forward", { 0 }, true, true, { 2, 1, 3, 4 } },
        { "one step forward at the top", { 3 }, true, true, { 1, 2, 3, 4 } },
        { "send to back", { 1, 2 }, false, false, { 2, 3, 1, 4 } },
        { "one step back", { 2 }, false, true, { 1, 3, 2, 4 } },
        { "one step back at the bottom records nothing", { 0 }, false, true, { 1, 2, 3, 4 } },
        { "bring to front of the top object records nothing", { 3 }, true, false, { 1, 2, 3, 4 } },
        { "bring to front of the top two records nothing", { 2, 3 }, true, false, { 1, 2, 3, 4 } },
        { "send to back of the bottom two records nothing", { 0, 1 }, false, false, { 1, 2, 3, 4 } },
        { "nothing selected records nothing", {}, true, false, { 1, 2, 3, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        SetUp();
        list[3]->LayerKey = 0;  // all four on the layer
        select(c.selected);
        // The history is not cleared between cases, so the count is compared with its value before
        // the call. The serial is compared as well, since a count alone would not show one step
        // taking the place of another.
        const int bundles = undo.BundleCount();
        const uint64_t newest = undo.UndoSerial();
        edit.ChangeOrder(c.toFront, c.oneStep);
        EXPECT_EQ(order(), c.expected);
        // An unchanged order doubles as the mark for a case that must record nothing. In the
        // others a single Undo has to restore the whole order, however many objects moved.
        if (c.expected == std::vector<uint32_t> { 1, 2, 3, 4 }) {
            EXPECT_EQ(undo.BundleCount(), bundles);
            EXPECT_EQ(undo.UndoSerial(), newest);
        } else {
            undo.Undo();
            EXPECT_EQ(order(), (std::vector<uint32_t> { 1, 2, 3, 4 }));
        }
    }
}

TEST_F(VecObjectEditor, PathTextMovesAndDeletesWithItsPath)
{
    auto path = line({ 10, 90 }, { 50, 90 });
    path->LineColor = 7;
    // The text is given the path's address. That address stays valid below, because moving the
    // unique_ptr into the list does not move the object.
    auto words = text({ u"hi" }, path.get());
    words->LineColor = 8;
    list.insert(list.begin(), std::move(words));
    list.insert(list.begin(), std::move(path));
    select({ 0 });
    edit.ChangeOrder(true, false);
    // Only the path was selected, yet the text goes along and stays right above it. The current
    // index follows the path from 0 to 4.
    EXPECT_EQ(order(), (std::vector<uint32_t> { 1, 2, 3, 4, 7, 8 }));
    EXPECT_EQ(state.CurrentObjectIndex, 4);
    // Deleting the selected path takes its text.
    select({ 4 });
    edit.DeleteSelected(true);
    EXPECT_EQ(order(), (std::vector<uint32_t> { 1, 2, 3, 4 }));
    undo.Undo();
    EXPECT_EQ(list.size(), 6u);
    // Deleting the text takes its path.
    const int text = list[4]->Kind == VecPathText ? 4 : 5;
    select({ text });
    edit.DeleteSelected(true);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(VecObjectEditor, FillColourTwiceFlipsTheRuleSlotOneTurnsFillOff)
{
    select({ 1 });
    edit.ApplyColorToSelection(true);
    EXPECT_TRUE(list[1]->Filled);
    EXPECT_EQ(list[1]->FillColor, 0x00FF00u);
    EXPECT_FALSE(list[1]->WindingFill);
    edit.ApplyColorToSelection(true);
    EXPECT_TRUE(list[1]->WindingFill);
    tool.slot = 1;
    edit.ApplyColorToSelection(true);
    EXPECT_FALSE(list[1]->Filled);
    edit.ApplyColorToSelection(false);
    EXPECT_EQ(list[1]->LineColor, 0x00FF00u);
    // The two undos take back the line colour and then the switching off, which brings back the
    // fill and the colour 2 from SetUp.
    undo.Undo();
    undo.Undo();
    EXPECT_TRUE(list[1]->Filled);
    EXPECT_EQ(list[1]->LineColor, 2u);
}

TEST_F(VecObjectEditor, MoveSelectedAndSelectionBounds)
{
    select({ 0, 2 });
    edit.MoveSelected(5, -3);
    EXPECT_EQ(list[0]->Bounds, (TileRect { 15, 7, 55, 7 }));
    EXPECT_EQ(list[1]->Bounds, (TileRect { 10, 30, 50, 30 }));
    EXPECT_TRUE(list[0]->PatternSuspended);
    // The lines now span x 15 to 55 and y 7 to 47, and the bounds add 2 on each side.
    EXPECT_EQ(edit.GetSelectionBounds(), (TileRect { 13, 5, 57, 49 }));
    undo.Undo();
    EXPECT_EQ(list[0]->Points[0], QPointF(10, 10));
    EXPECT_EQ(list[2]->Points[3], QPointF(50, 50));
}

TEST_F(VecObjectEditor, FloatingPlacementIsClampedAndDiscardDropsTheCreateSteps)
{
    list.push_back(line({ 0, 0 }, { 40, 20 }));
    // A floating object is imitated by hand: appended at index 4, its creation recorded, then
    // selected and the flag set. The record comes after the append because it names that index in
    // the list.
    undo.Record(UndoCreate, 4, &list, 0, true);
    select({ 4 });
    state.FloatingActive = 1;
    const TileRect frame { 0, 0, 40, 20 };
    // The canvas is 200 x 100 and the frame 40 x 20, so x = -100 is held at 0 and y = 500 at 100 -
    // 20 = 80.
    edit.PlaceFloatingObjects(-100, 500, false, false, frame, 200, 100);
    EXPECT_EQ(list[4]->Bounds, (TileRect { 0, 80, 40, 100 }));
    EXPECT_FALSE(state.FloatingActive);

    list.push_back(line({ 0, 0 }, { 40, 20 }));
    // Taken before the create step is recorded, so an equal count afterwards means the discard
    // removed the step as well as the object.
    const int bundles = undo.BundleCount();
    undo.Record(UndoCreate, 5, &list, 0, true);
    select({ 5 });
    state.FloatingActive = 1;
    edit.DiscardFloatingObjects();
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(undo.BundleCount(), bundles);
    EXPECT_FALSE(state.FloatingActive);
}

TEST_F(VecObjectEditor, BadInputChangesNothing)
{
    TVecList empty;
    // It shares the undo with the fixture, so a step recorded for the empty list would show in the
    // count below.
    TVecObjectEditor none(empty, 0, &undo, state, groups, tool);
    none.SelectAll();
    none.ChangeOrder(true, false);
    none.DeleteSelected(true);
    none.MoveSelected(1, 1);
    none.GroupSelected();
    EXPECT_EQ(none.ObjectAt(0, 0), -1);
    EXPECT_EQ(undo.BundleCount(), 0);
    EXPECT_FALSE(edit.IsSelected(-1));
    EXPECT_FALSE(edit.IsSelected(99));
    edit.StoreSelectionSet(-1);
    edit.RecallSelectionSet(9);
    EXPECT_FALSE(DeleteObjects(empty, -1, false, -1));
    EXPECT_FALSE(DeleteObjects(list, -2, false, -1));
    EXPECT_FALSE(DeleteObjects(list, 4, false, -1));
    EXPECT_FALSE(DeleteObjects(list, 1, false, 5));
    EXPECT_EQ(list.size(), 4u);
    // Start and end are checked each, not their sum.
    EXPECT_TRUE(DeleteObjects(list, 2, false, 3));
    // The end is exclusive: 2 to 3 removes index 2 alone, the colour 3. The sum 5 exceeds the four
    // objects, so a check of the sum would have refused the call.
    EXPECT_EQ(order(), (std::vector<uint32_t> { 1, 2, 4 }));
}

TEST_F(VecObjectEditor, StyleFlagsAndListHelpers)
{
    list[1]->Filled = 1;
    list[1]->DashStyle = 5;
    list[1]->DashCount = 4;
    select({ 1 });
    const TStyleFlags flags = TVecObjectEditor::GetSelectionStyleFlags(list, true);
    for (int bit : { 1, 26, 33, 41, 44, 61, 71, 75 })
        EXPECT_TRUE(HasStyle(flags, bit)) << bit;
    for (int bit : { 2, 21, 31, 72, 73 })
        EXPECT_FALSE(HasStyle(flags, bit)) << bit;
    TVecList copies;
    EXPECT_TRUE(CopyObjects(copies, list, true, true, true));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->Selected);
    // Two objects leave the list and join the one copy: 1 + 2 = 3 in copies, 4 - 2 = 2 in list.
    EXPECT_TRUE(MoveObjects(copies, list, 2, 0, 0));
    EXPECT_EQ(copies.size(), 3u);
    EXPECT_EQ(list.size(), 2u);
    // Mirrored about x = 50, 10 to 20 becomes 80 to 90, and the result spans both. Mode 0 returns
    // the rectangle as it came.
    EXPECT_EQ(AddMirrorRect({ 10, 0, 20, 5 }, 1, 50, 0), (TileRect { 10, 0, 90, 5 }));
    EXPECT_EQ(AddMirrorRect({ 10, 0, 20, 5 }, 0, 50, 0), (TileRect { 10, 0, 20, 5 }));
}
