// The vector undo: bundles, floors, redo made at the first undo, and the
// steps of each kind applied to a real object list.
#include "VecTestSupport.h"

#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// A list of n poly-lines; line i starts at (i, 0), so its first x names it.
TVecList numbered(int n)
{
    TVecList list;
    for (int i = 0; i < n; ++i)
        list.push_back(line({ double(i), 0 }, { double(i), 10 }));
    return list;
}

std::vector<int> names(const TVecList& list)
{
    std::vector<int> out;
    // A text on a path gives -1, which no line from numbered() can give, and its Points are not
    // read.
    for (const auto& object : list)
        out.push_back(object->Kind == VecPathText ? -1 : int(object->Points[0].x()));
    return out;
}

// Records n one-step bundles of no kind.
void bundles(VQVectorUndo& undo, TVecList& list, int n)
{
    // The last argument, true, opens a new bundle for each record; false would join the step to
    // the bundle before.
    for (int i = 0; i < n; ++i)
        undo.Record(UndoNothing, 0, &list, 0, true);
}

// Notes what the undo asks of its host, so that a test can check it afterwards. The caret is fixed
// at 4, and edited starts at (-1, -1), which stands for no call yet.
struct TextHost : TVectorUndoHost {
    int32_t CaretIndex() override { return 4; }
    void EditText(int32_t index, int32_t caret) override { edited = { index, caret }; }
    void SetTextEditing(bool on) override { editing = on; }
    void LayoutTextOnPath(TVecData&) override { ++layouts; }
    std::pair<int32_t, int32_t> edited { -1, -1 };
    bool editing = false;
    int layouts = 0;
};

} // namespace

TEST(VectorUndo, EmptyStackAndNewestBundleDoNothing)
{
    TVecList list = numbered(2);
    VQVectorUndo undo;
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1 }));
    // A delete is recorded before the object leaves the list, while index 1 still names it. A
    // create is recorded after the object is added.
    undo.Record(UndoDelete, 1, &list, 0, true);
    list.pop_back();
    EXPECT_FALSE(undo.CanRedo());
    // Nothing has been undone, so there is no step to redo and the list keeps its one remaining
    // line.
    undo.Redo();
    EXPECT_EQ(list.size(), 1u);
}

TEST(VectorUndo, FloorHoldsUntilTheNextBundle)
{
    TVecList list;
    VQVectorUndo undo;
    bundles(undo, list, 5);
    undo.Undo();  // current 3
    undo.Redo();  // current 4
    // All five bundles stay in the stack, but none can be undone until another is recorded.
    undo.SetSavedIndex(-2);
    EXPECT_EQ(undo.BundleCount(), 5);
    EXPECT_FALSE(undo.CanUndo());
    bundles(undo, list, 1);
    EXPECT_TRUE(undo.CanUndo());
}

// A repeat holds the bundles made before it out of reach and frees its own
// at the end; a step that continues a bundle joins none across the start.
TEST(VectorUndo, ARepeatHoldsTheEarlierBundlesAndFreesItsOwnAtTheEnd)
{
    TVecList list;
    VQVectorUndo undo;
    bundles(undo, list, 3);
    undo.BeginRepeat();
    // Passing false would normally add the step to bundle 2. The start of the repeat prevents
    // that, so bundle 2 still has its single step.
    undo.Record(UndoNothing, 0, &list, 0, false);
    EXPECT_EQ(undo.Bundle(2)->UndoSteps.size(), 1u);
    undo.DropToRepeatEnd();

    // Three bundles are left here. Undoing one leaves bundle 2 waiting for redo, and BeginRepeat
    // then discards it, which gives a count of 2.
    undo.Undo();
    undo.BeginRepeat();
    EXPECT_EQ(undo.BundleCount(), 2) << "the bundle to redo goes";
    EXPECT_FALSE(undo.CanRedo());

    // These become bundles 2 and 3. After both are undone, bundle 1 is current but belongs to the
    // time before the repeat, so CanUndo is false.
    bundles(undo, list, 2);
    undo.Undo();
    undo.Undo();
    EXPECT_FALSE(undo.CanUndo());
    // Leaves bundle 2 applied and bundle 3 undone, so the end of the repeat has one of each to
    // free.
    undo.Redo();
    undo.DropToRepeatEnd();
    EXPECT_EQ(undo.BundleCount(), 2);
    EXPECT_EQ(undo.Current(), 1);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_TRUE(undo.CanUndo());
}

// A floor raised inside the repeat (a mirror edit kept) still bars the
// earlier bundles after it, and the next bundle is in reach.
TEST(VectorUndo, AFloorRaisedInsideARepeatLetsTheNextBundleBeUndone)
{
    TVecList list;
    VQVectorUndo undo;
    bundles(undo, list, 2);
    undo.BeginRepeat();
    bundles(undo, list, 2);
    undo.SetSavedIndex(-2);
    undo.DropToRepeatEnd();
    EXPECT_FALSE(undo.CanUndo());
    // The floor bars only what was there when it was raised; this later bundle can be undone.
    bundles(undo, list, 1);
    EXPECT_TRUE(undo.CanUndo());
}

TEST(VectorUndo, RecordingAfterUndosDropsTheUndoneBundles)
{
    TVecList list;
    VQVectorUndo undo;
    bundles(undo, list, 5);
    undo.Undo();
    undo.Undo();
    // Of five bundles two are undone, so three stay and this one becomes index 3, for a count of
    // 4. The 7 only marks the step, as the list is empty.
    undo.Record(UndoNothing, 7, &list, 0, true);
    ASSERT_EQ(undo.BundleCount(), 4);
    EXPECT_EQ(undo.Bundle(3)->UndoSteps[0]->Data->ObjectIndex, 7);
    EXPECT_FALSE(undo.CanRedo());
}

TEST(VectorUndo, PasteOfThreeUndoesNewestFirstAndRedoesInOrder)
{
    TVecList list = numbered(2);
    VQVectorUndo undo;
    for (int i = 0; i < 3; ++i) {
        list.push_back(line({ double(10 + i), 0 }, { 0, 0 }));
        // Only the first record opens a bundle, so one Undo takes back all three lines. Their
        // indices are 2, 3 and 4: removing 4 first keeps the lower ones valid, and redo has to
        // insert from 2 upwards for the same reason.
        undo.Record(UndoCreate, int32_t(list.size()) - 1, &list, 0, i == 0);
    }
    undo.Undo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1 }));
    undo.Redo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 10, 11, 12 }));
    // The redo steps are kept: a second cycle gives the same.
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 10, 11, 12 }));
}

TEST(VectorUndo, OrderStepMovesBackAndDeselects)
{
    TVecList list = numbered(6);
    VQVectorUndo undo;
    // Recorded before the move, while the object is still at index 2.
    undo.Record(UndoOrderForward, 2, &list, 0, true);  // 0: to the top
    auto moved = std::move(list[2]);
    list.erase(list.begin() + 2);
    list.push_back(std::move(moved));
    // Everything is selected first, so that the deselection done by the undo can be seen.
    for (auto& object : list)
        object->Selected = 1;
    list[0]->LayerKey = 9;  // on another layer: keeps its selection

    undo.Undo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->Selected, list[i]->LayerKey == 9) << i;
    undo.Redo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 3, 4, 5, 2 }));
}

TEST(VectorUndo, TextOnAPathGoesAndComesWithItsPath)
{
    TVecList list = numbered(2);
    TextHost host;
    VQVectorUndo undo(&host);
    list.push_back(line({ 50, 0 }, { 300, 0 }));
    list.push_back(text({ u"ab" }, list[2].get()));
    host.editing = true;
    undo.Record(UndoTextCreate, 3, &list, 0, true);
    // The single step for the text at 3 also notes its path at 2, so one undo removes both
    // objects.
    EXPECT_EQ(undo.Bundle(0)->UndoSteps[0]->Data->PathIndex, 2);

    undo.Undo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1 }));
    EXPECT_FALSE(host.editing);
    undo.Redo();
    ASSERT_EQ(names(list), (std::vector<int> { 0, 1, 50, -1 }));
    // After a redo the text must point at the path the list now holds, and that path back at the
    // text. OwnedPath is null because the list owns the path.
    EXPECT_EQ(list[3]->Words->Path, list[2].get());
    EXPECT_EQ(list[2]->PathOwner, list[3].get());
    EXPECT_EQ(list[3]->Words->OwnedPath, nullptr);
    EXPECT_GE(host.layouts, 1);
}

TEST(VectorUndo, ModifyOfATextKeepsItOnTheListsPath)
{
    TVecList list;
    TextHost host;
    VQVectorUndo undo(&host);
    list.push_back(line({ 50, 0 }, { 300, 0 }));
    list.push_back(text({ u"ab" }, list[0].get()));
    // The step has to be recorded while the text still has both characters, since the undo
    // restores that state.
    undo.Record(UndoTextModify, 1, &list, 0, true);
    list[1]->Words->DeleteChar(0);
    undo.Undo();
    EXPECT_EQ(list[1]->Words->CharCount(), 2);
    EXPECT_EQ(list[1]->Words->Path, list[0].get());
    EXPECT_EQ(list[0]->PathOwner, list[1].get());
    // Index 1 is the text, and 4 is the caret that TextHost reports.
    EXPECT_EQ(host.edited, std::make_pair(1, 4));
    EXPECT_TRUE(host.editing);
}

TEST(VectorUndo, DropUndoDataTakesWholeBundlesFirst)
{
    TVecList list = numbered(1);
    VQVectorUndo undo;
    for (int b = 0; b < 2; ++b) {
        undo.Record(UndoModify, 0, &list, 0, true);
        undo.Record(UndoModify, 0, &list, 0, false);
    }
    // There are two bundles of two steps. The first goes whole, which makes two, and the third
    // step comes out of the second bundle, leaving one bundle with one step.
    undo.DropUndoData(3);
    ASSERT_EQ(undo.BundleCount(), 1);
    EXPECT_EQ(undo.Bundle(0)->UndoSteps.size(), 1u);
    EXPECT_EQ(undo.Current(), 0);
}

TEST(VectorUndo, KindsThatRecordNothingStillOpenTheirBundle)
{
    TVecList list = numbered(3);
    VQVectorUndo undo;
    bundles(undo, list, 2);
    undo.Undo();
    // Kind 11 adds no step, yet it drops the undone bundle and opens a new one in its place. The
    // delete that follows passes false and joins it, so the count stays 2 and the bundle holds one
    // step.
    undo.Record(11, 0, &list, 0, true);
    undo.Record(UndoDelete, 2, &list, 0, false);
    list.pop_back();
    ASSERT_EQ(undo.BundleCount(), 2);
    EXPECT_EQ(undo.Bundle(1)->UndoSteps.size(), 1u);
    undo.Undo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 2 }));

    // A bundle without steps changes nothing.
    undo.Record(11, 0, &list, 0, true);
    undo.Undo();
    EXPECT_EQ(names(list), (std::vector<int> { 0, 1, 2 }));
}
