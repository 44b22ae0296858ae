// The handles of the selected objects and the outline preview of a
// rotation, drawn over the objects of the current layer on the view.
#pragma once

#include "vector/VecData.h"
#include "vector/VecPaintSettings.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

class QPainter;

// The pen of the selection overlay, the rotation preview and the handle
// lines of a curve being pulled, as a COLORREF (red in the low byte): cyan.
constexpr uint32_t VecSelectionColor = 0xFFFF00;
QColor SelectionColorOf(uint32_t colorRef);

struct TSelectionView {
    TVecPaintSettings Settings;
    int32_t LayerKey = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    QColor Color = SelectionColorOf(VecSelectionColor);
    bool TextEditing = false;
    int32_t EditTextIndex = -1;
    bool RotatePreviewOn = false;
};

// The overlay's colour as the view takes it: on a 256-colour view the index
// of the palette entry nearest to it.
QColor OverlayColor(const TSelectionView& view);

// One handle square: a 6 x 6 square about At; Inner adds the 4 x 4 square
// of a selected point.
struct TSelectionHandle {
    QPoint At;
    bool Inner = false;
    bool Centre = false;
};

// What the overlay draws for one object: the outline through its mapped
// points (a poly-line, or Beziers for kind 1), handle lines, the handles.
struct TSelectionMarks {
    std::vector<QPoint> Outline;
    bool Bezier = false;
    QRect Box;  // kinds 2, 3 and 4: the box drawn as a rectangle
    std::vector<std::pair<QPoint, QPoint>> HandleLines;
    std::vector<TSelectionHandle> Handles;
};

// The marks of one object (no outline nor handles for a path text, whose
// path carries them).
TSelectionMarks SelectionMarksOf(const TVecData& object, const TVecPaintSettings& settings);

void DrawSelectionOverlay(QPainter& painter, const TVecList& list, const TSelectionView& view);

// Turns a point (whole pixels) about the centre by angle (radians) with the
// y axis up: counter-clockwise on the screen.
QPoint RotatedPoint(const QPointF& point, const QPoint& centre, double angle);

// The outlines of the selected objects turned about the middle of box by
// angle (kind 0 through its points 0 .. n, as it is painted). A plain text loses its selection; a selected path's text is laid
// out again (layout) and its glyphs turned with the path.
void DrawRotatePreview(QPainter& painter, TVecList& list, const TSelectionView& view, const QRect& box, double angle,
    const std::function<void(TVecData&)>& layout);
