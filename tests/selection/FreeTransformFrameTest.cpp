// The free transform's frame: the popup's turns and flips against hand-
// computed corners, Enter's validity test, the turn angle, the handle size
// and the canvas drags of every handle kind.
#include "selection/CtrlTFunc.h"
#include "selection/FreeTransformFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Exercises the frame's geometry without a document: started() gives a known 10 x 6 frame, tables
// of menu tags or drags change it, and expectFrame compares the nine points with corners worked
// out by hand. Enter's validity test, the mirror state, the turn angle and the tool's handle size
// are checked beside it. Menu commands build on the frame left by the one before, so the order of
// tags in a row matters, while a drag is computed from a separate start frame.
constexpr double HalfTurn = 3.141592653589793;

// A 10 x 6 selection at (20, 30): pivot (25, 33).
TFreeTransformFrame started()
{
    TFreeTransformFrame f;
    f.Start(20, 30, 30, 36);
    return f;
}

// Corner order on an unturned frame is top left, bottom left, bottom right, top right. The order
// travels with the frame, so after a turn or flip corner 0 may be elsewhere.
struct Corners {
    TFramePoint c[4];
    TFramePoint pivot;
};

void expectFrame(const TFreeTransformFrame& f, const Corners& e, const std::string& what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.P[size_t(i)].x, e.c[i].x, 1e-3) << what << " corner " << i;
        EXPECT_NEAR(f.P[size_t(i)].y, e.c[i].y, 1e-3) << what << " corner " << i;
    }
    EXPECT_NEAR(f.P[8].x, e.pivot.x, 1e-3) << what << " pivot";
    EXPECT_NEAR(f.P[8].y, e.pivot.y, 1e-3) << what << " pivot";
    // Point 4 + i lies midway between corner i and the next, wrapping from 3 to 0. At the start
    // that gives (20, 33), (25, 36), (30, 33) and (25, 30). The pivot is compared separately
    // because it can be dragged off centre.
    for (int i = 0; i < 4; ++i) {
        const TFramePoint& a = f.P[size_t(i)];
        const TFramePoint& b = f.P[size_t((i + 1) % 4)];
        EXPECT_NEAR(f.P[size_t(4 + i)].x, (a.x + b.x) / 2, 1e-3) << what << " midpoint " << i;
        EXPECT_NEAR(f.P[size_t(4 + i)].y, (a.y + b.y) / 2, 1e-3) << what << " midpoint " << i;
    }
}

TEST(FreeTransformFrameTest, MenuTurnsAndFlipsMoveTheCornersAboutThePivot)
{
    // For 90 CW, corner 0 turns from (20, 30) to (28, 28) and then shifts to 27.5. The new pivot
    // is the middle of corners 0 and 2, (27.5 + 22) / 2 = 24.75. In a first flip H corner 1 also
    // ends at 29.5, as the rebuilt rectangle takes that side from corner 0.
    struct Row {
        const char* what;
        std::vector<int> tags;
        Corners expected;
    };
    // Each command with the pivot centred shifts corner 0 half a pixel left
    // and centres the pivot again; flips before any turn rebuild a rectangle.
    const Row rows[] = {
        { "90 CW", { 4 }, { { { 27.5f, 28 }, { 22, 28 }, { 22, 38 }, { 28, 38 } }, { 24.75f, 33 } } },
        { "90 CCW", { 5 }, { { { 21.5f, 38 }, { 28, 38 }, { 28, 28 }, { 22, 28 } }, { 24.75f, 33 } } },
        { "180", { 3 }, { { { 29.5f, 36 }, { 30, 30 }, { 20, 30 }, { 20, 36 } }, { 24.75f, 33 } } },
        { "flip H first", { 6 }, { { { 29.5f, 30 }, { 29.5f, 36 }, { 20, 36 }, { 20, 30 } }, { 24.75f, 33 } } },
        { "flip V first", { 7 }, { { { 19.5f, 36 }, { 19.5f, 30 }, { 30, 30 }, { 30, 36 } }, { 24.75f, 33 } } },
        // After a turn the flip leaves the corners where mirroring put them.
        { "CW then flip H", { 4, 6 }, { { { 21.5f, 28 }, { 27.5f, 28 }, { 27.5f, 38 }, { 21.5f, 38 } }, { 24.5f, 33 } } },
        { "pivot back", { 8 }, { { { 20, 30 }, { 20, 36 }, { 30, 36 }, { 30, 30 } }, { 25, 33 } } },
        // Free, Scale and Rotate, Copy and Move leave the frame alone.
        { "check marks only", { 0, 1, 2, 9, 10 }, { { { 20, 30 }, { 20, 36 }, { 30, 36 }, { 30, 30 } }, { 25, 33 } } },
    };
    for (const Row& row : rows) {
        TFreeTransformFrame f = started();
        for (int tag : row.tags)
            f.SetMode(tag);
        expectFrame(f, row.expected, row.what);
    }
}

TEST(FreeTransformFrameTest, FourClockwiseTurnsEndNearButNotOnTheStart)
{
    // The half-pixel shift of one turn moves the pivot of the next, so the error carries on
    // through all four turns.
    TFreeTransformFrame f = started();
    for (int i = 0; i < 4; ++i)
        f.SetMode(4);
    bool moved = false;
    const TFreeTransformFrame s = started();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.P[size_t(i)].x, s.P[size_t(i)].x, 2.0);
        EXPECT_NEAR(f.P[size_t(i)].y, s.P[size_t(i)].y, 2.0);
        // An exact comparison on purpose: one coordinate differing by the smallest amount is
        // enough, while the checks above cap the drift at 2 pixels.
        moved = moved || f.P[size_t(i)].x != s.P[size_t(i)].x || f.P[size_t(i)].y != s.P[size_t(i)].y;
    }
    EXPECT_TRUE(moved);
    // The angle is not reduced by whole turns here, so a result close to a full turn would fail.
    EXPECT_NEAR(double(f.GetRotationAngle()), 0, 0.1);
}

TEST(FreeTransformFrameTest, EnterRefusesThinAndTinyFrames)
{
    struct Row {
        float w, h;
        std::vector<int> tags;
        bool valid;
        // The rows expect 0 for an upright or turned frame, 1 for a mirrored one and 2 for a
        // refused one.
        int mirrored;
    };
    // Sides of 2 are refused and sides of 3 pass. The two small rows fit a limit on width plus
    // height: 4 + 3 = 7 is refused and 5 + 3 = 8 passes, although their straight diagonals are 5
    // and about 5.8.
    const Row rows[] = {
        { 100, 2, {}, false, 2 },
        { 100, 3, {}, true, 0 },
        { 2, 100, {}, false, 2 },
        { 3, 100, {}, true, 0 },
        { 4, 3, {}, false, 2 },  // a diagonal below 8
        { 5, 3, {}, true, 0 },
        { 100, 3, { 6 }, true, 1 },  // flipped: valid, mirrored
        { 100, 3, { 6, 7 }, true, 0 },  // flipped twice: a turn
    };
    for (const Row& row : rows) {
        TFreeTransformFrame f;
        f.Start(10, 10, 10 + row.w, 10 + row.h);
        for (int tag : row.tags)
            f.SetMode(tag);
        // The validity test runs before Mirrored is read, so the state checked below is the one it
        // leaves.
        EXPECT_EQ(f.IsFrameValid(), row.valid) << row.w << " x " << row.h;
        EXPECT_EQ(f.Mirrored, row.mirrored) << row.w << " x " << row.h;
    }
}

TEST(FreeTransformFrameTest, TheTurnAngleUndoesTheMenuTurn)
{
    struct Row {
        int tag;
        double angle;
    };
    // Tag -1 is no menu command and stands for the untouched frame, whose angle is 0.
    for (const Row& row : { Row { -1, 0 }, Row { 4, HalfTurn / 2 }, Row { 5, 3 * HalfTurn / 2 }, Row { 3, HalfTurn } }) {
        TFreeTransformFrame f = started();
        f.SetMode(row.tag);
        double a = double(f.GetRotationAngle());
        // Brings a negative angle into the range from 0 to a full turn, so minus a quarter turn
        // compares as three quarters.
        a = std::fmod(a + 2 * HalfTurn, 2 * HalfTurn);
        EXPECT_NEAR(a, row.angle, 1e-6) << "tag " << row.tag;
    }
    TFreeTransformFrame f = started();
    const TFreeTransformFrame::Bounds b = f.GetFrameBounds();
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.top, 30);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 36);
    f.SetMode(6);
    f.GetFrameBounds();
    EXPECT_EQ(f.Mirrored, 1);
}

TEST(FreeTransformFrameTest, HandlesAreSmallBelowZoomZeroPointFour)
{
    EXPECT_EQ(TCtrlTFunc::HandleSize(0.25), 2.0);
    // One third and one half lie on either side of the limit in the test's name.
    EXPECT_EQ(TCtrlTFunc::HandleSize(1.0 / 3), 2.0);
    EXPECT_EQ(TCtrlTFunc::HandleSize(0.5), 6.0);
    EXPECT_EQ(TCtrlTFunc::HandleSize(4), 6.0);
}

TEST(FreeTransformFrameTest, DragsMoveCornersEdgesPivotOrTurnTheFrame)
{
    struct Row {
        const char* what;
        int kind;
        double fromX, fromY, dx, dy;
        Corners expected;
    };
    // An edge drag ignores movement along the edge: the 1 in y has no effect, and the pivot
    // follows by half of the 3 in x. In the rotate row the pointer goes from (29, 33), right of
    // the pivot, to (25, 37), below it, which is a quarter turn. Unlike the menu turn, it leaves
    // corner 0 unshifted.
    const Row rows[] = {
        // Corner 2 moves, corner 0 stays, 1 and 3 slide along their edges:
        // the frame keeps its right angles (Enter writes no shear).
        { "free corner", fdFree, 30, 36, 4, 2, { { { 20, 30 }, { 20, 38 }, { 34, 38 }, { 34, 30 } }, { 27, 34 } } },
        { "scale corner", fdScale, 30, 36, 4, 2, { { { 20, 30 }, { 20, 38 }, { 34, 38 }, { 34, 30 } }, { 27, 34 } } },
        { "free edge", fdFree, 30, 33, 3, 1, { { { 20, 30 }, { 20, 36 }, { 33, 36 }, { 33, 30 } }, { 26.5f, 33 } } },
        { "scale edge", fdScale, 30, 33, 3, 1, { { { 20, 30 }, { 20, 36 }, { 33, 36 }, { 33, 30 } }, { 26.5f, 33 } } },
        { "inside", fdFree, 23, 32, 5, 5, { { { 25, 35 }, { 25, 41 }, { 35, 41 }, { 35, 35 } }, { 30, 38 } } },
        { "pivot", fdFree, 25, 33, 2, -1, { { { 20, 30 }, { 20, 36 }, { 30, 36 }, { 30, 30 } }, { 27, 32 } } },
        // A quarter turn clockwise on the screen about the pivot.
        { "rotate", fdRotate, 29, 33, -4, 4, { { { 28, 28 }, { 22, 28 }, { 22, 38 }, { 28, 38 } }, { 25, 33 } } },
    };
    for (const Row& row : rows) {
        const TFreeTransformFrame start = started();
        // The handle comes from the hit test rather than the table, so each row also checks that
        // its starting point grabs something; zoom is 1 here.
        const int handle = start.HandleAt(row.fromX, row.fromY, 1.0);
        ASSERT_NE(handle, fhNone) << row.what;
        TFreeTransformFrame f = start;
        f.Drag(start, handle, row.kind, row.fromX, row.fromY, row.dx, row.dy);
        expectFrame(f, row.expected, row.what);
    }
    EXPECT_EQ(started().HandleAt(50, 50, 1.0), fhNone);
    // The centre is also inside the frame, so this pins that the pivot wins there.
    EXPECT_EQ(started().HandleAt(25, 33, 1.0), fhPivot);
}

} // namespace
