// Spray of the selection along a shape: a free path, an oblique or a
// horizontal/vertical line, a rectangle, a circle, an ellipse or a curve of
// three clicks. Copies of the selection are spaced by a gap (on a circle by
// an angle step) or spread by a count, turned to follow the shape and
// shifted to its left or right, or mirrored onto both sides. The copies of
// one run form one group. Image pixels throughout; angles of placements in
// hundredths of a degree, 0 to 35999, y counted downward.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

class VQAbstractUndo;

enum TSprayShape : uint8_t {
    SprayFree = 0,
    SprayOblique = 1,
    SprayHVLine = 2,
    SprayRectangle = 3,
    SprayCircle = 4,
    SprayEllipse = 5,
    SprayCurve = 6,
};

enum TSprayPosition : uint8_t {
    SprayCentre = 0,
    SprayLeft = 1,
    SprayRight = 2,
    SprayBoth = 3,
};

// The spray page as the engine reads it.
struct TSprayControls {
    int Shape = SprayFree;
    int Position = SprayCentre;
    // The gap in the canvas unit; for a circle the angle step in degrees.
    double CmValue = 0;
    double Count = 1;
    bool UseCount = true;
    bool Continuous = false;
    // 0 dots, 1 inches, 2 centimetres.
    int Unit = 0;
};

struct TSprayPlacement {
    int32_t X = 0;
    int32_t Y = 0;
    double Angle = 0;
};

// The rubber band of a shape: a line, or the box of a rectangle or an
// ellipse.
struct TSprayBand {
    enum Kind { None, Line, Rect, Ellipse } Type = None;
    QPoint From;
    QPoint To;
};

// The objects a run copies from and adds to.
struct TSprayTarget {
    TVecList& List;
    int32_t LayerKey;
    VQAbstractUndo* Undo;
    int32_t& GroupCounter;
};

// A direction in radians as hundredths of a degree within 0 .. 35999.
double SprayAngleOf(double radians);
// A step direction of a rectangle spray turned to one of its edges; the
// edge taken depends on whether the drag ran leftward.
double SnapRectangleDirection(double d, bool startRightOfEnd);

class TVecSpray {
public:
    void ClearSprayPoints();
    // SprayGap from the gap edit at a fixed 160 pixels per inch, at least 1;
    // nothing for a circle or a value not above 0. False when a dot value
    // does not fit an int: the gap becomes 80 and the caller warns.
    bool ReadSprayGap();
    // length / Count, both truncated; 0 for a Count below 1.
    int GapForCount(int length) const;
    int ComputeSprayGap(const std::vector<QPoint>& path);
    // Degrees of the line, y counted upward, -90 .. 90.
    static double LineAngleDegrees(const QPoint& p1, const QPoint& p2);
    // The rubber band of the chosen shape between two drag points.
    TSprayBand ShapeFeedback(int x1, int y1, int x2, int y2) const;
    // The curve of three clicks (start, end, bend) into SprayPath and
    // SprayPlacements: a pair of parabolas with their vertex at the bend,
    // or the straight line when the bend lies on it.
    void AddSprayCurve(const QPoint& s, const QPoint& e, const QPoint& b);
    // Places the copies along the shape and groups them; the area to
    // repaint grows in dirty. The spray points are cleared. False, placing
    // nothing, when a copy would lie beyond what a design's reader takes
    // back.
    bool RunSpray(TSprayTarget& target, TileRect& dirty);

    // ---- canvas input ----
    // Press, move and release of a dragged shape; release fills SprayPath
    // with the shape's outline.
    void PressShape(int x, int y);
    void DragShape(int x, int y);
    void ReleaseShape(int x, int y);
    // The curve's clicks (start, end, bend) and the pointer between them.
    void CurveClick(int x, int y);
    void CurveMove(int x, int y);
    // Forgets the shape under way and its rubber band.
    void ResetInput();
    // Enough points to spray along.
    bool Ready() const { return SprayPath.size() >= 2; }

    TSprayControls Controls;
    uint8_t SprayShape = SprayFree;
    uint8_t SprayPosition = SprayCentre;
    int32_t SprayGap = 1;
    int32_t SprayStartX = 0;
    int32_t SprayStartY = 0;
    int32_t SprayEndX = 0;
    int32_t SprayEndY = 0;
    std::vector<QPoint> SprayPath;
    std::vector<TSprayPlacement> SprayPlacements;
    double SprayDistance = 0;
    int32_t SprayClickState = 0;
    int32_t SprayPrevAngle = 0;
    int32_t SprayAngle = 0;
    uint8_t SprayTurnNext = 1;
    // What the canvas shows meanwhile: the band of a line or box, and the
    // polyline of a free path or a curve.
    TSprayBand Band;
    std::vector<QPoint> Tracker;

private:
    struct Run;
    bool placesInReach(TSprayTarget& target) const;
    // The shape's clicks and band are done with.
    void endShape();
    // The run itself; false when a copy could not be turned within reach.
    bool place(TSprayTarget& target, TileRect& dirty);
    void placeSprayCopy(Run& run, const QPoint& a, const QPoint& n);
    void stepWalk(Run& run);
    void sideShift(Run& run, const QPointF& t, double angle, int dg);
    void straightCurve(const QPoint& s, const QPoint& e);
    void walkPiece(const QPointF& p, const QPointF& q, double u, double angle,
        const std::function<QPoint(const QPointF&)>& toImage);
    void restartTracker(const QPoint& s, int keep);
    void outlineShape();

    int committedPlacements_ = 0;
    int committedSegments_ = 0;
    size_t committedPath_ = 0;
    double committedDistance_ = 0;
    bool pressed_ = false;
    QPoint curveStart_, curveEnd_;
};
