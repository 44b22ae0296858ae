// The polygon fill: coverage against a brute-force reading of its definition
// on small grids, and the pixel rules on 8- and 24-bit canvases.
#include "pens/DrawPolygonFill.h"

#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawTestCanvas.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace drawtest;

namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;  // (y, x)

// Rounds toward minus infinity, where C++ division truncates toward zero. The sign is first moved
// into a, then a negative a is rounded up in magnitude: floorDiv(-7, 2) gives -((7 + 1) / 2) = -4.
// b must not be zero.
int64_t floorDiv(int64_t a, int64_t b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The pixel nearest the edge in its column (shallow) or row (steep), halves up.
bool onOutline(const DrawPoint& a, const DrawPoint& b, int64_t x, int64_t y)
{
    // Widened before subtracting, because the far-away points below differ by more than an int32_t
    // can hold.
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dy = int64_t(b.y) - a.y;
    // Repeated points and a one-point polygon give an edge of no length, which is its own pixel.
    // Without this branch the division below would be by zero.
    if (dx == 0 && dy == 0)
        return x == a.x && y == a.y;
    // The row is worked out in whole numbers over the common denominator 2 * dx, so ties are
    // exact. On the edge (0, 0) to (10, 5), column 1 gives (2 * 1 * 5 + 0 + 10) / 20 = 1: the line
    // is at 0.5 there and goes up to row 1.
    if (std::abs(dx) >= std::abs(dy)) {
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
            return false;
        // y(x) = a.y + (x - a.x) dy / dx; row floor(y(x) + 1/2)
        return y == floorDiv(2 * (x - a.x) * dy + 2 * int64_t(a.y) * dx + dx, 2 * dx);
    }
    // Steep edges swap the roles of x and y and have one pixel per row, both end rows included.
    if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
        return false;
    // dy may be negative here, as dx may be above; floorDiv turns the sign round, so an edge gives
    // the same pixels in either direction.
    return x == floorDiv(2 * (y - a.y) * dx + 2 * int64_t(a.x) * dy + dy, 2 * dy);
}

// Sums the edges that cross row y strictly to the right of x, +1 where y grows along the edge and
// -1 where it falls. A crossing exactly at x is not counted, but that pixel lies on the edge and
// onOutline takes it.
int winding(const std::vector<DrawPoint>& poly, int64_t x, int64_t y)
{
    int w = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const DrawPoint& a = poly[i];
        const DrawPoint& b = poly[(i + 1) % poly.size()];
        // The row range is half open, so a vertex where one edge ends and the next goes on in the
        // same direction counts once, not twice. Level edges never cross a row and are left out.
        if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y))
            continue;
        // (crossing - x) * (b.y - a.y)
        const int64_t num = (int64_t(a.x) - x) * (int64_t(b.y) - a.y) + (y - a.y) * (int64_t(b.x) - a.x);
        // The sign of num replaces a division. When b.y < a.y the factor is negative, so the test
        // turns round. For the edge (24, 4) to (24, 20) and pixel (10, 10), num is 14 * 16 = 224,
        // to the right, and w grows by 1.
        const bool right = b.y > a.y ? num > 0 : num < 0;
        if (right)
            w += b.y > a.y ? 1 : -1;
    }
    return w;
}

// The definition the scan is held to: a pixel is covered if its winding number is not zero or an
// edge's outline takes it. right and bottom are exclusive. Each pixel walks all edges, so this
// suits small grids only.
Cells reference(const std::vector<DrawPoint>& poly, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Cells cells;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // The outline test is needed beside the winding: a two-point polygon runs out and back
            // along one line, so its windings cancel to 0 everywhere.
            bool covered = winding(poly, x, y) != 0;
            for (size_t i = 0; !covered && i < poly.size(); ++i)
                covered = onOutline(poly[i], poly[(i + 1) % poly.size()], x, y);
            if (covered)
                cells.insert({ y, x });
        }
    return cells;
}

// Gathers what ScanPolygon reports into the same kind of set as reference and checks the
// callback's contract on the way. A set hides pixels reported twice, so the order and gap checks
// are what catch overlapping spans.
Cells scanned(const std::vector<DrawPoint>& poly, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Cells cells;
    // One above the clip, so that the first reported row may be top itself.
    int32_t lastRow = top - 1;
    ScanPolygon(poly, left, top, right, bottom, [&](int32_t y, const DrawSpan* spans, size_t count) {
        EXPECT_GT(y, lastRow) << "rows come top to bottom, once each";
        lastRow = y;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_LE(spans[i].Left, spans[i].Right);
            if (i > 0) {
                // At least one free column must lie between spans: 3..5 and 7..9 pass, while 3..5
                // and 6..8 should have come as one span.
                EXPECT_GT(spans[i].Left, spans[i - 1].Right + 1) << "spans are sorted, disjoint, not adjacent";
            }
            // Right is the last covered column, unlike the clip's right, which is one past the
            // end.
            for (int32_t x = spans[i].Left; x <= spans[i].Right; ++x)
                cells.insert({ y, x });
        }
    });
    return cells;
}

// Joins points on a circle by stepping over neighbours: with 5 points and step 2 the order is 0,
// 2, 4, 1, 3, which makes the line cross itself.
std::vector<DrawPoint> star(int points, int step, double cx, double cy, double radius)
{
    std::vector<DrawPoint> poly;
    for (int i = 0; i < points; ++i) {
        // Rows count downwards, so -pi/2 puts the first point at the top: star(5, 2, 16, 16, 14)
        // starts at (16, 2).
        const double a = -M_PI / 2 + 2 * M_PI * double(i * step % points) / points;
        poly.push_back(DrawPoint { int32_t(std::lround(cx + radius * std::cos(a))),
            int32_t(std::lround(cy + radius * std::sin(a))) });
    }
    return poly;
}

struct CoverageCase {
    const char* name;
    std::vector<DrawPoint> poly;
};

} // namespace

TEST(DrawPolygonCoverage, EqualsTheBruteForceDefinition)
{
    // The shapes aim at separate branches: no interior, edges of no length, level edges, exact 45
    // degree ties, opposite windings, and points outside the clip on several sides.
    const std::vector<CoverageCase> cases = {
        { "triangle", { { 3, 2 }, { 28, 9 }, { 8, 25 } } },
        { "five-pointed star, one closed line", star(5, 2, 16, 16, 14) },
        { "two points", { { 2, 3 }, { 27, 14 } } },
        { "two points, steep", { { 20, 1 }, { 14, 29 } } },
        { "one point", { { 5, 6 } } },
        { "collinear", { { 1, 1 }, { 10, 10 }, { 20, 20 } } },
        { "level and upright edges", { { 4, 4 }, { 24, 4 }, { 24, 20 }, { 4, 20 } } },
        { "half the grid outside", { { -10, -6 }, { 40, 3 }, { 12, 45 } } },
        { "bow tie", { { 2, 2 }, { 28, 26 }, { 28, 2 }, { 2, 26 } } },
        { "repeated points", { { 5, 5 }, { 5, 5 }, { 25, 8 }, { 25, 8 }, { 9, 27 } } },
        { "45 degree edges", { { 15, 1 }, { 29, 15 }, { 15, 29 }, { 1, 15 } } },
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanned(c.poly, 0, 0, 30, 30), reference(c.poly, 0, 0, 30, 30));
    }
}

TEST(DrawPolygonCoverage, StarInteriorAndTwoPointsAreAsTheyShouldBe)
{
    // Non-zero winding fills the inner pentagon of a self-crossing star.
    const Cells filled = scanned(star(5, 2, 16, 16, 14), 0, 0, 32, 32);
    // The centre has winding number 2, so an even-odd rule would leave it empty.
    EXPECT_TRUE(filled.count({ 16, 16 }));
    // Two points: no interior, one pixel per column of the line.
    const Cells line = scanned({ { 0, 0 }, { 10, 5 } }, 0, 0, 32, 32);
    // The columns run from 0 to 10, both ends included, which makes 11. The closing edge back to
    // the start must choose the same pixels, or the count would grow.
    EXPECT_EQ(line.size(), 11u);
}

TEST(DrawPolygonCoverage, RandomPolygonsAndClipsMatchTheReference)
{
    // A fixed seed makes a failing round repeatable. The distributions may still draw other
    // numbers with another standard library.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::uniform_int_distribution<int> count(2, 12);
        // The range passes the 24 by 26 clip on all four sides.
        std::uniform_int_distribution<int> coordinate(-8, 32);
        std::vector<DrawPoint> poly(size_t(count(random)));
        for (DrawPoint& p : poly)
            p = DrawPoint { coordinate(random), coordinate(random) };
        // Moves the clip's origin off zero in some rounds, separately for each axis, and both at
        // once when round is a multiple of 15.
        const int32_t left = round % 3 == 0 ? 5 : 0;
        const int32_t top = round % 5 == 0 ? 7 : 0;
        SCOPED_TRACE(round);
        // Stops at the first mismatch, since one differing polygon is enough to look into.
        ASSERT_EQ(scanned(poly, left, top, 24, 26), reference(poly, left, top, 24, 26));
    }
}

// Many crossing edges: edges that swap places between rows, edges that
// start and end in the same rows, and a polygon wholly inside the clip (no
// column cut) or reaching past it.
TEST(DrawPolygonCoverage, ManyCrossingEdgesMatchTheReference)
{
    std::mt19937 random(777);
    for (int round = 0; round < 24; ++round) {
        // Even rounds keep the points within 2..57, inside the 60 by 60 clip; odd rounds use
        // -6..65 and reach past each side.
        std::uniform_int_distribution<int> coordinate(round % 2 == 0 ? 2 : -6, round % 2 == 0 ? 57 : 65);
        // Grows from 150 points in the first round to 265 in the last.
        std::vector<DrawPoint> poly(size_t(150 + round * 5));
        for (DrawPoint& p : poly)
            p = DrawPoint { coordinate(random), coordinate(random) };
        SCOPED_TRACE(round);
        ASSERT_EQ(scanned(poly, 0, 0, 60, 60), reference(poly, 0, 0, 60, 60));
    }
}

TEST(DrawPolygonCoverage, FarAwayPointsNeitherOverflowNorLoop)
{
    // The edges span up to two billion rows for a clip of 20, so a scan that walked from the first
    // vertex row would hardly end. The reference's largest product, 2 * a.y * dx, is about 4e18
    // and still fits an int64_t.
    const std::vector<DrawPoint> poly { { -1000000000, -1000000000 }, { 1000000000, -3 }, { 5, 1000000000 } };
    EXPECT_EQ(scanned(poly, 0, 0, 20, 20), reference(poly, 0, 0, 20, 20));
    // Runs far outside the columns, in a row that holds no covered pixel.
    const std::vector<DrawPoint> level { { -2147483647, 3 }, { 2147483647, 4 }, { 2147483647, 10 } };
    // The first edge is at y = 3.5 in column 0, which goes up to row 4. Row 3 therefore has pixels
    // of that edge only left of the clip.
    EXPECT_EQ(scanned(level, 0, 0, 20, 20), reference(level, 0, 0, 20, 20));
}

// ---- pixel rules --------------------------------------------------------------

namespace {

// Spans columns 2..17 and rows 1..14, which leaves an uncovered margin on each side of the 20 by
// 16 canvas used for the rules.
const std::vector<DrawPoint> Triangle { { 2, 1 }, { 17, 6 }, { 5, 14 } };

// Taken from the brute-force reference, not from ScanPolygon, so a coverage mistake cannot appear
// on both sides of the comparison.
Cells triangleCells(int32_t w, int32_t h)
{
    return reference(Triangle, 0, 0, w, h);
}

} // namespace

// One pen and canvas setting. deleteChecked changes the expected result of the 24-bit mask pen
// only; the 8-bit mask pen writes the mask value either way.
struct RuleCase {
    const char* name;
    int bpp;
    bool maskPen;
    bool deleteChecked;
    bool maskArea;
    bool protect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawPixelRules : public ::testing::TestWithParam<RuleCase> {};

// Every covered pixel follows the case's rule; nothing outside changes.
TEST_P(DrawPixelRules, FillFollowsTheSpanWriterRules)
{
    const RuleCase c = GetParam();
    constexpr int32_t W = 20, H = 16;
    TestCanvas t(c.bpp, W, H);
    const bool eight = c.bpp == 8;
    // Image: column x carries index x + 2 (8-bit) or a colour of its own.
    paint(t.Image(), [&](int32_t, uint8_t* row) {
        // The 8-bit indices run from 2 to 21, so none equals the pen's 200 and each write shows.
        // The protected indices 5 to 7 are columns 3 to 5, which the triangle crosses.
        for (int32_t x = 0; x < W; ++x) {
            if (eight)
                row[x] = uint8_t(x + 2);
            else {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = 0x40;
                row[3 * x + 2] = 0x80;
            }
        }
    });
    // View mask on for even rows; layer mask set everywhere (not the layer's own).
    paint(t.ViewMask(), [&](int32_t y, uint8_t* row) {
        // An 8-bit mask has one byte per pixel, so 0x0F is the value 15; a 1-bit mask takes eight
        // pixels per byte, so 0xFF sets them all. The alternating rows let setting show on odd
        // rows and clearing on even ones.
        std::memset(row, y % 2 == 0 ? (eight ? 0x0F : 0xFF) : 0, rowBytes(t.ViewMask()));
    });
    paint(t.LayerMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0xFF, rowBytes(t.LayerMask())); });
    // Indices 5 to 7 are protected.
    for (int i = 5; i <= 7; ++i)
        t.Palette.GetColorData(i).SetProtect(true);
    // Copied after painting and before the fill, so the checks below compare with exactly what the
    // fill started from.
    const Bytes imageBefore = pixels(t.Image());
    const Bytes viewBefore = pixels(t.ViewMask());
    const Bytes layerBefore = pixels(t.LayerMask());

    DrawCanvas canvas = t.Canvas();
    canvas.MaskArea = c.maskArea;
    canvas.Protect = c.protect;
    canvas.MaskValue = 15;
    DrawPen pen { c.maskPen, c.deleteChecked, eight ? kit::paletteIndexColor(200) : 0x00332211u };
    ASSERT_EQ(FillPolygon(Triangle, canvas, pen), 0u);

    const Bytes image = pixels(t.Image());
    const Bytes view = pixels(t.ViewMask());
    const Bytes layer = pixels(t.LayerMask());
    const Cells covered = triangleCells(W, H);
    const size_t imageRow = rowBytes(t.Image());
    const size_t maskRow = rowBytes(t.ViewMask());
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << x << "," << y);
            const bool in = covered.count({ y, x }) != 0;
            // pixels() packs the rows without padding, so offsets use rowBytes. In 24-bit, pixel
            // (2, 1) starts at 1 * 60 + 2 * 3 = 66.
            const size_t i8 = size_t(y) * imageRow + size_t(x);
            const size_t i24 = size_t(y) * imageRow + size_t(x) * 3;
            const size_t m8 = size_t(y) * maskRow + size_t(x);
            const bool masked = eight ? viewBefore[m8] != 0 : bit(viewBefore.data() + size_t(y) * maskRow, x);
            // The mask pen may change the view mask only: image and layer mask must stay equal as
            // a whole.
            if (c.maskPen) {
                EXPECT_EQ(image, imageBefore);
                EXPECT_EQ(layer, layerBefore);
                if (eight) {
                    EXPECT_EQ(view[m8], in ? 15 : viewBefore[m8]);
                } else {
                    EXPECT_EQ(bit(view.data() + size_t(y) * maskRow, x),
                        in ? !c.deleteChecked : bit(viewBefore.data() + size_t(y) * maskRow, x));
                }
                continue;
            }
            EXPECT_EQ(view, viewBefore);
            // With MaskArea on, a set view mask pixel holds off the pen; with it off, the mask has
            // no say.
            bool written = in && !(c.maskArea && masked);
            // Protection goes by the index the pixel had before the fill, and applies to palette
            // images only.
            if (eight && c.protect && imageBefore[i8] >= 5 && imageBefore[i8] <= 7)
                written = false;
            if (eight) {
                EXPECT_EQ(image[i8], written ? 200 : imageBefore[i8]);
                // A written pixel becomes the layer's own (0). One held back by mask or protection
                // keeps 0xFF, although the triangle covers it.
                EXPECT_EQ(layer[i8], written ? 0 : 0xFF);
            } else {
                // The pen colour 0x00332211 has red in its low byte, while pixels are stored blue
                // first, hence the reversed order.
                const uint8_t expected[3] = { 0x33, 0x22, 0x11 };
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(image[i24 + size_t(k)], written ? expected[k] : imageBefore[i24 + size_t(k)]);
                EXPECT_EQ(bit(layer.data() + size_t(y) * maskRow, x), !written);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawPixelRules,
    ::testing::Values(
        // name                               bpp maskPen delete maskArea protect
        RuleCase { "8-bit plain", 8, false, false, false, false },
        RuleCase { "8-bit mask area", 8, false, false, true, false },
        RuleCase { "8-bit protect", 8, false, false, false, true },
        RuleCase { "8-bit mask area and protect", 8, false, false, true, true },
        RuleCase { "8-bit mask pen", 8, true, false, false, false },
        RuleCase { "8-bit mask pen, Delete", 8, true, true, false, false },
        RuleCase { "24-bit plain", 24, false, false, false, false },
        RuleCase { "24-bit mask area", 24, false, false, true, false },
        RuleCase { "24-bit protect has no effect", 24, false, false, false, true },
        RuleCase { "24-bit mask pen sets", 24, true, false, false, false },
        RuleCase { "24-bit mask pen, Delete clears", 24, true, true, false, false }),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ after the replacement: "8-bit mask pen, Delete" becomes 8_bit_mask_pen__Delete.
        // The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(DrawPolygonFill, MirrorFillShiftsIntoTheWorkingRectangleOnly)
{
    constexpr int32_t W = 40, H = 20;
    TestCanvas t(8, W, H);
    const Bytes before = pixels(t.Image());
    DrawReflection reflection;
    reflection.WorkingSide = 2;  // the right half
    reflection.HorizontalExtent = 20;
    reflection.Left = 20;
    reflection.Top = 0;
    reflection.Right = 40;
    reflection.Bottom = 20;
    DrawCanvas canvas = t.Canvas();
    canvas.Reflection = &reflection;
    const DrawPen pen { false, false, kit::paletteIndexColor(9) };
    // A triangle drawn in the right half's own coordinates, partly beyond it.
    const std::vector<DrawPoint> poly { { 22, 2 }, { 50, 10 }, { 25, 18 } };

    // A mirrored drawing that is not shown is no error: the call returns 0 and leaves the image
    // alone.
    canvas.MirrorView = false;
    ASSERT_EQ(FillPolygonMirror(poly, canvas, pen), 0u);
    EXPECT_EQ(pixels(t.Image()), before) << "nothing while the view does not show the mirrored drawing";

    canvas.MirrorView = true;
    ASSERT_EQ(FillPolygonMirror(poly, canvas, pen), 0u);
    // Point (x, y) lands on image pixel (x - 20 + 20, y): the same place,
    // clipped to columns 20..39.
    const Cells expected = reference(poly, 20, 0, 40, 20);
    // The canvas starts with index 1 everywhere, so each pixel is either the pen's 9 or still 1.
    // The triangle reaches column 50 and is cut at 39.
    const Bytes after = pixels(t.Image());
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            EXPECT_EQ(after[size_t(y) * rowBytes(t.Image()) + size_t(x)], expected.count({ y, x }) ? 9 : 1)
                << x << "," << y;
}

TEST(DrawPolygonFill, MissingOrMisfitBitmapsFailWithoutWriting)
{
    TestCanvas t(8, 16, 16);
    const Bytes before = pixels(t.Image());
    DrawCanvas canvas = t.Canvas();
    // A layer mask of 8 by 8 beside a 16 by 16 image: present, but of the wrong size.
    TUnionBitmap wrongSize;
    ASSERT_TRUE(wrongSize.Create(8, 8, nullptr, 8));
    canvas.LayerMask = &wrongSize;
    EXPECT_EQ(FillPolygon(Triangle, canvas, DrawPen { false, false, kit::paletteIndexColor(3) }), ErrNoMemory);
    // Starts again from a whole canvas, so that the missing view mask is the one thing wrong in
    // the second call.
    canvas = t.Canvas();
    canvas.ViewMask = nullptr;
    // Uses the mask pen, whose target is the very bitmap that is missing.
    EXPECT_EQ(FillPolygon(Triangle, canvas, DrawPen { true, false, 0 }), ErrNoMemory);
    EXPECT_EQ(pixels(t.Image()), before);
}
