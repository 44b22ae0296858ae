// The move/copy tool's plane figures and settings: the state record's phase
// table, the anchor picker, the followed corner with clamp and grid snap,
// the bend's figure, outline and preview place, the Expansion band and its
// commit, the stretch, the background mask edits and "MoveCopy.ini".
#include "platform/IniFile.h"
#include "selection/MoveCopyCrossHair.h"
#include "selection/MoveCopyFigures.h"
#include "selection/MoveCopySettings.h"
#include "selection/MoveCopyState.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Checks the arithmetic and bookkeeping behind the move/copy tool without a window: plain numbers
// go in, and rectangles, angles, masks and flags come out. Many of the tests walk a table of rows,
// with the row's name or input in the failure message. The tests share only constants, so they can
// run in any order. Within a test the order can matter, because the bend functions write a limited
// angle back into the figure, and the cross-hair record must be asked before a follow and told
// after it.
constexpr double FigPi = 3.14159265358979323846;

TEST(MoveCopyStatePhaseTest, AddEndAndClearOverEveryPhase)
{
    // One starting phase and one bit argument, with the result of each of the three operations on
    // them.
    struct Row {
        uint8_t from;
        uint8_t p;
        uint8_t added;
        uint8_t ended;
        uint8_t cleared;
    };
    // Adding joins bits 1 and 2 into 3, but 16 stands alone: adding to it replaces it (16 add 1
    // gives 1) and adding it replaces the rest (3 add 16 gives 16). The two clears differ only
    // when nothing would be left: 1 end 1 gives 16, 1 clear 1 gives 0. Clearing a bit that is not
    // set changes nothing, so 16 clear 1 stays 16.
    const Row rows[] = {
        { 0, 1, 1, 16, 0 },
        { 0, 2, 2, 16, 0 },
        { 1, 1, 1, 16, 0 },
        { 1, 2, 3, 1, 1 },
        { 2, 1, 3, 2, 2 },
        { 2, 2, 2, 16, 0 },
        { 3, 1, 3, 2, 2 },
        { 3, 2, 3, 1, 1 },
        { 16, 1, 1, 16, 16 },
        { 16, 2, 2, 16, 16 },
        { 3, 16, 16, 3, 3 },
        { 2, 0, 0, 2, 2 },
    };
    for (const Row& r : rows) {
        // Three records, because each operation changes the phase and must start from the same
        // one.
        MoveCopyState a, e, c;
        a.SetPhase(r.from);
        e.SetPhase(r.from);
        c.SetPhase(r.from);
        a.SetPhaseBits(r.p);
        e.ClearPhaseBitsOrFix(r.p);
        c.ClearPhaseBits(r.p);
        EXPECT_EQ(a.Phase(), r.added) << int(r.from) << " add " << int(r.p);
        EXPECT_EQ(e.Phase(), r.ended) << int(r.from) << " end " << int(r.p);
        EXPECT_EQ(c.Phase(), r.cleared) << int(r.from) << " clear " << int(r.p);
    }
    // Only stage 1 keeps the plain-copy flag; entering stage 2 or 3 drops it to 0.
    for (uint8_t stage : { 1, 2, 3 }) {
        MoveCopyState st;
        st.SetPlainCopy(1);
        st.SetStage(stage);
        EXPECT_EQ(st.PlainCopy(), stage == 1 ? 1 : 0) << "image state " << int(stage);
    }
}

TEST(MoveCopyAnchorTest, ClickChoosesAnchorOnThePicker)
{
    // 55 x 25: the middle half is 13 < x <= 41, 6 < y <= 18.
    struct Row {
        int x, y;
        uint8_t anchor;
    };
    // Outside the middle, the halves decide: 1 and 2 on top, 3 and 4 below. The bounds come from
    // whole division, 55 / 4 = 13 and 55 * 3 / 4 = 41, so x = 13 is still left and x = 41 still
    // middle. The last two rows click outside the picker and get back the 3 that was passed as the
    // current anchor; (55, 25) on the far edge still counts as inside.
    const Row rows[] = { { 14, 7, 5 }, { 41, 18, 5 }, { 27, 12, 5 }, { 13, 7, 1 }, { 0, 0, 1 }, { 30, 3, 2 },
        { 5, 20, 3 }, { 50, 20, 4 }, { 55, 25, 4 }, { 60, 5, 3 }, { -1, 3, 3 } };
    for (const Row& r : rows)
        EXPECT_EQ(AnchorOfClick(r.x, r.y, 55, 25, 3), r.anchor) << r.x << "," << r.y;
}

TEST(MoveCopyAnchorTest, CornerForTheFollowedPointIsClampedToTheImage)
{
    // The followed point is x, y; the corner is the image's top-left after the clamp.
    struct Row {
        uint8_t anchor;
        bool centred;
        int32_t x, y;
        TMcPoint corner;
    };
    // An 11 x 7 image on a 100 x 80 design.
    const Row rows[] = {
        { 1, false, 30, 40, { 30, 40 } },
        { 2, false, 30, 40, { 19, 40 } },
        { 3, false, 30, 40, { 30, 33 } },
        { 4, false, 30, 40, { 19, 33 } },
        { 5, false, 30, 40, { 24, 36 } },
        { 4, false, 5, 3, { 0, 0 } },
        { 1, false, 95, 78, { 89, 73 } },
        { 1, true, 30, 40, { 24, 36 } },
        { 4, true, 30, 40, { 24, 36 } },
    };
    // Anchor 4 takes off the whole size, 30 - 11 = 19 and 40 - 7 = 33, while the centre takes off
    // 6 and 4, the halves 5.5 and 3.5 counted up. The clamp keeps the image wholly on the design:
    // the largest corner is 100 - 11 = 89 and 80 - 7 = 73. With centred set the anchor no longer
    // matters, so the last two rows agree.
    for (const Row& r : rows)
        EXPECT_EQ(FloatCornerFor(r.anchor, r.centred, r.x, r.y, 11, 7, 100, 80), r.corner)
            << "anchor " << int(r.anchor) << " at " << r.x << "," << r.y;
}

TEST(MoveCopyAnchorTest, GridSnapTakesAnUnmovedCoordinateFromTheFarCorner)
{
    // Snapping that is off is modelled as a function returning its point unchanged, which must
    // read as "not caught" on both edges.
    const auto off = [](TMcPoint p) { return p; };
    EXPECT_EQ(SnapFloatCorner({ 23, 47 }, 13, 6, off), (TMcPoint { 23, 47 })) << "snap off leaves the corner";
    // A grid of 10 that catches within 2 pixels.
    const auto grid = [](TMcPoint p) {
        // Rounds to the nearest ten and takes it only within 2: 38 becomes 40, while 25 rounds to
        // 30, is 5 away and stays 25. An unchanged coordinate is what tells SnapFloatCorner to try
        // the far edge.
        auto near = [](int32_t v) {
            const int32_t g = (v + 5) / 10 * 10;
            return std::abs(g - v) <= 2 ? g : v;
        };
        return TMcPoint { near(p.X), near(p.Y) };
    };
    // Both near edges are caught here, 21 by 20 and 39 by 40, so the far edges have no say.
    EXPECT_EQ(SnapFloatCorner({ 21, 39 }, 13, 6, grid), (TMcPoint { 20, 40 }));
    // x is not caught at the left but the right edge 38 is: 40 - 13.
    EXPECT_EQ(SnapFloatCorner({ 25, 41 }, 13, 6, grid), (TMcPoint { 27, 40 }));
    EXPECT_EQ(SnapFloatCorner({ 25, 25 }, 5, 5, grid), (TMcPoint { 25, 25 })) << "neither edge caught";
}

// ---- bend ------------------------------------------------------------------------------

const TMcRect Area { 20, 30, 30, 36 };  // W 10, H 6, centre (25, 33)

TEST(MoveCopyBendTest, FigureFromThePoint)
{
    struct Row {
        int32_t x, y;
        bool fan;
        double theta, rho;
        int direction;
    };
    // The angle grows with the pointer's distance from the centre, reaching pi for the tube and 2
    // pi for the fan at 5 pixels, half the larger side. One pixel off gives pi / 5. The tube's
    // radius is half the bent side times pi over the angle, 5 * 5 = 25 across the width and 3 * 5
    // = 15 across the height; the fan's is the whole side over the angle, 10 / (2 pi) = 5 / pi.
    const Row rows[] = {
        { 25, 33, false, 0, 0, -1 },
        { 25, 38, false, FigPi, 5, 1 },  // half the larger side below: a half circle
        { 25, 60, false, FigPi, 5, 1 },  // further stays pi
        { 25, 38, true, 2 * FigPi, 5 / FigPi, 1 },
        { 25, 32, false, FigPi / 5, 25, -1 },
        { 26, 33, false, FigPi / 5, 15, 1 },
        { 23, 33, true, 2 * FigPi / 5 * 2, 7.5 / FigPi, -1 },
    };
    for (const Row& r : rows) {
        const TBendFigure f = BendFigureAt(Area, r.x, r.y, r.fan);
        EXPECT_NEAR(double(f.Theta), r.theta, 1e-9) << r.x << "," << r.y;
        EXPECT_NEAR(double(f.Rho), r.rho, 1e-9) << r.x << "," << r.y;
        // Without an angle there is nothing to bend, so the direction in the centre row is not
        // checked.
        if (r.theta != 0)
            EXPECT_EQ(f.Direction, r.direction) << r.x << "," << r.y;
    }
}

TEST(MoveCopyBendTest, OutlineArgumentsFollowTheTable)
{
    // The expected drawing: either the area's plain edges, or a centre, two lengths and an angle
    // range, plus the angle left in the figure.
    struct Row {
        const char* name;
        int32_t x, y;
        bool fan;
        bool edges;
        int32_t cx, cy;
        double length1, length2, start, end, theta;
    };
    const double t1 = 2 * FigPi / 5;  // fan angle of a point one pixel off
    // Half the bent side over the radius is 0.2 in both tube rows that use this: 5 / 25 above and
    // 3 / 15 to the right.
    const double a = std::acos(0.2);
    // The centre and the diagonal, where x and y are equally far off (2 and 2), expect plain
    // edges. A fan whose radius is below half the thickness becomes a full sector: at (25, 38) the
    // radius 5 / pi = 1.59 is under 3, so the inner length is 0, the outer one is the thickness 6,
    // and the angle becomes 2 * 10 / 6 = 20 / 6.
    const Row rows[] = {
        { "centre", 25, 33, true, true, 0, 0, 0, 0, 0, 0, 0 },
        { "diagonal", 27, 35, false, true, 0, 0, 0, 0, 0, 0, 0 },
        { "fan below, thin", 25, 34, true, false, 25, 41, 25 / FigPi + 3, 25 / FigPi - 3, (FigPi - t1) / 2, (FigPi + t1) / 2,
            t1 },
        { "fan full sector", 25, 38, true, false, 25, 36, 6, 0, (FigPi - 20.0 / 6) / 2, (FigPi + 20.0 / 6) / 2, 20.0 / 6 },
        { "fan left, full sector", 23, 33, true, false, 20, 33, 10, 0, -0.6, 0.6, 1.2 },
        { "tube above", 25, 32, false, false, 25, 55, 25, 6, a, FigPi - a, FigPi / 5 },
        { "tube below, half circle", 25, 38, false, false, 25, 30, 5, 6, FigPi, 0, FigPi },
        { "tube right", 26, 33, false, false, 16, 33, 15, 10, a - FigPi / 2, FigPi / 2 - a, FigPi / 5 },
        { "tube left, half circle", 20, 33, false, false, 20, 33, 3, 10, FigPi / 2, 3 * FigPi / 2, FigPi },
    };
    for (const Row& r : rows) {
        // Not const, since BendOutlineOf can replace the angle; the last check of the loop reads
        // it back.
        TBendFigure f = BendFigureAt(Area, r.x, r.y, r.fan);
        const TBendOutline o = BendOutlineOf(f, r.fan);
        EXPECT_EQ(o.Edges, r.edges) << r.name;
        // With plain edges the arc's fields carry no expectation, so the zeros in those rows are
        // only fillers.
        if (r.edges)
            continue;
        EXPECT_EQ(o.Fan, r.fan) << r.name;
        EXPECT_EQ(o.CentreX, r.cx) << r.name;
        EXPECT_EQ(o.CentreY, r.cy) << r.name;
        EXPECT_NEAR(o.Length1, r.length1, 1e-9) << r.name;
        EXPECT_NEAR(o.Length2, r.length2, 1e-9) << r.name;
        EXPECT_NEAR(o.Start, r.start, 1e-9) << r.name;
        EXPECT_NEAR(o.End, r.end, 1e-9) << r.name;
        EXPECT_NEAR(double(f.Theta), r.theta, 1e-9) << r.name << ": the angle the engine gets";
    }
}

TEST(MoveCopyBendTest, PreviewPlace)
{
    // The tube's angle never reaches 0 or pi.
    double size = 0;
    // The pointer at half the larger side gives exactly pi, which the preview must pull down to 19
    // pi / 20 and store in the figure.
    TBendFigure below = BendFigureAt(Area, 25, 38, false);
    EXPECT_EQ(BendPreviewCorner(below, false, size), (TMcPoint { 20, 30 }));
    EXPECT_NEAR(double(below.Theta), 19 * FigPi / 20, 1e-12);
    // The arc's far point and centre are whole: v = 67, k = 36 - 25 div 31 =
    // 36, so the bent height is 36 + 5 - 30 (10.27 with fractions kept).
    EXPECT_EQ(size, 11);
    // Bending upward keeps the area's lower edge, so the corner rises by the growth in height: 36
    // - 11 = 25.
    TBendFigure above = BendFigureAt(Area, 25, 28, false);
    EXPECT_EQ(BendPreviewCorner(above, false, size), (TMcPoint { 20, 25 }));
    EXPECT_EQ(size, 11);
    // The angle is zeroed by hand to reach the lower limit, pi / 20; a real pointer this far off
    // would give pi / 5.
    TBendFigure flat = BendFigureAt(Area, 25, 34, false);
    flat.Theta = 0;
    BendPreviewCorner(flat, false, size);
    EXPECT_NEAR(double(flat.Theta), FigPi / 20, 1e-12);

    // An area without width gives no new size: the last one stays, no NaN.
    size = 7;
    // The size argument is read as well as written: the kept 7 still places the corner, at 36 - 7
    // = 29.
    TBendFigure thin = BendFigureAt(TMcRect { 20, 30, 20, 36 }, 20, 28, false);
    EXPECT_EQ(BendPreviewCorner(thin, false, size), (TMcPoint { 20, 29 }));
    EXPECT_EQ(size, 7);

    // The fan below the centre: its box's top-left.
    TBendFigure fan = BendFigureAt(Area, 25, 34, true);
    EXPECT_EQ(BendPreviewCorner(fan, true, size), (TMcPoint { 18, 29 }));
    // A pointer on the centre bends nothing, so the preview stays on the area's own corner.
    TBendFigure straight = BendFigureAt(Area, 25, 33, true);
    EXPECT_EQ(BendPreviewCorner(straight, true, size), (TMcPoint { 20, 30 }));
}

// The rotating mirror's preview sits the area's diagonal away from its box,
// against the pointer's direction; coordinates truncate toward zero.
TEST(MoveCopyRotatingMirrorTest, PreviewPlaceIsADiagonalFromTheBox)
{
    struct Row {
        const char* name;
        int32_t boxLeft, boxTop;
        long double angle;
        TMcPoint expected;
    };
    // The extra digits matter because coordinates are truncated. A pi rounded to double leaves
    // cos(pi / 2) near 6e-17, and where long double is wider, 30 minus a trace of that could be
    // cut to 29.
    const long double pi = 3.141592653589793238462643383279502884L;
    // A 10 x 6 area: the diagonal is 11.66.
    const Row rows[] = {
        { "pointer above", 20, 30, 0, { 20, 18 } },
        { "pointer left", 20, 30, pi / 2, { 8, 30 } },
        { "half way", 20, 30, pi / 4, { 11, 21 } },
        { "below right", 20, 30, 5 * pi / 4, { 28, 38 } },
        { "past the left edge", 2, 3, pi / 2, { -9, 3 } },
    };
    // The corner is the box's left minus 11.66 * sin(angle) and its top minus 11.66 * cos(angle).
    // At pi / 4 both lose 8.25, so (20, 30) gives 11.75 and 21.75, cut to (11, 21). In the last
    // row 2 - 11.66 = -9.66 becomes -9, where rounding down would give -10.
    for (const Row& r : rows) {
        TRotateGeometry box;
        box.BoxLeft = r.boxLeft;
        box.BoxTop = r.boxTop;
        EXPECT_EQ(RotatingMirrorPreviewCorner(box, r.angle, 10, 6), r.expected) << r.name;
    }
}

// The cross-hair's advice followed on a canvas that inverts: after every
// follow with the line on exactly the followed point's cross is shown,
// whatever came before (places, type and Expansion clicks, keys, a scroll,
// the line turned off and on).
TEST(MoveCopyCrossHairTest, OneCrossStaysThroughAnySequence)
{
    // A model of the screen that remembers which crosses are visible, so that a wrong draw or
    // erase shows up as a missing or extra entry.
    struct Canvas {
        std::vector<TMcPoint> crosses;
        TMcViewRecord view { 1, 1, 0, 0 };
        bool lineOn = true;
        // Inverting twice restores the pixels, so a second cross at the same point removes the
        // first.
        void xorAt(TMcPoint p)
        {
            const auto at = std::find(crosses.begin(), crosses.end(), p);
            if (at != crosses.end())
                crosses.erase(at);
            else
                crosses.push_back(p);
        }
    };
    // The fixed seed repeats the same sequences, so a failure reported as run and step can be
    // reached again.
    std::mt19937 random(58);
    for (int run = 0; run < 200; ++run) {
        Canvas canvas;
        TMoveCopyCrossHair cross;
        cross.Reset();
        for (int step = 0; step < 40; ++step) {
            // Values 0 to 4 are one disturbance each, 5 to 9 a follow, so about half the steps
            // move the cross between the disturbances.
            const unsigned what = random() % 10;
            if (what == 0) {
                // A false answer from Placed is played as a repaint that wipes the canvas; after a
                // true one the old crosses stay and the next follow has to deal with them.
                if (!cross.Placed())
                    canvas.crosses.clear();
            } else if (what == 1) {
                cross.TypeChosen(random() % 2, random() % 2);
                canvas.crosses.clear();
            } else if (what == 2) {
                cross.ExpansionClicked(random() % 2);
                canvas.crosses.clear();
            } else if (what == 3) {
                // A key repaints nothing here, so the visible cross must still be accounted for
                // afterwards.
                cross.KeyPressed();
            } else if (what == 4) {
                // A scroll or a zoom, or the line turned over: the canvas
                // drops what it drew.
                if (random() % 2)
                    canvas.view.ScrollX += 7;
                else
                    canvas.lineOn = !canvas.lineOn;
                canvas.crosses.clear();
            } else {
                const TMcPoint p { int32_t(random() % 50), int32_t(random() % 50) };
                // The order is fixed: Begin advises what to erase, the canvas erases, then End
                // advises whether to draw. PreviousScreen must be used before End, which moves it
                // on to the cross just followed.
                const TMoveCopyCrossHair::TBegin begin = cross.Begin(canvas.view, p, canvas.lineOn);
                if (begin.EraseAll)
                    canvas.crosses.clear();
                const auto previous
                    = std::find(canvas.crosses.begin(), canvas.crosses.end(), cross.PreviousScreen);
                // Erasing is another inversion, so where no cross stands it would draw one; the
                // model therefore applies the advice only to a visible cross.
                if (begin.ErasePrevious && previous != canvas.crosses.end())
                    canvas.xorAt(cross.PreviousScreen);
                if (cross.End(canvas.lineOn))
                    canvas.xorAt(cross.Screen);
                // With the line off no particular canvas is promised, and the check waits for the
                // next follow with it on.
                if (canvas.lineOn) {
                    ASSERT_EQ(canvas.crosses.size(), 1u) << "run " << run << " step " << step;
                    ASSERT_EQ(canvas.crosses[0], p) << "run " << run << " step " << step;
                }
            }
        }
    }
}

// The bookkeeping's rules: the draw count, the erase that waits for the
// second cross, and the counts that the clicks leave.
TEST(MoveCopyCrossHairTest, CountsAndErasesAsTheRulesSay)
{
    const TMcViewRecord view { 1, 1, 0, 0 };
    TMoveCopyCrossHair cross;
    cross.Reset();
    // After a reset the first cross is left to the repaint, the second
    // waits to be erased by the third.
    EXPECT_FALSE(cross.Begin(view, { 1, 1 }, true).ErasePrevious);
    EXPECT_TRUE(cross.End(true));
    EXPECT_EQ(cross.DrawCount, 1);
    EXPECT_FALSE(cross.ErasePending);
    // The second follow asks for everything to be erased instead of the single previous cross, and
    // only its End sets ErasePending.
    TMoveCopyCrossHair::TBegin second = cross.Begin(view, { 2, 2 }, true);
    EXPECT_TRUE(second.EraseAll);
    EXPECT_FALSE(second.ErasePrevious);
    cross.End(true);
    EXPECT_TRUE(cross.ErasePending);
    EXPECT_TRUE(cross.Begin(view, { 3, 3 }, true).ErasePrevious);
    cross.End(true);
    EXPECT_EQ(cross.PreviousScreen, (TMcPoint { 3, 3 }));
    // Another view (scrolled): nothing to erase.
    EXPECT_FALSE(cross.Begin(TMcViewRecord { 1, 1, 5, 0 }, { 4, 4 }, true).ErasePrevious);
    cross.End(true);
    // The line off: the count is 1 and nothing is pending.
    cross.Begin(view, { 5, 5 }, false);
    EXPECT_FALSE(cross.End(false));
    EXPECT_EQ(cross.DrawCount, 1);
    EXPECT_FALSE(cross.ErasePending);

    struct Row {
        const char* name;
        std::function<void(TMoveCopyCrossHair&)> click;
        int32_t count;
        bool toggled;
    };
    // The count starts at 5, a value no click sets, so a 5 here means the bookkeeping was left
    // alone. That happens only for a place click with the Expansion flag set, which uses the flag
    // up. A key before an Expansion click swaps the outcome: switching on leaves 1 instead of 0,
    // switching off 0 instead of 1.
    const Row rows[] = {
        { "placed", [](TMoveCopyCrossHair& c) { c.Placed(); }, 0, false },
        { "placed after Expansion", [](TMoveCopyCrossHair& c) { c.ExpansionToggled = true; c.Placed(); }, 5, false },
        { "Normal again", [](TMoveCopyCrossHair& c) { c.TypeChosen(true, false); }, 1, false },
        { "another type", [](TMoveCopyCrossHair& c) { c.TypeChosen(false, false); }, 0, false },
        { "a type with Expansion", [](TMoveCopyCrossHair& c) { c.TypeChosen(false, true); }, 0, true },
        { "Expansion on after a key", [](TMoveCopyCrossHair& c) { c.KeyMoved = true; c.ExpansionClicked(true); }, 1, true },
        { "Expansion on", [](TMoveCopyCrossHair& c) { c.ExpansionClicked(true); }, 0, true },
        { "Expansion off after a key", [](TMoveCopyCrossHair& c) { c.KeyMoved = true; c.ExpansionClicked(false); }, 0, false },
        { "Expansion off", [](TMoveCopyCrossHair& c) { c.ExpansionClicked(false); }, 1, false },
    };
    for (const Row& r : rows) {
        TMoveCopyCrossHair c;
        c.DrawCount = 5;
        c.ErasePending = true;
        r.click(c);
        EXPECT_EQ(c.DrawCount, r.count) << r.name;
        // ErasePending survives just where the count does; the other clicks drop both.
        EXPECT_EQ(c.ErasePending, r.count == 5) << r.name;
        EXPECT_EQ(c.ExpansionToggled, r.toggled) << r.name;
    }
    // A key marks the key-moved flag only while Expansion was not toggled.
    TMoveCopyCrossHair keyed;
    keyed.KeyPressed();
    EXPECT_TRUE(keyed.KeyMoved);
    TMoveCopyCrossHair toggled;
    toggled.ExpansionToggled = true;
    toggled.KeyPressed();
    EXPECT_FALSE(toggled.KeyMoved);
}

// ---- Expansion -------------------------------------------------------------------------

TEST(MoveCopyExpansionTest, BandAndCommittedRectangle)
{
    struct Row {
        const char* name;
        int32_t x, y;
        TMcRect band;
    };
    // Each axis is decided alone: a pointer before the area's near edge moves that edge, otherwise
    // the far edge follows it. At (10, 33) x moves the left edge to 10 while y pulls the bottom up
    // to 33. The pointer is limited to 0..100 and 0..80.
    const Row rows[] = {
        { "left of the area", 10, 33, { 10, 30, 30, 33 } },
        { "above and left", 5, 10, { 5, 10, 30, 36 } },
        { "right and below", 50, 60, { 20, 30, 50, 60 } },
        { "past the image", 150, 90, { 20, 30, 100, 80 } },
        { "before the image", -5, -9, { 0, 0, 30, 36 } },
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExpansionBand(Area, r.x, r.y, 100, 80), r.band) << r.name;

    // Released where it was dragged, the band is the rectangle.
    EXPECT_EQ(ExpansionCommitRect(Area, 20, 3, 10, 33, 100, 80), (TMcRect { 10, 30, 30, 33 }));
    // The size passed in is laid against the pointer, 50 - 30 = 20 and 60 - 30 = 30. The cut comes
    // after that: 40 x 30 ending at (120, 95) starts at (80, 65), and only its far edges are
    // brought back to 100 and 80.
    EXPECT_EQ(ExpansionCommitRect(Area, 30, 30, 50, 60, 100, 80), (TMcRect { 20, 30, 50, 60 }));
    // A band reaching past the image's edges is cut there.
    EXPECT_EQ(ExpansionCommitRect(Area, 40, 30, 120, 95, 100, 80), (TMcRect { 80, 65, 100, 80 }));
}

TEST(MoveCopyExpansionTest, StretchIsNearestPixelOfImageAndMask)
{
    for (int bpp : { 8, 24 }) {
        TFloatPiece piece;
        ASSERT_TRUE(piece.Create(2, 2, bpp, 0xFFFFFF));
        // Each pixel gets its own value, 10 to 40, plus the byte's index, so a wrong source pixel
        // or swapped bytes would show. Only the last pixel is outside the shape: mask 255 is
        // outside, 0 inside.
        for (int i = 0; i < 4; ++i) {
            uint8_t* p = piece.Pixel(i / 2, i % 2);
            for (int b = 0; b < piece.Bytes(); ++b)
                p[b] = uint8_t(10 * (i + 1) + b);
            piece.Mask[size_t(i)] = i == 3 ? 255 : 0;
        }
        TFloatPiece out;
        ASSERT_TRUE(StretchFloatPiece(piece, 5, 3, out));
        ASSERT_EQ(out.Width, 5);
        ASSERT_EQ(out.Height, 3);
        // Source column of each destination column: x * 2 / 5; row: y * 2 / 3.
        const int columns[5] = { 0, 0, 0, 1, 1 }, rows[3] = { 0, 0, 1 };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The index of the source pixel: (3, 2) reads column 3 * 2 / 5 = 1 and row 2 * 2 /
                // 3 = 1, which is pixel 3, the one outside the shape.
                const int i = rows[y] * 2 + columns[x];
                EXPECT_EQ(out.Pixel(y, x)[0], 10 * (i + 1)) << bpp << " at " << x << "," << y;
                EXPECT_EQ(out.Pixel(y, x)[out.Bytes() - 1], 10 * (i + 1) + out.Bytes() - 1);
                EXPECT_EQ(out.Opaque(y, x), i != 3) << bpp << " at " << x << "," << y;
            }
    }
    // A piece that was never created has no pixels to read, so the stretch must report failure.
    TFloatPiece empty, out;
    EXPECT_FALSE(StretchFloatPiece(empty, 4, 4, out));
}

TEST(MoveCopyMaskTest, BackgroundPixelsLeaveAndRejoinTheShape)
{
    TFloatPiece piece;
    ASSERT_TRUE(piece.Create(4, 1, 8, 0));
    const uint8_t pixels[4] = { 0, 1, 2, 1 };
    std::copy(pixels, pixels + 4, piece.Pixels.begin());
    // The last pixel has the background's index 1 but starts outside, so the test can tell
    // rejoining by colour from restoring an earlier mask.
    piece.Mask = { 255, 0, 0, 255 };
    // At 8 bits index 1 is the background, although the colour passed is 0: hiding it masks pixel
    // 1, and showing it brings in both pixels with index 1.
    ASSERT_TRUE(ShowBackgroundInPiece(piece, 0, false));
    EXPECT_EQ(piece.Mask, (std::vector<uint8_t> { 255, 255, 0, 255 }));
    ASSERT_TRUE(ShowBackgroundInPiece(piece, 0, true));
    EXPECT_EQ(piece.Mask, (std::vector<uint8_t> { 255, 0, 0, 0 })) << "index 0 stays out";

    TFloatPiece colour;
    ASSERT_TRUE(colour.Create(2, 1, 24, 0x302010));
    // Background 0x00BBGGRR-like value blue << 16 | green << 8 | red.
    const uint8_t bgr[6] = { 0x30, 0x20, 0x10, 0x31, 0x20, 0x10 };
    std::copy(bgr, bgr + 6, colour.Pixels.begin());
    colour.Mask = { 0, 0 };
    ASSERT_TRUE(ShowBackgroundInPiece(colour, 0x302010, false));
    EXPECT_EQ(colour.Mask, (std::vector<uint8_t> { 255, 0 }));
}

// ---- settings --------------------------------------------------------------------------

TEST(MoveCopySettingsTest, RoundTripDefaultsAndHostileValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("MoveCopy.ini"));

    // The fields are filled first, so the checks prove that loading a missing file resets them and
    // does not leave old values.
    TMoveCopySettings missing;
    missing.Move = true;
    missing.Type = 2;
    missing.BeforeDeg = 5;
    missing.Load(file);
    EXPECT_FALSE(missing.Move);
    EXPECT_EQ(missing.Type, 0);
    EXPECT_EQ(missing.BeforeDeg, 0);

    struct Row {
        bool move;
        uint8_t type;
        float degrees;
        int storedType;
        float readDegrees;
    };
    // Types 4 and 6 are stored as 0, while 2 and 3 are kept. Degrees come back whole, cut toward
    // zero: -45.9 reads as -45 and 359.9 as 359.
    const Row rows[] = { { true, 2, 22.5f, 2, 22 }, { false, 4, -45.9f, 0, -45 }, { true, 6, 0, 0, 0 },
        { false, 3, 359.9f, 3, 359 } };
    for (const Row& r : rows) {
        TMoveCopySettings s;
        s.Move = r.move;
        s.Type = r.type;
        s.BeforeDeg = r.degrees;
        ASSERT_TRUE(s.Save(file));
        // The file is read directly as well, with -1 as the default, so a key that was not written
        // cannot pass as a stored 0.
        const platform::TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MoveCopy"), QStringLiteral("Type"), -1), r.storedType);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MoveCopy"), QStringLiteral("State"), -1), r.move ? 1 : 0);
        TMoveCopySettings back;
        back.Load(file);
        EXPECT_EQ(back.Move, r.move);
        EXPECT_EQ(back.Type, r.storedType);
        EXPECT_EQ(back.BeforeDeg, r.readDegrees);
    }

    QFile hostile(file);
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each value is unusable in its own way: State is no number, Type is out of range and the
    // angle is far too large. Each must fall back to its default.
    hostile.write("[MoveCopy]\nState=x\nType=99\n[Rotate]\nBeforeDeg=1e30\n");
    hostile.close();
    TMoveCopySettings s;
    s.Load(file);
    EXPECT_FALSE(s.Move);
    EXPECT_EQ(s.Type, 0);
    EXPECT_EQ(s.BeforeDeg, 0);
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 2000000000 fits a 32-bit integer, so it has to be refused by its size and not by failed
    // parsing. State=1 must still be taken although both other values are rejected.
    hostile.write("[MoveCopy]\nState=1\nType=-1\n[Rotate]\nBeforeDeg=2000000000\n");
    hostile.close();
    s.Load(file);
    EXPECT_TRUE(s.Move);
    EXPECT_EQ(s.Type, 0);
    EXPECT_EQ(s.BeforeDeg, 0);
}

} // namespace
