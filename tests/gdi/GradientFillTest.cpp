/*
 * Checks gradient fills of rectangles and triangles on bitmaps of several depths, and the span
 * regions that clip them. A mesh is an array of coloured vertices plus index records that name the
 * corners of each shape, and the fill writes through a device context into the bitmap, whose
 * pixels are then read directly. FillPolygons turns outlines into rows of spans, which serve as a
 * clip in one test and are checked on their own in the last ones.
 */
#include "GdiTestUtil.h"

#include "platform/gdi/GradientFill.h"
#include "platform/gdi/SpanRegion.h"

#include <gtest/gtest.h>

#include <array>

namespace gdi::test {
namespace {

// Pixels are stored blue first, so the bytes are turned round to red, green, blue. The step of
// three bytes suits 24-bit bitmaps alone.
std::array<int, 3> rgbAt(const kit::KitBitmap& b, int x, int y)
{
    const uint8_t* p = b.row(y) + 3 * x;
    return { p[2], p[1], p[0] };
}

TEST(GradientFill, HorizontalAndVerticalRectanglesRunFromTheUpperLeftColour)
{
    kit::KitBitmap b = makeBitmap(10, 4, 24, 7);
    DeviceContext dc(b);
    // Vertex colours keep red in the low byte, so 0x0000FF is red. The gradient spans 8 columns
    // and rounds down: column 4 gets 255 * 4 / 8 = 127 and column 7 gets 223, so full red is never
    // reached inside the rectangle.
    const TriVertex v[2] = { VertexOf(0, 0, 0x000000), VertexOf(8, 3, 0x0000FF) };
    const GradientRect r { 0, 1 };
    ASSERT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(rgbAt(b, 0, 0), (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_EQ(rgbAt(b, 4, 2), (std::array<int, 3> { 127, 0, 0 }));
    EXPECT_EQ(rgbAt(b, 7, 0), (std::array<int, 3> { 223, 0, 0 }));
    // Right and bottom edges stay out.
    EXPECT_EQ(rgbAt(b, 8, 0), (std::array<int, 3> { 7, 7, 7 }));
    EXPECT_EQ(rgbAt(b, 0, 3), (std::array<int, 3> { 7, 7, 7 }));

    kit::KitBitmap c = makeBitmap(2, 5, 24, 7);
    DeviceContext dv(c);
    // The colour now runs over 4 rows from green to black, so row 2 is halfway at 127 and row 4 is
    // already outside.
    const TriVertex w[2] = { VertexOf(0, 0, 0x00FF00), VertexOf(2, 4, 0x000000) };
    ASSERT_TRUE(GradientFill(dv, w, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(rgbAt(c, 1, 0), (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(rgbAt(c, 1, 2), (std::array<int, 3> { 0, 127, 0 }));
    EXPECT_EQ(rgbAt(c, 1, 4), (std::array<int, 3> { 7, 7, 7 }));
}

TEST(GradientFill, TriangleTakesItsVertexColoursAtTheVertices)
{
    // The bitmap is larger than the triangle, so the vertices at 10 lie on real pixels. Unlike the
    // far edges of a rectangle, they are painted.
    kit::KitBitmap b = makeBitmap(12, 12, 32, 0);
    DeviceContext dc(b);
    const TriVertex v[3] = { VertexOf(0, 0, 0x0000FF), VertexOf(10, 0, 0x00FF00), VertexOf(0, 10, 0xFF0000) };
    const GradientTriangle t { 0, 1, 2 };
    ASSERT_TRUE(GradientFill(dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE));
    auto at = [&](int x, int y) {
        const uint8_t* p = b.row(y) + 4 * x;
        return std::array<int, 3> { p[2], p[1], p[0] };
    };
    EXPECT_EQ(at(0, 0), (std::array<int, 3> { 255, 0, 0 }));
    EXPECT_EQ(at(10, 0), (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(at(0, 10), (std::array<int, 3> { 0, 0, 255 }));
    EXPECT_EQ(at(5, 0), (std::array<int, 3> { 127, 127, 0 }));
    EXPECT_EQ(at(9, 9), (std::array<int, 3> { 0, 0, 0 }));  // beyond the hypotenuse
}

TEST(GradientFill, ClipRegionAndPaletteTargets)
{
    kit::KitBitmap b = makeBitmap(8, 8, 8, 9);
    // Three palette entries are in use. The fill index 9 is not among them, so it marks the pixels
    // left alone.
    b.colors = 3;
    b.palette[0] = { 0, 0, 0, 0 };
    b.palette[1] = { 0, 0, 200, 0 };  // red 200 (B, G, R order)
    b.palette[2] = { 255, 255, 255, 0 };
    DeviceContext dc(b);
    const SpanRegion clip = FillPolygons({ QPolygonF({ { 2, 0 }, { 6, 0 }, { 6, 8 }, { 2, 8 } }) }, false, 8, 8);
    // Both vertices are the same full red, which the palette lacks. The nearest entry, red 200 at
    // index 1, is used instead, in columns 2 to 5 where the clip allows it.
    const TriVertex v[2] = { VertexOf(0, 0, 0x0000FF), VertexOf(8, 8, 0x0000FF) };
    const GradientRect r { 0, 1 };
    ASSERT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H, &clip));
    EXPECT_EQ(indices(b, 3), (std::vector<int> { 9, 9, 1, 1, 1, 1, 9, 9 }));
}

TEST(GradientFill, RefusesBadMeshesAndModes)
{
    kit::KitBitmap b = makeBitmap(4, 4, 24, 0);
    DeviceContext dc(b);
    const TriVertex v[2] = { VertexOf(0, 0, 0), VertexOf(4, 4, 0xFFFFFF) };
    // With two vertices the valid indexes are 0 and 1, so a mesh that names 2 or 5 must be refused
    // before any vertex is looked up.
    const GradientRect bad { 0, 2 };
    const GradientTriangle badTriangle { 0, 1, 5 };
    EXPECT_FALSE(GradientFill(dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFill(dc, v, 2, &badTriangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_FALSE(GradientFill(dc, v, 2, &bad, 1, 7));
    kit::KitBitmap mono = makeBitmap(4, 4, 1, 0);
    DeviceContext dm(mono);
    // This mesh is valid, so the refusal comes from the 1-bit target.
    const GradientRect good { 0, 1 };
    EXPECT_FALSE(GradientFill(dm, v, 2, &good, 1, GRADIENT_FILL_RECT_H));
}

struct SpanCase {
    const char* name;
    bool winding;
    std::vector<int> row;
};

class SpanRule : public testing::TestWithParam<SpanCase> {};

// Two overlapping squares drawn the same way round: the winding rule fills
// the overlap, even-odd leaves it out.
TEST_P(SpanRule, OverlapByRule)
{
    // The squares share columns 3 to 5. A point there lies inside two outlines, which is an even
    // number but a winding count of two, so the rules differ in those columns alone.
    const QList<QPolygonF> squares { QPolygonF({ { 0, 0 }, { 6, 0 }, { 6, 4 }, { 0, 4 } }),
        QPolygonF({ { 3, 0 }, { 9, 0 }, { 9, 4 }, { 3, 4 } }) };
    const SpanRegion r = FillPolygons(squares, GetParam().winding, 10, 4);
    std::vector<int> row;
    for (int x = 0; x < 10; ++x)
        row.push_back(r.contains(x, 1));
    EXPECT_EQ(row, GetParam().row);
    EXPECT_FALSE(r.contains(9, 1));  // the right edge is outside
}

INSTANTIATE_TEST_SUITE_P(Rules, SpanRule,
    testing::Values(SpanCase { "EvenOdd", false, { 1, 1, 1, 0, 0, 0, 1, 1, 1, 0 } },
        SpanCase { "Winding", true, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpanRegion, OpenOutlineClosesAndClipsToTheRaster)
{
    // A triangle given open and reaching beyond the raster.
    const SpanRegion r = FillPolygons({ QPolygonF({ { -4, 0 }, { 8, 0 }, { -4, 12 } }) }, false, 6, 6);
    // A row lists the start and end of each span, with the end left out. The slanted side follows
    // x = 8 - y: at the middle of row 5 that is 2.5, so columns 0 and 1 are inside. Row 0 would
    // reach past column 6 and is cut at the raster's edge, as is the part left of 0.
    EXPECT_EQ(r.row(0), (std::vector<int32_t> { 0, 6 }));
    EXPECT_EQ(r.row(5), (std::vector<int32_t> { 0, 2 }));
    EXPECT_TRUE(FillPolygons({}, false, 3, 3).empty());
}

} // namespace
} // namespace gdi::test
