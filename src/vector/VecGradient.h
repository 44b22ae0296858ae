// Gradient fills of closed objects: how the fill panel stores a two-colour
// gradient on the object, and how it is painted. Four kinds: 0 linear,
// 1 mirrored, 2 corner (each with a direction 0 to 3) and 3 radial (a fan
// of triangles around a centre; the direction is the number of parts, 0
// meaning the ring follows the outline's segment ends). Every kind is a
// mesh of shaded rectangles or triangles for gdi::GradientFill, clipped to
// the object's outline. Only the first two colours are painted.
#pragma once

#include "platform/gdi/GradientFill.h"
#include "platform/kit/KitBitmap.h"
#include "vector/VecData.h"

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

class QPainter;
class VQAbstractUndo;

// The box of a gradient in target pixels, edges included as given.
struct TGradientBox {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TGradientMesh {
    std::vector<gdi::TriVertex> Vertices;
    std::vector<gdi::GradientRect> Rects;
    std::vector<gdi::GradientTriangle> Triangles;
    uint32_t Mode = gdi::GRADIENT_FILL_TRIANGLE;
    bool empty() const { return Rects.empty() && Triangles.empty(); }
};

// The COLORREF of a stored gradient colour (blue, green, red, 255 bytes).
uint32_t GradientColorRef(uint32_t stored);
// The stored form of a COLORREF.
uint32_t StoredGradientColor(uint32_t colorRef);

// The mesh of the object's gradient over the box, with the outline's 3n + 1
// points (integers, same pixels). Empty for an unknown kind or direction or
// fewer than two colours.
TGradientMesh GradientMeshOf(const TVecData& object, const TGradientBox& box, const std::vector<QPoint>& points);

// Gives the first selected object of the layer a gradient (one modify undo
// step in a new bundle): with two colours or more the kind, direction and
// colours, no pattern, no plain fill; with none, a plain fill of colours[0]
// and no gradient (there is no colour list to paint); one colour changes
// nothing. False without a selected object.
bool SetGradientFill(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int kind, int count, int direction,
    const uint32_t* colors);

// True when exactly one object of the layer is selected and one of its
// segments is curved: its first control point leaves its start point, or
// (after the first) the previous segment's second control point does.
bool IsSelectionCurved(const TVecList& list, int32_t layerKey);

// Paints the object's gradient on the painter inside the outline (points in
// the painter's pixels). The clip in force before is put back when
// restoreClip (printing), else clipping is switched off (the screen). On an
// index target (palette) each pixel takes the nearest palette entry.
void FillGradient(QPainter& painter, const TVecData& object, const TGradientBox& box,
    const std::vector<QPoint>& points, const kit::RgbQuad* palette, int paletteCount, bool restoreClip);
