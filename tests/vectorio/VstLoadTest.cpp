/*
 * Checks reading a vector style file in two stages: the head first, then the block of objects. The
 * files are built in memory by vftest::vst, which can vary the tag, the thumbnail depth and the
 * record version. The load helper runs both stages on one stream, so the second begins where the
 * first stopped. The tests then look at both results and at the caller's list, which has to stay
 * as it was when a stage refuses the data.
 */
#include "vectorio/VstLoad.h"

#include "VectorFiles.h"
#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "vector/VecTestSupport.h"
#include "vector/VectorUndo.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// The line's first point is both the leftmost and the topmost of the two objects, so after the
// shift to the origin that point alone shows the offset.
TVecList styleObjects()
{
    TVecList list;
    auto a = vectest::line({ 1000, 500 }, { 1200, 520 });
    a->LineWidth = 3;
    auto b = vectest::curve({ { 1100, 600 }, { 1150, 600 }, { 1150, 650 }, { 1100, 600 } });
    b->LineWidth = 3;
    b->Closed = 1;
    list.push_back(std::move(a));
    list.push_back(std::move(b));
    return list;
}

struct Loaded {
    TMessageCode head = 0;
    bool objects = false;
    TVstLoadResult result;
};

// Stops at a nonzero head code, which leaves objects false and the list untouched by the second
// stage.
Loaded load(const QByteArray& bytes, TVecList& into, VQVectorUndo* undo = nullptr)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    Loaded loaded;
    TPalette palette;
    DesignFileHeader header;
    loaded.head = LoadVector(file, palette, header);
    if (loaded.head)
        return loaded;
    TVstLoadTarget target;
    target.List = &into;
    target.LayerKey = 0;
    target.Undo = undo;
    loaded.objects = LoadVectorObjects(file, target, loaded.result);
    return loaded;
}

} // namespace

TEST(VstLoad, HeadRows)
{
    const TVecList objects = styleObjects();
    struct Row {
        int32_t tag;
        uint16_t depth;
        TMessageCode code;
    };
    for (const Row& row : { Row { 99, 24, ErrReadFile }, Row { 100, 24, NoError }, Row { 250, 24, NoError },
             Row { 100, 8, NoError }, Row { 100, 16, NoError }, Row { 100, 32, NoError } }) {
        TVecList list;
        EXPECT_EQ(load(vftest::vst(objects, row.tag, row.depth), list).head, row.code) << row.tag << " " << row.depth;
    }
    TVecList list;
    const QByteArray whole = vftest::vst(objects);
    // Either stage may notice the cut. The list is shared by the three cuts, so an object left by
    // one would also fail the next.
    for (const qsizetype cut : { qsizetype(10), qsizetype(40), whole.size() - 10 }) {
        const Loaded loaded = load(whole.left(cut), list);
        EXPECT_TRUE(loaded.head != NoError || !loaded.objects) << cut;
        EXPECT_TRUE(list.empty()) << cut;
    }
}

TEST(VstLoad, ObjectsFloatFromTheOriginAndOneUndoRemovesThem)
{
    TVecList list;
    list.push_back(vectest::line({ 5, 5 }, { 9, 9 }));
    list.front()->Selected = 1;
    VQVectorUndo undo;
    const Loaded loaded = load(vftest::vst(styleObjects()), list, &undo);
    ASSERT_EQ(loaded.head, NoError);
    ASSERT_TRUE(loaded.objects);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Selected, 0);  // what was selected before is not
    EXPECT_TRUE(list[1]->Selected && list[2]->Selected);
    // Boxes from x 1000 with width 3 start at 6: widened by twice the width
    // the selection starts at 0.
    EXPECT_EQ(list[1]->Bounds.left, 6);
    EXPECT_EQ(list[1]->Points.front(), QPointF(6, 6));
    EXPECT_EQ(loaded.result.Bounds.left, 0);
    EXPECT_EQ(loaded.result.Bounds.top, 0);
    EXPECT_EQ(list[0]->Points.front(), QPointF(5, 5));  // earlier objects stay where they were
    // A single call has to take away both loaded objects, from three back to one.
    undo.Undo();
    ASSERT_EQ(list.size(), 1u);
}

TEST(VstLoad, UnknownRecordVersionsAndEmptyBlocksLoadNothing)
{
    // The version lies in the object block, behind everything the head stage reads, so the head
    // still succeeds and the second stage refuses.
    for (const int32_t version : { 190, 99, -1 }) {
        TVecList list;
        list.push_back(vectest::line({ 5, 5 }, { 9, 9 }));
        const Loaded loaded = load(vftest::vst(styleObjects(), 100, 24, version), list);
        EXPECT_EQ(loaded.head, NoError);
        EXPECT_FALSE(loaded.objects) << version;
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front()->Points.front(), QPointF(5, 5));
    }
    TVecList none;
    TVecList list;
    list.push_back(vectest::line({ 5, 5 }, { 9, 9 }));
    // An empty block is a successful read: the call returns true, and result.Loaded is what tells
    // that nothing came in.
    const Loaded loaded = load(vftest::vst(none), list);
    EXPECT_TRUE(loaded.objects);
    EXPECT_FALSE(loaded.result.Loaded);
    EXPECT_EQ(list.size(), 1u);
}
