// Reading and writing whole blocks: which objects go in, rebasing,
// stripping, group renumbering, floating inserts, and hostile input.
#include "VecTestSupport.h"

#include "vector/VecArea.h"
#include "vector/VecBlock.h"
#include "vector/VecRecord.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// Reads the record count from a block's head: one byte, a four-byte version, then the count. It
// needs a block with a full head, not the single byte that stands for an empty one.
int32_t countOf(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes.constData(), bytes.size());
    in.skip(5);
    return in.i32();
}

} // namespace

TEST(VecBlock, ObjectsThatFailEveryTestGiveTheSingleByte)
{
    TVecList list;
    list.push_back(line({ 0, 0 }, { 10, 0 }, /*layer*/ 7));
    list.push_back(line({ 500, 500 }, { 510, 500 }));
    const TileRect area { 100, 100, 200, 200 };
    // When nothing is chosen there is no head with a count of 0, just one zero byte.
    EXPECT_EQ(block(list, 303, VecFlagTouchArea, &area), QByteArray(1, '\0'));
}

TEST(VecBlock, MotifObjectsStayOutOfTheOldestVersion)
{
    TVecList list;
    auto motif = line({ 0, 0 }, { 30, 0 });
    motif->MotifPath = 1;
    motif->Children.push_back(line({ 0, 0 }, { 1, 1 }));
    list.push_back(std::move(motif));
    list.push_back(line({ 0, 5 }, { 30, 5 }));
    // Version 240 gets only the plain line, and the count in the head must agree with that; 303
    // gets both.
    EXPECT_EQ(countOf(block(list, 240)), 1);
    EXPECT_EQ(countOf(block(list, 303)), 2);
}

TEST(VecBlock, LegacyShapesAreReadAndDropped)
{
    // A rectangle with a 1 x 1 embedded image, then a poly-line, at 181.
    Bytes b;
    // The head announces two records, although only one of them will end up in the list.
    b.u8(1).i32(181).i32(2);
    b.u8(VecRectangle).i32(0).i32(0).i32(5).i32(5).u8(1);
    b.u8(0).f64(1.0).u8(0).u8(0).u8(0).u32(0).u32(0).u8(1).u32(1).u32(1).u8(1).u8(2).u8(3);
    b.zeros(56).i32(0).i32(0).u32(0).u32(0);
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 0 }));
    // The first 9 bytes are the head of the other block. Without them its bare line record follows
    // the rectangle's.
    b.raw(block(source).mid(9));
    TVecList list;
    ASSERT_EQ(readBlock(b.b, list), NoError);
    // The rectangle is dropped but must still be read to its last byte, image included. If its
    // length were taken wrongly, the line behind it would not come out as a poly-line.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Kind, VecPolyLine);
}

TEST(VecBlock, GroupsOfEachReadAreNew)
{
    TVecList source;
    for (int i = 0; i < 3; ++i) {
        source.push_back(line({ 0, double(i) }, { 30, double(i) }));
        // The ten-thousands of a code name the group and the rest is kept: 50001 and 50002 share
        // one group, 70000 is another.
        source.back()->GroupCode = i < 2 ? 50001 + i : 70000;
    }
    const QByteArray bytes = block(source);
    TVecList list;
    // The counter belongs to the caller and lives across both reads, which is how the second read
    // avoids the groups of the first.
    int32_t counter = 0;
    TVecBlockReadTarget target;
    target.List = &list;
    target.GroupCounter = &counter;
    ASSERT_EQ(readBlock(bytes, target), NoError);
    ASSERT_EQ(readBlock(bytes, target), NoError);
    std::vector<int32_t> groups;
    for (const auto& object : list)
        groups.push_back(object->GroupCode);
    // The first read turns 5xxxx into 1xxxx and 7xxxx into 2xxxx, keeping the last digits. The
    // second goes on from 20000, so the same objects get 30001, 30002 and 40000.
    EXPECT_EQ(groups, (std::vector<int32_t> { 10001, 10002, 20000, 30001, 30002, 40000 }));
    EXPECT_EQ(counter, 40000);
}

TEST(VecBlock, FloatingInsertSelectsAndRecordsOneBundle)
{
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 0 }));
    source.push_back(line({ 0, 5 }, { 30, 5 }));
    const QByteArray bytes = block(source);
    for (bool floating : { true, false }) {
        SCOPED_TRACE(floating);
        TVecList list;
        // An object that is already there, to show that the new ones are appended behind it and
        // that the undo leaves it alone.
        list.push_back(line({ 1, 1 }, { 2, 2 }));
        VQVectorUndo undo;
        TVecBlockReadTarget target;
        target.List = &list;
        target.FloatingActive = floating;
        target.Undo = &undo;
        ASSERT_EQ(readBlock(bytes, target), NoError);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[1]->Selected, floating);
        EXPECT_EQ(list[2]->Selected, floating);
        // A plain read records nothing even though an undo is given; a floating one puts the whole
        // insert into a single bundle.
        EXPECT_EQ(undo.BundleCount(), floating ? 1 : 0);
        if (floating) {
            // One step for each inserted object, so that a single Undo() takes both away.
            EXPECT_EQ(undo.Bundle(0)->UndoSteps.size(), 2u);
            undo.Undo();
            EXPECT_EQ(list.size(), 1u);
        }
    }
}

TEST(VecBlock, PathIndexCountsWithinTheBlock)
{
    // Written: two lines, the path, the text that follows it (index 2).
    TVecList source;
    source.push_back(line({ 0, 0 }, { 30, 0 }));
    source.push_back(line({ 0, 5 }, { 30, 5 }));
    source.push_back(line({ 0, 50 }, { 300, 50 }));
    source.push_back(text({ u"abc" }, source[2].get()));
    const QByteArray bytes = block(source);

    TVecList list;
    // Five objects stand before the insert, so index 2 in the block must become 5 + 2 = 7 in the
    // list, and the text lands at 8.
    for (int i = 0; i < 5; ++i)
        list.push_back(line({ 0, double(i) }, { 1, double(i) }));
    TVecBlockReadTarget target;
    target.List = &list;
    target.FloatingActive = true;
    ASSERT_EQ(readBlock(bytes, target), NoError);
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[8]->Words->Path, list[7].get());
    // The link runs both ways, and the reader has to set the path's side as well as the text's.
    EXPECT_EQ(list[7]->PathOwner, list[8].get());

    // Left out of the block, the path is written as none.
    source[2]->LayerKey = 3;
    TVecList other;
    ASSERT_EQ(readBlock(block(source), other), NoError);
    // The two lines and the text remain. The text now has index 2 itself, so keeping the old path
    // index would have made it name itself.
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[2]->Words->Path, nullptr);
}

TEST(VecBlock, StrippingWarnsOnlyWhenItClearsSomething)
{
    const struct {
        uint32_t lineColor;
        uint8_t filled;
        bool warned;
    } cases[] = { { 0, 0, false }, { 0x0000FF, 0, true }, { 0, 1, true } };
    for (const auto& c : cases) {
        TVecList list;
        list.push_back(line({ 0, 0 }, { 30, 0 }));
        list[0]->LineColor = c.lineColor;
        list[0]->Filled = c.filled;
        // Starts as the opposite of what is expected, so the call has to set it in both directions
        // and cannot pass by leaving it alone.
        bool stripped = !c.warned;
        const QByteArray bytes = block(list, 303, VecFlagStripFills, nullptr, &stripped);
        EXPECT_EQ(stripped, c.warned);
        TVecList back;
        ASSERT_EQ(readBlock(bytes, back), NoError);
        // What was written has neither colour nor fill, while the last check shows that the source
        // object keeps its colour.
        EXPECT_EQ(back[0]->LineColor, 0u);
        EXPECT_EQ(back[0]->Filled, 0);
        EXPECT_EQ(list[0]->LineColor, c.lineColor);
    }
}

TEST(VecBlock, WorkAreaRebasesWhatIsWritten)
{
    TVecList list;
    list.push_back(curve({ { 120, 60 }, { 150, 60 }, { 150, 90 }, { 130, 90 } }));
    // The figures below rest on these bounds, so they are checked before anything is written.
    ASSERT_EQ(list[0]->Bounds, (TileRect { 120, 60, 150, 90 }));
    const TileRect area { 100, 50, 400, 300 };
    TVecList back;
    ASSERT_EQ(readBlock(block(list, 303, VecFlagTouchArea, &area), back), NoError);
    // The area's left top corner, (100, 50), is taken off: 120 - 100 = 20 and 60 - 50 = 10 for one
    // corner, 150 - 100 = 50 and 90 - 50 = 40 for the other.
    EXPECT_EQ(back[0]->Bounds, (TileRect { 20, 10, 50, 40 }));
    EXPECT_EQ(back[0]->Points[0], QPointF(20, 10));
    // Only the written copy is moved; the object in the list stays where it was.
    EXPECT_EQ(list[0]->Bounds.left, 120);
    // Selected-only and all-layer writes are not rebased.
    list[0]->Selected = 1;
    TVecList selected;
    ASSERT_EQ(readBlock(block(list, 303, VecFlagTouchArea | VecFlagSelectedOnly, &area), selected), NoError);
    EXPECT_EQ(selected[0]->Bounds.left, 120);
}

// ---- hostile blocks ------------------------------------------------------------------------

namespace {

// Builds a block with several kinds of record: a line with a gradient, a motif path with a child,
// a path with its text, and a plain text. The line with the gradient must stay first and keep one
// segment, as the offsets in the huge-counts test are worked out from it.
QByteArray hostileSample()
{
    TVecList list;
    list.push_back(line({ 0, 0 }, { 30, 0 }));
    auto motif = line({ 0, 10 }, { 30, 10 });
    motif->MotifPath = 1;
    motif->Children.push_back(line({ 0, 0 }, { 1, 1 }));
    list.push_back(std::move(motif));
    list.push_back(line({ 0, 50 }, { 300, 50 }));
    list.push_back(text({ u"ab", u"c" }, list[2].get()));
    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("xyz");
    // The count of a plain text is its number of characters, here the three of the string above.
    plain->Count = 3;
    list.push_back(std::move(plain));
    list[0]->HasGradient = 1;
    list[0]->GradientColors = { 1, 2, 3 };
    return block(list);
}

} // namespace

TEST(VecBlock, EveryCutGivesTheReadCodeAndNoObject)
{
    const QByteArray whole = hostileSample();
    // Every proper beginning of the block is tried, from one byte up to all but the last, so the
    // end of the data falls within each field once.
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        TVecList list;
        // This object must survive: a failed read may neither add to the list nor take from it.
        list.push_back(line({ 1, 1 }, { 2, 2 }));
        ASSERT_EQ(readBlock(whole.left(cut), list), ErrReadFile) << cut;
        ASSERT_EQ(list.size(), 1u) << cut;
    }
    // The uncut block is read as a counter-check, since the loop would also pass if the sample
    // were never readable.
    TVecList list;
    EXPECT_EQ(readBlock(whole, list), NoError);
    EXPECT_EQ(list.size(), 5u);
}

TEST(VecBlock, HugeCountsAreRefusedBeforeAnythingIsMade)
{
    const QByteArray whole = hostileSample();
    // Offsets of count fields in the first records (block head 9 bytes;
    // record head 18; curve: dash 1, width 8, then the segment count).
    const qsizetype firstSegments = 9 + 18 + 1 + 8;
    // After the segment count (4) come three flags (3), two colours (8), a flag and a number (5),
    // four points of 16 bytes (64), a flag (1) and the fixed fields up to the gradient's count.
    // The 64 holds only for a curve of one segment.
    const qsizetype firstGradientCount = 9 + 18 + 1 + 8 + 4 + 3 + 8 + 5 + 64 + 1 + 56 + 8 + 4 + 8;
    // The segments' third is chosen for its arithmetic: 0x2AAAAAAA * 3 + 1 points is 0x7FFFFFFF,
    // which still fits 32 bits. A check for overflow alone would let it through; it must be held
    // against the bytes that are left.
    const struct {
        const char* what;
        qsizetype at;
        int32_t value;
    } cases[] = {
        { "record count", 5, 0x7FFFFFFF },
        { "negative record count", 5, -1 },
        { "segments", firstSegments, 0x7FFFFFFF },
        { "a third of the segments", firstSegments, 0x2AAAAAAA },
        { "negative segments", firstSegments, -5 },
        { "gradient colours", firstGradientCount, 0x40000000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = whole;
        // Four bytes are replaced by four, so the rest of the block stays intact and only the
        // count can cause the refusal.
        bytes.replace(c.at, 4, Bytes().i32(c.value).b);
        TVecList list;
        EXPECT_EQ(readBlock(bytes, list), ErrReadFile);
        EXPECT_TRUE(list.empty());
    }
}

TEST(VecBlock, HostileStructuresAreRefused)
{
    auto headOf = [](int32_t version) { return Bytes().u8(1).i32(version); };
    // Appends a one-segment line record to the bytes it is given and returns them, so calls can be
    // nested. A motif flag of 1 promises that a motif head and its children follow.
    auto lineRecord = [](Bytes b, uint32_t motifFlag) {
        b.u8(0).i32(0).i32(0).i32(1).i32(1).u8(1).u8(0).f64(1).i32(1).u8(0).u8(0).u8(0).u32(0).u32(0).u8(0).i32(0);
        for (int i = 0; i < 4; ++i)
            b.f64(i).f64(i);
        return b.u8(0).zeros(56).i32(0).i32(0).u32(0).u32(motifFlag);
    };
    auto motifHead = [](Bytes b, int32_t children) {
        return b.i32(0).f64(0).i32(0).f64(1).f64(0).f64(0).f64(0).f64(0).i32(children);
    };
    // Children three levels deep.
    Bytes deep = headOf(181).i32(1);
    // Each round adds a line that announces one child, and the line after the loop is the
    // innermost child, with three parents above it.
    for (int level = 0; level < 3; ++level)
        deep = motifHead(lineRecord(deep, 1), 1);
    deep = lineRecord(deep, 0);
    // A tile whose length is above its rows' size (stored raw, 4 x 1 tile =
    // 12 bytes), and a 100000 x 100000 tile behind a short stream.
    auto tiled = [&](int32_t width, int32_t height, uint32_t length) {
        // A row takes three bytes a pixel, so 4 x 1 needs 12: a length of 12 means raw rows and is
        // accepted, 13 is more than the rows can hold. The huge tile would need 30000000000 bytes,
        // which must not be reserved on the word of a 16-byte stream.
        Bytes b = headOf(181).i32(1);
        b.u8(0).i32(0).i32(0).i32(1).i32(1).u8(1).u8(0).f64(1).i32(1).u8(0).u8(0).u8(0).u32(0).u32(0).u8(0).i32(0);
        for (int i = 0; i < 4; ++i)
            b.f64(i).f64(i);
        b.u8(1).i32(0).i32(0).i32(0).i32(100).i32(100).i32(width).i32(height).u32(length).zeros(int(length));
        return b.zeros(56).i32(0).i32(0).u32(0).u32(0);
    };
    // A fixed-count motif path with one child, its count as given.
    auto counted = [&](int32_t count) {
        Bytes b = lineRecord(headOf(181).i32(1), 1);
        b.i32(1).f64(0).i32(count).f64(1).f64(0).f64(0).f64(0).f64(0).i32(1);
        return lineRecord(b, 0);
    };
    // A text naming a path that is not before it / not a curve.
    auto textNaming = [&](int32_t index, uint8_t pathKind) {
        // Two records: the object to be named at index 0 and the text at index 1. An index of 1 is
        // therefore the text itself, 0 the object before it and -1 no path.
        Bytes b = headOf(181).i32(2);
        b.u8(pathKind).i32(0).i32(0).i32(1).i32(1).u8(1);
        // A plain text has a body of its own layout, so the record must be built differently for
        // the reader to get as far as the path index.
        if (pathKind == VecPlainText)
            b.u32(0).zeros(92).i32(1).u16('a');
        else {
            b.u8(0).f64(1).i32(1).u8(0).u8(0).u8(0).u32(0).u32(0).u8(0).i32(0);
            for (int i = 0; i < 4; ++i)
                b.f64(i).f64(i);
            b.u8(0).zeros(56).i32(0).i32(0).u32(0).u32(0);
        }
        b.u8(VecPathText).i32(0).i32(0).i32(1).i32(1).u8(1);
        b.i32(0).i32(0).f64(0).i32(0).i32(0).i32(0).i32(0).i32(index).i32(0);
        for (int i = 0; i < 5; ++i)
            b.f64(0).f64(0);
        return b.i32(1);
    };
    // Accepted neighbours stand beside the refused values, such as the most copies allowed and one
    // more, so that a reader refusing everything would fail as well.
    const struct {
        const char* what;
        QByteArray bytes;
        TMessageCode code;
    } cases[] = {
        { "children three deep", deep.b, ErrReadFile },
        { "tile length above its rows", tiled(4, 1, 13).b, ErrReadFile },
        { "tile far larger than its stream", tiled(100000, 100000, 16).b, ErrReadFile },
        { "tile of no width", tiled(0, 1, 0).b, ErrReadFile },
        { "tile stored raw", tiled(4, 1, 12).b, NoError },
        { "path index naming the text itself", textNaming(1, VecPolyLine).b, ErrReadFile },
        { "path index naming a plain text", textNaming(0, VecPlainText).b, ErrReadFile },
        { "path index naming a path", textNaming(0, VecPolyLine).b, NoError },
        { "no path", textNaming(-1, VecPolyLine).b, NoError },
        { "motif count of two thousand million", counted(0x7FFFFFFF).b, ErrReadFile },
        { "motif count one above the most", counted(MaxMotifCopies + 1).b, ErrReadFile },
        { "motif count at the most", counted(MaxMotifCopies).b, NoError },
        { "motif count of none", counted(0).b, NoError },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVecList list;
        EXPECT_EQ(readBlock(c.bytes, list), c.code);
        // The list must be empty even where a good record came before the bad one, as with the
        // path in front of a text that names itself.
        if (c.code != NoError)
            EXPECT_TRUE(list.empty());
    }
}

TEST(VecBlock, SecondTextOnOnePathIsRefused)
{
    TVecList source;
    source.push_back(line({ 0, 50 }, { 300, 50 }));
    source.push_back(text({ u"a" }, source[0].get()));
    QByteArray bytes = block(source);
    // Append a copy of the text record: it names the same path.
    TVecList pathOnly;
    pathOnly.push_back(line({ 0, 50 }, { 300, 50 }));
    // The length of the path's record is a block holding only that path, less the 9-byte head.
    const qsizetype pathRecord = block(pathOnly).size() - 9;
    // Head and path are skipped, which leaves the text's record to be added a second time.
    bytes.append(bytes.mid(9 + pathRecord));
    // The count at offset 5 goes from 2 to 3; without that the head would not announce the copy.
    bytes.replace(5, 4, Bytes().i32(3).b);
    TVecList list;
    // A path has room for one owner only, so a second text naming it fails the whole block, and
    // the first text does not stay behind.
    EXPECT_EQ(readBlock(bytes, list), ErrReadFile);
    EXPECT_TRUE(list.empty());
}
