// The spread fill's grade rules and the pixels a fill writes.
#include "pens/DrawTestCanvas.h"

#include "imaging/WorkArea.h"
#include "platform/RandomSource.h"
#include "spread/SpreadFillPaint.h"
#include "spread/SpreadGrade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drawtest::TestCanvas;

// Packs a colour with red in the low byte and blue in the third, the order of the palette's colour
// values and of the canvas's 24-bit pixel reads.
uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

TEST(SpreadGradeTest, TableRunsEachSegmentByTruncatedStepsAndEndsOnTheLastColour)
{
    struct Case {
        const char* name;
        int count;
        std::array<uint32_t, 5> colours;
        std::array<uint8_t, 4> gaps;
        std::vector<uint32_t> table;
    };
    // Each channel moves by its difference * step / gap, truncated. Rising, 30 * 1 / 4 = 7.5
    // becomes 7. Falling, -100 / 3 = -33.3 becomes -33 and leaves 67, where rounding down would
    // give 66. The last colour is stored exactly, and a colour shared by two segments appears
    // once.
    const std::vector<Case> cases {
        {"rising channels", 2, {rgb(0, 0, 0), rgb(100, 200, 30)}, {4},
            {rgb(0, 0, 0), rgb(25, 50, 7), rgb(50, 100, 15), rgb(75, 150, 22), rgb(100, 200, 30)}},
        {"falling channels truncate toward zero", 2, {rgb(100, 0, 0), rgb(0, 0, 0)}, {3},
            {rgb(100, 0, 0), rgb(67, 0, 0), rgb(34, 0, 0), rgb(0, 0, 0)}},
        {"three colours, one step then two", 3, {rgb(10, 10, 10), rgb(20, 20, 20), rgb(40, 0, 0)}, {1, 2},
            {rgb(10, 10, 10), rgb(20, 20, 20), rgb(30, 10, 10), rgb(40, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrade grade;
        grade.Count = c.count;
        grade.Gaps = c.gaps;
        // A case lists only the gaps it uses and the rest start as zero. They are raised to 1, the
        // smallest gap a grade holds.
        for (int i = 0; i < 4; ++i)
            if (!grade.Gaps[size_t(i)])
                grade.Gaps[size_t(i)] = 1;
        // The step count is the number of table entries, the sum of the gaps in use plus one: gaps
        // 1 and 2 give 4.
        EXPECT_EQ(grade.StepCount(), int(c.table.size()));
        EXPECT_EQ(BuildGradeTable(grade, c.colours), c.table);
    }
}

TEST(SpreadGradeTest, UseColour200FitsFiftyStepsButNotFiftyOne)
{
    SpreadGrade grade;
    // 49 steps make 50 entries. On a palette design the first free entry plus the number of
    // entries must stay below 252.
    grade.Gaps[0] = 49;
    EXPECT_TRUE(grade.Fits(false, 200));
    EXPECT_TRUE(grade.TableFits(false, 200)) << "201 + 50 = 251 stays below 252";
    grade.Gaps[0] = 50;
    EXPECT_FALSE(grade.TableFits(false, 200)) << "201 + 51 reaches 252";
    EXPECT_TRUE(grade.TableFits(true, 200)) << "full colour has no palette bound";
    grade.Count = 3;
    // With three colours the first two gaps count, and 50 + 2 no longer fits above 200 although
    // each gap alone would.
    grade.Gaps = {50, 2, 1, 1};
    EXPECT_FALSE(grade.Fits(false, 200)) << "the gaps sum to 52";
}

TEST(SpreadGradeTest, SevenPicksFillGrowWrapAndReplace)
{
    SpreadGrade grade;
    int slider = 0;
    // Each pair is the slider and the colour count after a pick. The slider names the slot to
    // store into and moves on by one, and the count grows only when a slot beyond it is filled. At
    // 5 there is no slot left, so the sixth pick stores nothing and sends the slider back to 0.
    const std::vector<std::pair<int, int>> after {{1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 5}, {1, 5}};
    for (int pick = 0; pick < 7; ++pick) {
        // The returned position feeds the next pick, since the grade itself does not keep it.
        slider = grade.Pick(slider, uint8_t(10 + pick));
        EXPECT_EQ(slider, after[size_t(pick)].first) << "pick " << pick + 1;
        EXPECT_EQ(grade.Count, after[size_t(pick)].second) << "pick " << pick + 1;
    }
    EXPECT_EQ(grade.Colors, (std::array<uint8_t, 5> {16, 11, 12, 13, 14})) << "the sixth stored nothing, the seventh replaced colour 0";
}

TEST(SpreadGradeTest, DeleteTheMiddleBlockKeepsTheOuterColoursAndTheGaps)
{
    SpreadGrade grade;
    grade.Count = 3;
    grade.Colors = {7, 8, 9, 1, 1};
    grade.Gaps = {4, 6, 1, 1};
    // Three blocks in 140 pixels are 140 / 3 = 46 wide in whole pixels, so 70 / 46 gives slot 1.
    // The blocks end at 138, which is why 139 yields slot 3, one past the last.
    const int slot = GradeSlotAt(70, 140, 3);
    EXPECT_EQ(slot, 1);
    grade.DeleteSlot(slot);
    EXPECT_EQ(grade.Count, 2);
    EXPECT_EQ(grade.Colors[0], 7);
    EXPECT_EQ(grade.Colors[1], 9);
    // The gaps do not move up with the colours. Gap 0 keeps its 4 steps, now from 7 to 9, so there
    // are 5 entries.
    EXPECT_EQ(grade.Gaps[0], 4);
    EXPECT_EQ(grade.StepCount(), 5);
    EXPECT_EQ(GradeSlotAt(139, 140, 3), 3) << "the strip's last pixels lie beyond n blocks";
    EXPECT_EQ(GradeSlotAt(0, 140, 3), 0);
    // A grade needs two ends, so deleting from two colours does nothing.
    grade.DeleteSlot(0);
    EXPECT_EQ(grade.Count, 2) << "two colours stay";
}

TEST(SpreadGradeTest, GapEditShowsBothColoursOfTheSegment)
{
    // Each row holds the typed value, the value then shown and the steps stored. Stored is shown
    // less one but at least 1, and the typed value is held to 1 to 255, so 300 shows 255 and
    // stores 254.
    const std::vector<std::array<int, 3>> cases {{1, 1, 1}, {2, 2, 1}, {10, 10, 9}, {0, 1, 1}, {300, 255, 254}};
    for (const auto& c : cases) {
        const GapEditResult r = GapFromEdit(c[0]);
        EXPECT_EQ(r.Shown, c[1]) << c[0];
        EXPECT_EQ(r.Gap, c[2]) << c[0];
    }
}

// A ten-step grade over 100 pixels: the step of t * 9 or its upper
// neighbour; exact where t * 9 is whole.
TEST(SpreadPaintTest, LinearAndCircularStepsFollowT)
{
    struct Case {
        SpreadShape shape;
        int32_t x, y;
        double steps;  // t * 9
    };
    // For the circle the drag's length of 99 is the radius. (33, 44) lies 55 away, and 55 / 99 * 9
    // = 5. (60, 80) lies 100 away, beyond the radius, and is held at the last step. Linear places
    // ignore y.
    const std::vector<Case> cases {
        {SpreadShape::Linear, 0, 0, 0}, {SpreadShape::Linear, 11, 3, 1}, {SpreadShape::Linear, 44, 0, 4},
        {SpreadShape::Linear, 50, 1, 50 * 9 / 99.0}, {SpreadShape::Linear, 99, 2, 9},
        {SpreadShape::Circular, 0, 0, 0}, {SpreadShape::Circular, 33, 44, 5}, {SpreadShape::Circular, 0, 44, 4},
        {SpreadShape::Circular, 60, 80, 9},
    };
    for (int bpp : {8, 24}) {
        for (SpreadShape shape : {SpreadShape::Linear, SpreadShape::Circular}) {
            TestCanvas canvas(bpp, 100, 100);
            SpreadGradeFill fill;
            fill.Geometry = SpreadGeometry {shape, 0, 0, 99, 0};
            // Red rises by 20 a step, so dividing a pixel's red by 20 gives its step back. In 8
            // bits the pixel less Base does the same.
            for (int i = 0; i < 10; ++i)
                fill.Table.push_back(rgb(i * 20, 0, 255 - i * 20));
            fill.Base = 100;
            platform::SeedRandom(7);
            // A return of 0 means success.
            ASSERT_EQ(PaintSpreadGrade(canvas.Canvas(), SpreadRegion {}, fill), 0u);
            for (const Case& c : cases) {
                if (c.shape != shape)
                    continue;
                SCOPED_TRACE(testing::Message() << bpp << " bit, " << (shape == SpreadShape::Linear ? "linear " : "circular ") << c.x << "," << c.y);
                // The small margin keeps a whole number that comes out a hair off from counting as
                // two steps. At x = 50 the value is 4.55, so steps 4 and 5 are both allowed. At x
                // = 11 it is 1, and only step 1 is.
                const int lo = int(std::floor(c.steps + 1e-9)), hi = int(std::ceil(c.steps - 1e-9));
                const uint32_t pixel = canvas.Pixel(c.x, c.y);
                const int step = bpp == 8 ? int(pixel) - 100 : int(pixel & 0xFF) / 20;
                EXPECT_GE(step, lo);
                EXPECT_LE(step, hi);
                if (bpp == 24)
                    EXPECT_EQ(pixel, fill.Table[size_t(step)]);
            }
        }
    }
}

TEST(SpreadPaintTest, DitherSharesAColumnBetweenNeighbouringSteps)
{
    // With two steps over 20 pixels, the share of upper steps in column x should be x / 20. The
    // 400 rows are the sample: at one half, the spread of such a share is about 0.025, well inside
    // the tolerance of 0.07, and the fixed seed makes the result repeatable.
    TestCanvas canvas(8, 21, 400);
    SpreadGradeFill fill;
    fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 20, 0};
    fill.Table = {0, 1};
    fill.Base = 10;
    platform::SeedRandom(3);
    ASSERT_EQ(PaintSpreadGrade(canvas.Canvas(), SpreadRegion {}, fill), 0u);
    const drawtest::Bytes all = drawtest::pixels(canvas.Image());
    auto share = [&](int32_t x) {
        int upper = 0;
        for (int32_t y = 0; y < 400; ++y)
            upper += all[size_t(y) * 21 + size_t(x)] == 11;
        return upper / 400.0;
    };
    // At the ends the place is a whole step, so the comparison is exact: the dither may not move a
    // pixel there.
    EXPECT_EQ(share(0), 0.0);
    EXPECT_NEAR(share(5), 0.25, 0.07);
    EXPECT_NEAR(share(10), 0.5, 0.07);
    EXPECT_EQ(share(20), 1.0);
    // Z reverses the grade.
    TestCanvas reversed(8, 21, 1);
    // Reversing swaps which end of the drag takes which step. The drag's points stay as they are.
    fill.Geometry.Reverse = true;
    ASSERT_EQ(PaintSpreadGrade(reversed.Canvas(), SpreadRegion {}, fill), 0u);
    EXPECT_EQ(reversed.Pixel(0, 0), 11u);
    EXPECT_EQ(reversed.Pixel(20, 0), 10u);
}

// What a fill should write, pixel by pixel: the place of each pixel on its
// own, the fill's dither drawn again from the same seed, and the pixels a
// mask holds back left alone.
struct SpreadReferenceCase {
    const char* name;
    int bpp;
    int32_t width, height;
    SpreadGeometry geometry;
    int steps;
    bool layerMask;  // with the layer mask the writer goes pixel by pixel
    bool maskArea;  // a view mask holding back every third pixel
    bool workArea;  // a work area over part of the design, every fifth pixel off
};

std::vector<uint32_t> spreadReference(const SpreadReferenceCase& c, uint32_t seed, int base, const std::vector<uint32_t>& table,
    uint32_t background, const TileRect& work)
{
    // True where a pixel must keep its old value: on the diagonals of the view mask, outside the
    // work area, or in every fifth of its columns counted from its left edge. The test below lays
    // out its masks by the same two formulas, so they have to change together.
    auto held = [&](int32_t x, int32_t y) {
        if (c.maskArea && (x + y) % 3 == 0)
            return true;
        if (c.workArea && (x < work.left || x >= work.right || y < work.top || y >= work.bottom || (x - work.left) % 5 == 0))
            return true;
        return false;
    };
    std::vector<uint32_t> out(size_t(c.width) * size_t(c.height), background);
    // The reference uses up the same random sequence as the fill, so both must start from the same
    // seed and draw in the same order.
    platform::SeedRandom(seed);
    SpreadDither dither;
    // A linear drag with no length has no direction to project on. It goes through the general
    // place function below instead of the row form.
    const bool linear = c.geometry.Shape == SpreadShape::Linear && (c.geometry.X0 != c.geometry.X1 || c.geometry.Y0 != c.geometry.Y1);
    // A fill with a work area visits only that area's rows. Starting at row 0 here would draw
    // extra dither rows and shift all the later ones.
    const int32_t top = c.workArea ? work.top : 0, bottom = c.workArea ? work.bottom : c.height;
    for (int32_t y = top; y < bottom; ++y) {
        // Drawn once for each row, even if every pixel in it is held back. The value for a column
        // is then looked up by x, so skipping a pixel does not disturb its neighbours.
        const uint32_t place = dither.NextRow();
        const SpreadLinearRow row = SpreadLinearRow::Of(c.geometry, y, c.steps);
        for (int32_t x = 0; x < c.width; ++x) {
            if (held(x, y))
                continue;
            // The row form gives a fixed-point position and the general form a fraction of the
            // grade. Each has its own function for turning it into a step with the same dither
            // value.
            const int step = linear ? SpreadStep(row.PositionAt(x), dither.At(place, x))
                                    : DitheredStep(c.geometry.At(x, y), c.steps, dither.At(place, x));
            EXPECT_GE(step, 0);
            EXPECT_LT(step, c.steps);
            // A palette image stores the entry number, Base plus the step, while a 24-bit image
            // stores the table's colour itself.
            out[size_t(y) * size_t(c.width) + size_t(x)] = c.bpp == 8 ? uint32_t(base + step) : table[size_t(step)];
        }
    }
    return out;
}

TEST(SpreadPaintTest, RowsMatchAPixelByPixelReference)
{
    using G = SpreadGeometry;
    const SpreadShape L = SpreadShape::Linear, C = SpreadShape::Circular;
    // The cases pair the ways a row can be written, whole or pixel by pixel, with the places where
    // the arithmetic can slip: drags falling, upright, of one pixel, of no length or beyond the
    // design, a grade of one step, and a row wider than the dither table.
    const std::vector<SpreadReferenceCase> cases {
        {"rising, both ends held", 24, 37, 5, G {L, 6, 0, 29, 3}, 7, false, false, false},
        {"rising, pixel by pixel", 24, 37, 5, G {L, 6, 0, 29, 3}, 7, true, false, false},
        {"falling and reversed", 24, 37, 5, G {L, 30, 4, 2, 0, true}, 9, false, false, false},
        {"falling, reversed, 8 bit", 8, 37, 5, G {L, 30, 4, 2, 0, true}, 9, false, false, false},
        {"vertical drag: one place a row", 24, 13, 9, G {L, 5, 1, 5, 7}, 4, false, false, false},
        {"drag beyond the design", 24, 23, 4, G {L, -40, -3, 60, 9}, 30, false, false, false},
        {"one pixel drag, many steps", 8, 23, 4, G {L, 10, 2, 11, 2}, 200, false, false, false},
        {"a single step", 24, 9, 3, G {L, 0, 0, 8, 0}, 1, false, false, false},
        {"mask area and work area", 24, 37, 9, G {L, 0, 0, 36, 8}, 12, true, true, true},
        {"mask area and work area, 8 bit", 8, 37, 9, G {L, 36, 8, 0, 0}, 12, true, true, true},
        {"wider than the dither table", 24, 5003, 2, G {L, 100, 0, 4900, 1}, 50, false, false, false},
        {"circular", 24, 31, 7, G {C, 15, 3, 27, 6}, 8, false, false, false},
        {"circular, 8 bit, reversed, masked", 8, 31, 7, G {C, 15, 3, 27, 6, true}, 8, true, true, true},
        {"linear drag of no length", 24, 9, 3, G {L, 4, 1, 4, 1, true}, 5, false, false, false},
    };
    // Right and bottom are exclusive: columns 3 to 29 and rows 2 to 6.
    const TileRect work {3, 2, 30, 7};
    for (const SpreadReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(c.bpp, c.width, c.height);
        SpreadGradeFill fill;
        fill.Geometry = c.geometry;
        // 37 is odd, so i * 37 modulo 256 does not repeat for the at most 200 steps used here.
        // Each step has a red value of its own, and a pixel one step off cannot pass unnoticed.
        for (int i = 0; i < c.steps; ++i)
            fill.Table.push_back(rgb(i * 37 % 256, 255 - i % 256, i * 11 % 256));
        fill.Base = 20;
        DrawCanvas target = canvas.Canvas(c.layerMask);
        SpreadRegion region;
        if (c.maskArea) {
            // The view mask counts only when this flag is set.
            target.MaskArea = 1;
            // Beside a 24-bit design the mask has one bit a pixel with the leftmost pixel in the
            // top bit, so column 0 is 0x80. Beside an 8-bit design it has a byte a pixel.
            const bool bits = c.bpp == 24;
            drawtest::paint(canvas.ViewMask(), [&](int32_t y, uint8_t* row) {
                for (int32_t x = 0; x < c.width; ++x)
                    if ((x + y) % 3 == 0) {
                        if (bits)
                            row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                        else
                            row[x] = 1;
                    }
            });
        }
        // The work area kept as the design's depth keeps it.
        VQWorkArea area(nullptr);
        // The depth has to be set before SetRegion, which lays the mask out by it.
        area.MaskDepth = c.bpp == 8 ? 8 : 1;
        if (c.workArea) {
            // One strip a column, leaving out every fifth from the left edge: columns 3, 8, 13,
            // 18, 23 and 28 are off, just as the reference holds them.
            QRegion selection;
            for (int32_t x = work.left; x < work.right; ++x)
                if ((x - work.left) % 5 != 0)
                    selection += QRect(x, work.top, 1, work.height());
            ASSERT_TRUE(area.SetRegion(&selection));
            region.WorkArea = &area;
        }
        const uint32_t background = c.bpp == 8 ? 1u : 0xFFFFFFu;
        const std::vector<uint32_t> expected = spreadReference(c, 5, fill.Base, fill.Table, background, work);
        // Building the reference has used up random numbers, so the seed is set again just before
        // the fill.
        platform::SeedRandom(5);
        ASSERT_EQ(PaintSpreadGrade(target, region, fill), 0u);
        const drawtest::Bytes all = drawtest::pixels(canvas.Image());
        const size_t rowBytes = drawtest::rowBytes(canvas.Image());
        int wrong = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const uint8_t* p = all.data() + size_t(y) * rowBytes + size_t(x) * size_t(c.bpp / 8);
                // The image stores blue first, so this order puts red in the low byte and the
                // result compares directly with the table's colours.
                const uint32_t got = c.bpp == 8 ? p[0] : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                const uint32_t want = expected[size_t(y) * size_t(c.width) + size_t(x)];
                // All wrong pixels are counted, but only the first five are reported, so a shifted
                // row does not bury the output.
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Blocks of a chosen colour each take the whole grade over their own box:
// every pixel of a block lies on the step of its place in that box or the
// step above, and the box's ends are whole steps.
TEST(SpreadPaintTest, BlocksTakeTheGradeOverTheirOwnBoxes)
{
    // Block b is not a rectangle: its top rows are shorter than the rest. Its grade still runs
    // over the whole box from column 6 to 11, so its pixel at (8, 0) lies at 2 / 5 of a horizontal
    // grade.
    const std::vector<std::string> picture {
        "aaaa....bbbb",
        "aaaa....bbbb",
        "aaaa..bbbbbb",
        "......bbbbbb",
        "......bbbbbb",
        "............",
    };
    struct Box {
        int32_t left, top, right, bottom;
    };
    // The edges are inclusive, so a box's last column and last row lie at t = 1 exactly.
    const Box boxA {0, 0, 3, 2}, boxB {6, 0, 11, 4};
    struct Case {
        const char* name;
        SpreadGeometry geometry;
        double (*place)(const Box&, int32_t, int32_t);
    };
    // The drag supplies only the shape and the direction, and each box stretches the grade to its
    // own size. The upward drag from y = 5 to 1 gives t = 0 at a box's bottom and 1 at its top.
    const std::vector<Case> cases {
        {"horizontal drag", SpreadGeometry {SpreadShape::Linear, 0, 0, 11, 0},
            [](const Box& b, int32_t x, int32_t) { return double(x - b.left) / (b.right - b.left); }},
        {"upward drag: t runs up each box", SpreadGeometry {SpreadShape::Linear, 3, 5, 3, 1},
            [](const Box& b, int32_t, int32_t y) { return double(b.bottom - y) / (b.bottom - b.top); }},
        {"circular", SpreadGeometry {SpreadShape::Circular, 0, 0, 5, 5},
            [](const Box& b, int32_t x, int32_t y) {
                // The division is in whole numbers, so an uneven box has its centre on the left or
                // upper of the middle pixels: (0 + 3) / 2 = 1. The radius goes from there to the
                // right bottom corner, the farthest one.
                const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
                const double rx = b.right - cx, ry = b.bottom - cy;
                return std::min(1.0, std::hypot(x - cx, y - cy) / std::hypot(rx, ry));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, 12, 6);
        drawtest::paint(canvas.Image(), [&](int32_t y, uint8_t* line) {
            for (size_t x = 0; x < 12; ++x)
                line[x] = picture[size_t(y)][x] == 'a' ? 5 : picture[size_t(y)][x] == 'b' ? 6 : 1;
        });
        SpreadGradeFill fill;
        fill.Geometry = c.geometry;
        // An 8-bit fill writes Base plus the step, so only the table's length of ten matters here,
        // not its colours.
        fill.Table.assign(10, 0);
        fill.Base = 40;
        SpreadRegion region;
        region.Selected = true;
        // Both colours are chosen in a single call, yet each block is graded over its own box and
        // the background entry 1 is left out.
        region.Chosen[5] = region.Chosen[6] = true;
        platform::SeedRandom(9);
        ASSERT_EQ(PaintSpreadBlocks(canvas.Canvas(), region, fill), 0u);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const char kind = picture[size_t(y)][size_t(x)];
                const int got = int(canvas.Pixel(x, y));
                if (kind == '.') {
                    EXPECT_EQ(got, 1) << x << "," << y;
                    continue;
                }
                // Ten entries make nine steps. The dither may choose only the whole step below or
                // above this place.
                const double steps = c.place(kind == 'a' ? boxA : boxB, x, y) * 9;
                EXPECT_GE(got - 40, int(std::floor(steps + 1e-9))) << x << "," << y;
                EXPECT_LE(got - 40, int(std::ceil(steps - 1e-9))) << x << "," << y;
            }
    }
}

// The place of a row is exact at every pixel: a whole step where the
// drag's projection is whole, the grade's ends held beyond the drag.
TEST(SpreadPaintTest, LinearPlacesAreWholeWhereTheProjectionIs)
{
    const SpreadGeometry g {SpreadShape::Linear, 10, 0, 20, 0};
    // Positions are fixed-point with 16 bits after the point. Eleven steps over a drag of ten
    // pixels make one step a pixel, so column 13 is 3 << 16 with nothing left over.
    const SpreadLinearRow row = SpreadLinearRow::Of(g, 3, 11);
    EXPECT_EQ(row.PositionAt(10), 0);
    EXPECT_EQ(row.PositionAt(13), 3 << 16);
    EXPECT_EQ(row.PositionAt(20), 10 << 16);
    EXPECT_EQ(row.PositionAt(0), 0) << "held before the press";
    EXPECT_EQ(row.PositionAt(1000000), 10 << 16) << "held beyond the release";
    SpreadGeometry reversed = g;
    reversed.Reverse = true;
    // Counted from the other end, the place is 10 - 3 = 7.
    EXPECT_EQ(SpreadLinearRow::Of(reversed, 3, 11).PositionAt(13), 7 << 16);
    // A one-pixel drag far from the design stays in range.
    const SpreadLinearRow tiny = SpreadLinearRow::Of(SpreadGeometry {SpreadShape::Linear, 0, 0, 0, 1}, 2000000000, 1021);
    EXPECT_EQ(tiny.PositionAt(-2000000000), 1020 << 16);
}

TEST(SpreadPaintTest, GradeEntriesGoAboveTheUseColourUpTo251)
{
    TPalette palette;
    palette.SetUseColor(200);
    const std::vector<uint32_t> table {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9)};
    // Three colours from entry 201 on fill 201 to 203, and the use colour moves up to the last of
    // them.
    ASSERT_TRUE(PlaceGradeEntries(palette, table, 201));
    EXPECT_EQ(palette.GetUseColor(), 203);
    EXPECT_EQ(palette.GetColorRef(201), rgb(1, 2, 3));
    EXPECT_EQ(palette.GetColorRef(203), rgb(7, 8, 9));
    const TPalette before = palette;
    // Three entries from 250 would need 252. The refusal comes before anything is written, so
    // entry 250 and the use colour stay as they were.
    EXPECT_FALSE(PlaceGradeEntries(palette, table, 250)) << "252 is beyond the last entry";
    EXPECT_EQ(palette.GetUseColor(), 203);
    EXPECT_EQ(palette.GetColorRef(250), before.GetColorRef(250));
}

// Pictures of an 8-bit row: '.' entry 1, 'a' entry 5, 'b' entry 6, 'P' a
// protected entry 9; painted pixels read as digits of their step.
drawtest::Bytes paintRow(TestCanvas& canvas, const std::string& row)
{
    drawtest::paint(canvas.Image(), [&](int32_t, uint8_t* line) {
        for (size_t x = 0; x < row.size(); ++x)
            line[x] = row[x] == 'a' ? 5 : row[x] == 'b' ? 6 : row[x] == 'P' ? 9 : 1;
    });
    return {};
}

std::string readRow(TestCanvas& canvas, int base)
{
    std::string out;
    for (int32_t x = 0; x < canvas.Width; ++x) {
        const int v = int(canvas.Pixel(x, 0));
        // A step shows as one digit, so the grade may have at most ten steps, and base must lie
        // above entry 9, the highest the pictures use.
        out += v >= base ? char('0' + v - base) : v == 5 ? 'a' : v == 6 ? 'b' : v == 9 ? 'P' : '.';
    }
    return out;
}

TEST(SpreadPaintTest, RegionFormsChooseWhatChanges)
{
    struct Case {
        const char* name;
        std::string before;
        std::vector<int> chosen;  // empty: every entry
        TileRect limit;
        bool blocks;
        bool protect;
        std::string after;
    };
    const TileRect all {0, 0, 1000, 1000};
    // A block is a run of chosen pixels: in "aaa..aaaaa" the first takes the whole grade over
    // three pixels and the second over five. A rectangle, by contrast, only cuts the drag's grade,
    // so column 2 starts at step 2 and not at 0.
    const std::vector<Case> cases {
        {"whole layer", "..........", {}, all, false, false, "0112345789"},
        {"selector: only chosen entries", "aa..ab..aa", {5}, all, false, false, "01..4b..89"},
        {"rectangle limits the drag's grade", "..........", {}, TileRect {2, 0, 6, 1}, false, false, "..2345...."},
        {"protected entries stay", "..PP......", {}, all, false, true, "01PP345789"},
        {"blocks: each block has the whole grade", "aaa..aaaaa", {5}, all, true, false, "048..02479"},
        {"selector: no chosen entry in the rectangle", "aa..ab..aa", {6}, TileRect {0, 0, 4, 1}, false, false, "aa..ab..aa"},
        {"blocks: no chosen entry anywhere", "aa..aa..aa", {6}, all, true, false, "aa..aa..aa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, 10, 1);
        paintRow(canvas, c.before);
        // Entry 9 is protected in every case, but the fill respects that only when the canvas's
        // Protect flag is set, below.
        canvas.Palette.GetColorData(9).SetProtect(true);
        SpreadGradeFill fill;
        fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 9, 0};
        fill.Table.assign(10, 0);
        fill.Base = 20;
        SpreadRegion region;
        region.Limit = c.limit;
        // An empty list means no selector, so every entry may be painted. With Selected set, only
        // the entries marked in Chosen are.
        region.Selected = !c.chosen.empty();
        for (int i : c.chosen)
            region.Chosen[size_t(i)] = true;
        DrawCanvas target = canvas.Canvas();
        target.Protect = c.protect ? 1 : 0;
        // Exact steps only: every step of a ten-pixel grade over nine is whole
        // or its neighbour; the seed fixes which.
        platform::SeedRandom(11);
        // Starts as true, so the cases that paint nothing prove that the fill itself sets it to
        // false.
        bool changed = true;
        // Both functions take the same arguments, so the case picks one and the call is shared.
        ASSERT_EQ((c.blocks ? PaintSpreadBlocks : PaintSpreadGrade)(target, region, fill, &changed), 0u);
        const std::string got = readRow(canvas, 20);
        EXPECT_EQ(changed, got != c.before) << "a region that takes no pixel changes nothing";
        ASSERT_EQ(got.size(), c.after.size());
        for (size_t x = 0; x < got.size(); ++x) {
            // A digit in the expected picture marks a painted pixel, and its value is not
            // compared. Any other character must match exactly.
            if (std::isdigit(uint8_t(c.after[x])))
                EXPECT_TRUE(std::isdigit(uint8_t(got[x]))) << "x " << x << ": " << got;
            else
                EXPECT_EQ(got[x], c.after[x]) << "x " << x << ": " << got;
        }
        // Block ends take the grade's ends.
        if (c.blocks && changed) {
            // The blocks cover columns 0 to 2 and 5 to 9. Each starts on step 0 and ends on step
            // 9, where the dither has no say.
            EXPECT_EQ(got[0], '0');
            EXPECT_EQ(got[2], '9');
            EXPECT_EQ(got[5], '0');
            EXPECT_EQ(got[9], '9');
        }
    }
}

TEST(SpreadPaintTest, MaskAreaWorkAreaAndLayerMaskAreHonoured)
{
    TestCanvas canvas(8, 6, 1);
    // Column 1 is in the work area but held back by the view mask, so a pixel has to pass both to
    // be painted.
    drawtest::paint(canvas.ViewMask(), [](int32_t, uint8_t* row) { row[1] = 1; });
    // The layer mask starts at 15 throughout. The fill clears it to 0 just where it paints, so the
    // mask must name the same columns, 2 and 3, as the image.
    drawtest::paint(canvas.LayerMask(), [](int32_t, uint8_t* row) { std::memset(row, 15, 6); });
    VQWorkArea work(nullptr);
    const QRegion selection(1, 0, 3, 1);  // image columns 1..3
    ASSERT_TRUE(work.SetRegion(&selection));
    SpreadRegion region;
    region.WorkArea = &work;
    SpreadGradeFill fill;
    fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 5, 0};
    fill.Table.assign(6, 0);
    fill.Base = 30;
    DrawCanvas target = canvas.Canvas();
    target.MaskArea = 1;
    ASSERT_EQ(PaintSpreadGrade(target, region, fill), 0u);
    EXPECT_EQ(canvas.Pixel(0, 0), 1u) << "outside the work area";
    EXPECT_EQ(canvas.Pixel(1, 0), 1u) << "held back by the mask area";
    EXPECT_GE(canvas.Pixel(2, 0), 30u);
    EXPECT_GE(canvas.Pixel(3, 0), 30u);
    EXPECT_EQ(canvas.Pixel(4, 0), 1u) << "unselected in the work area";
    const drawtest::Bytes layer = drawtest::pixels(canvas.LayerMask());
    EXPECT_EQ(layer, (drawtest::Bytes {15, 15, 0, 0, 15, 15})) << "painted pixels become the layer's own";
}

// The work area is read as its mask is laid out, not as the depth the
// design would make it now: a mask made a byte a pixel still selects
// columns 1 and 3 alone after the design's mask depth turned to bits.
TEST(SpreadPaintTest, TheWorkAreaIsReadAsItsMaskIsLaidOut)
{
    TestCanvas canvas(8, 6, 1);
    VQWorkArea work(nullptr);
    work.MaskDepth = 8;
    const QRegion selection = QRegion(1, 0, 1, 1) + QRegion(3, 0, 1, 1);
    ASSERT_TRUE(work.SetRegion(&selection));
    // The depth changes after the mask has been made. Reading the bytes as bits from now on would
    // pick the wrong columns, so the fill has to go by the mask's own layout.
    work.MaskDepth = 1;
    SpreadRegion region;
    region.WorkArea = &work;
    SpreadGradeFill fill;
    fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 5, 0};
    fill.Table.assign(6, 0);
    fill.Base = 30;
    ASSERT_EQ(PaintSpreadGrade(canvas.Canvas(), region, fill), 0u);
    // Compares two truths for each column, so a column painted wrongly and one left out both fail.
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(canvas.Pixel(x, 0) >= 30, x == 1 || x == 3) << x;
}

TEST(SpreadPaintTest, SingleWaveBlendsTheColourByTheCosine)
{
    // At 101 pixels wide, column x lies at t = x / 100, and the canvas starts out white.
    TestCanvas canvas(24, 101, 1);
    SpreadWave wave;
    wave.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 100, 0};
    wave.Color = rgb(0, 0, 0);
    wave.Frequency = 1;
    // The weight is Height / 100 * (1 + cos(2 * pi * Frequency * t)) / 2. With frequency 1 it
    // falls from 1 to 0 at the middle and rises to 1 again. At t = 0.25 it is 0.5, and black over
    // white gives 127.5, rounded to 128.
    wave.Height = 100;
    ASSERT_EQ(PaintSpreadWave(canvas.Canvas(), SpreadRegion {}, wave), 0u);
    EXPECT_EQ(canvas.Pixel(0, 0), rgb(0, 0, 0)) << "w = 1 at t = 0";
    EXPECT_EQ(canvas.Pixel(50, 0), rgb(255, 255, 255)) << "w = 0 at t = 0.5";
    EXPECT_EQ(canvas.Pixel(25, 0), rgb(128, 128, 128)) << "w = 0.5 at t = 0.25";
    EXPECT_EQ(canvas.Pixel(100, 0), rgb(0, 0, 0));
    // Height 50 halves the weight: 255 * 0.5 at t = 0.
    TestCanvas half(24, 101, 1);
    wave.Height = 50;
    // Along row 0 from the drag's start, the distance is x itself, so the circular shape has the
    // same t as the linear one at the columns checked.
    wave.Geometry.Shape = SpreadShape::Circular;
    ASSERT_EQ(PaintSpreadWave(half.Canvas(), SpreadRegion {}, wave), 0u);
    EXPECT_EQ(half.Pixel(0, 0), rgb(128, 128, 128));
    EXPECT_EQ(half.Pixel(50, 0), rgb(255, 255, 255));
}

// A whole step taken up front, or tiles taken as the fill writes them;
// rows written pixel by pixel (layer mask) or whole.
TEST(SpreadPaintTest, UndoRestoresPixelsAndPalette)
{
    for (const bool whole : {true, false})
        for (const bool layerMask : {true, false}) {
            SCOPED_TRACE(testing::Message() << (whole ? "whole step" : "tiles on write") << (layerMask ? ", layer mask" : ""));
            TestCanvas canvas(8, 8, 2);
            canvas.Palette.SetUseColor(40);
            const drawtest::Bytes before = drawtest::pixels(canvas.Image());
            const uint32_t entry = canvas.Palette.GetColorRef(41);
            // The undo step is opened before the palette and the pixels change, so that it holds
            // their old state.
            ASSERT_TRUE(whole ? canvas.History->PushWhole(hkImage) : canvas.History->Push(hkImage, TileRect {}));
            SpreadGradeFill fill;
            fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, 7, 0};
            fill.Table = {rgb(9, 9, 9), rgb(200, 100, 0)};
            fill.Base = 41;
            // The entries go into the palette first, and the 8-bit fill then writes their numbers,
            // 41 and 42.
            ASSERT_TRUE(PlaceGradeEntries(canvas.Palette, fill.Table, fill.Base));
            ASSERT_EQ(PaintSpreadGrade(canvas.Canvas(layerMask), SpreadRegion {}, fill), 0u);
            // Makes sure that the fill changed something, since the undo check below would
            // otherwise pass without proving anything.
            ASSERT_NE(drawtest::pixels(canvas.Image()), before);
            ASSERT_TRUE(canvas.History->Undo(false));
            EXPECT_EQ(drawtest::pixels(canvas.Image()), before);
            // The palette comes back with the pixels in the same step: both the overwritten entry
            // and the use colour that had moved up from 40.
            EXPECT_EQ(canvas.Palette.GetColorRef(41), entry);
            EXPECT_EQ(canvas.Palette.GetUseColor(), 40);
        }
}

} // namespace
