// Scaling and turning the selection as a whole: its frame, factors by
// percent and by lengths, the anchor, keep-ratio, turning about the frame's
// centre, each undone in one step.
#include "VecTestSupport.h"

#include "vector/VecTransform.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

struct VecTransform : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    TVecTransform transform { list, 0, &undo };

    void SetUp() override
    {
        list.push_back(line({ 10, 10 }, { 50, 10 }));
        list.push_back(line({ 10, 30 }, { 50, 70 }));
        list.push_back(line({ 200, 200 }, { 300, 300 }));
        list[0]->Selected = list[1]->Selected = 1;
        list[1]->LineWidth = 6;
    }
};

TEST_F(VecTransform, TheFrameHoldsTheSelectionAndALeftOfZeroIsUnset)
{
    TTransformFrame frame = transform.ComputeSelectionFrame();
    EXPECT_EQ(frame.Left, 10);
    EXPECT_EQ(frame.Top, 10);
    EXPECT_EQ(frame.Right, 50);
    EXPECT_EQ(frame.Bottom, 70);
    EXPECT_EQ(frame.Margin, 6);
    EXPECT_EQ(frame.Centre(), QPointF(30, 40));
    // An object at x 0 leaves the left unset: the next one's left stands.
    list.insert(list.begin(), line({ 0, 20 }, { 20, 20 }));
    list[0]->Selected = 1;
    frame = transform.ComputeSelectionFrame();
    EXPECT_EQ(frame.Left, 10);
}

TEST_F(VecTransform, ScalingAboutTheFramesCornerWithAndWithoutKeepingTheRatio)
{
    const TTransformFrame frame = transform.ComputeSelectionFrame();
    const struct {
        bool keep;
        QPointF end;  // of line 1, from (50, 70)
    } rows[] = {
        { false, { 90, 40 } },  // 200 % x 50 %
        { true, { 30, 40 } },  // both by 50 %
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keep);
        transform.ScaleSelectedBy(frame, 2.0, 0.5, row.keep);
        EXPECT_EQ(list[1]->Points.back(), row.end);
        EXPECT_EQ(list[1]->Points.front(), QPointF(10, 20));
        EXPECT_EQ(list[2]->Points.back(), QPointF(300, 300));
        undo.Undo();
        EXPECT_EQ(list[1]->Points.back(), QPointF(50, 70));
    }
    // No factor: nothing changes.
    transform.ScaleSelectedBy(frame, 0, 1, false);
    EXPECT_EQ(list[1]->Points.back(), QPointF(50, 70));
}

TEST_F(VecTransform, LengthsGiveFactorsOfTheExtentAndNoExtentKeepsOne)
{
    EXPECT_EQ(ScaleForLengths(list, 0, 80, 120), QPointF(2, 2));
    list[1]->Selected = 0;
    EXPECT_EQ(ScaleForLengths(list, 0, 80, 120), QPointF(2, 1));  // a flat line
}

TEST_F(VecTransform, TurningAboutTheFramesCentre)
{
    const TTransformFrame frame = transform.ComputeSelectionFrame();
    transform.RotateSelected(frame, 90);
    // (50, 10) about (30, 40): a quarter turn counter-clockwise on the screen.
    EXPECT_NEAR(list[0]->Points.back().x(), 0, 1e-9);
    EXPECT_NEAR(list[0]->Points.back().y(), 20, 1e-9);
    EXPECT_EQ(list[0]->Bounds.left, 0);
    EXPECT_EQ(list[2]->Points.back(), QPointF(300, 300));
    transform.RotateSelected(frame, 0);
    EXPECT_NEAR(list[0]->Points.back().y(), 20, 1e-9);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(list[0]->Points.back(), QPointF(50, 10));
}

} // namespace

namespace {

// A rich text's box turns with the selection while its text angle takes the
// angle its caller gives; scaling scales its glyphs, lines and box.
TEST(VecTransformRichText, BoxTurnsByTheFrameAngleAndTheTextByItsOwn)
{
    TVecList list;
    VQVectorUndo undo;
    list.push_back(text({ u"ab" }));
    TVecData& t = *list[0];
    t.Selected = 1;
    t.TextAngle = 350;
    TVecTransform transform(list, 0, &undo);
    const TTransformFrame frame = transform.ComputeSelectionFrame();
    EXPECT_EQ(frame.Centre(), QPointF(35, 20));
    transform.RotateSelected(frame, 90, 30);
    EXPECT_EQ(t.TextAngle, 20);  // 380 less a turn
    EXPECT_EQ(t.Words->Lines[0]->Glyphs[0]->GlyphFont.lfEscapement, 200);
    // (10, 10) is (-25, -10) from the centre: a quarter turn counter-clockwise
    // on the screen takes it to (-10, 25).
    EXPECT_NEAR(t.Points[0].x(), 25, 1e-9);
    EXPECT_NEAR(t.Points[0].y(), 45, 1e-9);
    EXPECT_EQ(t.TextCentre, QPoint(35, 20));  // the box turned about its own middle
    undo.Undo();
    EXPECT_EQ(list[0]->TextAngle, 350);
    EXPECT_EQ(list[0]->Points[0], QPointF(10, 10));
}

TEST(VecTransformRichText, ScalingScalesGlyphsLinesAndBox)
{
    TVecList list;
    VQVectorUndo undo;
    list.push_back(text({ u"ab", u"c" }));
    TVecData& t = *list[0];
    t.Selected = 1;
    TVecTransform transform(list, 0, &undo);
    const TTransformFrame frame = transform.ComputeSelectionFrame();
    transform.ScaleSelectedBy(frame, 2.0, 3.0, false);  // texts take the smaller factor
    EXPECT_EQ(t.Bounds, (TileRect { 10, 10, 110, 50 }));
    EXPECT_EQ(t.Words->Lines[0]->LineHeight, 40);
    EXPECT_EQ(t.Words->Lines[1]->Glyphs[0]->GlyphFont.lfHeight, -32);
    EXPECT_EQ(t.Words->Lines[0]->Glyphs[0]->Advance, 16);
    EXPECT_EQ(t.TextOrigin, QPoint(10, 50));
    EXPECT_EQ(t.TextCentre, QPoint(60, 30));
    EXPECT_EQ(t.Points[2], QPointF(110, 50));
}

} // namespace

namespace {

TEST(ScalePreview, ScalesInPlaceAndRestoresExactly)
{
    auto path = line({ 10, 10 }, { 50, 70 });
    auto box = std::make_unique<TVecData>(0);
    box->Kind = VecRectangle;
    box->Bounds = { 10, 10, 50, 70 };
    const TTransformFrame frame { 10, 10, 50, 70 };
    const struct {
        bool keep;
        QPointF end;
        TileRect rect;
    } rows[] = {
        { false, { 90, 40 }, { 10, 10, 90, 40 } },  // 200 % x 50 %
        { true, { 30, 40 }, { 10, 10, 30, 40 } },  // both by the smaller
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keep);
        TScalePreviewSave saved = ApplyScalePreview(*path, frame, 2.0, 0.5, row.keep);
        EXPECT_EQ(path->Points.back(), row.end);
        EXPECT_EQ(path->Points.front(), QPointF(10, 10));
        RestoreScalePreview(*path, std::move(saved));
        EXPECT_EQ(path->Points.back(), QPointF(50, 70));
        EXPECT_EQ(path->Bounds, (TileRect { 10, 10, 50, 70 }));
        saved = ApplyScalePreview(*box, frame, 2.0, 0.5, row.keep);
        EXPECT_EQ(box->Bounds, row.rect);
        RestoreScalePreview(*box, std::move(saved));
        EXPECT_EQ(box->Bounds, (TileRect { 10, 10, 50, 70 }));
    }
}

} // namespace

TEST_F(VecTransform, ScalingOrTurningBeyondWhatADesignHoldsChangesNothing)
{
    // The selection spans 10..50 from its frame's corner (10, 10): 3999.75
    // times puts its right end on the reader's limit.
    const TTransformFrame frame = transform.ComputeSelectionFrame();
    const std::vector<QPointF> before = list[0]->Points;
    EXPECT_FALSE(transform.ScaleSelectedBy(frame, 3999.76, 1, false));
    EXPECT_FALSE(transform.ScaleSelectedBy(frame, 1, 1e300, false));
    EXPECT_EQ(list[0]->Points, before);
    EXPECT_FALSE(undo.CanUndo());
    ASSERT_TRUE(transform.ScaleSelectedBy(frame, 3999.75, 1, false));
    EXPECT_EQ(list[0]->Points.back().x(), MaxVecCoordinate);
    TVecList back;
    EXPECT_EQ(readBlock(block(list), back), NoError);
    EXPECT_EQ(back.size(), list.size());

    // A diagonal from (-150000, -150000) to (150000, 150000) turned by 45
    // degrees about its middle would end 212132 dots out; by 90 it stays.
    undo.Undo();
    list[0]->Selected = list[1]->Selected = 0;
    list.push_back(line({ -150000, -150000 }, { 150000, 150000 }));
    list.back()->Selected = 1;
    const std::vector<QPointF> diagonal = list.back()->Points;
    const TTransformFrame middle = transform.ComputeSelectionFrame();
    EXPECT_FALSE(transform.RotateSelected(middle, 45));
    EXPECT_EQ(list.back()->Points, diagonal);
    EXPECT_TRUE(transform.RotateSelected(middle, 90));
    EXPECT_NEAR(list.back()->Points.front().x(), -150000, 1e-6);
    EXPECT_NEAR(list.back()->Points.front().y(), 150000, 1e-6);
}
