// The colour chip shapes: the pinked outline's point count and limits, the
// tooth size's accepted range, and the square kinds centred in the box.
#include "colour_controls/VQShape.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(VQShape, TheScissorsOutlineOfA65PixelChipHasEightyPointsInsideItsBox)
{
    VQShape shape;
    shape.SetShape(VQShape::Scissors);
    ASSERT_EQ(shape.size(), QSize(65, 65));
    EXPECT_EQ(shape.SciSize(), 3);
    EXPECT_EQ(shape.ShapeBox(), QRect(0, 0, 65, 65));
    // Counts are 2 * (across + down): 20 and 20 for size 3, 15 and 15 for size 4.
    struct Case {
        int size, points;
    } cases[] = { { 3, 80 }, { 4, 2 * (15 + 15) }, { 14, 2 * (3 + 3) }, { 1, 80 } };  // below 3 counts as 3
    for (const Case& c : cases) {
        const QPolygon outline = VQShape::ScissorsEffect(0, 0, 65, 65, c.size);
        EXPECT_EQ(outline.size(), c.points) << c.size;
        // Repeats the lower limit of 3, so that size 1 is checked against the line it is really
        // drawn on.
        const int s = std::max(c.size, 3);
        for (const QPoint& p : outline) {
            EXPECT_TRUE(p.x() >= 0 && p.x() <= 64 && p.y() >= 0 && p.y() <= 64) << p.x() << "," << p.y();
            // Every point lies on the edge or on the line s inside it.
            const bool onX = p.x() == 0 || p.x() == s || p.x() == 64 || p.x() == 64 - s;
            const bool onY = p.y() == 0 || p.y() == s || p.y() == 64 || p.y() == 64 - s;
            EXPECT_TRUE(onX || onY) << p.x() << "," << p.y();
        }
    }
    const QPolygon teeth = VQShape::ScissorsEffect(0, 0, 65, 65, 3);
    EXPECT_EQ(teeth[0], QPoint(3, 3));
    EXPECT_EQ(teeth[1], QPoint(0, 6));
    // The left side takes indices 0 to 19, so 20 opens the bottom, on the inner line at 64 - 3 =
    // 61.
    EXPECT_EQ(teeth[20], QPoint(3, 61)) << "the bottom continues the teeth";
}

TEST(VQShape, ToothSizesOutsideFourToFourteenAreIgnored)
{
    VQShape shape;
    // The rows share one shape and build on each other: a refused size keeps the last accepted
    // one, so 0 and 100 both leave 4.
    struct Case {
        int set, kept;
    } cases[] = { { 3, 3 }, { 15, 3 }, { 14, 14 }, { 4, 4 }, { 0, 4 }, { 100, 4 } };
    for (const Case& c : cases) {
        shape.SetSciSize(c.set);
        EXPECT_EQ(shape.SciSize(), c.kept) << c.set;
    }
}

TEST(VQShape, ACircleOnAWideControlIsCentredWithTheHeightAsDiameter)
{
    VQShape shape;
    shape.resize(100, 60);
    shape.SetBrushColor(0x0000FF);
    shape.SetShape(VQShape::Circle);
    // The diameter is the height, 60, which leaves (100 - 60) / 2 = 20 on either side.
    EXPECT_EQ(shape.ShapeBox(), QRect(20, 0, 60, 60));
    shape.SetPenWidth(0);
    EXPECT_EQ(shape.ShapeBox(), QRect(20, 0, 60, 60)) << "no pen: the one more the pen adds is taken off";
    shape.SetPenWidth(3);
    // A pen of 3 moves the box in by 1 on each side, so 60 shrinks to 58.
    EXPECT_EQ(shape.ShapeBox(), QRect(21, 1, 58, 58));
    shape.SetPenWidth(1);
    const QImage image = shape.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Brush colours keep red in the low byte, so 0x0000FF paints red.
    EXPECT_EQ(image.pixel(50, 30), qRgb(255, 0, 0));
    // 15 and 85 lie outside the circle's span of 20 to 79.
    EXPECT_NE(image.pixel(15, 30), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(85, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(22, 30), qRgb(255, 0, 0));
}

} // namespace
