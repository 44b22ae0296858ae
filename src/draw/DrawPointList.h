// The points of the draw tool's open continuous line or curve, each with
// the pen settings of the piece ending at it, and the two operations that
// work on them: closing the line to its first point (filled when Fill is
// on) and taking back the newest point (the image goes back to its state
// before the line and the remaining pieces are drawn again).
//
// A line keeps its points in input order; a curve keeps the start point,
// then for each piece its end point and its bend point (P0, P1, C1, P2, C2 ...).
//
// Invariant: the image is restored only from the history step the open line
// was drawn into (SetOwnStep); when a newer step has been recorded since, or
// that step was undone, taking a point back does nothing.
#pragma once

#include "draw/DrawPenHost.h"
#include "foundation/MessageCode.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawToolState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TUndo;

struct TBackupPointData {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t Color = 0;  // set unless spread-and-taper
    int32_t PenSize = 0;  // set unless spread-and-taper
    int32_t DotOn = 0;
    int32_t StartSize = 0;
    int32_t EndSize = 0;
    int32_t Gap = 0;  // the dash edits, when the function's dashes are on
    int32_t DotLength = 0;
    int32_t SpreadGrade = 0;  // spread-and-taper only
    uint8_t SpreadOn = 0;
    uint32_t SpreadFirst = 0;  // spread-and-taper only
    uint32_t SpreadSecond = 0;
};

// What closing the line did, for the window to finish with.
struct DrawCloseResult {
    bool Closed = false;  // a plain closing piece was drawn: carry it over the repeat
    TMessageCode FillError = 0;  // the fill failed (the closing piece stays)
};

class DrawPointList {
public:
    DrawPointList(DrawToolState& state, DrawPenHost& pen);
    ~DrawPointList();

    // Records a point with the settings in force (the spread's when both the
    // colour spread and the taper are on, else the colour and pen size).
    void AddPoint(int32_t x, int32_t y, uint32_t color);
    // Frees every record; disables First point and Delete point.
    void ClearPoints();

    // First point: for Line and Curve the line is closed to its first point
    // and, when Fill is on, the polygon of the points is filled; then the
    // list is emptied. Other functions draw nothing.
    DrawCloseResult FirstPoint(uint32_t color, const DrawCanvas& canvas, const DrawPen& fillPen);

    // The newest history step is the one the open line draws into.
    void SetOwnStep(const TUndo& history);
    // Delete point: takes back the newest point (for a curve in input mode
    // 1 with point state 1, the second newest) and redraws the rest. False
    // when nothing changed (no points, or the history moved on).
    bool DeletePoint(const DrawCanvas& canvas, bool maskPen);
    // Drops the newest record (the curve input mode's change).
    void RemoveNewest();

    size_t Count() const { return points_.size(); }
    const TBackupPointData& operator[](size_t i) const { return *points_[i]; }
    std::vector<DrawPoint> Polygon() const;
    uint64_t OwnStep() const { return ownStep_; }

private:
    bool ownsNewestStep(const TUndo* history) const;
    bool restoreImage(const DrawCanvas& canvas, bool maskPen);
    bool spreadAndTaper(const TBackupPointData& r) const;
    void applyPenOf(const TBackupPointData& r, bool setBox);
    void redrawLine();
    void redrawCurve();
    void updateButtons();

    DrawToolState& state_;
    DrawPenHost& pen_;
    std::vector<std::unique_ptr<TBackupPointData>> points_;
    uint64_t ownStep_ = 0;  // serial of the history step, 0 for none
};
