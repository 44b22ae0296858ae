// Draws one vector object onto a painter: the steps every renderer (screen,
// tiles, thumbnails, print) shares, under the renderer's point mapping and
// settings. Objects that follow a text (path objects) and objects with motif
// copies are not drawn here.
#pragma once

#include "vector/VecData.h"
#include "vector/VecPaintSettings.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <memory>
#include <vector>

class QPainter;
class TVecStrokeStamp;

// The lfHeight a plain text is drawn with at the zoom: trunc(h * in div out
// + 0.5), 1 when that is 0.
int32_t ScaledFontHeight(int32_t lfHeight, int32_t zoomIn, int32_t zoomOut);

// The pixel runs of a custom dash on the plain-line road: entries
// trunc(DashCount) of DashLengths times the unscaled pen width; with round
// caps the dashes are one width shorter (at least 1) and the gaps one
// width longer, as the caps lengthen every dash.
std::vector<int> SpeedDashPattern(const TVecData& object);

// A pattern whose visible part holds more document pixels than this, on a
// target that shrinks it by PatternShrinkShownPlain or more, is drawn in its
// tile's mean colour.
constexpr int64_t MostPatternPixelsShownSmall = int64_t(1) << 22;
constexpr int32_t PatternShrinkShownPlain = 8;

class TVecPainter {
public:
    TVecPainter(QPainter& painter, const TVecPaintSettings& settings);
    ~TVecPainter();
    TVecPainter(const TVecPainter&) = delete;
    TVecPainter& operator=(const TVecPainter&) = delete;

    // Draws the object (children and path objects excepted).
    void Draw(const TVecData& object);
    // Fills the object's coverage in one colour (index or colour), stroke
    // and fill alike: the mask of a rasterised layer.
    void DrawCoverage(const TVecData& object, const QColor& color);

    // Target pixels a document pixel takes.
    double TargetScale() const;
    // The object's Bounds on the target (with the move shift).
    QRect ViewBox(const TVecData& object) const;
    // A document point on the target, rounded down to a whole pixel.
    QPointF MapPoint(const TVecData& object, const QPointF& point) const;
    // The pen the object's line is drawn with on this target.
    QPen Pen(const TVecData& object) const { return makePen(object, TargetColor(object.LineColor)); }
    // The colour a COLORREF draws with on this target.
    QColor TargetColor(uint32_t colorRef) const;
    // The outline of a plain text (kind 4) on the target.
    QPainterPath TextPath(const TVecData& object) const;

private:
    struct Shape {
        QPainterPath Stroke;  // what the pen draws
        QPainterPath Fill;  // what the brush fills; empty: no fill
        QPainterPath MirrorStroke;
        QPainterPath MirrorFill;
        std::vector<QPointF> Points;  // mapped points of a path
    };
    bool smoothed(const TVecData& object) const;
    double penWidth(const TVecData& object) const;
    QPen makePen(const TVecData& object, const QColor& color) const;
    bool shapeOf(const TVecData& object, Shape& shape) const;
    void bezierShape(const TVecData& object, Shape& shape) const;
    void strokeAroundFill(const QPainterPath& stroke, const QPainterPath& fill, const QPen& pen, const QBrush& brush);
    void drawArrows(const TVecData& object, const Shape& shape, const QPen& pen);
    void drawArrowLine(const TVecData& object, const QPen& pen, bool mirror);
    bool gradientFilled(const TVecData& object) const;
    void fillGradient(const TVecData& object, const Shape& shape, bool mirror);
    void fillPattern(const TVecData& object, const QPainterPath& fill);
    // Whether the pattern's part of the visible box is large and the target
    // shows it shrunk so far that its tiles cannot be made out.
    bool tooFineToShow(const TileRect& area, const TileRect& visible) const;
    void coverPattern(const TVecData& object, const QPainterPath& region, const QColor& color);
    QRect viewRect(const TVecData& object, const TileRect& box) const;
    TileRect visibleDocument(const TVecData& object) const;
    QPointF mirrored(const QPointF& mapped, const QPointF& document) const;
    double mirrorAxisOnTarget() const;
    int32_t shiftX(const TVecData& object) const;
    int32_t shiftY(const TVecData& object) const;

    QPainter& painter_;
    TVecPaintSettings settings_;
    std::unique_ptr<TVecStrokeStamp> stamp_;  // made on the first smoothed outline
};
