/*
 * Records the points of an open line or curve with the settings each piece was drawn with, so that
 * the pieces can be replayed. Taking a point back drops its record, rolls the bitmaps back to
 * before the line and sends the remaining records through a DrawStroke again. The replay writes
 * the shared tool state and pen (Start, End, Third, PointState, sizes) piece by piece. SetOwnStep
 * must have named the line's history step first, or a list of two or more points is left as it is.
 */
#include "draw/DrawPointList.h"

#include "draw/DrawStroke.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawPolygonFill.h"

DrawPointList::DrawPointList(DrawToolState& state, DrawPenHost& pen) : state_(state), pen_(pen) { }

DrawPointList::~DrawPointList() = default;

void DrawPointList::updateButtons()
{
    state_.PointButtonsEnabled = points_.size() > 1;
}

void DrawPointList::AddPoint(int32_t x, int32_t y, uint32_t color)
{
    auto record = std::make_unique<TBackupPointData>();
    record->x = x;
    record->y = y;
    record->StartSize = state_.StartSize;
    record->EndSize = state_.EndSize;
    const DrawSpread spread = pen_.Spread();
    record->SpreadOn = spread.On ? 1 : 0;
    if (state_.CurrentDot().On) {
        record->Gap = state_.ShownDotGap;
        record->DotLength = state_.ShownDotLength;
    }
    // The two forms exclude each other: a spread-and-taper record leaves Color and PenSize at 0,
    // so a replay must not set the pen size from it. With the spread on but no taper, colour and
    // size are still kept.
    if (spread.On && state_.Taper) {
        record->SpreadGrade = spread.Grade;
        record->SpreadFirst = spread.FirstColor;
        record->SpreadSecond = spread.SecondColor;
    } else {
        record->Color = color;
        record->PenSize = pen_.PenSize();
    }
    const int32_t function = state_.Function();
    record->DotOn = function == dfCurve ? state_.Dot(dfCurve).On : function == dfLine ? state_.Dot(dfLine).On : 0;
    points_.push_back(std::move(record));
    // Input mode 1 gives start, bend point, end: kept as start, end, bend point.
    const size_t n = points_.size();
    // The count is odd once a piece is complete, so P0, C1, P1 becomes P0, P1, C1 at n = 3, and
    // the next pair is swapped at n = 5.
    if (function == dfCurve && state_.Settings.CurveInputMode == 1 && n > 1 && n % 2 == 1)
        std::swap(points_[n - 1], points_[n - 2]);
    updateButtons();
}

void DrawPointList::ClearPoints()
{
    while (!points_.empty())
        points_.pop_back();
    state_.PointButtonsEnabled = false;
}

void DrawPointList::RemoveNewest()
{
    if (!points_.empty())
        points_.pop_back();
}

std::vector<DrawPoint> DrawPointList::Polygon() const
{
    std::vector<DrawPoint> polygon;
    polygon.reserve(points_.size());
    for (const auto& r : points_)
        polygon.push_back(DrawPoint { r->x, r->y });
    return polygon;
}

// ---- First point --------------------------------------------------------------

DrawCloseResult DrawPointList::FirstPoint(uint32_t color, const DrawCanvas& canvas, const DrawPen& fillPen)
{
    DrawCloseResult result;
    const int32_t function = state_.Function();
    if (function != dfLine && function != dfCurve)
        return result;
    // The closing piece runs from the state's current Start (DotStart when dashed) to First, so
    // only its end is set below.
    DrawStroke stroke(state_, pen_);
    // Line's dashes decide for a curve too.
    if (!state_.Dot(dfLine).On) {
        state_.End = state_.First;
        if (state_.Taper)
            stroke.DrawTaperSegment(state_.StartSize, state_.EndSize, color, 1.0, 0.0);
        else
            stroke.DrawSegment(color);
        state_.PointState = 0;
        // The fill reads the records, so it comes before ClearPoints. A failure is only reported;
        // the line still counts as closed.
        if (state_.Settings.Fill == 1) {
            DrawPen pen = fillPen;
            pen.Color = color;
            const std::vector<DrawPoint> polygon = Polygon();
            result.FillError
                = canvas.Reflection ? FillPolygonMirror(polygon, canvas, pen) : FillPolygon(polygon, canvas, pen);
        }
        ClearPoints();
        state_.PointState = 0;
        state_.NewLine = 1;
        result.Closed = true;
    } else {
        state_.DotEnd = state_.First;
        stroke.DrawDotLine(color, state_.Dot(dfLine));
        state_.PointState = 0;
    }
    ClearPoints();
    return result;
}

// ---- Delete point -------------------------------------------------------------

void DrawPointList::SetOwnStep(const TUndo& history)
{
    ownStep_ = history.Entries.empty() ? 0 : history.Entries.back()->Serial;
}

bool DrawPointList::ownsNewestStep(const TUndo* history) const
{
    // With 5 entries Current has to be 4; a lower value means a step was undone. The serial then
    // tells the line's step from a newer one that has become the last.
    return history && ownStep_ != 0 && !history->Entries.empty() && history->Current == history->Count() - 1
        && history->Entries.back()->Serial == ownStep_;
}

bool DrawPointList::restoreImage(const DrawCanvas& canvas, bool maskPen)
{
    // RestoreCurrentStep stands before the && so that the layer mask is restored even when the
    // image failed. Absent bitmaps and those without an undo manager are passed over.
    bool restored = true;
    for (TUnionBitmap* bitmap : { maskPen ? canvas.ViewMask : canvas.Image, maskPen ? nullptr : canvas.LayerMask })
        if (bitmap && bitmap->UndoManager)
            restored = bitmap->UndoManager->RestoreCurrentStep() && restored;
    return restored;
}

bool DrawPointList::DeletePoint(const DrawCanvas& canvas, bool maskPen)
{
    if (points_.empty())
        return false;
    const size_t n = points_.size();
    // In this mode a finished piece is stored swapped, so the point entered last is the second
    // newest. From P0, P1, C1 index 1 goes, which leaves P0, C1 with the bend point waiting for a
    // new end.
    const bool secondNewest
        = state_.Function() == dfCurve && state_.Settings.CurveInputMode == 1 && state_.PointState == 1 && n > 1;
    const size_t victim = secondNewest ? n - 2 : n - 1;
    // A single point has no piece on the image, so nothing is rolled back and the history is not
    // consulted.
    if (n == 1) {
        points_.clear();
        state_.PointState = 0;
        state_.NewLine = 1;
        state_.PointButtonsEnabled = false;
        return true;
    }
    // The pieces are drawn again over the image as it was before the line:
    // only the line's own step may be rolled back.
    if (!ownsNewestStep(canvas.History))
        return false;
    points_.erase(points_.begin() + std::ptrdiff_t(victim));
    restoreImage(canvas, maskPen);
    if (state_.Function() == dfLine)
        redrawLine();
    else if (state_.Function() == dfCurve)
        redrawCurve();
    return true;
}

bool DrawPointList::spreadAndTaper(const TBackupPointData& r) const
{
    return r.SpreadOn && state_.Taper;
}

// A spread-and-taper record changes only the spread, since its PenSize is 0. setBox carries the
// size into the box too, from where redrawCurve takes it back when an undashed run ends.
void DrawPointList::applyPenOf(const TBackupPointData& r, bool setBox)
{
    if (spreadAndTaper(r)) {
        pen_.SetSpread(DrawSpread { true, r.SpreadFirst, r.SpreadSecond, r.SpreadGrade });
        return;
    }
    pen_.SetPenSize(r.PenSize);
    if (setBox)
        pen_.SetPenSizeBox(r.PenSize);
}

// Replays the records in runs of equal DotOn. With DotOn 0, 0, 0, 1, 1 the first run draws the
// pieces to points 1 and 2, then DotStart takes over point 2 and the second run draws the dashes
// to points 3 and 4. Needs at least one record.
void DrawPointList::redrawLine()
{
    DrawStroke stroke(state_, pen_);
    // Holds EndStroke back until the whole line is redrawn. Declared after stroke, because its
    // destructor still uses it.
    const DrawStroke::Batch batch(stroke);
    const size_t n = points_.size();
    const TBackupPointData& first = *points_[0];
    if (!first.DotOn)
        state_.Start = state_.End = DrawPoint { first.x, first.y };
    else
        state_.DotStart = DrawPoint { first.x, first.y };
    uint32_t color = first.Color;
    size_t i = 1;
    while (i < n) {
        const int32_t dotted = points_[i]->DotOn;
        state_.Dot(dfLine).On = dotted;
        if (!dotted) {
            state_.DotEditsShown = false;
            state_.FillShown = state_.Settings.LineTypeLine == ContinuousLine;
            for (; i < n && !points_[i]->DotOn; ++i) {
                const TBackupPointData& r = *points_[i];
                state_.StartSize = r.StartSize;
                state_.EndSize = r.EndSize;
                state_.End = DrawPoint { r.x, r.y };
                if (!spreadAndTaper(r))
                    color = r.Color;
                applyPenOf(r, false);
                if (state_.Taper)
                    stroke.DrawTaperSegment(state_.StartSize, state_.EndSize, color, 1.0, 0.0);
                else
                    stroke.DrawSegment(color);
                state_.Start = state_.End;
            }
            if (i < n)
                state_.DotStart = state_.Start;
            pen_.SetPenSize(pen_.PenSizeBox());
        } else {
            state_.DotEditsShown = true;
            state_.FillShown = false;
            for (; i < n && points_[i]->DotOn; ++i) {
                const TBackupPointData& r = *points_[i];
                state_.DotEnd = DrawPoint { r.x, r.y };
                state_.CurrentDot().Length = state_.ShownDotLength = r.DotLength;
                state_.CurrentDot().Gap = state_.ShownDotGap = r.Gap;
                color = r.Color;
                pen_.SetPenSize(r.PenSize);
                stroke.DrawDotLine(color, state_.Dot(dfLine));
                state_.DotStart = state_.DotEnd;
            }
            if (i < n)
                state_.Start = state_.DotStart;
        }
    }
    // A record of a spread-and-taper piece holds no pen size: the pen keeps its own.
    const TBackupPointData& last = *points_.back();
    if (n > 1 && !spreadAndTaper(last)) {
        pen_.SetPenSize(last.PenSize);
        pen_.SetPenSizeBox(last.PenSize);
    }
}

// After the start at index 0, each odd index is an end point and each even one the bend point that
// completes the piece, so drawing happens on even indexes only. PointState is 1 between pieces and
// 2 while half a piece is held, which is how an unpaired last record leaves it.
void DrawPointList::redrawCurve()
{
    DrawStroke stroke(state_, pen_);
    const DrawStroke::Batch batch(stroke);
    const size_t n = points_.size();
    const TBackupPointData& first = *points_[0];
    const DrawPoint p0 { first.x, first.y };
    if (!first.DotOn)
        state_.Start = p0;
    else
        state_.DotStart = state_.DotEnd = state_.Start = p0;
    state_.PointState = 1;
    size_t i = 1;
    // A run that stops at an even index has just read an unpaired record into End, for instance
    // P0, C1 with i stopped at 2. In input mode 1 that record is a bend point, so it is copied to
    // Third.
    const auto placeThird = [this](size_t stoppedAt) {
        if (state_.Settings.CurveInputMode == 1 && stoppedAt % 2 == 0)
            state_.Third = state_.End;
    };
    while (i < n) {
        const int32_t dotted = points_[i]->DotOn;
        state_.Dot(dfCurve).On = dotted;
        if (!dotted) {
            state_.DotEditsShown = false;
            state_.FillShown = false;
            for (; i < n && !points_[i]->DotOn; ++i) {
                const TBackupPointData& r = *points_[i];
                if (i % 2 == 1) {
                    state_.StartSize = r.StartSize;
                    state_.EndSize = r.EndSize;
                    state_.End = DrawPoint { r.x, r.y };
                    state_.PointState = 2;
                    continue;
                }
                state_.Third = DrawPoint { r.x, r.y };
                applyPenOf(r, true);
                if (state_.Taper)
                    stroke.DrawTaperCurve(r.Color);
                else
                    stroke.DrawCurve(r.Color);
                // The curve routines put End back after their pieces, so it still names this
                // piece's end point.
                state_.Start = state_.End;
                state_.PointState = 1;
            }
            placeThird(i);
            if (i < n)
                state_.DotStart = state_.Start;
            pen_.SetPenSize(pen_.PenSizeBox());
        } else {
            state_.DotEditsShown = true;
            state_.FillShown = false;
            for (; i < n && points_[i]->DotOn; ++i) {
                const TBackupPointData& r = *points_[i];
                const DrawPoint p { r.x, r.y };
                if (i % 2 == 1) {
                    state_.DotEnd = state_.End = p;
                    state_.CurrentDot().Length = state_.ShownDotLength = r.DotLength;
                    state_.CurrentDot().Gap = state_.ShownDotGap = r.Gap;
                    state_.PointState = 2;
                    continue;
                }
                state_.DotEnd = state_.Third = p;
                pen_.SetPenSize(r.PenSize);
                stroke.DrawDotCurve(r.Color, state_.Dot(dfCurve));
                state_.DotStart = state_.DotEnd = state_.Start = state_.End;
                state_.PointState = 1;
            }
            placeThird(i);
            if (i < n)
                state_.Start = state_.DotStart;
        }
    }
    const TBackupPointData& last = *points_.back();
    if (n > 1 && !spreadAndTaper(last)) {
        pen_.SetPenSize(last.PenSize);
        pen_.SetPenSizeBox(last.PenSize);
    }
}
