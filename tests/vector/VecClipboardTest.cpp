// The vector clipboard block: its exact layout, what a round trip keeps,
// how pasted objects join the document, and blocks that must paste nothing.
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecClipboard.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// A document's side of a paste.
struct Doc {
    TVecList list;
    VQVectorUndo undo;
    TVecDocumentState state;
    // The last group code handed out, counted in steps of 10000. A paste reads it and raises it,
    // so two pastes into one Doc do not share a code.
    int32_t groups = 0;
    TileRect frame;
    // Starts at 0, so the 3 expected in the undo test must have been written by the paste itself.
    int32_t margin = 0;

    TPasteResult paste(const QByteArray& block, bool mirror = false)
    {
        return PasteClipboardBlock(block, list, 0, &undo, state, groups, mirror, frame, margin);
    }
};

// Selection is written into the caller's own objects and stays set after the call. Packing takes
// the selected objects of the layer it is given, here layer 0.
QByteArray copyAll(TVecList& list)
{
    for (auto& object : list)
        object->Selected = 1;
    return PackSelectedObjects(list, 0).Block;
}

} // namespace

// The 187 bytes add up as 9 for the header (count, fill byte, version), 17 for kind and bounds, 30
// for the pen, flag, colour and group fields, 64 for four points and 67 for the closing fields. A
// change to one field's width shifts what follows it.
TEST(VecClipboard, OneSegmentPolylineIsThe187ByteBlock)
{
    TVecList list;
    list.push_back(curve({ { 10, 20 }, { 20, 30 }, { 30, 40 }, { 40, 50 } }));
    TVecData& l = *list[0];
    l.LineWidth = 1;
    l.LineColor = 0x0000FF;
    l.FillColor = 0x00FF00;
    l.GroupCode = 20003;
    l.Selected = 1;
    const TClipboardCopy copy = PackSelectedObjects(list, 0);
    // The points span 10 to 40 and 20 to 50, and the frame adds twice the pen width of 1 on each
    // side: 10 - 2 = 8, 40 + 2 = 42.
    EXPECT_EQ(copy.Frame, (TileRect { 8, 18, 42, 52 }));
    Bytes expected;
    expected.u32(1).u8(0).u32(181);
    expected.u8(VecPolyLine).i32(2).i32(2).i32(32).i32(32);
    expected.u8(0).f64(1).i32(1).u8(0).u8(0).u8(0).u8(1).u32(0x0000FF).u32(0x00FF00).u8(0).i32(20003);
    // Points are stored relative to the frame's corner (8, 18), so (10, 20) becomes (2, 2) and
    // (40, 50) becomes (32, 32). The bounds above follow the same rule.
    for (QPointF p : { QPointF(2, 2), QPointF(12, 12), QPointF(22, 22), QPointF(32, 32) })
        expected.f64(p.x()).f64(p.y());
    expected.u8(0).zeros(56).i32(0).i32(0).u8(0).u8(0);
    ASSERT_EQ(copy.Block.size(), 187);
    EXPECT_EQ(copy.Block.toHex(), expected.b.toHex());
}

TEST(VecClipboard, NothingSelectedPacksNothing)
{
    TVecList list;
    list.push_back(line({ 0, 0 }, { 9, 9 }));
    EXPECT_TRUE(PackSelectedObjects(list, 0).Block.isEmpty());
    // With the object now selected, the layer number alone has to keep the second pack empty.
    list[0]->Selected = 1;
    EXPECT_TRUE(PackSelectedObjects(list, 7).Block.isEmpty());  // another layer's
}

TEST(VecClipboard, RoundTripKeepsPatternCapGradientMotifAndPlainText)
{
    TVecList list;
    list.push_back(line({ 100, 100 }, { 160, 130 }));
    TVecData& source = *list[0];
    source.Kind = VecBezier;
    source.Closed = 1;
    source.DashStyle = 5;
    source.DashCount = 2;
    source.DashLengths = { 4, 2, 0, 0, 0, 0 };
    source.HasPattern = 1;
    source.PatternTile = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(source.PatternTile->Create(3, 2, nullptr, 24));
    // Three 24-bit pixels make 9 bytes a row. Giving the bytes different values exposes swapped
    // rows or shifted columns; the last one is 10 x 1 + 8 = 18, which is checked after the paste.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            source.PatternTile->KitHandle.row(y)[x] = uint8_t(10 * y + x);
    source.PatternAngle = 30;
    source.SetArrowFlag(0, 1);
    source.SetArrowFlag(1, 1);
    // The cap is reached through a pointer right after the flags are set, so it has to exist by
    // then.
    source.ArrowCap->Width = 3.5;
    source.HasGradient = 1;
    source.GradientType = 2;
    source.GradientDirection = 1;
    source.GradientColors = { 0x11223344, 0x55667788 };
    source.GradientColorCount = 2;
    source.MotifPath = 1;
    source.MotifGap = 7.5;
    source.MotifWidth = 20;
    source.Children.push_back(line({ 1, 2 }, { 7, 8 }));
    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("Ab\u00E9");
    // Count matches the three characters of the text. The last one lies outside ASCII, so a
    // narrowing to 7 bits on the way would show.
    plain->Count = 3;
    plain->LineColor = 0x445566;
    SetFaceName(plain->Font, QStringLiteral("DejaVu Sans"));
    plain->Bounds = { 200, 210, 240, 230 };
    list.push_back(std::move(plain));

    Doc doc;
    ASSERT_EQ(doc.paste(copyAll(list)), TPasteResult::Pasted);
    ASSERT_EQ(doc.list.size(), 2u);
    const TVecData& got = *doc.list[0];
    EXPECT_EQ(got.Kind, VecBezier);
    EXPECT_TRUE(got.Closed);
    EXPECT_EQ(got.DashLengths, source.DashLengths);
    ASSERT_TRUE(got.PatternTile);
    EXPECT_EQ(got.PatternTile->KitHandle.row(1)[8], 18);
    EXPECT_EQ(got.PatternAngle, 30);
    EXPECT_EQ(got.GetArrowFlag(1), 1);
    ASSERT_TRUE(got.ArrowCap);
    EXPECT_EQ(got.ArrowCap->Width, 3.5);
    EXPECT_EQ(got.GradientColors, source.GradientColors);
    ASSERT_EQ(got.Children.size(), 1u);
    EXPECT_EQ(got.Children[0]->Points.front(), QPointF(1, 2));  // motifs keep their own coordinates
    EXPECT_EQ(got.MotifGap, 7.5);
    // Relative to the copy frame: left 100 - 2 x pen width 2.
    EXPECT_EQ(got.Points.front(), QPointF(4, 4));
    const TVecData& text = *doc.list[1];
    EXPECT_EQ(text.Kind, VecPlainText);
    EXPECT_EQ(text.Text, QStringLiteral("Ab\u00E9"));
    EXPECT_EQ(FaceName(text.Font), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(text.LineColor, 0x445566u);
}

TEST(VecClipboard, PathTextIsCopiedWithoutItsPath)
{
    TVecList list;
    list.push_back(curve({ { 0, 100 }, { 50, 0 }, { 150, 0 }, { 200, 100 } }));
    list.push_back(text({ u"Hi", u"yo" }, list[0].get()));
    list[1]->Bounds = { 40, 50, 140, 90 };
    list[1]->TextOrigin = { 40, 50 };
    list[1]->TextAngle = 0;
    // Both objects are selected, yet the copy counts one: the curve that carries the text is left
    // out, and the pasted text has a null Path.
    list[0]->Selected = list[1]->Selected = 1;
    const TClipboardCopy copy = PackSelectedObjects(list, 0);
    ASSERT_EQ(copy.Count, 1);
    // The frame is exactly the text's Bounds, with no pen width added as there is for curves.
    EXPECT_EQ(copy.Frame, (TileRect { 40, 50, 140, 90 }));

    Doc doc;
    ASSERT_EQ(doc.paste(copy.Block), TPasteResult::Pasted);
    ASSERT_EQ(doc.list.size(), 1u);
    const TVecData& got = *doc.list[0];
    EXPECT_EQ(got.Kind, VecPathText);
    ASSERT_TRUE(got.Words);
    EXPECT_EQ(got.Words->Path, nullptr);
    ASSERT_EQ(got.Words->LineCount(), 2);
    // Character indexes run on across lines: H is 0, i is 1, y is 2 and o is 3, so index 3 also
    // proves that the second line arrived.
    EXPECT_EQ(got.Words->GetChar(3)->Character[0], u'o');
    EXPECT_EQ(got.Words->GetChar(0)->GlyphFont.lfHeight, -16);
    EXPECT_EQ(got.TextOrigin, QPoint(0, 0));
    // Half of the 100 x 40 bounds, measured from the frame's corner.
    EXPECT_EQ(got.TextCentre, QPoint(50, 20));
    EXPECT_EQ(got.Points.front(), QPointF(-30, -40));  // box points relative to the frame
}

TEST(VecClipboard, PastesMakeNewGroupsAndDropSelectionSets)
{
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 30 }));
    source.push_back(line({ 40, 0 }, { 70, 30 }));
    source[0]->GroupCode = 0;
    source[1]->GroupCode = 30000 + 1 + 4;  // group 3, selection sets 1 and 3
    const QByteArray block = copyAll(source);

    Doc doc;
    doc.groups = 50000;
    ASSERT_EQ(doc.paste(block), TPasteResult::Pasted);
    // Both objects take a step of 10000: 50000 becomes 60000 for the ungrouped one and 70000 for
    // the grouped one. The ungrouped object still keeps code 0, so 60000 goes unused.
    EXPECT_EQ(doc.groups, 70000);  // an ungrouped and a grouped object
    EXPECT_EQ(doc.list[0]->GroupCode, 0);
    const int32_t first = doc.list[1]->GroupCode;
    EXPECT_EQ(SetsOf(first), 0);
    EXPECT_EQ(first, 70000);
    // A paste is turned away while another one floats, so the flag must be cleared before the same
    // document can take the second block.
    doc.state.FloatingActive = 0;
    ASSERT_EQ(doc.paste(block), TPasteResult::Pasted);
    // The second paste appends at indexes 2 and 3, which makes 3 the new copy of the grouped
    // object.
    EXPECT_NE(doc.list[3]->GroupCode, first);
    EXPECT_EQ(SetsOf(doc.list[3]->GroupCode), 0);
    EXPECT_FALSE(doc.list[1]->Selected);  // the earlier paste was deselected
}

TEST(VecClipboard, FillByteFillsClosedCurvesOnly)
{
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 30 }));
    source.push_back(line({ 0, 40 }, { 30, 70 }));
    source[0]->Closed = 1;
    QByteArray block = copyAll(source);
    // Byte 4 is the fill byte, directly after the four bytes of the object count. It applies to
    // the whole block, so both lines meet it and their Closed flags decide the outcome.
    block[4] = 1;
    Doc doc;
    ASSERT_EQ(doc.paste(block), TPasteResult::Pasted);
    EXPECT_TRUE(doc.list[0]->Filled);
    EXPECT_FALSE(doc.list[1]->Filled);
}

TEST(VecClipboard, PasteIsOneUndoStepAndFloats)
{
    TVecList source;
    for (int i = 0; i < 3; ++i)
        source.push_back(line({ 10.0 * i, 0 }, { 10.0 * i + 5, 50 }));
    Doc doc;
    doc.list.push_back(line({ 0, 0 }, { 1, 1 }));
    doc.list[0]->Selected = 1;
    ASSERT_EQ(doc.paste(copyAll(source)), TPasteResult::Pasted);
    EXPECT_TRUE(doc.state.FloatingActive && doc.state.HasSelection);
    EXPECT_FALSE(doc.list[0]->Selected);
    // The source spans x 0 to 25 and y 0 to 50 with pen width 2. Adding 4 on each side gives 25 +
    // 8 = 33 by 50 + 8 = 58, moved to the origin.
    EXPECT_EQ(doc.frame, (TileRect { 0, 0, 33, 58 }));  // relative bounds grown by twice the pen
    EXPECT_EQ(doc.margin, 3);
    ASSERT_EQ(doc.list.size(), 4u);
    // Three pasted objects share one bundle, so the single Undo below must remove them together
    // and leave the object that was there before.
    EXPECT_EQ(doc.undo.BundleCount(), 1);
    doc.undo.Undo();
    EXPECT_EQ(doc.list.size(), 1u);
}

TEST(VecClipboard, PasteWhileFloatingDoesNothing)
{
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 30 }));
    Doc doc;
    doc.state.FloatingActive = 1;
    EXPECT_EQ(doc.paste(copyAll(source)), TPasteResult::Nothing);
    EXPECT_TRUE(doc.list.empty());
}

TEST(VecClipboard, BadBlocksPasteNothingAndLeaveTheStateAlone)
{
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 30 }));
    // The good block mixes a motif child, glyph text and gradient colours, so that cutting it
    // short reaches the variable-length parts of the format as well as the fixed ones.
    source[0]->MotifPath = 1;
    source[0]->Children.push_back(line({ 1, 1 }, { 5, 5 }));
    source.push_back(text({ u"ab" }));
    source.push_back(line({ 5, 5 }, { 9, 9 }));
    source[2]->HasGradient = 1;
    source[2]->GradientColors = { 1, 2, 3 };
    const QByteArray good = copyAll(source);

    Doc doc;
    doc.list.push_back(line({ 0, 0 }, { 1, 1 }));
    // The document starts with a selected object and HasSelection set. A paste that deselects or
    // changes the state before it has read the whole block would fail the checks in unchanged().
    doc.list[0]->Selected = 1;
    doc.state.HasSelection = 1;
    auto unchanged = [&] {
        EXPECT_EQ(doc.list.size(), 1u);
        EXPECT_TRUE(doc.list[0]->Selected);
        EXPECT_EQ(doc.state.FloatingActive, 0);
        EXPECT_EQ(doc.state.HasSelection, 1);
        EXPECT_EQ(doc.groups, 0);
        EXPECT_EQ(doc.undo.BundleCount(), 0);
    };
    // Tries every proper prefix, from the empty block up to one byte short. The test accepts
    // whichever failure result comes back, as long as it is not Pasted and the document is
    // untouched.
    for (int cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_NE(doc.paste(good.left(cut)), TPasteResult::Pasted);
        unchanged();
    }
    // Counts far beyond the bytes: objects, points, glyph lines, gradient
    // colours, motif children, a tile's rows.
    const auto withI32 = [&](int at, int32_t value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(uint32_t(value) >> (8 * i));
        return b;
    };
    // Offset 35 of the first curve's segment count: after the header (9), kind and bounds (17),
    // the closed byte (1) and the pen width (8).
    const int curveCount = 9 + 17 + 1 + 8;
    // A curve of n segments has 3n + 1 points. For 0x55555555 that is 0x100000000, which wraps to
    // 0 in 32 bits, so a size check done in 32 bits would let it through. The blocks written out
    // by hand use count 0 and hence one point of 16 bytes.
    const QByteArray hostile[] = {
        withI32(0, 0x7FFFFFFF),
        withI32(0, -1),
        withI32(curveCount, 0x7FFFFFFF),
        withI32(curveCount, -5),
        withI32(curveCount, 0x55555555),
        Bytes().u32(1).u8(0).u32(181).u8(9).zeros(16).b,  // unknown kind
        Bytes().u32(1).u8(0).u32(181).u8(VecPolyLine).zeros(16).u8(0).f64(1).i32(0).zeros(12).u8(0).i32(0)
            .zeros(16).u8(1).i32(0).i32(0).i32(0).i32(100).i32(100).i32(100000).i32(100000).b,  // tile rows missing
        Bytes().u32(1).u8(0).u32(181).u8(VecPathText).zeros(16).zeros(8).f64(0).u8(0).zeros(16).i32(0)
            .i32(1000000).b,  // lines
    };
    for (const QByteArray& block : hostile) {
        EXPECT_EQ(doc.paste(block), TPasteResult::Malformed);
        unchanged();
    }
    // 182 is one above the version written today, while 149 and 0 lie below the range that is
    // read. An unsupported version gives Refused, which is kept apart from Malformed for damaged
    // contents.
    for (int32_t version : { 149, 182, 0 }) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[5 + i] = char(uint32_t(version) >> (8 * i));
        EXPECT_EQ(doc.paste(b), TPasteResult::Refused);
        unchanged();
    }
    // The undamaged block still pastes into the same document, which shows that the failures above
    // came from the blocks and not from the document's state.
    ASSERT_EQ(doc.paste(good), TPasteResult::Pasted);
    EXPECT_EQ(doc.list.size(), 4u);
    EXPECT_EQ(doc.list[1]->Children.size(), 1u);
    EXPECT_EQ(doc.list[3]->GradientColors.size(), 3u);
}

TEST(VecClipboard, MotifChildrenCarryNoChildren)
{
    // A child that claims children of its own is not a block any writer made.
    Bytes child;
    child.u8(VecPolyLine).zeros(16).u8(0).f64(1).i32(0).zeros(12).u8(0).i32(0).zeros(16).u8(0).zeros(56).i32(0).i32(0)
        .u8(0).u8(1).i32(1).i32(0).f64(0).i32(0).zeros(40);
    // Nothing but kind and bounds is written here.
    child.u8(VecRectangle).zeros(16);  // the grandchild it claims
    Bytes block;
    block.u32(1).u8(0).u32(181).u8(VecPolyLine).zeros(16).u8(0).f64(1).i32(0).zeros(12).u8(0).i32(0).zeros(16).u8(0)
        .zeros(56).i32(0).i32(0).u8(0).u8(1).i32(1).i32(0).f64(0).i32(0).zeros(40).raw(child.b);
    // Unpacking is called directly, without a document. A failure must leave the output list
    // empty, including the outer object whose own fields had been readable.
    TVecList out;
    EXPECT_EQ(UnpackClipboardBlock(block.b, 0, false, out), TPasteResult::Malformed);
    EXPECT_TRUE(out.empty());
}

TEST(VecClipboard, MotifCountAboveTheMostIsRefused)
{
    // A fixed-count motif path with one plain child: each copy would cost
    // memory when the path is first painted.
    auto counted = [](int32_t count) {
        // Both the path and its child have one segment, hence four points or 64 zero bytes. The
        // count under test is the one field that differs between cases.
        Bytes block;
        block.u32(1).u8(0).u32(181).u8(VecPolyLine).zeros(16).u8(0).f64(1).i32(1).zeros(12).u8(0).i32(0)
            .zeros(64).u8(0).zeros(56).i32(0).i32(0).u8(0).u8(1).i32(1);
        block.i32(1).f64(0).i32(count).f64(1).zeros(32);
        block.u8(VecPolyLine).zeros(16).u8(0).f64(1).i32(1).zeros(12).u8(0).i32(0).zeros(64).u8(0).zeros(56)
            .i32(0).i32(0).u8(0).u8(0);
        return block.b;
    };
    // The limit itself is accepted and one more is refused, so an off-by-one in the comparison
    // shows up here.
    const struct {
        int32_t count;
        TPasteResult result;
    } cases[] = { { 0x7FFFFFFF, TPasteResult::Malformed }, { MaxMotifCopies + 1, TPasteResult::Malformed },
        { MaxMotifCopies, TPasteResult::Pasted }, { 3, TPasteResult::Pasted } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        TVecList out;
        EXPECT_EQ(UnpackClipboardBlock(counted(c.count), 0, false, out), c.result);
        // One object and not two: the child belongs to its parent's Children and is not listed by
        // itself.
        EXPECT_EQ(out.size(), c.result == TPasteResult::Pasted ? 1u : 0u);
    }
}

TEST(VecClipboard, MirrorDrawingRefusesTilesAndPathTexts)
{
    TVecList plainLine, withText;
    plainLine.push_back(line({ 0, 0 }, { 30, 30 }));
    withText.push_back(line({ 0, 0 }, { 30, 30 }));
    withText.push_back(text({ u"x" }));
    Doc doc;
    EXPECT_EQ(doc.paste(copyAll(withText), true), TPasteResult::MirrorRefused);
    // The line stored ahead of the text is not pasted either, so one unsuitable object turns away
    // the whole block.
    EXPECT_TRUE(doc.list.empty());
    EXPECT_EQ(doc.state.FloatingActive, 0);
    EXPECT_EQ(doc.paste(copyAll(plainLine), true), TPasteResult::Pasted);
}

TEST(VecClipboard, OlderBlocksReadLegacyGlyphsAndSkipNewerFields)
{
    // Version 160: 92-byte glyphs with a LOGFONTA and an ANSI character, no
    // motif fields, no group of the path text.
    Bytes b;
    b.u32(2).u8(0).u32(160);
    b.u8(VecPolyLine).i32(0).i32(0).i32(10).i32(10);
    b.u8(0).f64(1).i32(1).zeros(4).u32(0).u32(0).u8(0).i32(0);
    for (int i = 0; i < 4; ++i)
        b.f64(i).f64(i);
    b.u8(0).zeros(56).i32(0).i32(0).u8(0);  // gradient byte, no motif byte
    // In this version the next object's kind follows the gradient byte directly. A reader that
    // expected a motif byte here would swallow the kind and lose its place.
    b.u8(VecPathText).i32(0).i32(0).i32(20).i32(20);
    b.i32(0).i32(0).f64(0).u8(1).i32(0).i32(0).i32(10).i32(10);
    b.i32(1).i32(1);
    // The 92 bytes of the glyph are 10 in this line, 60 for the LOGFONTA in the next (20 + 8 + 32)
    // and 22 from the character to the two floats.
    b.u8(0).u8(0).i32(10).i32(12);
    b.i32(-16).zeros(16).u8(0).u8(0).u8(0).u8(0).zeros(4).raw(QByteArray("Arial").leftJustified(32, '\0'));
    b.u8('Q').u8(0).i32(1).u32(0xABCDEF).i32(8).f32(1.0f).f32(1.5f);
    b.i32(20);
    for (int i = 0; i < 5; ++i)
        b.f64(i).f64(i);
    b.i32(1);
    TVecList out;
    ASSERT_EQ(UnpackClipboardBlock(b.b, 0, false, out), TPasteResult::Pasted);
    ASSERT_EQ(out.size(), 2u);
    const GlyphRecord* g = out[1]->Words->GetChar(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Character[0], u'Q');
    // The one-byte character fills the first unit and the second must be zero, with nothing left
    // over from the neighbouring field.
    EXPECT_EQ(g->Character[1], 0);
    EXPECT_EQ(FaceName(g->GlyphFont), QStringLiteral("Arial"));
    EXPECT_EQ(g->GlyphColor, 0xABCDEFu);
    // The second of the two floats. The first is 1.0, so reading them in the wrong order would
    // fail.
    EXPECT_FLOAT_EQ(g->LineSpacingFactor, 1.5f);
}
