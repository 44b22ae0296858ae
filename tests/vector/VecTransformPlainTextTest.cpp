// Plain texts (the texts a DXF drawing brings in) scaled with the other
// objects: the letters grow and shrink with their box, by the smaller factor
// when the two differ, in the preview and in the step, and Undo gives both
// back.
#include "VecTestSupport.h"

#include "vector/VecTransform.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

std::unique_ptr<TVecData> plainText(const TileRect& box, int32_t height)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecPlainText;
    object->Text = QStringLiteral("WARP 12");
    object->Bounds = box;
    object->Font.lfHeight = height;
    SetFaceName(object->Font, QStringLiteral("Sans"));
    object->Selected = 1;
    return object;
}

struct Scaling {
    double sx, sy;
    bool keep;
    TileRect box;
    int32_t height;
};

const Scaling Rows[] = {
    { 2.0, 2.0, true, { 20, 40, 180, 80 }, 40 },  // 200 %: letters double with the box
    { 2.0, 2.0, false, { 20, 40, 180, 80 }, 40 },
    { 0.5, 0.5, true, { 20, 40, 60, 50 }, 10 },  // 50 %
    { 2.0, 0.5, false, { 20, 40, 60, 50 }, 10 },  // two factors: the smaller for a text
    { 3.0, 4.0, true, { 20, 40, 260, 100 }, 60 },
};

TEST(VecTransformPlainText, ScalingTheSelectionScalesTheLettersWithTheirBox)
{
    for (const Scaling& row : Rows) {
        SCOPED_TRACE(testing::Message() << row.sx << " x " << row.sy << (row.keep ? " kept" : ""));
        TVecList list;
        list.push_back(plainText({ 20, 40, 100, 60 }, 20));
        VQVectorUndo undo;
        TVecTransform transform(list, 0, &undo);
        const TTransformFrame frame { 20, 40, 100, 60 };
        ASSERT_TRUE(transform.ScaleSelectedBy(frame, row.sx, row.sy, row.keep));
        EXPECT_EQ(list[0]->Bounds, row.box);
        EXPECT_EQ(list[0]->Font.lfHeight, row.height);
        undo.Undo();
        EXPECT_EQ(list[0]->Bounds, (TileRect { 20, 40, 100, 60 }));
        EXPECT_EQ(list[0]->Font.lfHeight, 20);
    }
}

TEST(VecTransformPlainText, ThePreviewScalesTheLettersAndRestoresThem)
{
    for (const Scaling& row : Rows) {
        SCOPED_TRACE(testing::Message() << row.sx << " x " << row.sy << (row.keep ? " kept" : ""));
        auto object = plainText({ 20, 40, 100, 60 }, 20);
        TScalePreviewSave saved = ApplyScalePreview(*object, { 20, 40, 100, 60 }, row.sx, row.sy, row.keep);
        EXPECT_EQ(object->Bounds, row.box);
        EXPECT_EQ(object->Font.lfHeight, row.height);
        RestoreScalePreview(*object, std::move(saved));
        EXPECT_EQ(object->Bounds, (TileRect { 20, 40, 100, 60 }));
        EXPECT_EQ(object->Font.lfHeight, 20);
    }
}

} // namespace
