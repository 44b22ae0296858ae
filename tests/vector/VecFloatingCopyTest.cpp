// Floating copies: relative placement, flips, new groups for grouped
// sources, one undo step.
#include "VecTestSupport.h"

#include "vector/VecFloatingCopy.h"
#include "imaging/SarvikBitmap.h"
#include "vector/RichTextLayout.h"
#include "vector/VecObjectEditor.h"
#include "vector/WordList.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

// The copies are placed relative to the top left corner of the selection's box, here (50, 60) to
// (150, 100). A flip mirrors within that box, so x becomes 150 - x and y becomes 100 - y.
TEST(VecFloatingCopy, CopiesSitRelativeToTheSelectionAndFlipAboutIt)
{
    const struct {
        // Bit 1 mirrors left to right and bit 2 top to bottom, so 3 does both. The left line's
        // start (50, 60) then lands on (100, 40).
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
        // Copies are appended behind the sources in the same order, so the copy of list[i] is
        // list[2 + i].
        ASSERT_EQ(list.size(), 4u);
        // The selection passes from the sources to the copies, so that what follows acts on the
        // floating ones.
        EXPECT_FALSE(list[0]->Selected);
        EXPECT_TRUE(list[2]->Selected && list[3]->Selected);
        EXPECT_EQ(list[2]->Points.front(), c.firstOfLeftLine);
        // The frame is relative to the copies' own origin, hence it starts at zero and has the
        // size of the selection.
        EXPECT_EQ(frame, (TileRect { 0, 0, 100, 40 }));
        // Both copies belong to one undo step, so a single call removes them together.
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
        // The box is mirrored as a whole and the text inside isn't. Flip 1 takes the left edge
        // from 110 - 60 = 50, flip 2 takes the top from 40 - 30 = 10.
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
        // A text along a path, inside the selection's span.
        list.push_back(curve({ { 20, 20 }, { 30, 15 }, { 40, 15 }, { 50, 20 } }));
        list.push_back(text({ u"cd" }, list[2].get()));
        for (auto& o : list)
            o->Selected = 1;
        TileRect frame;
        ASSERT_TRUE(MakeFloatingCopy(list, 0, &undo, groups, c.flip, frame));
        // The text on the path is copied together with its path, so four sources give eight
        // objects.
        ASSERT_EQ(list.size(), 8u);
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
        // The centre lies half a box further in: the box is 50 wide and 20 high.
        EXPECT_EQ(copy.TextCentre, QPoint(c.box.left + 25, c.box.top + 10));
        EXPECT_TRUE(copy.Selected && list[5]->Selected && list[6]->Selected);
        EXPECT_FALSE(list[0]->Selected || list[2]->Selected || list[3]->Selected);
        undo.Undo();
        EXPECT_EQ(list.size(), 4u);
    }
}

TEST(VecFloatingCopy, GroupedCopiesFormNewGroups)
{
    TVecList list;
    // The counter is passed by reference. It holds the highest group code in use, and new groups
    // are numbered above it.
    int32_t groups = 30000;
    for (int i = 0; i < 4; ++i) {
        list.push_back(line({ 10.0 * i, 0 }, { 10.0 * i, 20 }));
        list.back()->Selected = 1;
    }
    // A group code is the group number times 10000 plus the quick sets, so 20003 and 20000 are the
    // same group and their copies must stay together.
    list[0]->GroupCode = 20000 + 3;  // group 2 with quick sets
    list[1]->GroupCode = 20000;
    list[3]->GroupCode = 10000;
    TileRect frame;
    // The undo list may be null. The copies are then made without a step to take them back.
    ASSERT_TRUE(MakeFloatingCopy(list, 0, nullptr, groups, 0, frame));
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[4]->GroupCode, list[5]->GroupCode);
    EXPECT_NE(GroupOf(list[4]->GroupCode), 2);
    EXPECT_NE(GroupOf(list[4]->GroupCode), 0);
    // A source without a group gives a copy without one.
    EXPECT_EQ(list[6]->GroupCode, 0);
    EXPECT_NE(GroupOf(list[7]->GroupCode), GroupOf(list[4]->GroupCode));
    EXPECT_GT(GroupOf(list[7]->GroupCode), 3);
    // The counter goes up by three steps although the copies form two new groups, so don't expect
    // one step for each new group.
    EXPECT_EQ(groups, 30000 + 3 * GroupStep);
    // Nothing selected: nothing made.
    for (auto& o : list)
        o->Selected = 0;
    EXPECT_FALSE(MakeFloatingCopy(list, 0, nullptr, groups, 0, frame));
    EXPECT_EQ(list.size(), 8u);
}

// Unlike a copy, a move shifts the selected objects themselves: the list keeps its size and order,
// and unselected objects stay where they are.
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
    QPoint origin;
    ASSERT_TRUE(MakeFloatingMove(list, 0, &undo, frame, origin));
    // The origin is the top left corner of the selection before the move. It is subtracted from
    // every selected object, so (50, 60) becomes (40, 50).
    EXPECT_EQ(origin, QPoint(10, 10));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->Points.front(), QPointF(40, 50));  // the text's box starts at (10, 10)
    EXPECT_EQ(list[1]->Points.back(), QPointF(140, 60));
    EXPECT_EQ(list[2]->TextOrigin, QPoint(0, 0));
    EXPECT_EQ(list[3]->Points.front(), QPointF(0, 0));
    // The highest control point goes from y = 40 to 30, and three lines of 20 are added above it.
    // The frame therefore starts at -30 and not at zero.
    EXPECT_EQ(frame.top, 30 - 60);  // the path grows by three text lines
    ASSERT_EQ(undo.BundleCount(), 1);
    // One bundle holds a step for each moved object. Texts need their own kind of step, so the
    // third differs from the second.
    const auto& steps = undo.Bundle(0)->UndoSteps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1]->Data->Action, UndoModify);
    EXPECT_EQ(steps[2]->Data->Action, UndoTextModify);
    undo.Undo();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->Points.front(), QPointF(50, 60));
    EXPECT_EQ(list[1]->Points.back(), QPointF(150, 70));
    EXPECT_EQ(list[2]->TextOrigin, QPoint(10, 10));
    // After the undo the text must again follow the path in the list, not some copy of it left
    // from the undo step.
    EXPECT_EQ(list[2]->Words->Path, list[1].get());

    list[0]->Selected = list[1]->Selected = list[2]->Selected = 0;
    EXPECT_FALSE(MakeFloatingMove(list, 0, &undo, frame, origin));
}

namespace {

// The path (20, 80) .. (120, 80) carrying "abc", and a line beside it.
TVecList floatCopyPathWithText()
{
    TVecList list;
    list.push_back(line({ 20, 80 }, { 120, 80 }));
    list.push_back(text({ u"abc" }, list[0].get()));
    list.push_back(line({ 140, 60 }, { 140, 100 }));
    // The glyphs get their places on the path here. Without the layout there would be no source
    // positions to compare the copy with.
    LayoutTextOnPath(*list[1]);
    return list;
}

} // namespace

// A path and its text are copied as a pair, whichever of the two is selected. A copy of the text
// alone would still hang on the source path.
TEST(VecFloatingCopy, APathCarryingATextIsCopiedWithTheTextAlongTheCopy)
{
    // Copy, the reverse-copy button and the popup's Reverse Copy, each with
    // the path or its text selected.
    const struct {
        const char* what;
        int flip;  // -1: ReverseCopySelected
        bool textSelected;
        // The first glyph stands 4 from the path's start. The selection is 120 wide, so the
        // mirrored path starts at 120 and the glyph stands at 116. The popup measures from a box
        // grown around the pen, which adds another 4.
        double firstGlyphX;  // relative to the copies' origin
    } cases[] = {
        { "copy, path selected", 0, false, 4 },
        { "copy, text selected", 0, true, 4 },
        { "reverse copy button", 1, false, 116 },
        { "reverse copy popup", -1, false, 120 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVecList list = floatCopyPathWithText();
        VQVectorUndo undo;
        int32_t groups = 0;
        (c.textSelected ? list[1] : list[0])->Selected = 1;
        // The extra line widens the selection to x = 140, so a mirrored path doesn't simply fall
        // back on its own span.
        list[2]->Selected = 1;
        TileRect frame;
        int32_t margin = 0;
        ASSERT_TRUE(c.flip < 0 ? ReverseCopySelected(list, 0, &undo, groups, frame, margin)
                               : MakeFloatingCopy(list, 0, &undo, groups, c.flip, frame));
        // Three copies from two selected objects: the partner of the selected path or text comes
        // along.
        ASSERT_EQ(list.size(), 6u);
        const TVecData& path = *list[3];
        const TVecData& copy = *list[4];
        ASSERT_EQ(path.Kind, VecPolyLine);
        ASSERT_EQ(copy.Kind, VecPathText);
        ASSERT_TRUE(copy.Words);
        EXPECT_EQ(copy.Words->Path, &path) << "the copy follows the copied path, a member of the list";
        EXPECT_EQ(path.PathOwner, &copy);
        // The list owns the copied path. If the text held it in OwnedPath as well, the path would
        // have two owners.
        EXPECT_FALSE(copy.Words->OwnedPath);
        EXPECT_EQ(list[0]->PathOwner, list[1].get());
        EXPECT_EQ(copy.Words->CharCount(), 3);
        // The glyphs stand on the copied path, not on the source.
        const GlyphRecord& first = *copy.Words->GetChar(0);
        EXPECT_TRUE(first.OnPath);
        EXPECT_NEAR(first.PathY, path.Points[0].y(), 0.5);
        EXPECT_NEAR(first.PathX, c.firstGlyphX, 1.0);
        // The path's copy is selected even where just the text was selected in the source.
        EXPECT_TRUE(path.Selected);
        EXPECT_FALSE(list[0]->Selected || list[1]->Selected);
        // One undo takes the path, its text and the line copy back; redo
        // puts the pair back linked.
        undo.Undo();
        // path and copy refer to objects that the undo took out of the list, so the checks from
        // here on go through the list again.
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0]->PathOwner, list[1].get());
        undo.Redo();
        ASSERT_EQ(list.size(), 6u);
        EXPECT_EQ(list[3]->PathOwner, list[4].get());
        EXPECT_EQ(list[4]->Words->Path, list[3].get());
    }
}

TEST(VecFloatingCopy, ReverseCopyMirrorsPathsAndTurnsMotifsAndPatterns)
{
    TVecList list;
    VQVectorUndo undo;
    int32_t groups = 20000;
    // A motif path with an arrow-like child pointing down, a patterned
    // square, a straight text (left behind) and an unselected line.
    list.push_back(line({ 10, 10 }, { 50, 10 }));
    list.back()->LineWidth = 1;
    // The child isn't symmetric from top to bottom, so a turned motif can be told from an unturned
    // one.
    list.back()->Children.push_back(curve({ { 0, 0 }, { 0, 0 }, { 4, 10 }, { 4, 10 } }));
    list.back()->MotifPath = 1;
    list.back()->GroupCode = 10000 + 5;
    // Control points that coincide with the segment ends make the sides straight, so the box of
    // the points is the box of the outline.
    list.push_back(curve({ { 60, 10 }, { 60, 10 }, { 90, 10 }, { 90, 10 }, { 90, 10 }, { 90, 40 }, { 90, 40 } }));
    list.back()->LineWidth = 1;
    list.back()->HasPattern = 1;
    list.back()->PatternAngle = 30;
    list.back()->PatternTile = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(list.back()->PatternTile->Create(2, 1, nullptr, 24));
    // Two pixels of three bytes, 1 2 3 and 4 5 6. Mirroring must swap whole pixels and keep the
    // byte order inside each: 4 5 6 1 2 3.
    for (int i = 0; i < 6; ++i)
        list.back()->PatternTile->KitHandle.row(0)[i] = uint8_t(i + 1);
    list.push_back(text({ u"ab" }));
    list.push_back(line({ 0, 100 }, { 10, 100 }));
    for (size_t i = 0; i < 3; ++i)
        list[i]->Selected = 1;
    TileRect frame;
    int32_t margin = 0;
    ASSERT_TRUE(ReverseCopySelected(list, 0, &undo, groups, frame, margin));
    ASSERT_EQ(list.size(), 6u) << "the straight text is not copied";
    // The paths' box (10, 10, 90, 40) grown by twice the pen: (8, 8, 92, 42).
    EXPECT_EQ(frame, (TileRect { 0, 0, 84, 34 }));
    EXPECT_EQ(margin, 1);
    const TVecData& motif = *list[4];
    const TVecData& patterned = *list[5];
    // x' = 2 * 50 - x - 8, y' = y - 8.
    EXPECT_EQ(motif.Points.front(), QPointF(82, 2));
    EXPECT_EQ(motif.Points.back(), QPointF(42, 2));
    EXPECT_EQ(patterned.Points.back(), QPointF(2, 32));
    ASSERT_EQ(motif.Children.size(), 1u);
    // Within the motif y becomes 10 - y while x stays, because the mirrored path already runs the
    // other way.
    EXPECT_EQ(motif.Children[0]->Points.front(), QPointF(0, 10)) << "the motif turns top to bottom";
    EXPECT_EQ(motif.Children[0]->Points.back(), QPointF(4, 0));
    EXPECT_EQ(list[0]->Children[0]->Points.front(), QPointF(0, 0)) << "the source's motif stays";
    // Mirroring reverses the sense of the angle: 360 - 30 = 330.
    EXPECT_EQ(patterned.PatternAngle, 330);
    EXPECT_EQ(patterned.PatternTile->KitHandle.row(0)[0], 4) << "the tile is mirrored";
    EXPECT_EQ(patterned.PatternTile->KitHandle.row(0)[3], 1);
    EXPECT_EQ(list[1]->PatternAngle, 30);
    // The copy needs a tile of its own. Mirroring a shared one would change the source's pattern
    // too.
    EXPECT_EQ(list[1]->PatternTile->KitHandle.row(0)[0], 1);
    EXPECT_EQ(GroupOf(motif.GroupCode), 3) << "a new group above the counter, no quick sets";
    EXPECT_EQ(SetsOf(motif.GroupCode), 0);
    EXPECT_TRUE(motif.Selected && patterned.Selected);
    EXPECT_FALSE(list[0]->Selected || list[1]->Selected || list[2]->Selected);
    undo.Undo();
    EXPECT_EQ(list.size(), 4u);
    // Nothing but a text selected: nothing to reverse.
    list[2]->Selected = 1;
    EXPECT_FALSE(ReverseCopySelected(list, 0, &undo, groups, frame, margin));
    EXPECT_EQ(list.size(), 4u);
}
