// The draw tool's point list: recording, closing a line to its first point,
// and taking the newest point back.
#include "draw/DrawPointList.h"

#include "draw/DrawPenRaster.h"
#include "draw/DrawRecordingPen.h"
#include "draw/DrawStroke.h"
#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawTestCanvas.h"

#include <gtest/gtest.h>
#include <set>

using namespace drawtest;

namespace {

// Draws a continuous plain line through the points as the canvas input
// does: one history step for the line, then piece after piece.
void drawLine(TestCanvas& t, DrawToolState& state, DrawPenHost& pen, DrawPointList& list,
    const std::vector<DrawPoint>& points, uint32_t color)
{
    // The whole image goes into the history before the first pixel changes, so one undo can take
    // back the complete line. SetOwnStep then ties the list to this step, which DeletePoint needs
    // on top of the history before it rolls a line of several points back.
    ASSERT_TRUE(t.History->PushWhole(hkImage));
    list.SetOwnStep(*t.History);
    DrawStroke stroke(state, pen);
    // First stays at the line's first point, the target FirstPoint closes to, while Start moves on
    // with each piece.
    state.First = state.Start = points[0];
    list.AddPoint(points[0].x, points[0].y, color);
    // Each piece runs from Start to End. The point is recorded once its piece is drawn, and End
    // then becomes the next Start, so record i describes the piece that ends at point i.
    for (size_t i = 1; i < points.size(); ++i) {
        state.End = points[i];
        stroke.DrawSegment(color);
        list.AddPoint(points[i].x, points[i].y, color);
        state.Start = state.End;
    }
    state.PointState = 1;
}

} // namespace

// Each record is a snapshot taken when AddPoint runs. The settings change between the three calls,
// and the earlier records must keep their old values.
TEST(DrawPointList, AddPointRecordsTheSettingsInForce)
{
    DrawToolState state;
    RecordingPen pen;
    DrawPointList list(state, pen);
    state.Settings.Function = dfLine;
    state.StartSize = 4;
    state.EndSize = 9;
    pen.size = 6;
    list.AddPoint(1, 2, 0x01000005);
    EXPECT_FALSE(state.PointButtonsEnabled) << "one point: nothing to close or take back";
    state.Dot(dfLine).On = 1;
    // The recorded dash length and gap come from these shown values; the function's own dash
    // setting only gets its On flag here.
    state.ShownDotLength = 7;
    state.ShownDotGap = 2;
    list.AddPoint(3, 4, 0x01000006);
    EXPECT_TRUE(state.PointButtonsEnabled);
    // Colour spread and taper: the spread is kept instead of colour and size.
    state.Taper = true;
    pen.spread = DrawSpread { true, 0x112233, 0x445566, 12 };
    list.AddPoint(5, 6, 0x01000007);

    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[0].x, 1);
    EXPECT_EQ(list[0].Color, 0x01000005u);
    EXPECT_EQ(list[0].PenSize, 6);
    EXPECT_EQ(list[0].DotOn, 0);
    EXPECT_EQ(list[0].DotLength, 0) << "dash values only while the dashes are on";
    EXPECT_EQ(list[0].StartSize, 4);
    EXPECT_EQ(list[0].EndSize, 9);
    EXPECT_EQ(list[1].DotOn, 1);
    EXPECT_EQ(list[1].DotLength, 7);
    EXPECT_EQ(list[1].Gap, 2);
    EXPECT_EQ(list[2].SpreadOn, 1);
    // Colour 0x01000007 was passed and the pen size was still 6, yet both fields hold 0, because
    // the spread's two colours and grade take their place.
    EXPECT_EQ(list[2].Color, 0u);
    EXPECT_EQ(list[2].PenSize, 0);
    EXPECT_EQ(list[2].SpreadFirst, 0x112233u);
    EXPECT_EQ(list[2].SpreadSecond, 0x445566u);
    EXPECT_EQ(list[2].SpreadGrade, 12);

    list.ClearPoints();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(state.PointButtonsEnabled);
}

// In this input mode the user clicks the bend point before the end point, but the list stores the
// end first. AddPoint therefore has to reorder points as they arrive.
TEST(DrawPointList, CurveInputModeOneKeepsEndBeforeBendPoint)
{
    DrawToolState state;
    RecordingPen pen;
    DrawPointList list(state, pen);
    state.Settings.Function = dfCurve;
    state.Settings.CurveInputMode = 1;
    // Clicks: P0, C1, P1, C2, P2.
    const DrawPoint clicks[] = { { 0, 0 }, { 5, 9 }, { 10, 0 }, { 15, -9 }, { 20, 0 } };
    for (const DrawPoint& p : clicks)
        list.AddPoint(p.x, p.y, 1);
    // The third click (10, 0) lands at index 1 and moves the bend (5, 9) to index 2. The fifth
    // click (20, 0) likewise goes in ahead of (15, -9).
    const std::vector<DrawPoint> kept { { 0, 0 }, { 10, 0 }, { 5, 9 }, { 20, 0 }, { 15, -9 } };
    EXPECT_EQ(list.Polygon(), kept);
}

// Closing a plain line draws the missing piece from the last point to the first, fills the
// outline, then clears the list and marks the next click as the start of a new line.
TEST(DrawPointList, FirstPointClosesAndFillsTheTriangle)
{
    TestCanvas t(8, 40, 30);
    DrawToolState state;
    state.Settings.Function = dfLine;
    state.Settings.Fill = 1;
    DrawPen pen { false, false, 0 };
    DrawPenRaster raster(t.Canvas(), pen, 1);
    DrawPointList list(state, raster);
    const std::vector<DrawPoint> abc { { 3, 2 }, { 35, 10 }, { 9, 27 } };
    drawLine(t, state, raster, list, abc, kit::paletteIndexColor(200));

    const DrawCloseResult result = list.FirstPoint(kit::paletteIndexColor(200), t.Canvas(), pen);
    EXPECT_TRUE(result.Closed);
    EXPECT_EQ(result.FillError, 0u);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(state.PointButtonsEnabled);
    EXPECT_EQ(state.NewLine, 1);
    EXPECT_EQ(state.PointState, 0);

    // Pen size 1: the three pieces lie on the polygon's outline, so the image
    // shows exactly the filled triangle.
    std::set<std::pair<int32_t, int32_t>> covered;
    // The expected pixels come straight from the polygon scan. Left and Right are both inside the
    // run, hence the inclusive loop.
    ScanPolygon(abc, 0, 0, 40, 30, [&](int32_t y, const DrawSpan* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            for (int32_t x = s[i].Left; x <= s[i].Right; ++x)
                covered.insert({ y, x });
    });
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(t.Pixel(x, y), covered.count({ y, x }) ? 200u : 1u) << x << "," << y;
    // The fill lies in the line's step: one undo takes back line and fill.
    ASSERT_TRUE(t.History->Undo(false));
    // A sparse sample, every seventh row and every third column, is enough here to show that the
    // blank index 1 is back.
    for (int32_t y = 0; y < 30; y += 7)
        for (int32_t x = 0; x < 40; x += 3)
            EXPECT_EQ(t.Pixel(x, y), 1u);
}

// With dashes on, closing draws dashes back to the first point and still clears the list, but it
// reports Closed as false even though Fill is on.
TEST(DrawPointList, FirstPointWithDashesDrawsDashesToTheFirstPoint)
{
    DrawToolState state;
    RecordingPen pen;
    pen.size = 1;
    DrawPointList list(state, pen);
    state.Settings.Function = dfLine;
    state.Settings.Fill = 1;
    state.Dot(dfLine) = DotSetting { 1, 1, 1 };
    list.AddPoint(0, 0, 1);
    list.AddPoint(6, 0, 1);
    // No line was drawn through DrawStroke in this test, so the closing piece's two ends are set
    // by hand: dashes run from DotStart to First.
    state.First = { 0, 0 };
    state.DotStart = { 6, 0 };
    const DrawCloseResult result = list.FirstPoint(1, DrawCanvas {}, DrawPen {});
    EXPECT_FALSE(result.Closed);
    EXPECT_EQ(pen.pieces.size(), 4u);  // dabs at 6, 4, 2, 0
    EXPECT_EQ(state.DotEnd, (DrawPoint { 0, 0 }));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(state.NewLine, 0) << "a dashed closing does not end the line";

    // Other functions draw nothing.
    state.Settings.Function = dfRectangle;
    list.AddPoint(0, 0, 1);
    list.AddPoint(5, 5, 1);
    pen.pieces.clear();
    list.FirstPoint(1, DrawCanvas {}, DrawPen {});
    EXPECT_TRUE(pen.pieces.empty());
}

// DeletePoint rolls the image back to before the line and redraws the remaining pieces. The result
// must match, byte for byte, a canvas on which only A to B was ever drawn.
TEST(DrawPointList, DeletePointRestoresTheImageAndRedrawsTheRest)
{
    const std::vector<DrawPoint> abc { { 3, 3 }, { 30, 8 }, { 12, 25 } };
    const uint32_t color = kit::paletteIndexColor(42);
    // What A -> B alone looks like.
    TestCanvas reference(8, 40, 30);
    {
        DrawToolState state;
        DrawPenRaster raster(reference.Canvas(), DrawPen {}, 3);
        DrawPointList list(state, raster);
        drawLine(reference, state, raster, list, { abc[0], abc[1] }, color);
    }
    TestCanvas t(8, 40, 30);
    DrawToolState state;
    state.Settings.Function = dfLine;
    DrawPenRaster raster(t.Canvas(), DrawPen {}, 3);
    DrawPointList list(state, raster);
    drawLine(t, state, raster, list, abc, color);
    // Without this check the comparison after the deletion could pass even if the third point had
    // left no mark.
    ASSERT_NE(pixels(t.Image()), pixels(reference.Image()));

    ASSERT_TRUE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(pixels(t.Image()), pixels(reference.Image()));
    EXPECT_EQ(state.Start, abc[1]) << "drawing continues from the newest remaining point";
    EXPECT_EQ(raster.PenSize(), 3);
}

// DeletePoint may only roll back while the line's own step is the newest one. Otherwise it must
// return false and leave both points and pixels as they are.
TEST(DrawPointList, DeletePointDoesNothingOnceTheHistoryMovedOn)
{
    TestCanvas t(8, 40, 30);
    DrawToolState state;
    state.Settings.Function = dfLine;
    DrawPenRaster raster(t.Canvas(), DrawPen {}, 3);
    DrawPointList list(state, raster);
    drawLine(t, state, raster, list, { { 3, 3 }, { 30, 8 }, { 12, 25 } }, kit::paletteIndexColor(42));
    const Bytes drawn = pixels(t.Image());

    // A palette step of the palette window lands on top of the line's step.
    ASSERT_TRUE(t.History->Push(hkPalette, TileRect {}));
    EXPECT_FALSE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(pixels(t.Image()), drawn);

    // The line's own step undone: nothing to roll back either.
    t.History->DropNewest();
    // With the palette step dropped, this undo reaches the line's own step. The three points
    // remain in the list, but the step they belong to is gone, so DeletePoint must refuse again.
    ASSERT_TRUE(t.History->Undo(false));
    const Bytes undone = pixels(t.Image());
    EXPECT_FALSE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(pixels(t.Image()), undone);
    EXPECT_EQ(list.Count(), 3u);
}

// The redraw takes dashes and pen size from each record, not from the settings in force at the
// time of the deletion. The record at a piece's end point governs that piece.
TEST(DrawPointList, RedrawKeepsEachPiecesOwnDashesAndPen)
{
    TestCanvas t(8, 60, 60);
    DrawToolState state;
    state.Settings.Function = dfLine;
    RecordingPen pen;
    DrawPointList list(state, pen);
    ASSERT_TRUE(t.History->PushWhole(hkImage));
    list.SetOwnStep(*t.History);
    // The settings are put in force before AddPoint because the record copies them at that moment.
    const auto add = [&](DrawPoint p, bool dotted, int32_t length, int32_t gap, int32_t size) {
        state.Dot(dfLine).On = dotted ? 1 : 0;
        state.ShownDotLength = length;
        state.ShownDotGap = gap;
        pen.size = size;
        list.AddPoint(p.x, p.y, 0x01000009);
    };
    // The first record has no piece of its own. A period is (length + gap) times pen size: (1 + 1)
    // * 2 = 4 for the second record and (3 + 1) * 2 = 8 for the third.
    add({ 0, 0 }, true, 1, 1, 2);
    add({ 40, 0 }, true, 1, 1, 2);  // period 4: 11 dabs
    add({ 40, 40 }, true, 3, 1, 2);  // period 8: 6 dashes of 4
    add({ 0, 40 }, false, 0, 0, 5);  // plain, pen 5
    add({ 0, 0 }, false, 0, 0, 7);  // taken back
    // The box starts at a value no record holds, so finding 5 in it later proves that the deletion
    // wrote it.
    pen.box = 9;

    ASSERT_TRUE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(pen.strokes, 1) << "the redrawn line is one stroke";
    ASSERT_EQ(pen.pieces.size(), 11u + 6u + 1u);
    // A dash of length 1 is a single dab, so its two ends coincide. Dabs at 0, 4, up to 40 include
    // both ends of the piece, which makes 11.
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(pen.pieces[i].from, (DrawPoint { int32_t(4 * i), 0 }));
        EXPECT_EQ(pen.pieces[i].to, pen.pieces[i].from);
        EXPECT_EQ(pen.pieces[i].penSize, 2);
    }
    for (size_t i = 0; i < 6; ++i) {
        const int32_t w = int32_t(8 * i);
        EXPECT_EQ(pen.pieces[11 + i].from, (DrawPoint { 40, w }));
        // Dashes start at 0, 8, up to 40 and run 4 pixels. The last would reach 44 and is cut at
        // the piece's end, leaving a dab at 40.
        EXPECT_EQ(pen.pieces[11 + i].to, (DrawPoint { 40, std::min(w + 4, 40) }));
    }
    const Piece& plain = pen.pieces.back();
    EXPECT_EQ(plain.from, (DrawPoint { 40, 40 }));
    EXPECT_EQ(plain.to, (DrawPoint { 0, 40 }));
    EXPECT_EQ(plain.penSize, 5);
    EXPECT_EQ(state.Dot(dfLine).On, 0);
    EXPECT_EQ(state.CurrentDot().Length, 3) << "the dash edits show the last dashed piece's values";
    EXPECT_EQ(pen.size, 5) << "the pen takes the last record's size";
    EXPECT_EQ(pen.box, 5);
    EXPECT_EQ(state.Start, (DrawPoint { 0, 40 }));
}

// The newest end point is stored before its bend, so taking it back removes the second-last
// record, not the last.
TEST(DrawPointList, DeleteInCurveInputModeOneLeavesTheBendPointAwaited)
{
    TestCanvas t(8, 60, 60);
    DrawToolState state;
    state.Settings.Function = dfCurve;
    state.Settings.CurveInputMode = 1;
    RecordingPen pen;
    DrawPointList list(state, pen);
    ASSERT_TRUE(t.History->PushWhole(hkImage));
    list.SetOwnStep(*t.History);
    for (const DrawPoint& p : { DrawPoint { 0, 0 }, DrawPoint { 10, 20 }, DrawPoint { 20, 0 } })
        list.AddPoint(p.x, p.y, 1);  // kept as P0 (0, 0), P1 (20, 0), C1 (10, 20)
    // Starting from 1 makes the later value 2 show that DeletePoint set the state itself.
    state.PointState = 1;
    ASSERT_TRUE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(list.Polygon(), (std::vector<DrawPoint> { { 0, 0 }, { 10, 20 } })) << "P1 went";
    EXPECT_EQ(state.Start, (DrawPoint { 0, 0 }));
    // With P1 gone, End and Third both sit on the bend point that remains. Two points do not make
    // a curve, so nothing is redrawn.
    EXPECT_EQ(state.End, (DrawPoint { 10, 20 }));
    EXPECT_EQ(state.Third, (DrawPoint { 10, 20 }));
    EXPECT_EQ(state.PointState, 2);
    EXPECT_TRUE(pen.pieces.empty());
}

// No history step is pushed or handed to the list here: a single point has no piece to roll back,
// so the deletion must succeed without one.
TEST(DrawPointList, DeletingTheOnlyPointEndsTheLineWithoutTouchingTheImage)
{
    TestCanvas t(8, 20, 20);
    DrawToolState state;
    RecordingPen pen;
    DrawPointList list(state, pen);
    list.AddPoint(4, 4, 1);
    // One recorded point leaves the buttons off, so they are turned on by hand to let the later
    // check see them switched off.
    state.PointButtonsEnabled = true;
    const Bytes before = pixels(t.Image());
    ASSERT_TRUE(list.DeletePoint(t.Canvas(), false));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(state.NewLine, 1);
    EXPECT_EQ(state.PointState, 0);
    EXPECT_FALSE(state.PointButtonsEnabled);
    EXPECT_EQ(pixels(t.Image()), before);
    EXPECT_FALSE(list.DeletePoint(t.Canvas(), false)) << "nothing left";
}

// Spread-and-taper records hold no pen size; the redraw must not set the
// pen to 0 from them.
TEST(DrawPointList, SpreadAndTaperRecordsLeaveThePenSizeAlone)
{
    TestCanvas t(8, 60, 60);
    DrawToolState state;
    state.Settings.Function = dfLine;
    state.Taper = true;
    RecordingPen pen;
    pen.spread = DrawSpread { true, 0x0000FF, 0x00FF00, 8 };
    DrawPointList list(state, pen);
    ASSERT_TRUE(t.History->PushWhole(hkImage));
    list.SetOwnStep(*t.History);
    for (const DrawPoint& p : { DrawPoint { 0, 0 }, DrawPoint { 20, 0 }, DrawPoint { 20, 20 } })
        list.AddPoint(p.x, p.y, 1);
    // The size is set after the points are recorded. If the redraw applied the 0 held in the
    // spread records, size and box would not stay at 6.
    pen.size = 6;
    pen.box = 6;
    ASSERT_TRUE(list.DeletePoint(t.Canvas(), false));
    // Three points less the newest leave one piece, from (0, 0) to (20, 0), and it must be drawn
    // as a tapered one.
    ASSERT_EQ(pen.pieces.size(), 1u);
    EXPECT_TRUE(pen.pieces[0].tapered);
    EXPECT_EQ(pen.size, 6);
    EXPECT_EQ(pen.box, 6);
    EXPECT_EQ(pen.spread, (DrawSpread { true, 0x0000FF, 0x00FF00, 8 }));
}
