// The object record and block layout, byte for byte, at the versions the
// writers emit, and the older layouts the readers take.
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecBlock.h"
#include "vector/VecRecord.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// The file version at which the writer emits record version 181, as the poly-line cases below
// show.
constexpr int FileCurrent = 303;

TVecList listOf(std::unique_ptr<TVecData> object)
{
    // A braced list would have to copy its elements, which unique pointers forbid, so the object
    // is moved in.
    TVecList list;
    list.push_back(std::move(object));
    return list;
}

// The record of a straight poly-line (0,0)-(30,0), width 2, red, up to its
// points, at a record version.
Bytes lineHead(int32_t version, uint32_t group = 0)
{
    // The version follows the first byte, at offset 1. The optional fields make the head 56 bytes
    // long at 181 and 51 at 110: from 150 on there is one byte more, and the line width takes 8
    // bytes instead of 4.
    Bytes b;
    b.u8(1).i32(version).i32(1);
    b.u8(0).i32(0).i32(0).i32(30).i32(0);
    if (version >= 150)
        b.u8(1);
    b.u8(0);
    if (version >= 150)
        b.f64(2.0);
    else
        b.i32(2);
    b.i32(1).u8(0).u8(0).u8(0).u32(0xFF).u32(0);
    // The group field exists from 110 on; below that the group argument is dropped.
    if (version >= 110)
        b.u8(0).i32(int32_t(group));
    return b;
}

Bytes linePoints(Bytes b, int32_t version)
{
    // A straight line is one cubic segment with its handles at the thirds, hence four points for
    // two ends. They take 64 bytes as f64 pairs and 32 as i32 pairs.
    for (double x : { 0.0, 10.0, 20.0, 30.0 }) {
        if (version >= 120)
            b.f64(x).f64(0);
        else
            b.i32(int32_t(x)).i32(0);
    }
    return b;
}

} // namespace

TEST(VecRecord, EmptyBlocksAreOneAndNineBytes)
{
    TVecList none;
    // The block helper writes a lone zero byte for an empty list, while SaveVectorObjects called
    // directly still writes the version and a zero after it: 1 + 4 + 4 bytes.
    EXPECT_EQ(block(none, FileCurrent), QByteArray(1, '\0'));
    TVecBlockWriteSource source;
    source.List = &none;
    EXPECT_EQ(writtenBy([&](platform::BinaryWriter& out) { return SaveVectorObjects(out, source); }),
        Bytes().u8(0).i32(181).i32(0).b);
}

TEST(VecRecord, PolyLineRecordsAtTheWrittenVersions)
{
    struct Case {
        int fileVersion;
        int32_t recordVersion;
        QByteArray tail;  // after the points
    };
    // The tails take 1, 69 and 73 bytes. Version 181 adds one u32 to that of 160, the motif flag,
    // which is zero here.
    const Case cases[] = {
        { 240, 120, Bytes().u8(0).b },
        { 300, 160, Bytes().u8(0).zeros(56).i32(0).i32(0).u32(0).b },
        { FileCurrent, 181, Bytes().u8(0).zeros(56).i32(0).i32(0).u32(0).u32(0).b },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordVersion);
        const TVecList list = listOf(line({ 0, 0 }, { 30, 0 }));
        const QByteArray expected = linePoints(lineHead(c.recordVersion), c.recordVersion).raw(c.tail).b;
        EXPECT_EQ(block(list, c.fileVersion), expected);
    }
}

TEST(VecRecord, OneSegmentHoldsSixtyFourPointBytesAt181AndThirtyTwoAt110)
{
    const Bytes head181 = lineHead(181);
    const QByteArray at181 = block(listOf(line({ 0, 0 }, { 30, 0 })), FileCurrent);
    // Four points of two f64 make the 64; the rest is the tail of version 181, 73 bytes in all.
    EXPECT_EQ(at181.size() - head181.b.size(), 64 + 1 + 56 + 8 + 4 + 4);

    // Version 110 is only read: i32 pairs, no pattern scale, no dash block.
    const QByteArray at110 = linePoints(lineHead(110), 110).u8(0).b;
    EXPECT_EQ(at110.size() - lineHead(110).b.size(), 32 + 1);
    TVecList list;
    ASSERT_EQ(readBlock(at110, list), NoError);
    ASSERT_EQ(list.size(), 1u);
    // The whole-number pairs of the old layout come back as floating points, with the handles
    // still in their places.
    const std::vector<QPointF> expected { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } };
    EXPECT_EQ(list[0]->Points, expected);
    EXPECT_EQ(list[0]->LineWidth, 2.0);
    EXPECT_EQ(list[0]->AntiAlias, 0);
    EXPECT_EQ(list[0]->PointFlags, std::vector<uint8_t>(1, 0));
}

TEST(VecRecord, LegacyGroupMasks)
{
    // Read: selection-set bits below bit 10, the lowest group bit above.
    const struct {
        // In the first mask bit 3 gives 8 and bit 12 gives group 12 - 9 = 3, together 3 * 10000 +
        // 8 = 30008. In the last one bits 11 and 31 are both set and the lower wins: group 2,
        // 20000. Without a bit from 10 up the low bits stand alone.
        uint32_t mask;
        int32_t groupCode;
    } reads[] = { { (1u << 3) | (1u << 12), 30008 }, { 0x400, 10000 }, { 0x3FF, 0x3FF }, { 0, 0 },
        { (1u << 31) | (1u << 11), 20000 } };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(GroupCodeFromMask(c.mask), c.groupCode);
        // A read then renumbers the groups from the drawing's counter (0
        // here): the file's group 3 becomes the drawing's first group.
        TVecList list;
        ASSERT_EQ(readBlock(linePoints(lineHead(110, c.mask), 110).u8(0).b, list), NoError);
        // Renumbering replaces the group and keeps the selection part: 30008 becomes 10008, while
        // 1023 has no group and stays.
        EXPECT_EQ(list[0]->GroupCode, c.groupCode >= 10000 ? c.groupCode % 10000 + 10000 : c.groupCode);
    }
    // Written for file version 240: the group as bit 9 + g, g up to 22.
    const struct {
        // Group 23 would need bit 32, so 230000 is written as 0. Writing keeps nine low bits where
        // reading takes ten: 777 & 511 is 265, so 10777 would read back as 10265.
        int32_t groupCode;
        uint32_t mask;
    } writes[] = { { 20000, 1u << 11 }, { 30008, (1u << 12) | 8 }, { 220000, 1u << 31 }, { 230000, 0 },
        { 10777, (1u << 10) | (777 & 0x1FF) } };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.groupCode);
        TVecList list = listOf(line({ 0, 0 }, { 30, 0 }));
        list[0]->GroupCode = c.groupCode;
        EXPECT_EQ(block(list, 240), linePoints(lineHead(120, c.mask), 120).u8(0).b);
        // The mask is made on the way out; the object in memory keeps its own code.
        EXPECT_EQ(list[0]->GroupCode, c.groupCode);
    }
}

TEST(VecRecord, ArrowCapRecordOnlyWithTheArrowFlag)
{
    TVecList list = listOf(line({ 0, 0 }, { 30, 0 }));
    const QByteArray plain = block(list, FileCurrent);
    list[0]->SetArrowFlag(0, 1);
    list[0]->SetArrowFlag(1, 1);
    list[0]->ArrowCap->Width = 3.5;
    const QByteArray capped = block(list, FileCurrent);
    // Two flag bytes and three f64 make the 26 bytes of the cap.
    ASSERT_EQ(capped.size(), plain.size() + 26);
    // The cap follows the arrow pair: fill, both, width scale, width, height.
    const qsizetype at = linePoints(lineHead(181), 181).b.size() + 1 + 56;
    // Width alone was set above, so the other four values are the cap's defaults.
    EXPECT_EQ(capped.mid(at, 8 + 26), Bytes().i32(1).i32(1).u8(1).u8(0).f64(2.0).f64(3.5).f64(1.0).b);

    // Pack must give the very bytes the file holds, and Unpack returns how many it used, so a
    // caller can step over the cap.
    uint8_t packed[26];
    list[0]->ArrowCap->Pack(packed);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(packed), 26), capped.mid(at + 8, 26));
    TArrowCap back;
    EXPECT_EQ(back.Unpack(packed), 26);
    EXPECT_EQ(back, *list[0]->ArrowCap);
}

TEST(VecRecord, AnArrowAtOneEndOnlyReadsBackWithTheObjectAfterIt)
{
    // The cap record goes with the first flag alone: (1, 0) writes it, (0, 1)
    // does not; a reader keyed on the other flag reads the next object from
    // the wrong offset.
    for (const auto& [start, end] : { std::pair { 1, 0 }, std::pair { 0, 1 } }) {
        SCOPED_TRACE(testing::Message() << start << ", " << end);
        TVecList list = listOf(line({ 0, 0 }, { 30, 0 }));
        list[0]->SetArrowFlag(0, start);
        list[0]->SetArrowFlag(1, end);
        // With the flags (0, 1) there is no cap to change.
        if (list[0]->ArrowCap)
            list[0]->ArrowCap->Width = 4.5;
        // The second object is the probe: a reader that took 26 bytes too many or too few would
        // get its points and colour wrong.
        list.push_back(line({ 5, 40 }, { 65, 40 }));
        list[1]->LineColor = 0x00FF00;
        const QByteArray bytes = block(list, FileCurrent);
        TVecList back;
        ASSERT_EQ(readBlock(bytes, back), NoError);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->ArrowFlags, (std::array<int32_t, 2> { start, end }));
        EXPECT_EQ(bool(back[0]->ArrowCap), start == 1);
        if (start == 1)
            EXPECT_EQ(back[0]->ArrowCap->Width, 4.5);
        EXPECT_EQ(back[1]->Points, list[1]->Points);
        EXPECT_EQ(back[1]->LineColor, 0x00FF00u);
        // Writing what was read must give the same bytes, which also covers fields not compared
        // one by one.
        EXPECT_EQ(block(back, FileCurrent), bytes);
    }
}

TEST(VecRecord, GradientFlagCountsByItsLowByte)
{
    // 256 has a zero low byte: no gradient fields follow, the motif flag does.
    const QByteArray bytes = linePoints(lineHead(181), 181).u8(0).zeros(56).i32(0).i32(0).u32(256).u32(0).b;
    TVecList list;
    // In memory 256 is 00 01 00 00. A reader testing the whole number would look for gradient
    // fields in the four bytes left, which belong to the motif flag.
    ASSERT_EQ(readBlock(bytes, list), NoError);
    EXPECT_EQ(list[0]->HasGradient, 0);
}

TEST(VecRecord, IncompressibleTileIsStoredAsItsRows)
{
    TVecList list = listOf(line({ 0, 0 }, { 30, 0 }));
    TVecData& object = *list[0];
    object.HasPattern = 1;
    object.PatternTile = std::make_unique<TSarvikBitmap>();
    // Three pixels of 3 bytes fill 9 and are padded to 12, so two rows take the 24 bytes compared
    // below.
    ASSERT_TRUE(object.PatternTile->Create(3, 2, nullptr, 24));
    uint32_t seed = 12345;
    // The fixed seed gives the same noise on each run, and the unsigned product wraps by
    // definition. Noise leaves a packer nothing to gain, so the rows are stored as they are.
    for (uint8_t& byte : object.PatternTile->KitHandle.pixels)
        byte = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    const QByteArray bytes = block(list, FileCurrent);
    const qsizetype at = linePoints(lineHead(181), 181).b.size();
    const QByteArray rows(reinterpret_cast<const char*>(object.PatternTile->KitHandle.pixels.data()), 24);
    // hasPattern, angle, offsets, scales, width 3, height 2, L = 24, the rows.
    EXPECT_EQ(bytes.mid(at, 1 + 5 * 4 + 8 + 4 + 24),
        Bytes().u8(1).i32(0).i32(0).i32(0).i32(100).i32(100).i32(3).i32(2).u32(24).raw(rows).b);

    TVecList back;
    ASSERT_EQ(readBlock(bytes, back), NoError);
    ASSERT_TRUE(back[0]->PatternTile);
    // The reader has to recognise the unpacked rows too, padding bytes included.
    EXPECT_EQ(back[0]->PatternTile->KitHandle.pixels, object.PatternTile->KitHandle.pixels);
}

TEST(VecRecord, PathIndexOnlyAt120AndFrom150)
{
    auto path = line({ 0, 0 }, { 90, 0 });
    // The text keeps a bare pointer to its path, so the path is declared first and outlives it.
    auto words = text({ u"ab" }, path.get());
    std::map<int32_t, qsizetype> sizes;
    for (int32_t version : { 120, 130, 140, 150 }) {
        TRecordWriteState state;
        state.Version = version;
        // The index is the path's place in the block; 0 matches the line put first into blockSoFar
        // below.
        state.PathIndex = [](const TVecData&) { return 0; };
        const QByteArray bytes
            = writtenBy([&](platform::BinaryWriter& out) { return WriteObjectRecord(out, *words, state); });
        sizes[version] = bytes.size();

        // Read back after its path: the text follows it where the index is
        // stored, and none where it is not.
        TVecList blockSoFar;
        blockSoFar.push_back(line({ 0, 0 }, { 90, 0 }));
        TRecordReadState read;
        read.Version = version;
        read.Block = &blockSoFar;
        TVecData back(0);
        platform::BinaryReader in(bytes.constData(), bytes.size());
        ASSERT_TRUE(ReadObjectRecord(in, back, read)) << version;
        // Nothing left over means that reader and writer agree on the record's length at this
        // version.
        EXPECT_EQ(in.remaining(), 0) << version;
        EXPECT_EQ(back.Words->Path == blockSoFar[0].get(), version != 130 && version != 140) << version;
        EXPECT_EQ(back.Words->CharCount(), 2);
    }
    // The index is one i32. Size 150 is not compared, because other fields grow at that version as
    // well.
    EXPECT_EQ(sizes[120], sizes[130] + 4);
    EXPECT_EQ(sizes[140], sizes[130]);
}

TEST(VecRecord, UnreadableRecordVersionsLeaveTheListAlone)
{
    const struct {
        // 182 is one past the newest version written and counts as newer; 115 lies between two
        // known layouts and is still refused as unreadable.
        int32_t version;
        TMessageCode code;
    } cases[] = { { 0, ErrReadFile }, { 115, ErrReadFile }, { 190, InfoNewerFileVersion }, { 99, ErrReadFile },
        { 182, InfoNewerFileVersion } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The list starts with an object of its own, so a failed read that cleared or extended it
        // would show in the size.
        TVecList list = listOf(line({ 1, 1 }, { 2, 2 }));
        QByteArray bytes = block(listOf(line({ 0, 0 }, { 30, 0 })), FileCurrent);
        // The four bytes after the first hold the version; the rest of the block stays valid, so
        // the version alone causes the refusal.
        bytes.replace(1, 4, Bytes().i32(c.version).b);
        EXPECT_EQ(readBlock(bytes, list), c.code);
        EXPECT_EQ(list.size(), 1u);
    }
}
