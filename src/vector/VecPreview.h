// What the vector tool is about to do, drawn over the objects: the line,
// curve or shape being drawn (with the closing test of a path), and the
// bitmap being placed. Points are document pixels; the view mapping is the
// one of the screen paint.
#pragma once

#include "vector/ArrowCap.h"
#include "vector/VecData.h"
#include "vector/VecPaintSettings.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <vector>

class QPainter;

// The dash pattern of the tool's custom dash: the lengths (even entries
// dashes, odd gaps) in pen widths, with empty entries merged into their
// neighbours; no pattern for counts other than 2, 4 and 6. A width of 0
// counts as 1.
std::vector<double> ToolDashArray(int count, const std::array<double, 6>& lengths, double width);

// The pointer c held on the horizontal or vertical through b, whichever
// is nearer.
QPoint AxisLocked(const QPoint& b, const QPoint& c);
// The radius of the circle preview about b through c (whole pixels).
int CircleRadius(const QPoint& b, const QPoint& c);
// The square and rectangle previews from the anchor b to the pointer c,
// a being where the drag began.
QRect SquareBox(const QPoint& a, const QPoint& b, const QPoint& c);
QRect RectangleBox(const QPoint& a, const QPoint& b, const QPoint& c);
// The turn of a bitmap placed in mode 3, in hundredths of a degree: the
// direction from a to c measured clockwise from straight up.
int PlaceRotation(const QPoint& a, const QPoint& c);

// A document point by the box mapping of the view (integer division).
QPoint ViewPoint(const TVecPaintSettings& s, const QPoint& p);

struct TPenPreview {
    int ToolType = 0;  // 1 line, 2 curve, 3 square, 4 rectangle, 5 circle, 6 ellipse
    int PreviewOn = 0;  // curve: 1 the segment, 2 the handles being pulled
    int CurveMode = 1;
    QPoint A, B, C;
    QPoint LastControlPoint;
    bool NewPathPending = false;
    bool AxisLock = false;
    double LineWidth = 1;
    int DashStyle = 0;
    int DashCount = 0;
    std::array<double, 6> DashLengths {};
    bool RoundPen = true;
    QColor Color = Qt::black;
    QColor SelectionColor = QColor(0, 255, 255);
    // Arrow heads of a new path: at its start, and at the pointer too with
    // the cap's both-ends flag.
    bool ArrowOn = false;
    TArrowCap Arrow;
    // 1 about x = MirrorAxis, 2 about y = MirrorAxis; 0 none.
    int MirrorMode = 0;
    int MirrorAxis = -1;
};

// A line or curve point near the mirror axis (within 5 document pixels)
// moved onto it; other points as they are.
QPoint SnappedToMirrorAxis(const QPoint& p, int mirrorMode, int axis);

// Draws the tool preview. The mirror snap moves B and C onto the axis.
void DrawPenPreview(QPainter& painter, const TVecPaintSettings& view, TPenPreview& preview);

// The closing test of a line or curve: the pointer c is on the start of
// the path under way.
struct TClosingTest {
    const TVecData* Drawn = nullptr;  // the object being drawn
    QPoint B, C;
    bool NewPathPending = false;
    bool LineTool = false;
    bool PenUnchanged = true;
    bool CloseFlag = false;  // the document's closing switch
    bool CloseAllowed = false;
};
struct TClosingResult {
    bool OnStartPoint = false;
    bool CloseAllowed = false;
    bool HandCursor = false;
};
TClosingResult RunClosingTest(const TClosingTest& test);

// Draws the bitmap being placed: mode 1 stretched from p to c, 2 and 4
// centred on c, 3 turned towards c and centred on a.
void DrawPlacePreview(QPainter& painter, const TVecPaintSettings& view, const QImage& bitmap, int mode,
    const QPoint& a, const QPoint& c, const QPoint& p);
