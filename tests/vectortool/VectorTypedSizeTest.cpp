// The typed size of the next object: which values the size edits take,
// the rectangle a size gives about the pointer, and where the next point
// of a line of typed length and angle goes.
#include "vectortool/VectorTypedSize.h"

#include "vectortool/VectorStroke.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of typed values through the three steps of a typed size: whether an edit accepts the
// value, which rectangle it gives around the pointer, and where a line's next point goes. Lengths
// are converted to pixels before use, and angles are in degrees whatever the unit. The "given"
// flags, not the numbers, decide whether a value takes part, so a row may carry a number that must
// be ignored.
TEST(VectorTypedSize, TheEditsTakeValuesInsideTheImageAndAnglesUpTo360)
{
    // Image height 400: lengths below 300 pixels, a circle's below 100.
    const struct {
        const char* name;
        int tool;
        // Selects the second edit, which is the angle for a line and the height for a rectangle.
        bool second;
        double value;
        // 0 is pixels, 1 inches, 2 centimetres. The limit applies after conversion, so 3 inches at
        // 100 dpi is refused as 300 pixels while 2.9 passes as 290.
        int unit;
        int dpi;
        bool accepted;
    } rows[] = {
        { "line angle 360", vtLine, true, 360, 0, 72, true },
        { "line angle 361", vtLine, true, 361, 0, 72, false },
        { "line angle 0.5", vtLine, true, 0.5, 0, 72, true },
        { "line angle 0", vtLine, true, 0, 0, 72, false },
        { "angle in inches is still degrees", vtLine, true, 200, 1, 300, true },
        { "line length 299", vtLine, false, 299, 0, 72, true },
        { "line length 300", vtLine, false, 300, 0, 72, false },
        { "negative length", vtSquare, false, -5, 0, 72, false },
        { "rectangle height 300", vtRectangle, true, 300, 0, 72, false },
        { "rectangle height 299.9", vtRectangle, true, 299.9, 0, 72, true },
        { "circle radius 100", vtCircle, false, 100, 0, 72, false },
        { "circle radius 99", vtCircle, false, 99, 0, 72, true },
        { "ellipse width 250", vtEllipse, false, 250, 0, 72, true },
        { "3 inch at 100 dpi is 300 px", vtRectangle, false, 3, 1, 100, false },
        { "2.9 inch at 100 dpi", vtRectangle, false, 2.9, 1, 100, true },
        { "7.62 cm at 100 dpi is 300 px", vtSquare, false, 7.62, 2, 100, false },
        { "7.5 cm at 100 dpi", vtSquare, false, 7.5, 2, 100, true },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TypedSizeAccepted(row.tool, row.second, row.value, row.unit, row.dpi, 400), row.accepted)
            << row.name;
    EXPECT_NEAR(TypedSizePixels(2.54, 2, 100), 100, 1e-9);
    EXPECT_EQ(TypedSizePixels(1.5, 1, 200), 300);
    // Pixels pass through with their fraction kept and the dpi unused.
    EXPECT_EQ(TypedSizePixels(17.25, 0, 200), 17.25);
}

TEST(VectorTypedSize, ShapesAreCentredOnThePointerOnceTheirValuesAreGiven)
{
    // Comes back unchanged when a size gives no rectangle; no other row's result equals it, so a
    // mix-up would show.
    const QRect kept(1, 2, 3, 4);
    // The start point of the stroke. Only the line rows depend on it; the centred shapes use the
    // pointer c.
    const QPoint s(10, 10);
    const struct {
        const char* name;
        uint8_t tool;
        bool lengthGiven, secondGiven;
        // Half the untruncated length is taken from the centre, then corner and side are each
        // truncated: 10.8 at 20 gives 14.6, so 14, with side 10. Side 5 at 0 gives -2.5, so -2.
        double length, second;
        QPoint c;
        QRect rect;
        bool ready;
    } rows[] = {
        { "square", vtSquare, true, false, 40, 0, { 100, 100 }, { 80, 80, 40, 40 }, true },
        { "circle: 2L across", vtCircle, true, false, 30, 0, { 100, 100 }, { 70, 70, 60, 60 }, true },
        { "rectangle", vtRectangle, true, true, 60, 20, { 100, 100 }, { 70, 90, 60, 20 }, true },
        { "ellipse", vtEllipse, true, true, 50, 30, { 100, 100 }, { 75, 85, 50, 30 }, true },
        { "rectangle without height", vtRectangle, true, false, 60, 20, { 100, 100 }, kept, false },
        { "ellipse without width", vtEllipse, false, true, 60, 20, { 100, 100 }, kept, false },
        { "square without side", vtSquare, false, true, 40, 40, { 100, 100 }, kept, false },
        { "odd side truncated toward zero", vtSquare, true, false, 5, 0, { 0, 0 }, { -2, -2, 5, 5 }, true },
        { "fractional side", vtSquare, true, false, 10.8, 0, { 20, 20 }, { 14, 14, 10, 10 }, true },
        { "line toward the lower right", vtLine, true, false, 20, 0, { 50, 30 }, { 10, 10, 20, 20 }, false },
        { "line toward the upper left", vtLine, true, false, 20, 0, { 0, 0 }, { -10, -10, 20, 20 }, false },
        { "line with an angle only: the distance", vtLine, false, true, 0, 45, { 13, 14 }, { 10, 10, 5, 5 },
            false },
        { "free drawing", vtFreeDraw, true, true, 20, 20, { 50, 50 }, kept, false },
    };
    for (const auto& row : rows) {
        TVectorTypedSize size { row.tool, row.lengthGiven, row.secondGiven, row.length, row.second };
        // For a line the result is a square from the start point toward the pointer, its side the
        // typed length or else the distance: (3, 4) away gives 5.
        EXPECT_EQ(size.Rect(s, row.c, kept), row.rect) << row.name;
        // Lines are not ready even with a length given; in these rows only centred shapes with all
        // their values are.
        EXPECT_EQ(size.ShapeReady(), row.ready) << row.name;
    }
}

TEST(VectorTypedSize, TheNextPointOfALineLiesAtTheTypedLengthAndAngle)
{
    // Most rows put the pointer 30 right and 40 down from here, a distance of 50. A length of 10
    // that way ends at (106, 108), and an angle of 90 without a length keeps the 50 and ends at
    // (100, 50), since y grows downward.
    const QPointF s(100, 100);
    const struct {
        const char* name;
        uint8_t tool;
        bool lengthGiven, secondGiven;
        double length, second;
        QPointF c, end;
    } rows[] = {
        { "nothing typed: the pointer", vtLine, false, false, 0, 0, { 130, 140 }, { 130, 140 } },
        { "length toward the pointer", vtLine, true, false, 10, 0, { 130, 140 }, { 106, 108 } },
        { "angle 90 points up", vtLine, false, true, 0, 90, { 130, 140 }, { 100, 50 } },
        { "length and angle", vtLine, true, true, 20, 180, { 130, 140 }, { 80, 100 } },
        { "angle 360 to the right", vtLine, true, true, 20, 360, { 0, 0 }, { 120, 100 } },
        { "the curve takes no angle", vtCurve, true, true, 10, 90, { 130, 140 }, { 106, 108 } },
        { "pointer on the point: to the right", vtLine, true, false, 10, 0, { 100, 100 }, { 110, 100 } },
    };
    for (const auto& row : rows) {
        const TVectorTypedSize size { row.tool, row.lengthGiven, row.secondGiven, row.length, row.second };
        // With the pointer on the start point there is no direction to follow, so the line goes
        // right instead of dividing by a zero distance.
        const QPointF end = size.LineEnd(s, row.c);
        // A small tolerance is needed because sines and cosines of angles such as 90 or 180
        // degrees do not come out exact in floating point.
        EXPECT_NEAR(end.x(), row.end.x(), 1e-9) << row.name;
        EXPECT_NEAR(end.y(), row.end.y(), 1e-9) << row.name;
    }
}

} // namespace
