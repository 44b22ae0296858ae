// Point in quadrilateral by mask and by geometry, and the rectangle fills.
#include "imaging/BitmapFill.h"
#include "imaging/PlaneVertex.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "support/TestSupport.h"

#include <QImage>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Draws the bounding box as text, '#' where PtInPolygon holds. Both ends are included, so x from
// 10 to 16 gives seven characters, and the first character stands for x = Left, not x = 0.
std::vector<std::string> maskRows(const TPlaneVertex& pv)
{
    std::vector<std::string> rows;
    for (int32_t y = pv.Top; y <= pv.Bottom; ++y) {
        std::string row;
        for (int32_t x = pv.Left; x <= pv.Right; ++x)
            row += pv.PtInPolygon(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(PlaneVertexTest, ASquareFillsItsWholeMask)
{
    TPlaneVertex pv;
    pv.MakeMask({0, 0}, {10, 0}, {10, 10}, {0, 10});
    ASSERT_TRUE(pv.Mask);
    EXPECT_EQ(pv.Mask->Width, 11);
    EXPECT_EQ(pv.Mask->Height, 11);
    for (const std::string& row : maskRows(pv))
        EXPECT_EQ(row, std::string(11, '#'));
    // One column past the right side and one row above the top: a point off the mask has to give
    // false.
    EXPECT_FALSE(pv.PtInPolygon(11, 5));
    EXPECT_FALSE(pv.PtInPolygon(5, -1));
}

TEST(PlaneVertexTest, ADiamondRasterisesRowByRow)
{
    TPlaneVertex pv;
    // The box starts at (10, 20), so character 3 of the first row is the vertex (13, 20). A mask
    // indexed without subtracting Left and Top would fail here, which the square at the origin
    // cannot show.
    pv.MakeMask({13, 20}, {16, 23}, {13, 26}, {10, 23});
    EXPECT_EQ(pv.Left, 10);
    EXPECT_EQ(pv.Top, 20);
    const std::vector<std::string> expected = {
        "...#...",
        "..###..",
        ".#####.",
        "#######",
        ".#####.",
        "..###..",
        "...#...",
    };
    EXPECT_EQ(maskRows(pv), expected);
}

// Masks worked out by hand from the edge, scan and horizontal passes. Where
// a row meets the edges in three pixels, the vertex among them decides the run.
TEST(PlaneVertexTest, QuadrilateralsRasteriseToTheirTruthTables)
{
    // The corners are joined in the order given, so their order decides whether the figure crosses
    // itself. The rows cover the bounding box only: the trapezoid over x 0 to 6 and y 0 to 3 has 4
    // rows of 7.
    struct Case {
        const char* what;
        QPoint p[4];
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"trapezoid, horizontal top and bottom", {{0, 0}, {6, 0}, {4, 3}, {1, 3}},
            {"#######", "######.", ".#####.", ".####.."}},
        {"chevron: three pixels without a vertex, four, vertex second", {{0, 0}, {3, 3}, {6, 0}, {3, 6}},
            {"#.....#", ".######", ".##.##.", "..####.", "..###..", "...##..", "...#..."}},
        {"crossed, vertex first of three", {{0, 3}, {2, 0}, {6, 6}, {4, 0}},
            {"..#.#..", ".####..", ".#####.", "#...##.", ".....#.", ".....##", "......#"}},
        {"crossed, vertex third of three", {{6, 3}, {4, 0}, {0, 6}, {2, 0}},
            {"..#.#..", "..####.", ".#####.", ".##...#", ".#.....", "##.....", "#......"}},
        {"a single point", {{4, 4}, {4, 4}, {4, 4}, {4, 4}}, {"#"}},
        {"a vertical line", {{2, 0}, {2, 0}, {2, 2}, {2, 2}}, {"#", "#", "#"}},
    };
    for (const Case& c : cases) {
        TPlaneVertex pv;
        pv.MakeMask(c.p[0], c.p[1], c.p[2], c.p[3]);
        ASSERT_TRUE(pv.Mask) << c.what;
        EXPECT_EQ(maskRows(pv), c.rows) << c.what;
    }
}

TEST(PlaneVertexTest, AMaskIsRebuiltForEachQuadrilateral)
{
    TPlaneVertex pv;
    pv.MakeMask({0, 0}, {10, 0}, {10, 10}, {0, 10});
    pv.MakeMask({100, 100}, {103, 100}, {103, 101}, {100, 101});
    // Columns 100 to 103 make 4. The point (5, 5) lay inside the first square, so a true answer
    // would mean that its mask or bounds had survived the second call.
    EXPECT_EQ(pv.Mask->Width, 4);
    EXPECT_TRUE(pv.PtInPolygon(101, 101));
    EXPECT_FALSE(pv.PtInPolygon(5, 5));
}

TEST(PlaneVertexTest, WithoutAMaskTheGeometricTestDecides)
{
    TPlaneVertex pv;
    // MakeMask does not create a mask for an instance that has none, so clearing it first leaves
    // the call to supply just the corners for the geometric test.
    pv.Mask.reset();
    pv.MakeMask({0, 0}, {10, 0}, {10, 10}, {0, 10});
    EXPECT_FALSE(pv.Mask);
    EXPECT_TRUE(pv.PtInPolygon(5, 0));  // on an edge
    EXPECT_TRUE(pv.PtInPolygon(0, 10));  // a vertex
    EXPECT_TRUE(pv.PtInPolygon(5, 5));  // angle sum of a full turn
    EXPECT_FALSE(pv.PtInPolygon(20, 5));  // angle sum 0
    EXPECT_FALSE(pv.PtInPolygon(11, 5));
    EXPECT_FALSE(pv.PtInPolygon(12, 0));  // on the edge's line, beyond its end
}

TEST(PlaneVertexTest, AQuadrilateralTooLargeForAMaskIsTestedGeometrically)
{
    TPlaneVertex pv;
    // The sides span 4000000001 pixels, more than an int32_t can count, while far + 1 still fits
    // the type, so the point just outside can be tested without overflow.
    const int32_t far = 2000000000;
    pv.MakeMask({-far, -far}, {far, -far}, {far, far}, {-far, far});
    EXPECT_FALSE(pv.Mask);
    EXPECT_TRUE(pv.PtInPolygon(5, 5));
    EXPECT_TRUE(pv.PtInPolygon(far, 0));
    EXPECT_FALSE(pv.PtInPolygon(far, far + 1));
    // The instance stays with the geometric test from then on.
    pv.MakeMask({0, 0}, {10, 0}, {10, 10}, {0, 10});
    EXPECT_FALSE(pv.Mask);
    EXPECT_TRUE(pv.PtInPolygon(10, 10));
    EXPECT_FALSE(pv.PtInPolygon(11, 10));
}

// ---- fills ---------------------------------------------------------------

TEST(BitmapFillTest, FillRGB24WritesBlueGreenRedRuns)
{
    uint8_t line[18];
    std::fill(std::begin(line), std::end(line), uint8_t(0xAA));
    // The colour is 0x00BBGGRR, so it is stored as 33 22 11. Five pixels take bytes 0 to 14; the
    // 0xAA in byte 15 shows that the run ends there, and later that a count of 0 writes nothing.
    FillRGB24(line, 0x00332211, 5);
    EXPECT_EQ(line[0], 0x33);
    EXPECT_EQ(line[1], 0x22);
    EXPECT_EQ(line[2], 0x11);
    EXPECT_EQ(line[14], 0x11);
    EXPECT_EQ(line[15], 0xAA);
    FillRGB24(line + 15, 0, 0);
    EXPECT_EQ(line[15], 0xAA);
}

TEST(BitmapFillTest, FillBitmapRect8ChangesExactlyTheRectangle)
{
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(8, 10, nullptr, 8));
    // Right and bottom are exclusive: columns 2 to 4 and rows 3 to 6 make the 12 pixels counted
    // below.
    FillBitmapRect8(bitmap, 9, 2, 3, 5, 7);
    int changed = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 7;
            EXPECT_EQ(bitmap.KitHandle.row(y)[x], inside ? 9 : 0) << x << "," << y;
            changed += bitmap.KitHandle.row(y)[x] == 9;
        }
    EXPECT_EQ(changed, 12);
    // A rectangle reaching past the bitmap is cut to it.
    FillBitmapRect8(bitmap, 4, -5, 8, 100, 100);
    // The cut leaves columns 0 to 7 of rows 8 and 9. Pixel (7, 7) is one row above that and
    // outside the first rectangle too, so it still holds 0.
    EXPECT_EQ(bitmap.KitHandle.row(9)[7], 4);
    EXPECT_EQ(bitmap.KitHandle.row(7)[7], 0);
}

TEST(BitmapFillTest, MaskedFillsTouchOnlyZeroMaskPixels)
{
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(6, 4, nullptr, 24));
    QImage mask(3, 2, QImage::Format_RGB16);
    mask.fill(Qt::white);
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    mask.setPixel(2, 1, qRgb(0, 0, 0));
    // The mask's corner goes to (2, 1) and its size gives the area, so right and bottom are passed
    // as 0. Mask pixel (1, 0) lands on (3, 1), and (2, 1) on (4, 2).
    FillBitmapRect24(bitmap, 255, 0, 0, 2, 1, 0, 0, &mask);
    const uint8_t* row1 = bitmap.KitHandle.row(1);
    const uint8_t* row2 = bitmap.KitHandle.row(2);
    EXPECT_EQ(row1[3 * 3 + 2], 255);  // (3, 1)
    EXPECT_EQ(row1[3 * 2 + 2], 0);
    EXPECT_EQ(row2[3 * 4 + 2], 255);  // (4, 2)
    EXPECT_EQ(row2[3 * 3 + 2], 0);
}

TEST(BitmapFillTest, UnionFillsGoThroughTheTileUndo)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 24));
    image.UndoManager->BeginStep(0);
    // Tiles are 480 pixels wide, so columns 470 to 489 touch tiles 0 and 1 alone. Tile 2, from
    // column 960, is captured as well because of the whole-row write; tile 3 opens the second tile
    // row.
    FillUnionRect24(image, 255, 0, 0, 470, 2, 490, 4);
    // Whole rows are written back: every tile of the first tile row, none below.
    EXPECT_EQ(image.UndoManager->Steps.back()->BeforeList.size(), 3u);
    EXPECT_EQ(image.TileStates[0][2].Captured, 1);
    EXPECT_EQ(image.TileStates[0][3].Captured, 0);
    image.BeginLineAccess();
    const uint8_t* line = image.ReadLine(3);
    EXPECT_EQ(line[3 * 470], 0);
    EXPECT_EQ(line[3 * 470 + 1], 0);
    EXPECT_EQ(line[3 * 470 + 2], 255);
    EXPECT_EQ(line[3 * 490 + 2], 255);  // background white, outside
    EXPECT_EQ(line[3 * 490], 255);
    image.EndLineAccess();

    TUnionBitmap eight;
    ASSERT_TRUE(eight.Create(10, 10, nullptr, 8));
    FillUnionRect8(eight, 3, 1, 1, 3, 3);
    EXPECT_EQ(eight.GetPixel(2, 2), 3u);
    // Right is exclusive, so column 3 keeps the background, which is index 255 here and not 0 as
    // in a new TSarvikBitmap.
    EXPECT_EQ(eight.GetPixel(3, 2), 255u);
}

// Fills on a 6 x 4 bitmap, read back as '#' where the value landed.
constexpr uint8_t FillIndex = 7;
// The three bytes differ, so a fill that swapped channels would not read back as '#'.
constexpr uint8_t FillBgr[3] = {0x30, 0x20, 0x10};  // red 0x10, green 0x20, blue 0x30

// The caller passes the row source, as the two bitmaps hand out their rows differently. The 6 x 4
// size is fixed here, so the bitmaps must be created with it. At 24 bits a pixel counts only if
// all three bytes match.
std::vector<std::string> gridOf(int bpp, const std::function<const uint8_t*(int32_t)>& row)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < 4; ++y) {
        const uint8_t* line = row(y);
        std::string text;
        for (int32_t x = 0; x < 6; ++x)
            text += (bpp == 8 ? line[x] == FillIndex : std::equal(FillBgr, FillBgr + 3, line + 3 * x)) ? '#' : '.';
        rows.push_back(text);
    }
    return rows;
}

// The zeros are the pixels a fill will write, in mask coordinates; the white ones keep the bitmap
// as it was.
QImage zeroAt(int width, int height, std::initializer_list<QPoint> zeros)
{
    QImage mask(width, height, QImage::Format_RGB16);
    mask.fill(Qt::white);
    for (const QPoint& p : zeros)
        mask.setPixel(p, qRgb(0, 0, 0));
    return mask;
}

TEST(BitmapFillTest, RectanglesAndMasksFillAlikeOnBothBitmapsAndDepths)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    const QImage mask = zeroAt(3, 2, {{0, 0}, {1, 0}, {2, 1}});
    const QImage allZero = zeroAt(2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    struct Case {
        const char* what;
        int32_t left, top, right, bottom;
        const QImage* mask;
        std::vector<std::string> rows;
    };
    // With a mask, left and top place its corner. At (-1, 2) the zero pixel (0, 0) falls on x = -1
    // and is cut, (1, 0) lands on (0, 2) and (2, 1) on (1, 3). At (5, 3) just the first pixel of
    // allZero is still on the bitmap.
    const Case cases[] = {
        {"inside", 1, 1, 4, 3, nullptr, {"......", ".###..", ".###..", "......"}},
        {"cut at the top left", -2, -1, 2, 1, nullptr, {"##....", "......", "......", "......"}},
        {"cut at the bottom right", 4, 2, 100, 100, nullptr, {"......", "......", "....##", "....##"}},
        {"empty", 3, 1, 3, 3, nullptr, {"......", "......", "......", "......"}},
        {"mask sets the area, zero pixels only", -1, 2, 0, 0, &mask, {"......", "......", "#.....", ".#...."}},
        {"mask cut at the corner", 5, 3, 0, 0, &allZero, {"......", "......", "......", ".....#"}},
    };
    for (const int bpp : {8, 24}) {
        for (const bool tiled : {false, true}) {
            for (const Case& c : cases) {
                std::vector<std::string> rows;
                if (tiled) {
                    TUnionBitmap image;
                    ASSERT_TRUE(image.Create(6, 4, nullptr, uint16_t(bpp)));
                    if (bpp == 8)
                        FillUnionRect8(image, FillIndex, c.left, c.top, c.right, c.bottom, c.mask);
                    else
                        FillUnionRect24(image, 0x10, 0x20, 0x30, c.left, c.top, c.right, c.bottom, c.mask);
                    // gridOf calls ReadLine through the lambda, so line access has to stay open
                    // until it returns. Its result is text and no longer depends on the rows.
                    ASSERT_TRUE(image.BeginLineAccess());
                    rows = gridOf(bpp, [&](int32_t y) { return image.ReadLine(y); });
                    image.EndLineAccess();
                } else {
                    TSarvikBitmap bitmap;
                    ASSERT_TRUE(bitmap.Create(6, 4, nullptr, uint16_t(bpp)));
                    if (bpp == 8)
                        FillBitmapRect8(bitmap, FillIndex, c.left, c.top, c.right, c.bottom, c.mask);
                    else
                        FillBitmapRect24(bitmap, 0x10, 0x20, 0x30, c.left, c.top, c.right, c.bottom, c.mask);
                    rows = gridOf(bpp, [&](int32_t y) { return bitmap.KitHandle.row(y); });
                }
                EXPECT_EQ(rows, c.rows) << c.what << ", " << bpp << " bits, " << (tiled ? "union" : "memory");
            }
        }
    }
}

// A fill of the wrong depth would write 8-bit or 24-bit runs into rows laid
// out for fewer bytes: it leaves the bitmap alone.
TEST(BitmapFillTest, FillsOfAnotherDepthLeaveTheBitmapAlone)
{
    // Only fills of another depth are called: both on the 1-bit bitmap, one on each of the others.
    for (const int bpp : {1, 8, 24}) {
        TSarvikBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(16, 4, nullptr, uint16_t(bpp)));
        const kit::PixelBuffer before = bitmap.KitHandle.pixels;
        if (bpp != 8)
            FillBitmapRect8(bitmap, 0xFF, 0, 0, 16, 4);
        if (bpp != 24)
            FillBitmapRect24(bitmap, 0xFF, 0xFF, 0xFF, 0, 0, 16, 4);
        EXPECT_EQ(bitmap.KitHandle.pixels, before) << bpp << " bits";
    }
}

} // namespace
