// The repeat preview's stamping: where the tile lands in a normal repeat and
// in both half drops (against stamps placed one by one), what the gaps and
// the uncovered cells show, and the gap units of the preview.
#include "imaging/UnionBitmap.h"
#include "vectortool/VecRepeatStamp.h"
#include "vectortool/VectorRepeat.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

// A w x h tile whose pixel (x, y) has blue x + 1, green y + 1, red 7; the
// cell (1, 0) is uncovered.
TRepeatTile tileOf(int w, int h, int bytes = 3)
{
    TRepeatTile tile;
    tile.Width = w;
    tile.Height = h;
    tile.Bytes = bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (bytes == 3) {
                // The bytes go in as blue, green, red, which GetPixel gives back as 0x00BBGGRR.
                tile.Pixels.insert(tile.Pixels.end(), { uint8_t(x + 1), uint8_t(y + 1), 7 });
            } else {
                // Each cell gets its own value as long as the tile is at most 10 wide: cell (2, 1)
                // gives 13.
                tile.Pixels.push_back(uint8_t(10 * y + x + 1));
            }
            // One entry per pixel, row by row, whatever the bytes per pixel, so a cell is found at
            // y * Width + x.
            tile.Covered.push_back(x == 1 && y == 0 ? 0 : 1);
        }
    return tile;
}

// An image and its mask of the same size, made either as 24-bit image with 1-bit mask or as two
// 8-bit bitmaps. A mask value of 0 means the image shows at that pixel.
struct Canvas {
    TUnionBitmap image, mask;
    Canvas(int w, int h, bool eight = false)
    {
        // The 8-bit palette is left all black, so the 8-bit checks depend on pixel values and not
        // on colours.
        RGBQUAD quads[256] {};
        const RGBQUAD blackWhite[2] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(image.Create(w, h, eight ? quads : nullptr, eight ? 8 : 24));
        EXPECT_TRUE(mask.Create(w, h, eight ? quads : blackWhite, eight ? 8 : 1));
    }
    // Whether the view shows the sub image at (x, y).
    bool shown(int x, int y) { return mask.BitsPerPixel == 8 ? mask.GetPixel(x, y) == 0 : (mask.GetPixel(x, y) & 0xFFFFFF) == 0; }
};

// The stamp origins of the layout, one by one as the preview's repeat
// describes them (the tile's origin at each of them).
std::vector<QPoint> stampsOf(const TRepeatLayout& l, int width, int height)
{
    std::vector<QPoint> all;
    // These are the distances from one stamp to the next, tile plus gap, not the tile's own size.
    const int W = l.Rect.width(), H = l.Rect.height();
    // Adding a half before truncating rounds to the nearest whole pixel: 6.5 gives 7 and 11.4
    // gives 11.
    const int step = int(std::trunc(l.DropShift + 0.5));
    if (l.Mode == vrmNormal) {
        for (int y = NormaliseToStep(l.Rect.top, H); y < height; y += H)
            for (int x = NormaliseToStep(l.Rect.left, W); x < width; x += W)
                all.push_back({ x, y });
    } else if (l.Mode == vrmHalfDropHorz) {
        const int y0 = NormaliseToStep(l.Rect.top, H);
        // The first row uses the exact shift, later rows add the rounded step, so the objects' own
        // row can move. With left 17, top 23, height 9 and shift 6.5, y0 is -4, three rows up: 17
        // - 19.5 truncates to -2, and three steps of 7 lead to 19, not 17.
        int xs = int(std::trunc(l.Rect.left - (l.Rect.top - y0) * l.DropShift / H));
        for (int y = y0; y < height; y += H, xs += step)
            for (int x = NormaliseToStep(xs, W); x < width; x += W)
                all.push_back({ x, y });
    } else {
        const int x0 = NormaliseToStep(l.Rect.left, W);
        // The same with the axes swapped. With left 17, top 23, width 13 and shift 11.4, x0 is -9:
        // 23 - 22.8 truncates to 0, and two steps of 11 put the objects' own column at 22.
        int ys = int(std::trunc(l.Rect.top - (l.Rect.left - x0) * l.DropShift / W));
        for (int x = x0; x < width; x += W, ys += step)
            for (int y = NormaliseToStep(ys, H); y < height; y += H)
                all.push_back({ x, y });
    }
    return all;
}

TEST(VecRepeatStamp, NormalRepeatLandsOneStampOnTheObjects)
{
    Canvas c(300, 150);
    const TRepeatTile tile = tileOf(4, 3);
    TRepeatLayout layout;
    // The rectangle is 100 x 50, so a 4 x 3 tile leaves wide gaps. Its corner (130, 70) is where
    // one stamp must land.
    layout.Rect = { 130, 70, 230, 120 };
    ASSERT_TRUE(StampRepeat(tile, layout, c.image, c.mask));
    // The searched colour occurs once in each stamp, so the sets hold the columns and rows where
    // whole top-left cells landed.
    std::set<int> xs, ys;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            if (c.shown(x, y) && c.image.GetPixel(x, y) == 0x010107)  // the tile's (0, 0), as 0x00BBGGRR
                xs.insert(x), ys.insert(y);
    // Stamps at x = -70 and y = -30 are cut off with their top-left cell.
    EXPECT_EQ(xs, (std::set<int> { 30, 130, 230 }));
    EXPECT_EQ(ys, (std::set<int> { 20, 70, 120 }));
    EXPECT_TRUE(c.shown(130, 70));
    EXPECT_FALSE(c.shown(131, 70));  // uncovered cell
    EXPECT_FALSE(c.shown(134, 70));  // gap right of the tile
    EXPECT_FALSE(c.shown(130, 73));  // gap below it
    EXPECT_TRUE(c.shown(133, 72));
    // Three right and two down of the stamp is tile cell (3, 2): blue 4, green 3, red 7.
    EXPECT_EQ(c.image.GetPixel(133, 72), 0x040307u);
}

TEST(VecRepeatStamp, HalfDropsMatchStampsPlacedOneByOne)
{
    struct Case {
        int mode;
        double shift;
        bool eight;
    };
    // The shifts cover a half, zero, a whole number and a fraction that rounds down. The last case
    // gives a normal repeat a shift of 3, which must have no effect.
    const Case cases[] = { { vrmHalfDropHorz, 6.5, false }, { vrmHalfDropHorz, 0, true }, { vrmHalfDropVert, 4, false },
        { vrmHalfDropVert, 11.4, true }, { vrmNormal, 3, true } };
    for (const Case& k : cases) {
        // 53 x 41 is no multiple of the 13 x 9 spacing, so stamps are also cut off at the canvas
        // edges.
        Canvas c(53, 41, k.eight);
        const TRepeatTile tile = tileOf(5, 4, k.eight ? 1 : 3);
        TRepeatLayout layout;
        layout.Rect = { 17, 23, 17 + 13, 23 + 9 };  // gaps 8 and 5
        layout.Mode = k.mode;
        layout.DropShift = k.shift;
        ASSERT_TRUE(StampRepeat(tile, layout, c.image, c.mask));
        // Holds the tile cell expected at each canvas pixel, or -1 where the mask must hide the
        // image.
        std::vector<std::vector<int>> expected(41, std::vector<int>(53, -1));
        // The tile is smaller than the spacing both ways, so stamps never overlap and the order of
        // drawing them does not matter.
        for (const QPoint& s : stampsOf(layout, 53, 41))
            for (int y = 0; y < tile.Height; ++y)
                for (int x = 0; x < tile.Width; ++x)
                    if (s.x() + x >= 0 && s.x() + x < 53 && s.y() + y >= 0 && s.y() + y < 41
                        && tile.Covered[size_t(y * tile.Width + x)])
                        expected[size_t(s.y() + y)][size_t(s.x() + x)] = y * tile.Width + x;
        int mismatches = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 53; ++x) {
                const int cell = expected[size_t(y)][size_t(x)];
                // A hidden pixel is judged by the mask alone; what the image holds beneath it is
                // not checked.
                bool ok = c.shown(x, y) == (cell >= 0);
                if (ok && cell >= 0) {
                    // The 5 is the tile width, which splits the cell number into column and row:
                    // cell 7 is column 2, row 1, giving 13 in 8 bits and 0x030207 in 24.
                    const uint32_t want = k.eight ? uint32_t(10 * (cell / 5) + cell % 5 + 1)
                                                  : uint32_t((cell % 5 + 1) << 16 | (cell / 5 + 1) << 8 | 7);
                    ok = c.image.GetPixel(x, y) == want;
                }
                mismatches += !ok;
            }
        // Counting first gives one message per case instead of up to 2173, one for each pixel.
        EXPECT_EQ(mismatches, 0) << "mode " << k.mode << " shift " << k.shift;
    }
}

// Counted and whole-only repeats leave stamps out: each kept stamp shows
// the whole tile as the full repeat would, every stamp left out shows
// nothing, against the stamps counted one by one from the objects' own.
TEST(VecRepeatStamp, CountedAndWholeRepeatsKeepOnlyTheirStamps)
{
    struct Case {
        int mode;
        double shift;
        // A countX of 0 switches the limit off, whatever countY holds.
        int countX, countY;
        bool whole, eight;
    };
    const Case cases[] = { { vrmNormal, 0, 2, 3, false, false }, { vrmHalfDropHorz, 6.5, 3, 2, false, true },
        { vrmHalfDropVert, 4, 2, 2, false, false }, { vrmHalfDropVert, 11.4, 1, 1, false, false },
        { vrmNormal, 0, 0, 0, true, false }, { vrmHalfDropHorz, 6.5, 0, 0, true, false },
        { vrmHalfDropVert, 11.4, 0, 0, true, true }, { vrmNormal, 0, 9, 9, true, false } };
    const int width = 53, height = 41;
    for (const Case& k : cases) {
        Canvas c(width, height, k.eight);
        const TRepeatTile tile = tileOf(5, 4, k.eight ? 1 : 3);
        TRepeatLayout layout;
        layout.Rect = { 17, 23, 17 + 13, 23 + 9 };
        layout.Mode = k.mode;
        layout.DropShift = k.shift;
        layout.CountX = k.countX;
        layout.CountY = k.countY;
        layout.WholeOnly = k.whole;
        ASSERT_TRUE(StampRepeat(tile, layout, c.image, c.mask));
        const int W = 13, H = 9, step = int(std::trunc(k.shift + 0.5));
        const std::vector<QPoint> stamps = stampsOf(layout, width, height);
        // The objects' own stamp is searched for as the nearest one, since rounding may have moved
        // it: with shift 6.5 it stands at (19, 23), not (17, 23).
        const QPoint own = *std::min_element(stamps.begin(), stamps.end(), [](const QPoint& a, const QPoint& b) {
            return std::abs(a.x() - 17) + std::abs(a.y() - 23) < std::abs(b.x() - 17) + std::abs(b.y() - 23);
        });
        std::vector<std::vector<int>> expected(size_t(height), std::vector<int>(size_t(width), -1));
        int kept = 0;
        for (const QPoint& s : stamps) {
            int column = 0, row = 0;
            // The column comes first here because a stamp's height depends on it; in the other
            // modes the row comes first. Taking the shift out makes each division exact. With
            // shift 6.5 the stamp at (26, 32) is row 1, and (26 - 19 - 7) / 13 gives column 0.
            if (k.mode == vrmHalfDropVert) {
                column = (s.x() - own.x()) / W;
                row = (s.y() - own.y() - column * step) / H;
            } else {
                row = (s.y() - own.y()) / H;
                column = (s.x() - own.x() - (k.mode == vrmHalfDropHorz ? row * step : 0)) / W;
            }
            // Counting runs right and down from the own stamp, so negative columns or rows are
            // dropped too.
            const bool counted = k.countX == 0 || (column >= 0 && row >= 0 && column < k.countX && row < k.countY);
            // Uses the tile's 5 x 4, not the spacing: the gap may fall off the canvas. Ending
            // exactly on the edge still counts as inside.
            const bool inside = s.x() >= 0 && s.y() >= 0 && s.x() + 5 <= width && s.y() + 4 <= height;
            if (!counted || (k.whole && !inside))
                continue;
            ++kept;
            for (int y = 0; y < tile.Height; ++y)
                for (int x = 0; x < tile.Width; ++x)
                    if (s.x() + x >= 0 && s.x() + x < width && s.y() + y >= 0 && s.y() + y < height
                        && tile.Covered[size_t(y * tile.Width + x)])
                        expected[size_t(s.y() + y)][size_t(s.x() + x)] = y * tile.Width + x;
        }
        // Only small counts are sure to lie on the canvas. In the 2 x 3 case the third row would
        // start at 23 + 18 = 41, just below the last pixel row.
        if (k.countX > 0 && k.countX * k.countY <= 4)
            EXPECT_EQ(kept, k.countX * k.countY) << "mode " << k.mode;
        // Makes sure each case really leaves a stamp out; otherwise a plain full repeat could pass
        // the pixel check below.
        EXPECT_LT(kept, int(stamps.size())) << "mode " << k.mode;
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int cell = expected[size_t(y)][size_t(x)];
                bool ok = c.shown(x, y) == (cell >= 0);
                if (ok && cell >= 0) {
                    const uint32_t want = k.eight ? uint32_t(10 * (cell / 5) + cell % 5 + 1)
                                                  : uint32_t((cell % 5 + 1) << 16 | (cell / 5 + 1) << 8 | 7);
                    ok = c.image.GetPixel(x, y) == want;
                }
                mismatches += !ok;
            }
        EXPECT_EQ(mismatches, 0) << "mode " << k.mode << " counts " << k.countX << "x" << k.countY << " whole "
                                 << k.whole;
    }
}

TEST(VecRepeatStamp, WholeCopiesEndingOnTheCanvasEdgesAreKept)
{
    // 10 x 5 tiles on a 40 x 20 canvas: the last column ends exactly at the
    // right edge and the last row at the bottom, so 4 x 4 copies show; on a
    // canvas one pixel narrower and lower, 3 x 3.
    for (const auto& [width, height, across, down] : { std::tuple { 40, 20, 4, 4 }, std::tuple { 39, 19, 3, 3 } }) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Canvas c(width, height);
        TRepeatLayout layout;
        layout.Rect = { 0, 0, 10, 5 };
        layout.Mode = vrmNormal;
        layout.WholeOnly = true;
        ASSERT_TRUE(StampRepeat(tileOf(10, 5), layout, c.image, c.mask));
        int columns = 0, rows = 0;
        // Probes cell (0, 0) of each possible copy, which is covered, unlike its neighbour (1, 0).
        // At width 39 the copy starting at 30 would end at 40, so it must be hidden.
        for (int x = 0; x < width; x += 10)
            columns += c.shown(x, 0);
        for (int y = 0; y < height; y += 5)
            rows += c.shown(0, y);
        EXPECT_EQ(columns, across);
        EXPECT_EQ(rows, down);
        // The corner pixel belongs to the last copy on the larger canvas and to a dropped copy on
        // the smaller one.
        EXPECT_EQ(c.shown(width - 1, height - 1), across == 4);
    }
}

TEST(VecRepeatStamp, RefusesATileThatDoesNotFit)
{
    Canvas c(20, 20);
    TRepeatLayout layout;
    layout.Rect = { 0, 0, 3, 3 };  // narrower than the tile
    EXPECT_FALSE(StampRepeat(tileOf(4, 2), layout, c.image, c.mask));
    // Spacing equal to the tile size is allowed, as the last check shows, so this refusal comes
    // from the pixel depth alone.
    layout.Rect = { 0, 0, 4, 2 };
    EXPECT_FALSE(StampRepeat(tileOf(4, 2, 1), layout, c.image, c.mask));  // 8-bit tile on 24 bits
    EXPECT_TRUE(StampRepeat(tileOf(4, 2), layout, c.image, c.mask));
}

TEST(VectorRepeat, GapsConvertByUnitAndMoveTheTileEdge)
{
    struct Case {
        uint8_t unit;
        float typed;
        int32_t pixels;
    };
    // Units are 0 for pixels, 1 for inches and 2 for centimetres. Fractions of a pixel are
    // dropped: 12.9 gives 12, and 1 cm at 300 dpi is 118.1, giving 118.
    const Case cases[] = { { 0, 12.9f, 12 }, { 1, 0.5f, 150 }, { 2, 1.0f, 118 }, { 2, 2.54f, 300 } };
    for (const Case& k : cases) {
        TVectorRepeat repeat;
        repeat.Dpi = 300;
        repeat.TileArea = { 10, 20, 110, 70 };
        // The unit goes first, because a typed gap is read in the unit set at that moment.
        repeat.SetUnit(k.unit);
        repeat.SetGapX(k.typed);
        repeat.SetGapY(k.typed);
        EXPECT_EQ(repeat.GapX, k.pixels) << int(k.unit) << " " << k.typed;
        EXPECT_EQ(repeat.TileArea.right, 110 + k.pixels);
        EXPECT_EQ(repeat.TileArea.bottom, 70 + k.pixels);
        // Going back to 0 must restore the edge exactly, so a new gap has to replace the old one
        // in the edge and not add to it.
        repeat.SetGapX(0);
        EXPECT_EQ(repeat.TileArea.right, 110);
    }
    TVectorRepeat repeat;
    repeat.Dpi = 300;
    repeat.SetGapX(150);
    // Changing the unit converts only what is read out: 150 pixels at 300 dpi are 0.5 inch or 1.27
    // cm, while the stored gap stays 150.
    repeat.SetUnit(1);
    EXPECT_NEAR(double(repeat.GetGapX()), 0.5, 1e-9);
    repeat.SetUnit(2);
    EXPECT_NEAR(double(repeat.GetGapX()), 1.27, 1e-9);
    EXPECT_EQ(repeat.GapX, 150);
}

TEST(VectorRepeat, HalfDropResetsTheShiftToHalfTheTile)
{
    TVectorRepeat repeat;
    // An odd width shows that the half is kept as a fraction, 50.5. The limit is the width for a
    // horizontal drop and the height for a vertical one.
    repeat.TileArea = { 0, 0, 101, 50 };
    repeat.SetMode(vrmHalfDropHorz);
    EXPECT_EQ(repeat.DropMax, 101);
    EXPECT_DOUBLE_EQ(repeat.DropShift, 50.5);
    // A shift set by hand, so that the next mode change can be seen to overwrite it.
    repeat.SetDropShift(7);
    repeat.SetMode(vrmHalfDropVert);
    EXPECT_EQ(repeat.DropMax, 50);
    EXPECT_DOUBLE_EQ(repeat.DropShift, 25);
    // Returning to the normal repeat leaves the shift alone.
    repeat.SetMode(vrmNormal);
    EXPECT_DOUBLE_EQ(repeat.DropShift, 25);
}

} // namespace
