// The kasuri (ikat) brush engine. Control points are placed branch after
// branch, P points each; every branch is a Catmull-Rom curve through its
// points, and between two neighbouring branches T twigs follow parabolic
// arcs through an apex. Every branch and twig (a row) is drawn as a ribbon
// whose width follows the pen profile along its length, plain in one colour
// or with a crayon texture.
//
// Rows: branch b is row b(T+1); the twigs between branches b and b+1 are
// rows b(T+1)+1 .. b(T+1)+T. Control point i of branch b is entry bP + i.
//
// Drawing is QPainter on scratch images with antialiasing off and a
// winding fill, so 8-bit targets get exact palette indices.
#pragma once

#include "imaging/TileRect.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QPainterPath;
class TPalette;
class TUnionBitmap;

// The apex of the twigs between A and Bp: their midpoint drawn toward R by
// the distance x, in tenths, truncated.
QPoint KasuriApex(QPoint a, QPoint bp, QPoint r, double distance);
// The side weights dA, dB: both become their roots when the sides differ a
// lot (min * 1.8 < max) and the ends lie closer than the longer side.
std::pair<double, double> KasuriWeights(double dA, double dB, double d);
// The T twig points of one point pair around apex m, A side first.
std::vector<QPoint> KasuriTwigPoints(QPoint a, QPoint bp, QPoint m, int twigs);

// Uniform Catmull-Rom over a list: the value and the tangent of segment j
// at t.
QPointF CatmullRomAt(const std::vector<QPointF>& points, int segment, double t);
QPointF CatmullRomTangent(const std::vector<QPointF>& points, int segment, double t);

// Crayon strokes around (cx, cy): short diagonal dabs that thin out with the
// distance; a larger position shortens their reach.
void DrawCrayonStrokes(QImage& image, int cx, int cy, int density, int position, QRgb colour);

class TKasuri {
public:
    TKasuri();

    void SetPointCount(int32_t count) { PointCount = count; }
    void SetBranchCount(int32_t count) { BranchCount = count; }
    void SetTwigCount(int32_t count) { TwigCount = count; }
    void SetRowCount(int32_t count);
    void SetDistance(int32_t position);
    // colour: a COLORREF (red in the low byte); index: the same as a palette index.
    void SetColor(uint32_t colour, uint32_t index);
    void SetPlain(bool plain) { Plain = plain; }
    void SetProfile(const std::array<QPointF, 4>& profile, int32_t count, int32_t penSize);
    // texture: the crayon texture (RGB32 on full colour; Grayscale8 holding
    // indices on 8 bits) laid at the bounds' corner; background counts empty.
    void SetTexture(const QImage& texture, uint32_t background);

    void BuildShape();
    void BuildTwigs(int branch);

    // The width at position s of a row of length length.
    double WidthAt(int32_t length, int32_t position) const;
    // A row's ribbon: the two runs of its outline (end point, left side
    // back to the start; start, right side forward to the end).
    void BuildRibbon(const std::vector<QPoint>& row, std::vector<QPointF>& first, std::vector<QPointF>& second) const;
    // Every ribbon of the shape, transformed: x' = (x - origin) zoomIn / zoomOut - offset.
    QPainterPath ShapePath(int zoomIn, int zoomOut, QPoint origin, QPoint offset);

    // Preview over the canvas: the shape in its colour (or black), the
    // control points and the branch curves.
    void Paint(QPainter& painter, int zoomIn, int zoomOut, QPoint origin, QPoint offset, bool black);
    void PaintPoints(QPainter& painter, int zoomIn, int zoomOut, QPoint origin, QPoint offset) const;

    // Paints the shape into a design bitmap (an image, or with maskLayer its
    // layer mask). maskArea blocks the pixels the mask-area bitmap marks;
    // protect keeps pixels of protected entries (8-bit, read from
    // background or the target). False when line access fails. changed,
    // when given, is set once a pixel takes another value.
    bool Apply(TUnionBitmap& target, TUnionBitmap* background, bool maskArea, TUnionBitmap* maskAreaBitmap,
        bool maskLayer, bool protect, const TPalette* palette, bool* changed = nullptr);

    // The control points' bounding rectangle grown by the pen size, from the
    // first point (right and bottom exclusive).
    TileRect ControlBounds() const;

    // Which control point lies within 3 pixels of (x, y); -1 for none.
    int PointNear(int32_t x, int32_t y) const;

    bool Plain = true;
    bool Vector = false;
    bool Prepared = false;
    int32_t PointCount = 0;
    int32_t BranchCount = 0;
    int32_t TwigCount = 0;
    int32_t RowCount = 0;
    double Distance = 0.2;
    std::vector<std::vector<QPoint>> Rows;
    std::array<QPointF, 4> Profile {};
    int32_t ProfileCount = 0;
    uint32_t Colour = 0xFF000000u;  // ARGB
    uint32_t PaletteIndex = 0;
    int32_t PenSize = 0;
    int ZoomIn = 1, ZoomOut = 1;
    TileRect Bounds;
    QImage Texture;
    uint32_t TextureBackground = 0;
    std::vector<QPoint> Controls;
    int32_t SelectedPoint = -1;

private:
    // Coverage of the shape over the bounds: 255 where painted.
    QImage coverage(const TileRect& bounds);
};
