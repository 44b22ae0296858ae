// Gradient fills: the meshes of the four kinds, how the fill is stored on
// the selected object, the curved-selection test, and the painting itself
// (clip kept or dropped, palette targets, mirror copies).
#include "VecPaintTestSupport.h"

#include "vector/VecGradient.h"
#include "vector/VecPainter.h"
#include "vector/VectorUndo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

// Red is in the lowest byte and blue in the third, the order of a Windows COLORREF.
constexpr uint32_t Red = 0x0000FF, Black = 0x000000, Blue = 0xFF0000;

std::unique_ptr<TVecData> gradientSquare(int kind, int direction, uint32_t c1, uint32_t c2, int size = 100)
{
    // The outline is closed and runs from the top left corner by way of the top right, so its
    // points are also the corners the mesh tests look for.
    auto object = polygonPath({ { 0, 0 }, { double(size), 0 }, { double(size), double(size) }, { 0, double(size) } }, true);
    object->HasGradient = 1;
    object->GradientType = kind;
    object->GradientDirection = direction;
    // Colours are stored in another byte order than the constants above, so they have to go
    // through the conversion. Assigning them directly would swap red and blue.
    object->GradientColors = { StoredGradientColor(c1), StoredGradientColor(c2) };
    object->GradientColorCount = 2;
    return object;
}

std::vector<QPoint> pointsOf(const TVecData& object)
{
    std::vector<QPoint> points;
    for (const QPointF& p : object.Points)
        points.emplace_back(int(p.x()), int(p.y()));
    return points;
}

uint32_t colorOf(const gdi::TriVertex& v)
{
    // A vertex has 16 bits for each channel with the value in the upper byte: 255 is held as
    // 0xFF00, and the shift by 8 brings it back.
    return uint32_t(v.Red >> 8) | uint32_t(v.Green >> 8) << 8 | uint32_t(v.Blue >> 8) << 16;
}

TEST(GradientMesh, LinearAndCornerKindsPutTheColoursAtTheirCorners)
{
    const TGradientBox box { 0, 0, 100, 100 };
    const struct {
        int kind, direction;
        QPoint c1At, c2At;
        // Rectangles and triangles are counted together: the first row is done with one shape, the
        // others need two triangles.
        size_t shapes;
    } rows[] = {
        { 0, 0, { 0, 0 }, { 100, 100 }, 1 },
        { 0, 1, { 0, 0 }, { 100, 100 }, 2 },
        { 0, 3, { 100, 0 }, { 0, 100 }, 2 },
        { 2, 0, { 0, 0 }, { 100, 100 }, 2 },
        { 2, 1, { 100, 0 }, { 0, 0 }, 2 },
        { 2, 3, { 0, 100 }, { 100, 0 }, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " direction " << row.direction);
        const auto object = gradientSquare(row.kind, row.direction, Red, Blue);
        const TGradientMesh mesh = GradientMeshOf(*object, box, pointsOf(*object));
        ASSERT_EQ(mesh.Rects.size() + mesh.Triangles.size(), row.shapes);
        int seen = 0;
        for (const gdi::TriVertex& v : mesh.Vertices) {
            if (QPoint(v.x, v.y) == row.c1At) {
                EXPECT_EQ(colorOf(v), Red);
                ++seen;
            }
            if (QPoint(v.x, v.y) == row.c2At) {
                EXPECT_EQ(colorOf(v), Blue);
                ++seen;
            }
        }
        // Exactly one vertex must lie on each of the two corners. The count also fails if a corner
        // is missing and its colour was therefore not compared at all.
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(mesh.Vertices.front().Alpha, 0);
    }
    // Unknown directions and kinds paint nothing.
    EXPECT_TRUE(GradientMeshOf(*gradientSquare(0, 4, Red, Blue), box, {}).empty());
    EXPECT_TRUE(GradientMeshOf(*gradientSquare(1, 7, Red, Blue), box, {}).empty());
    EXPECT_TRUE(GradientMeshOf(*gradientSquare(5, 0, Red, Blue), box, {}).empty());
}

TEST(GradientMesh, TheMidColourIsTruncatedPerChannel)
{
    const auto object = gradientSquare(0, 1, 0x0000FF, Black);
    const TGradientMesh mesh = GradientMeshOf(*object, { 0, 0, 100, 100 }, pointsOf(*object));
    ASSERT_EQ(mesh.Vertices.size(), 4u);
    // The mean is taken from the 8-bit values and cut before it is widened: (255 + 0) / 2 = 127,
    // then 127 * 256. Halving the 16-bit value would give 32640 instead of 32512.
    EXPECT_EQ(mesh.Vertices[2].Red, 127 * 256);
    EXPECT_EQ(colorOf(mesh.Vertices[3]), 0x00007Fu);
}

TEST(GradientMesh, RadialFans)
{
    // A diamond: its segment starts lie 50 from the box centre, half the
    // box diagonal is 70, so the radius grows to 60.
    auto diamond = polygonPath({ { 50, 0 }, { 100, 50 }, { 50, 100 }, { 0, 50 } }, true);
    diamond->HasGradient = 1;
    diamond->GradientType = 3;
    diamond->GradientColors = { StoredGradientColor(Red), StoredGradientColor(Blue) };
    const TGradientBox box { 0, 0, 100, 100 };
    const struct {
        int parts;
        size_t triangles;
        // s is 180 degrees divided by the parts, cut to whole degrees: 180 / 7 gives 25. Dividing
        // the radius by cos s puts the ring's corners outside the circle, so that its sides, not
        // its corners, lie about one radius from the centre.
        QPoint firstRing;
    } rows[] = {
        { 3, 3, { 50 + 120, 50 } },  // s = 60 degrees: E = 2v
        { 7, 7, { 50 + 66, 50 } },  // s = 25 degrees: 60 / cos 25 = 66.2
        { 15, 15, { 50 + 60, 50 } },  // s = 12 degrees: 61.3 truncated is 61
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.parts);
        diamond->GradientDirection = row.parts;
        const TGradientMesh mesh = GradientMeshOf(*diamond, box, pointsOf(*diamond));
        ASSERT_EQ(mesh.Triangles.size(), row.triangles);
        EXPECT_EQ(QPoint(mesh.Vertices[0].x, mesh.Vertices[0].y), QPoint(50, 50));
        EXPECT_EQ(colorOf(mesh.Vertices[0]), Red);
        if (row.parts != 15)
            EXPECT_EQ(QPoint(mesh.Vertices[1].x, mesh.Vertices[1].y), row.firstRing);
        EXPECT_EQ(colorOf(mesh.Vertices[1]), Blue);
        const gdi::GradientTriangle last = mesh.Triangles.back();
        // Vertex 0 is the centre and the ring follows from 1, so the last triangle starts at the
        // index equal to the number of parts.
        EXPECT_EQ(last.Vertex2, row.triangles);
        EXPECT_EQ(last.Vertex3, 1u);  // the fan closes on its first ring vertex
    }
    // "Points": the ring is the segment ends, the centre their mean.
    diamond->GradientDirection = 0;
    TGradientMesh mesh = GradientMeshOf(*diamond, box, pointsOf(*diamond));
    ASSERT_EQ(mesh.Triangles.size(), 4u);
    EXPECT_EQ(QPoint(mesh.Vertices[0].x, mesh.Vertices[0].y), QPoint(50, 50));
    // The first ring vertex is the end of the first segment, not its start at (50, 0).
    EXPECT_EQ(QPoint(mesh.Vertices[1].x, mesh.Vertices[1].y), QPoint(100, 50));
    // One segment: one triangle whose ring vertices coincide.
    auto single = polygonPath({ { 10, 10 }, { 90, 30 } }, false);
    single->GradientType = 3;
    single->GradientColors = diamond->GradientColors;
    mesh = GradientMeshOf(*single, box, pointsOf(*single));
    ASSERT_EQ(mesh.Triangles.size(), 1u);
    EXPECT_EQ(mesh.Triangles[0].Vertex2, mesh.Triangles[0].Vertex3);
    // The mean of a single segment end is that end, so the centre falls on (90, 30) and the
    // triangle has no area.
    EXPECT_EQ(QPoint(mesh.Vertices[0].x, mesh.Vertices[0].y), QPoint(90, 30));
}

// Two equal outlines with just the second selected. It has both a pattern and a plain fill, so a
// test can see that a gradient replaces them and that the undo brings them back.
struct SetGradient : testing::Test {
    TVecList list;
    VQVectorUndo undo;
    void SetUp() override
    {
        list.push_back(polygonPath({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, true));
        list.push_back(polygonPath({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, true));
        list[1]->Selected = 1;
        list[1]->HasPattern = 1;
        list[1]->Filled = 1;
    }
};

TEST_F(SetGradient, StoresTheColoursOnTheFirstSelectedObjectInOneUndoStep)
{
    const uint32_t colors[2] = { 0x00332211, 0x00665544 };
    // The numbers are the kind, the count of colours and the direction, in that order, while the
    // object takes 3 as its type, 2 as its count and 7 as its direction.
    ASSERT_TRUE(SetGradientFill(list, 0, &undo, 3, 2, 7, colors));
    const TVecData& o = *list[1];
    EXPECT_EQ(o.HasGradient, 1);
    EXPECT_EQ(o.HasPattern, 0);
    EXPECT_EQ(o.Filled, 0);
    EXPECT_EQ(o.GradientType, 3);
    EXPECT_EQ(o.GradientDirection, 7);
    EXPECT_EQ(o.GradientColorCount, 2);
    // Stored as blue, green, red, 255 bytes.
    EXPECT_EQ(o.GradientColors, (std::vector<uint32_t> { 0xFF112233u, 0xFF445566u }));
    EXPECT_EQ(list[0]->HasGradient, 0);
    undo.Undo();
    EXPECT_EQ(list[1]->HasGradient, 0);
    EXPECT_EQ(list[1]->HasPattern, 1);
}

TEST_F(SetGradient, NoColoursMakeAPlainFillWithoutGradientAndNothingSelectedChangesNothing)
{
    list[1]->HasGradient = 1;
    list[1]->GradientColors = { 1, 2 };
    const uint32_t colors[1] = { Blue };
    // Even with a count of 0 the first colour is read, as the plain fill colour, so the array must
    // hold at least one entry.
    ASSERT_TRUE(SetGradientFill(list, 0, &undo, 0, 0, 0, colors));
    EXPECT_EQ(list[1]->HasGradient, 0);
    EXPECT_TRUE(list[1]->GradientColors.empty());
    EXPECT_EQ(list[1]->Filled, 1);
    EXPECT_EQ(list[1]->FillColor, Blue);
    // One colour: nothing else changes.
    list[1]->HasPattern = 1;
    // The call reports success although it leaves the pattern in place. The result tells that an
    // object was selected, not that its fill was changed.
    ASSERT_TRUE(SetGradientFill(list, 0, &undo, 0, 1, 0, colors));
    EXPECT_EQ(list[1]->HasPattern, 1);
    list[1]->Selected = 0;
    EXPECT_FALSE(SetGradientFill(list, 0, &undo, 0, 2, 0, colors));
}

TEST(IsSelectionCurved, OnlyOneSelectedObjectWithABentSegment)
{
    TVecList list;
    list.push_back(polygonPath({ { 0, 0 }, { 30, 0 }, { 30, 30 } }, true));
    list[0]->Selected = 1;
    // polygonPath puts control points on thirds: straight lines whose control
    // points leave the ends count as curved, as in the drawing tools.
    EXPECT_TRUE(IsSelectionCurved(list, 0));
    // Moving each control point onto the nearer end of its segment makes the segments straight in
    // the sense of the test. Segment j uses points 3j to 3j + 3.
    for (int j = 0; j < list[0]->Count; ++j)
        list[0]->Points[size_t(3 * j + 1)] = list[0]->Points[size_t(3 * j)],
                                         list[0]->Points[size_t(3 * j + 2)] = list[0]->Points[size_t(3 * j + 3)];
    EXPECT_FALSE(IsSelectionCurved(list, 0));
    list.push_back(polygonPath({ { 0, 0 }, { 30, 0 } }, false));
    list[1]->Selected = 1;
    // The second path does count as curved, as the last check shows, so it is the number of
    // selected objects that gives false here.
    EXPECT_FALSE(IsSelectionCurved(list, 0));  // two selected
    list[0]->Selected = 0;
    EXPECT_TRUE(IsSelectionCurved(list, 0));
}

// The clip limits the fill in both cases. The difference is what remains afterwards: a caller
// painting on screen has to set its clip again before it draws on.
TEST(FillGradient, KeepsTheClipWhilePrintingAndDropsItOnScreen)
{
    const auto object = gradientSquare(0, 0, Red, Blue, 40);
    for (const bool printing : { true, false }) {
        SCOPED_TRACE(printing);
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(0, 0, 20, 60);
        FillGradient(painter, *object, { 0, 0, 40, 40 }, pointsOf(*object), nullptr, 0, printing);
        EXPECT_EQ(painter.hasClipping(), printing);
        if (printing)
            EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(0, 0, 20, 60));
        painter.end();
        // The first colour stands at full strength at the left edge, with no step taken yet.
        EXPECT_EQ(image.pixel(0, 5), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(30, 5), qRgb(255, 255, 255));  // outside the clip in force
        EXPECT_EQ(image.pixel(5, 45), qRgb(255, 255, 255));  // outside the outline
    }
}

TEST(FillGradient, PaintedThroughTheObjectPainterOnBothDepths)
{
    for (const int bpp : { 24, 8 }) {
        SCOPED_TRACE(bpp);
        kit::KitBitmap b = target(50, 50, bpp);
        auto object = gradientSquare(0, 0, Red, Blue, 40);
        // A thin white outline keeps the pen away from the pixels compared below.
        object->LineWidth = 0.5;
        object->LineColor = 0xFFFFFF;
        gdi::DeviceContext dc(b);
        TVecPaintSettings s;
        // On an 8-bit target the fill needs the palette and the number of usable entries. Without
        // them the colours couldn't be turned into indexes.
        if (bpp == 8)
            s.Palette = b.palette, s.PaletteCount = 5;
        TVecPainter(dc.painter(), s).Draw(*object);
        dc.endPaint();
        // 16-bit steps: red 255 * 256 - 255 * 256 * 3 / 40, >> 8, is 235.
        EXPECT_EQ(pixel(b, 3, 20), bpp == 8 ? 2u : 0x1300EBu);
        EXPECT_EQ(pixel(b, 37, 20), bpp == 8 ? 3u : 0xEB0013u);
        EXPECT_TRUE(background(b, 45, 20));
        if (bpp == 8)
            for (uint32_t v : values(b))
                EXPECT_LT(v, 5u);  // palette entries only
    }
}

TEST(FillGradient, TheMirrorCopyRunsTheMirroredWayAndTheObjectStays)
{
    kit::KitBitmap b = target(100, 40, 24);
    auto object = gradientSquare(0, 1, Red, Blue, 40);
    object->LineWidth = 0.5;
    object->LineColor = 0xFFFFFF;
    gdi::DeviceContext dc(b);
    TVecPaintSettings s;
    s.MirrorMode = 1;
    // A point x is mirrored to 100 - x, so the square from 0 to 40 is repeated from 60 to 100.
    s.MirrorAxis = 50;
    TVecPainter(dc.painter(), s).Draw(*object);
    dc.endPaint();
    // Painting the copy needs a turned direction, but the object itself must keep its own, or each
    // repaint would turn it again.
    EXPECT_EQ(object->GradientDirection, 1);
    EXPECT_EQ(GradientColorRef(object->GradientColors[0]), Red);
    const auto red = [&](int x, int y) { return pixel(b, x, y) & 0xFF; };
    const auto blue = [&](int x, int y) { return pixel(b, x, y) >> 16; };
    EXPECT_GT(red(2, 2), 230u);  // the first colour at the object's top-left
    EXPECT_GT(blue(37, 37), 230u);
    // The copy's first colour at its top-right, the second at its bottom-left
    // (unturned, both corners would show the mid colour).
    EXPECT_GT(red(97, 2), 230u);
    EXPECT_GT(blue(62, 37), 230u);
    // This is the mirror of (38, 2), close to the object's top right corner. The mid colour there
    // has a red of about 127, well below the 255 of the first colour.
    EXPECT_LT(red(62, 2), 140u);
}

} // namespace
