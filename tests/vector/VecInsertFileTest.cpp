// Objects inserted from a file as a floating selection: moved to the origin,
// mirrored, replacing a set still floating, and refused whole when the block
// is bad.
#include "VecTestSupport.h"

#include "platform/BinaryStream.h"
#include "vector/VecInsertFile.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

struct InsertTool : TVecToolValues {};

// One line already on layer 0, selected, and one on layer 9.
struct VecInsertFile : testing::Test {
    // The editor below is built from these members, so they must be declared before it: members
    // are constructed in the order of declaration and destroyed in reverse.
    TVecList list;
    VQVectorUndo undo;
    TVecDocumentState state;
    int32_t groups = 0;
    InsertTool tool;
    TVecObjectEditor edit { list, 0, &undo, state, groups, tool };

    void SetUp() override
    {
        list.push_back(line({ 5, 5 }, { 15, 5 }));
        list.back()->Selected = 1;
        list.push_back(line({ 5, 90 }, { 15, 90 }, 9));
    }
    // A block of two lines: A (110, 20)-(150, 20) width 2 and B (120, 40)-
    // (130, 60) width 3.5.
    static QByteArray styleBlock()
    {
        TVecList source;
        source.push_back(line({ 110, 20 }, { 150, 20 }));
        source.push_back(line({ 120, 40 }, { 130, 60 }));
        source.back()->LineWidth = 3.5;
        return block(source);
    }
    TMessageCode insert(const QByteArray& bytes, int mirrorWidth, bool toOrigin, bool mirror, TVecInsertedFrame& frame)
    {
        // The reader works on the caller's bytes. The first byte is taken off here, so
        // InsertObjectsFromFile starts at the second one; a block of a single byte leaves it
        // nothing to read.
        platform::BinaryReader in(bytes.constData(), bytes.size());
        in.u8();
        // The target names the same list, group counter and undo as the editor, so reading the
        // block and editing the selection act on one document.
        TVecBlockReadTarget target;
        target.List = &list;
        target.GroupCounter = &groups;
        target.Undo = &undo;
        return InsertObjectsFromFile(in, edit, target, state, mirrorWidth, toOrigin, mirror, frame);
    }
};

} // namespace

TEST_F(VecInsertFile, MovedToTheOriginAndMirroredAsAsked)
{
    // Together the lines span (110, 20)-(150, 60). Moving to the origin subtracts (110, 20), so
    // B's left edge goes from 120 to 10. Mirroring maps x to width - x: within 40, B's 10..20
    // becomes 20..30; within a given 200, its 120..130 becomes 70..80. Without the move the frame
    // keeps its inverted 50000 / 0 values.
    const struct {
        const char* name;
        bool toOrigin, mirror;
        int mirrorWidth;
        TileRect a, b;
        double bFirstX;
        TileRect frame;
        int margin, width;
    } rows[] = {
        { "as stored", false, false, 0, { 110, 20, 150, 20 }, { 120, 40, 130, 60 }, 120, { 50000, 50000, 0, 0 }, 0,
            0 },
        { "to the origin", true, false, 0, { 0, 0, 40, 0 }, { 10, 20, 20, 40 }, 10, { 110, 20, 150, 60 }, 3, 40 },
        { "to the origin, mirrored within its width", true, true, 0, { 0, 0, 40, 0 }, { 20, 20, 30, 40 }, 30,
            { 110, 20, 150, 60 }, 3, 40 },
        { "mirrored within the width given", false, true, 200, { 50, 20, 90, 20 }, { 70, 40, 80, 60 }, 80,
            { 50000, 50000, 0, 0 }, 0, 200 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once for this test. Later rows need the two starting
        // lines afresh, and without the clear they would pile up and shift the indices checked
        // below.
        list.clear();
        SetUp();
        state = TVecDocumentState {};
        TVecInsertedFrame frame;
        ASSERT_EQ(insert(styleBlock(), row.mirrorWidth, row.toOrigin, row.mirror, frame), NoError);
        // Two lines from SetUp plus two from the block; the inserted ones stand at 2 and 3.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_FALSE(list[0]->Selected) << "what was selected is deselected";
        EXPECT_TRUE(list[2]->Selected && list[3]->Selected);
        EXPECT_TRUE(state.FloatingActive && state.HasSelection);
        EXPECT_EQ(list[2]->Bounds, row.a);
        EXPECT_EQ(list[3]->Bounds, row.b);
        // Bounds alone can't show that a line was turned round. B starts at its left end, so after
        // mirroring its first point must be at the right edge: 30 for bounds 20..30.
        EXPECT_EQ(list[3]->Points[0].x(), row.bFirstX);
        EXPECT_EQ(frame.Frame, row.frame);
        EXPECT_EQ(frame.Margin, row.margin);
        EXPECT_EQ(frame.MirrorWidth, row.width);
        // One undo step takes the insert back.
        undo.Undo();
        EXPECT_EQ(list.size(), 2u);
    }
}

TEST_F(VecInsertFile, ASetStillFloatingIsDroppedWithItsCreateSteps)
{
    TVecInsertedFrame frame;
    ASSERT_EQ(insert(styleBlock(), 0, true, false, frame), NoError);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(undo.BundleCount(), 1);
    // The second insert comes while the first set still floats. Adding without dropping would give
    // 6 objects and 2 bundles instead of 4 and 1.
    ASSERT_EQ(insert(styleBlock(), 0, true, false, frame), NoError);
    EXPECT_EQ(list.size(), 4u) << "the first set is gone, the second floats";
    EXPECT_EQ(undo.BundleCount(), 1);
    EXPECT_TRUE(list[2]->Selected && list[3]->Selected);
    undo.Undo();
    EXPECT_EQ(list.size(), 2u);
    // With the second insert undone, nothing older is left to undo: the first set's create step
    // went away together with its objects.
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(VecInsertFile, ABadBlockLeavesNothingFloating)
{
    const QByteArray good = styleBlock();
    // One block is cut 7 bytes before its end, one after 3 bytes, and one holds a single byte, so
    // the read fails at different depths.
    for (const QByteArray& bad : { good.left(good.size() - 7), good.left(3), QByteArray(1, '\x01') }) {
        TVecInsertedFrame frame;
        EXPECT_EQ(insert(bad, 0, true, true, frame), ErrReadFile);
        // The count stays at the two lines of SetUp even where the cut comes late in the block, so
        // no object read before the failure may stay in the list.
        EXPECT_EQ(list.size(), 2u);
        EXPECT_FALSE(state.FloatingActive || state.HasSelection);
        EXPECT_EQ(undo.BundleCount(), 0);
    }
}

// Mirrored, a text keeps its face and moves whole to the mirrored place of
// its box: its box points, origin and centre go with its bounds.
TEST_F(VecInsertFile, AMirroredTextMovesWithItsBox)
{
    TVecList source;
    source.push_back(line({ 100, 20 }, { 200, 20 }));
    source.push_back(vectest::text({ u"Weft" }));
    for (bool mirror : { false, true }) {
        SCOPED_TRACE(mirror ? "mirrored" : "plain");
        // The starting lines are removed too, which puts the inserted line at index 0 and the text
        // at index 1.
        list.clear();
        state = TVecDocumentState {};
        TVecInsertedFrame frame;
        ASSERT_EQ(insert(block(source), 0, true, mirror, frame), NoError);
        ASSERT_EQ(list.size(), 2u);
        const TVecData& path = *list[0];
        const TVecData& text = *list[1];
        const TileRect& b = text.Bounds;
        EXPECT_EQ(b.right - b.left, 50);
        EXPECT_EQ(text.TextOrigin, QPoint(b.left, b.top));
        // Point 0 is the top left corner and point 2 the bottom right one in both passes.
        // Reflecting the points one by one would put point 0 on the right side, so this shows the
        // box was shifted rather than flipped.
        EXPECT_EQ(text.Points[0], QPointF(b.left, b.top));
        EXPECT_EQ(text.Points[2], QPointF(b.right, b.bottom));
        EXPECT_EQ(text.TextCentre, QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
        // The text lay left of the line's middle; mirrored, right of it.
        const double middle = (path.Points.front().x() + path.Points.back().x()) / 2;
        // One check serves both passes: the plain text must end left of the middle, the mirrored
        // one must not. The middle is the mean of the line's two ends, so it does not matter which
        // end comes first after mirroring.
        EXPECT_EQ(b.right < middle, !mirror);
    }
}
