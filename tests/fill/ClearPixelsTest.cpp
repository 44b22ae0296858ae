// The Clear tool's pixel work on a small real layer with a mask: a 6 x 4
// design, a work area of two rows in an L shape, plain and mirrored.
#include "pens/DrawTestCanvas.h"

#include "fill/ClearPixels.h"
#include "imaging/WorkArea.h"

#include <gtest/gtest.h>

namespace {

using namespace drawtest;

// 'x' cleared, '.' kept, row after row.
using Picture = std::vector<std::string>;

class ClearPixelsTest : public ::testing::TestWithParam<int> {
protected:
    ClearPixelsTest() : canvas(GetParam(), 6, 4), area(nullptr)
    {
        // Every pixel a colour that is not the background, the mask opaque.
        paint(canvas.Image(), [&](int32_t, uint8_t* row) { std::memset(row, 7, rowBytes(canvas.Image())); });
        target.Image = &canvas.Image();
        target.LayerMask = &canvas.LayerMask();
        target.Background = GetParam() == 8 ? 1 : 0x00332211;
        // The work area at (1, 1), kept as the design's depth keeps it:
        // its 3 x 2 mask selects an L.
        area.MaskDepth = GetParam() == 8 ? 8 : 1;
        const QRegion l = QRegion(1, 1, 1, 1) + QRegion(1, 2, 3, 1);
        EXPECT_TRUE(area.SetRegion(&l));
    }
    // What the layer shows, checking that image and mask agree.
    Picture picture()
    {
        const Bytes image = pixels(canvas.Image()), mask = pixels(canvas.LayerMask());
        const size_t imageRow = rowBytes(canvas.Image()), maskRow = rowBytes(canvas.LayerMask());
        Picture out;
        for (int32_t y = 0; y < 4; ++y) {
            std::string line;
            for (int32_t x = 0; x < 6; ++x) {
                bool cleared = false;
                if (GetParam() == 8) {
                    cleared = image[size_t(y) * imageRow + size_t(x)] == 1;
                    EXPECT_EQ(mask[size_t(y) * maskRow + size_t(x)], cleared ? 255 : 0) << x << "," << y;
                } else {
                    const uint8_t* p = image.data() + size_t(y) * imageRow + size_t(x) * 3;
                    cleared = p[0] == 0x33 && p[1] == 0x22 && p[2] == 0x11;
                    if (!cleared) {
                        EXPECT_TRUE(p[0] == 7 && p[1] == 7 && p[2] == 7) << x << "," << y;
                    }
                    EXPECT_EQ(bit(mask.data() + size_t(y) * maskRow, x), cleared) << x << "," << y;
                }
                line += cleared ? 'x' : '.';
            }
            out.push_back(line);
        }
        return out;
    }

    TestCanvas canvas;
    ClearTarget target;
    VQWorkArea area;
};

TEST_P(ClearPixelsTest, RectangleIsCutToTheImage)
{
    ASSERT_EQ(ClearRectPixels(target, TileRect { 4, -3, 9, 2 }), 0u);
    EXPECT_EQ(picture(), (Picture { "....xx", "....xx", "......", "......" }));
}

TEST_P(ClearPixelsTest, InsideClearsOnlyWhatTheMaskSelects)
{
    ASSERT_EQ(ClearSelectedPixels(target, PlainClearSelection(area, 1, 1, 6, 4)), 0u);
    EXPECT_EQ(picture(), (Picture { "......", ".x....", ".xxx..", "......" }));
}

TEST_P(ClearPixelsTest, OutsideKeepsWhatTheMaskSelectsAlsoInsideItsRectangle)
{
    ASSERT_EQ(ClearUnselectedPixels(target, PlainClearSelection(area, 1, 1, 6, 4), TileRect { 0, 0, 6, 4 }), 0u);
    EXPECT_EQ(picture(), (Picture { "xxxxxx", "x.xxxx", "x...xx", "xxxxxx" }));
}

TEST_P(ClearPixelsTest, AWorkAreaReachingPastTheImageIsCut)
{
    // Placed at (4, 3): only its top row's first two columns lie inside.
    const ClearSelection selection = PlainClearSelection(area, 4, 3, 6, 4);
    EXPECT_EQ(selection.Columns, (std::vector<int32_t> { 4, 5, -1 }));
    EXPECT_EQ(selection.Rows, (std::vector<int32_t> { 3, -1 }));
    ASSERT_EQ(ClearSelectedPixels(target, selection), 0u);
    EXPECT_EQ(picture(), (Picture { "......", "......", "......", "....x." }));
}

// The mirrored view hands the work area over column by column, reversed
// when the working half is mirrored left to right; what maps outside the
// working half is left out, and "outside" touches the working half only.
TEST_P(ClearPixelsTest, MirroredSelectionsLandReversedAndStayInTheWorkingHalf)
{
    ClearSelection mirrored;
    mirrored.Area = &area;
    mirrored.Columns = { 3, 2, -1 };
    mirrored.Rows = { 0, 1 };
    ASSERT_EQ(ClearSelectedPixels(target, mirrored), 0u);
    EXPECT_EQ(picture(), (Picture { "...x..", "..xx..", "......", "......" }));

    paint(canvas.Image(), [&](int32_t, uint8_t* row) { std::memset(row, 7, rowBytes(canvas.Image())); });
    paint(canvas.LayerMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0, rowBytes(canvas.LayerMask())); });
    ASSERT_EQ(ClearUnselectedPixels(target, mirrored, TileRect { 0, 0, 4, 2 }), 0u);
    EXPECT_EQ(picture(), (Picture { "xxx...", "xx....", "......", "......" }));
}

TEST_P(ClearPixelsTest, PenRunsAreClearedAndCut)
{
    ASSERT_TRUE(canvas.Image().BeginLineAccess());
    ASSERT_TRUE(canvas.LayerMask().BeginLineAccess());
    ClearSpanPixels(target, -2, 2, 4);
    ClearSpanPixels(target, 5, 3, 9);
    ClearSpanPixels(target, 0, 7, 3);
    canvas.LayerMask().EndLineAccess();
    canvas.Image().EndLineAccess();
    EXPECT_EQ(picture(), (Picture { "......", "......", "xx....", ".....x" }));
}

INSTANTIATE_TEST_SUITE_P(Depths, ClearPixelsTest, ::testing::Values(8, 24));

} // namespace
