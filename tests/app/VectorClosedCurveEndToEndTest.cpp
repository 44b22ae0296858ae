// A closed curved path reshaped by its start anchor with Direct Select: the
// anchor, the closing anchor that coincides with it and the handles on both
// sides of them move together, so neither the first nor the last segment
// bends; one Ctrl+Z puts all of them back.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorClosedCurveEndToEnd : public VectorCanvasTest {};

TEST_F(VectorClosedCurveEndToEnd, DraggingTheStartAnchorCarriesTheHandlesOfTheFirstAndLastSegments)
{
    openVectorTool();
    press(VectorForm->sbEllipse);
    drag({ 40, 30 }, { 160, 130 });
    ASSERT_EQ(objects().size(), 1u);
    TVecData& path = *objects()[0];
    ASSERT_TRUE(path.Closed);
    const int last = 3 * path.Count;
    ASSERT_EQ(path.Points.size(), size_t(last + 1));
    const std::vector<QPointF> before = path.Points;
    // A curve: the handles beside the start anchor lie off it.
    ASSERT_NE(before[1], before[0]);
    ASSERT_NE(before[size_t(last - 1)], before[0]);
    ASSERT_EQ(before[size_t(last)], before[0]);

    press(VectorForm->sbObjectEdit);
    click(before[0].toPoint());
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(VectorForm->ToolButtons.at(51));
    const QPoint from = before[0].toPoint();
    const QPoint by(-12, 9);
    drag(from, from + by);

    const TVecData& moved = *objects()[0];
    ASSERT_EQ(moved.Points.size(), before.size());
    const struct {
        int index;
        const char* what;
    } carried[] = { { 0, "the start anchor" }, { 1, "its outgoing handle" },
        { last - 1, "the closing anchor's incoming handle" }, { last, "the closing anchor" } };
    for (const auto& c : carried)
        EXPECT_EQ(moved.Points[size_t(c.index)], before[size_t(c.index)] + QPointF(by)) << c.what;
    for (int i = 2; i < last - 1; ++i)
        EXPECT_EQ(moved.Points[size_t(i)], before[size_t(i)]) << "point " << i << " stays";

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points, before);
}

// The same anchor moved by the arrow keys after Direct Select picked it:
// the closing anchor's incoming handle goes along, so the last segment keeps
// its curve.
TEST_F(VectorClosedCurveEndToEnd, ArrowKeysOnTheStartAnchorCarryTheLastSegmentsHandle)
{
    openVectorTool();
    press(VectorForm->sbEllipse);
    drag({ 40, 30 }, { 160, 130 });
    ASSERT_EQ(objects().size(), 1u);
    const int last = 3 * objects()[0]->Count;
    const std::vector<QPointF> before = objects()[0]->Points;
    ASSERT_NE(before[size_t(last - 1)], before[0]);

    press(VectorForm->sbObjectEdit);
    click(before[0].toPoint());
    press(VectorForm->ToolButtons.at(51));
    click(before[0].toPoint());
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    const QPointF by(1, 5);
    const TVecData& moved = *objects()[0];
    for (const int i : { 0, 1, last - 1, last })
        EXPECT_EQ(moved.Points[size_t(i)], before[size_t(i)] + by) << "point " << i;
    for (int i = 2; i < last - 1; ++i)
        EXPECT_EQ(moved.Points[size_t(i)], before[size_t(i)]) << "point " << i << " stays";
}

} // namespace
