// The free transform on a real canvas: copy and move each one history step,
// protected colours kept, Gauze's odd cells, a frame larger than the image,
// and a failure after the step was recorded that leaves nothing behind.
#include "SelectionDocument.h"

#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "imaging/Undo.h"
#include "selection/CtrlTFunc.h"

#include <gtest/gtest.h>

#include <QScopedValueRollback>
#include <vector>

namespace {

// Runs the transform tool against a small painted document: a test selects a 10 x 6 or similar
// block, opens the tool, moves its frame and sends Enter, then compares pixels, work area bounds,
// undo count and messages with the state before. The fixture supplies document, tool and a pixel
// snapshot at 8 and 24 bits; tests tied to palette indices build their own 8-bit document. The
// work area has to be set before the tool opens, since the frame starts from it, and the tool is
// normally closed before its document goes.
constexpr int EnterKey = 13;

class FreeTransformCanvasTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        doc = std::make_unique<selectiontest::Document>(GetParam(), 80, 60);
        // Pixels vacated by a move are compared with this value: palette index 1 at 8 bits, the
        // form's own background colour at 24 bits.
        background = GetParam() == 8 ? 1u : doc->Form->BackgroundColorFor(24);
        // A 10 x 6 block at (20, 30) whose pixels all differ, background
        // everywhere else.
        doc->Paint([this](int32_t x, int32_t y) -> uint32_t {
            // At 8 bits the indices run from 10 at (20, 30) to 10 + 50 + 9 = 69 at (29, 35), clear
            // of background 1. At 24 bits the coordinates sit in the low two bytes, so (20, 30)
            // holds 0x401E14 and a misplaced pixel tells where it came from.
            if (x >= 20 && x < 30 && y >= 30 && y < 36)
                return GetParam() == 8 ? uint32_t(10 + (y - 30) * 10 + (x - 20)) : uint32_t((y << 8) | x | 0x400000);
            return background;
        });
        doc->Area().SetRect(QRect(20, 30, 10, 6));
        doc->Form->Undo->SetDepth(10);
        // was() reads this snapshot with 80 values to a row, so (20, 30) is entry 30 * 80 + 20 =
        // 2420. A test that repaints the document must take it again.
        original = pixels();
    }
    void TearDown() override
    {
        // The tool is null here if a test never opened it or has already reset it.
        if (tool)
            tool->CloseTool(true);
        tool.reset();
        doc.reset();
    }
    TCtrlTFunc& open()
    {
        tool = std::make_unique<TCtrlTFunc>(nullptr);
        tool->InitForm(0);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns a reference.
        EXPECT_EQ(tool->OperationState(), 1);
        return *tool;
    }
    // The frame moved by (dx, dy) as a drag inside it does.
    void shift(int dx, int dy)
    {
        // Drag measures from a copy of the frame as it stands, so a second shift would add to the
        // first. (25, 33) is the centre of the block.
        const TFreeTransformFrame start = tool->Frame;
        tool->Frame.Drag(start, fhInside, fdFree, 25, 33, dx, dy);
    }
    uint32_t at(int32_t x, int32_t y) { return doc->ValueAt(x, y); }
    std::vector<uint32_t> pixels() { return doc->Values(); }
    uint32_t was(int32_t x, int32_t y) const { return original[size_t(y) * 80 + size_t(x)]; }

    std::unique_ptr<selectiontest::Document> doc;
    std::unique_ptr<TCtrlTFunc> tool;
    uint32_t background = 1;
    std::vector<uint32_t> original;
};

TEST_P(FreeTransformCanvasTest, CopyKeepsTheSourceAndMoveTakesTheWorkAreaInOneStep)
{
    // Both passes share one document, so the move pass depends on the copy pass having put pixels,
    // area and history back.
    for (const bool move : { false, true }) {
        TCtrlTFunc& t = open();
        t.SetMode(move ? 10 : 9);
        // The block lands at (50, 40) - (59, 45), clear of its source, so source and target can be
        // checked independently in one loop.
        shift(30, 10);
        const int32_t steps = doc->Form->Undo->Count();
        t.MainImageKeyDown(EnterKey, {});
        EXPECT_EQ(doc->Form->Undo->Count(), steps + 1) << "move " << move;
        for (int32_t y = 30; y < 36; ++y)
            for (int32_t x = 20; x < 30; ++x) {
                ASSERT_EQ(at(x + 30, y + 10), was(x, y)) << x << "," << y << " move " << move;
                ASSERT_EQ(at(x, y), move ? background : was(x, y)) << x << "," << y << " move " << move;
            }
        // A copy leaves the work area on the source; a move carries it along to the target.
        EXPECT_EQ(doc->Area().Bounds, move ? QRect(50, 40, 10, 6) : QRect(20, 30, 10, 6));
        tool->CloseTool(true);
        tool.reset();
        ASSERT_TRUE(doc->Form->Undo->Undo(false));
        EXPECT_EQ(pixels(), original) << "move " << move;
        EXPECT_EQ(doc->Area().Bounds, QRect(20, 30, 10, 6));
        doc->Form->Undo->DropNewest();
    }
}

TEST_P(FreeTransformCanvasTest, AFrameLargerThanTheImageOnlyInforms)
{
    selectiontest::Messages messages;
    TCtrlTFunc& t = open();
    // Both drags start from this same frame, so the second replaces the first instead of adding to
    // it: the width ends at 10 + 80 = 90, not 150.
    const TFreeTransformFrame start = t.Frame;
    t.Frame.Drag(start, 2, fdScale, 30, 36, 60, 0);  // 70 wide on an 80-wide image: fits
    t.Frame.Drag(start, 2, fdScale, 30, 36, 80, 0);  // 90 wide: does not
    const int32_t steps = doc->Form->Undo->Count();
    t.MainImageKeyDown(EnterKey, {});
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Information"));
    EXPECT_FALSE(messages.Shown[0].Text.isEmpty());
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(t.OperationState(), 1) << "the tool stays open";
}

TEST_P(FreeTransformCanvasTest, AFailureAfterTheStepLeavesPixelsAreaAndHistoryAsBefore)
{
    selectiontest::Messages messages;
    TCtrlTFunc& t = open();
    t.SetMode(10);
    shift(30, 10);
    // The hook forces the failure. Move mode and the shift are set first so that source, target
    // and work area would all have changed had the commit gone through.
    t.CommitFault = [] { return true; };
    const int32_t steps = doc->Form->Undo->Count();
    t.MainImageKeyDown(EnterKey, {});
    EXPECT_EQ(messages.Shown.size(), 1u);
    // An undo alone could leave the step available for redo; the old count shows that the recorded
    // step was removed as well.
    EXPECT_EQ(doc->Form->Undo->Count(), steps) << "nothing to redo";
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(doc->Area().Bounds, QRect(20, 30, 10, 6));
}

TEST_P(FreeTransformCanvasTest, ATooThinSelectionIsRefusedSilently)
{
    selectiontest::Messages messages;
    // Sixty wide but one pixel high, so thinness is the sole ground for refusal. Unlike the
    // oversized frame, this case must show no message.
    doc->Area().SetRect(QRect(10, 30, 60, 1));
    TCtrlTFunc& t = open();
    shift(5, 5);
    t.MainImageKeyDown(EnterKey, {});
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(pixels(), original);
}

TEST(FreeTransformCanvas8Test, ProtectedColoursStayAndGauzeWritesOddCellsOverDrawing)
{
    selectiontest::Document doc(8, 80, 60);
    // The block of index 7 at (20, 30); the target (50, 40) holds index 5
    // (protected) in its left half and index 6 in its right half.
    doc.Paint([](int32_t x, int32_t y) -> uint32_t {
        if (x >= 20 && x < 30 && y >= 30 && y < 36)
            return 7;
        if (x >= 50 && x < 60 && y >= 40 && y < 46)
            return x < 55 ? 5 : 6;
        return 1;
    });
    doc.Form->Palette->GetColorData(5).SetProtect(true);
    doc.Form->SetProtect(true);
    doc.Area().SetRect(QRect(20, 30, 10, 6));
    // A named object, so that it lives until the end of the test and therefore past the Enter
    // below.
    selectiontest::DrawingMode gauze(2);
    TCtrlTFunc t(nullptr);
    t.InitForm(0);
    const TFreeTransformFrame start = t.Frame;
    t.Frame.Drag(start, fhInside, fdFree, 25, 33, 30, 10);
    t.MainImageKeyDown(EnterKey, {});
    TUnionBitmap& b = doc.Image();
    ASSERT_TRUE(b.BeginLineAccess());
    // Parity counts from the target's corner: in row 0, column 5 is odd and takes the source's 7,
    // while column 6 keeps the drawing's 6. As 50 + 40 is even, counting from the image's origin
    // gives the same pattern.
    for (int32_t i = 0; i < 6; ++i) {
        const uint8_t* row = b.ReadLine(40 + i);
        for (int32_t j = 0; j < 10; ++j) {
            const uint8_t v = row[50 + j];
            if (j < 5)
                EXPECT_EQ(v, 5) << "protected at " << j << "," << i;
            else
                EXPECT_EQ(v, (i + j) % 2 ? 7 : 6) << "gauze at " << j << "," << i;
        }
    }
    b.EndLineAccess();
    t.CloseTool(true);
}

TEST_P(FreeTransformCanvasTest, InTheMirrorViewTheMoveWritesTheWorkingHalfOnly)
{
    // The working half is the design's (30, 10) - (69, 49), shown right of
    // its mirror: a view point is the design point moved by (10, -10).
    selectiontest::RightHalfMirror mirror(*doc, QRect(30, 10, 40, 40));
    // The block is painted at design (45, 20), which the view shows at (55, 10), where the work
    // area is set below. Columns left of 30 get a colour of their own, so a stray write there
    // would be noticed.
    doc->Paint([this](int32_t x, int32_t y) -> uint32_t {
        if (x >= 45 && x < 55 && y >= 20 && y < 26)
            return GetParam() == 8 ? uint32_t(10 + (y - 20) * 10 + (x - 45)) : uint32_t((y << 8) | x | 0x400000);
        return x < 30 ? (GetParam() == 8 ? 3u : 0x303030u) : background;
    });
    // Replaces the snapshot from SetUp, which holds the earlier painting.
    original = pixels();
    doc->Area().SetRect(QRect(55, 10, 10, 6));
    TCtrlTFunc& t = open();
    t.SetMode(10);
    // Onto view (35, 18): its left half lies over the mirror image.
    tool->Frame.Drag(TFreeTransformFrame(t.Frame), fhInside, fdFree, 60, 13, -20, 8);
    const int32_t steps = doc->Form->Undo->Count();
    // The frame's status bar shows the write's progress.
    TStatusBar bar;
    bar.resize(400, 22);
    bar.Panels = { TStatusPanel { 126, {} } };
    TStatusProgress progress(&bar, 0);
    // Points the global at the local progress object and restores it on leaving, even when an
    // ASSERT returns early; otherwise it would dangle after the test.
    const QScopedValueRollback<TStatusProgress*> frameBar(StatusProgress, &progress);
    t.MainImageKeyDown(EnterKey, {});
    ASSERT_EQ(doc->Form->Undo->Count(), steps + 1);
    // With the 126-wide panel this is 120 / 12 - 1 = 9, so a change to the panel width changes the
    // expected count.
    EXPECT_EQ(progress.BlockCounter(), (126 - 6) / 12 - 1) << "every block drawn";
    EXPECT_EQ(progress.Position, 0) << "and cleared at the end";
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            uint32_t expected = was(x, y);
            // The whole source block is cleared, including the part whose copy falls outside the
            // working half.
            if (x >= 45 && x < 55 && y >= 20 && y < 26)
                expected = background;
            // View (35, 18) is design (25, 28), so of the target columns 25 to 34 just 30 to 34
            // lie in the working half. They take the block's right half: (30, 28) reads (50, 20).
            if (x >= 30 && x < 35 && y >= 28 && y < 34)
                expected = was(x + 20, y - 8);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    // The bounds are in view coordinates and keep the full width of 10, although half of the block
    // was not written.
    EXPECT_EQ(doc->Area().Bounds, QRect(35, 18, 10, 6));
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    EXPECT_EQ(pixels(), original);
}

// The design window closed while the frame shows: the popup's turns, flips
// and drag choices still reach the tool, which has no canvas left to repaint.
TEST_P(FreeTransformCanvasTest, PopupChoicesAfterTheCanvasClosedChangeNothingAndKeepRunning)
{
    TCtrlTFunc& t = open();
    doc.reset();
    for (int tag = 0; tag <= 10; ++tag)
        t.SetMode(tag);
    t.MainImageKeyDown(EnterKey, {});
    // Tag 10, the last one sent, selects Move, so the 1 shows that choices still reach the tool.
    EXPECT_EQ(t.MoveMode, 1);
    // TearDown closes the same tool again, so CloseTool has to bear a second call.
    EXPECT_TRUE(t.CloseTool(true));
}

INSTANTIATE_TEST_SUITE_P(Depths, FreeTransformCanvasTest, ::testing::Values(8, 24));

} // namespace

namespace {

TEST(FreeTransformCanvas8Test, AnOverlapNeedingIndex255IsTakenBackWhole)
{
    selectiontest::Messages messages;
    selectiontest::Document doc(8, 80, 60);
    doc.Form->Undo->SetDepth(10);
    doc.Paint([](int32_t x, int32_t y) -> uint32_t {
        if (x >= 20 && x < 30 && y >= 30 && y < 36)
            return 7;
        return x >= 50 && x < 60 && y >= 40 && y < 46 ? 6 : 1;
    });
    // Source and target colours are far apart, so their blend matches neither entry.
    doc.Form->Palette->GetColorData(7).SetRGB(200, 0, 0);
    doc.Form->Palette->GetColorData(6).SetRGB(0, 0, 200);
    // No palette entry is left for the blend.
    doc.Form->Palette->SetUseColor(254);
    doc.Area().SetRect(QRect(20, 30, 10, 6));
    std::vector<uint8_t> before;
    {
        // Line access is ended within this block, before the tool starts work on the same image.
        TUnionBitmap& b = doc.Image();
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < 60; ++y)
            before.insert(before.end(), b.ReadLine(y), b.ReadLine(y) + 80);
        b.EndLineAccess();
    }
    selectiontest::DrawingMode overlap(3);
    TCtrlTFunc t(nullptr);
    t.InitForm(0);
    // Move mode makes the test stricter: a partial write could damage the source as well as the
    // target.
    t.SetMode(10);
    const TFreeTransformFrame start = t.Frame;
    t.Frame.Drag(start, fhInside, fdFree, 25, 33, 30, 10);
    const int32_t steps = doc.Form->Undo->Count();
    t.MainImageKeyDown(13, {});
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].Text.contains(GetMessageText(0xC0000001u))) << messages.Shown[0].Text.toStdString();
    EXPECT_EQ(doc.Form->Undo->Count(), steps);
    std::vector<uint8_t> after;
    TUnionBitmap& b = doc.Image();
    ASSERT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < 60; ++y)
        after.insert(after.end(), b.ReadLine(y), b.ReadLine(y) + 80);
    b.EndLineAccess();
    EXPECT_EQ(after, before);
    EXPECT_EQ(doc.Area().Bounds, QRect(20, 30, 10, 6));
    EXPECT_EQ(t.OperationState(), 1) << "the tool stays open";
    t.CloseTool(true);
}

} // namespace
