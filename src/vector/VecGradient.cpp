/*
 * Builds the shaded mesh for an object's stored gradient and paints it through the object's
 * outline. GradientMeshOf converts the stored colours and hands the box to one helper per gradient
 * kind; a helper that cannot serve a direction leaves the mesh without shapes, and FillGradient
 * then draws nothing. FillGradient shades the mesh into an off-screen buffer and copies just the
 * pixels inside the outline to the painter. SetGradientFill writes the fields that GradientMeshOf
 * later reads.
 */
#include "vector/VecGradient.h"

#include "platform/gdi/SpanRegion.h"
#include "vector/SaturatedInt.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using gdi::GradientRect;
using gdi::GradientTriangle;
using gdi::TriVertex;
using gdi::VertexOf;

// Averages the three low bytes one by one, so no carry runs from one channel into the next; halves
// are dropped (255 and 0 give 127) and the top byte stays 0.
uint32_t midColor(uint32_t a, uint32_t b)
{
    uint32_t mid = 0;
    for (int shift = 0; shift < 24; shift += 8)
        mid |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return mid;
}

// Directions 0 and 2 need one rectangle, shaded across or down. The diagonals 1 and 3 use two
// triangles that share the edge from the c1 corner to the c2 corner; the other two corners take
// the middle colour, so both halves shade alike. Any other direction adds nothing.
void linear(TGradientMesh& m, const TGradientBox& b, int d, uint32_t c1, uint32_t c2)
{
    const uint32_t mid = midColor(c1, c2);
    if (d == 0 || d == 2) {
        m.Vertices = { VertexOf(b.Left, b.Top, c1), VertexOf(b.Right, b.Bottom, c2) };
        m.Rects = { { 0, 1 } };
        m.Mode = d == 0 ? gdi::GRADIENT_FILL_RECT_H : gdi::GRADIENT_FILL_RECT_V;
        return;
    }
    if (d == 1)
        m.Vertices = { VertexOf(b.Left, b.Top, c1), VertexOf(b.Right, b.Bottom, c2), VertexOf(b.Left, b.Bottom, mid),
            VertexOf(b.Right, b.Top, mid) };
    else if (d == 3)
        m.Vertices = { VertexOf(b.Right, b.Top, c1), VertexOf(b.Left, b.Bottom, c2), VertexOf(b.Right, b.Bottom, mid),
            VertexOf(b.Left, b.Top, mid) };
    else
        return;
    m.Triangles = { { 0, 1, 2 }, { 0, 1, 3 } };
}

void mirrored(TGradientMesh& m, const TGradientBox& b, int d, uint32_t c1, uint32_t c2)
{
    // The halves meet at the whole pixel mx or my, so a box from 0 to 101 splits at 50.
    const int32_t mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
    // The shared edge of both triangles runs from top left to bottom right in c2, and c1 sits in
    // the two remaining corners. Direction 1 below is its mirror image.
    if (d == 3) {
        m.Vertices = { VertexOf(b.Left, b.Top, c2), VertexOf(b.Right, b.Top, c1), VertexOf(b.Left, b.Bottom, c1),
            VertexOf(b.Right, b.Bottom, c2) };
        m.Triangles = { { 0, 1, 3 }, { 0, 3, 2 } };
        return;
    }
    m.Vertices = { VertexOf(b.Left, b.Top, c1), VertexOf(b.Right, my, c2), VertexOf(b.Left, my, c2),
        VertexOf(b.Right, b.Bottom, c1), VertexOf(b.Right, b.Top, c2), VertexOf(b.Left, b.Bottom, c2),
        VertexOf(mx, b.Bottom, c2), VertexOf(mx, b.Top, c2) };
    // One vertex list serves directions 0 to 2, and the shapes pick from it by index. Direction 0,
    // for example, shades vertex 0 to 6 (c1 to c2, left half) and 7 to 3 (c2 back to c1, right
    // half).
    switch (d) {
    case 0:
        m.Rects = { { 0, 6 }, { 7, 3 } };
        m.Mode = gdi::GRADIENT_FILL_RECT_H;
        break;
    case 1:
        m.Triangles = { { 0, 4, 5 }, { 4, 5, 3 } };
        break;
    case 2:
        m.Rects = { { 0, 1 }, { 2, 3 } };
        m.Mode = gdi::GRADIENT_FILL_RECT_V;
        break;
    default:
        m.Vertices.clear();
        break;
    }
}

// The direction is the index of the corner that gets c1, counted from top left by way of top
// right. Both triangles share the diagonal from that corner to the opposite one: direction 1 gives
// 1, 2, 3 and 1, 0, 3.
void corner(TGradientMesh& m, const TGradientBox& b, int d, uint32_t c1, uint32_t c2)
{
    if (d < 0 || d > 3)
        return;
    const QPoint corners[4] = { { b.Left, b.Top }, { b.Right, b.Top }, { b.Right, b.Bottom }, { b.Left, b.Bottom } };
    for (int i = 0; i < 4; ++i)
        m.Vertices.push_back(VertexOf(corners[i].x(), corners[i].y(), i == d ? c1 : c2));
    const auto at = [d](int k) { return uint32_t((d + k) % 4); };
    m.Triangles = { { at(0), at(1), at(2) }, { at(0), at(3), at(2) } };
}

void radial(TGradientMesh& m, const TGradientBox& b, int parts, const std::vector<QPoint>& p, int n, uint32_t c1,
    uint32_t c2)
{
    std::vector<QPoint> ring;
    QPoint centre;
    // Without parts the ring is the end point of each segment and the centre is their mean, summed
    // in 64 bits; at least one segment is needed to divide by.
    if (parts <= 0) {
        if (n < 1)
            return;
        int64_t sx = 0, sy = 0;
        for (int i = 1; i <= n; ++i) {
            ring.push_back(p[size_t(3 * i)]);
            sx += p[size_t(3 * i)].x();
            sy += p[size_t(3 * i)].y();
        }
        centre = QPoint(int32_t(sx / n), int32_t(sy / n));
    } else {
        centre = QPoint(int32_t((int64_t(b.Left) + b.Right) / 2), int32_t((int64_t(b.Top) + b.Bottom) / 2));
        int64_t v = 0;
        for (int i = 0; i < n; ++i) {
            const QPoint d = p[size_t(3 * i)] - centre;
            v = std::max(v, int64_t(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())));
        }
        // A ring radius shorter than half the box diagonal is raised halfway towards it: a 60 by
        // 80 box has a half diagonal of 50, so a radius of 40 becomes 45.
        const double w = b.Right - b.Left, h = b.Bottom - b.Top;
        const int64_t diagonal = int64_t(std::sqrt(w * w + h * h) * 0.5);
        if (v < diagonal)
            v += (diagonal - v) / 2;
        // Half the angle of one part, in whole degrees. Dividing by its cosine pushes the ring's
        // corners out so that the middles of its sides, not its corners, lie about v from the
        // centre; three parts give 60 degrees and corners at 2v.
        const int step = 360 / (2 * parts);
        // The guard keeps exact quotients (v / cos 60 = 2v) from falling
        // below the whole number by rounding.
        const int64_t e = int64_t(double(v) / std::cos(step * 3.14159265358979323846 / 180) + 1e-7);
        const double full = double(6.2831854f);
        for (int i = 0; i < parts; ++i) {
            const double phi = i * full / parts;
            ring.emplace_back(centre.x() + SaturatedInt(std::cos(phi) * double(e)),
                centre.y() + SaturatedInt(std::sin(phi) * double(e)));
        }
    }
    m.Vertices.push_back(VertexOf(centre.x(), centre.y(), c1));
    for (const QPoint& r : ring)
        m.Vertices.push_back(VertexOf(r.x(), r.y(), c2));
    const uint32_t count = uint32_t(ring.size());
    // Vertex 0 is the centre and the ring starts at 1, so the modulo joins the last ring point
    // back to the first: with four points, triangle 4 is 0, 4, 1.
    for (uint32_t i = 1; i <= count; ++i)
        m.Triangles.push_back({ 0, i, i % count + 1 });
}

} // namespace

// Swaps the lowest and third bytes and drops the top one: 0xFFFF8000 becomes 0x000080FF.
uint32_t GradientColorRef(uint32_t stored)
{
    return ((stored >> 16) & 0xFF) | (stored & 0xFF00) | ((stored & 0xFF) << 16);
}

// The same swap backwards, with the top byte set to 255 whatever the input held there.
uint32_t StoredGradientColor(uint32_t colorRef)
{
    return ((colorRef >> 16) & 0xFF) | (colorRef & 0xFF00) | ((colorRef & 0xFF) << 16) | 0xFF000000u;
}

TGradientMesh GradientMeshOf(const TVecData& object, const TGradientBox& box, const std::vector<QPoint>& points)
{
    TGradientMesh m;
    if (object.GradientColors.size() < 2)
        return m;
    const uint32_t c1 = GradientColorRef(object.GradientColors[0]), c2 = GradientColorRef(object.GradientColors[1]);
    const int d = object.GradientDirection;
    switch (object.GradientType) {
    case 0:
        linear(m, box, d, c1, c2);
        break;
    case 1:
        mirrored(m, box, d, c1, c2);
        break;
    case 2:
        corner(m, box, d, c1, c2);
        break;
    case 3: {
        // Limits the count to the segments the list can hold, as n segments take 3n + 1 points (7
        // points give 2). The value means nothing for an empty list, which the next check keeps
        // from being used.
        const int n = std::min(object.Count, int((points.size() - 1) / 3));
        if (!points.empty())
            radial(m, box, d, points, n, c1, c2);
        break;
    }
    default:
        break;
    }
    if (m.empty())
        m.Vertices.clear();
    return m;
}

// With a count of two or more, colors must hold that many entries; with none it may be null, and
// the old fill colour then stays.
bool SetGradientFill(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int kind, int count, int direction,
    const uint32_t* colors)
{
    for (size_t i = 0; i < list.size(); ++i) {
        TVecData& object = *list[i];
        if (!object.IsOnLayer(layerKey) || !object.Selected)
            continue;
        // Recorded before any field changes, while the object still has the fill that undoing must
        // bring back.
        if (undo)
            undo->Record(UndoModify, int32_t(i), &list, 0, true);
        if (count == 1)
            return true;
        object.GradientColors.clear();
        object.HasPattern = 0;
        if (count >= 2) {
            for (int c = 0; c < count; ++c)
                object.GradientColors.push_back(StoredGradientColor(colors[c]));
            object.GradientType = kind;
            object.GradientColorCount = count;
            object.GradientDirection = direction;
            object.HasGradient = 1;
            object.Filled = 0;
        } else {
            // No colour list remains to paint: a plain fill, not a gradient.
            object.FillColor = colors ? colors[0] : object.FillColor;
            object.Filled = 1;
            object.GradientColorCount = 0;
            object.HasGradient = 0;
        }
        return true;
    }
    return false;
}

bool IsSelectionCurved(const TVecList& list, int32_t layerKey)
{
    const TVecData* only = nullptr;
    int selected = 0;
    for (const auto& object : list)
        if (object->IsOnLayer(layerKey) && object->Selected) {
            only = object.get();
            ++selected;
        }
    if (selected != 1 || !only->IsCurve())
        return false;
    const auto& p = only->Points;
    // Segment j starts at point 3j, with its first control point after it and the previous
    // segment's second control point before it: for j = 1, points 4 and 2 are compared with point
    // 3.
    for (int j = 0; j < only->Count && size_t(3 * j + 1) < p.size(); ++j) {
        if (p[size_t(3 * j + 1)] != p[size_t(3 * j)])
            return true;
        if (j > 0 && p[size_t(3 * j - 1)] != p[size_t(3 * j)])
            return true;
    }
    return false;
}

void FillGradient(QPainter& painter, const TVecData& object, const TGradientBox& box,
    const std::vector<QPoint>& points, const kit::RgbQuad* palette, int paletteCount, bool restoreClip)
{
    const int n = object.Count;
    // Leaves before the clip is touched, so a rejected call does not alter the painter.
    if (n < 1 || points.size() < size_t(3 * n + 1) || !painter.device())
        return;
    QPainterPath outline(points[0]);
    for (int i = 0; i < n; ++i)
        outline.cubicTo(points[size_t(3 * i + 1)], points[size_t(3 * i + 2)], points[size_t(3 * i + 3)]);
    outline.closeSubpath();
    const bool hadClip = painter.hasClipping();
    const QPainterPath savedClip = hadClip ? painter.clipPath() : QPainterPath();
    painter.setClipPath(outline, hadClip ? Qt::IntersectClip : Qt::ReplaceClip);

    // The control points enclose the curve, so their box, grown by a pixel and cut to the device,
    // bounds the buffers below.
    const QRect area = outline.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1)
        & QRect(0, 0, painter.device()->width(), painter.device()->height());
    const TGradientMesh mesh = GradientMeshOf(object, box, points);
    if (!area.isEmpty() && !mesh.empty()) {
        QList<QPolygonF> polygons = outline.toSubpathPolygons(QTransform::fromTranslate(-area.left(), -area.top()));
        const gdi::SpanRegion inside = gdi::FillPolygons(polygons, object.WindingFill != 0, area.width(), area.height());
        // A copy of the vertices moves by the same offset as the polygons, since buffer pixel 0, 0
        // stands for the area's top-left corner.
        std::vector<TriVertex> vertices = mesh.Vertices;
        for (TriVertex& v : vertices) {
            v.x -= area.left();
            v.y -= area.top();
        }
        // GradientFill takes the shapes untyped, so pointer and count must both follow the mode.
        const void* shapes = mesh.Mode == gdi::GRADIENT_FILL_TRIANGLE ? static_cast<const void*>(mesh.Triangles.data())
                                                                       : static_cast<const void*>(mesh.Rects.data());
        const uint32_t shapeCount = uint32_t(mesh.Mode == gdi::GRADIENT_FILL_TRIANGLE ? mesh.Triangles.size() : mesh.Rects.size());
        // Shaded into a buffer of the outline's area; pixels outside stay
        // transparent, so only the outline reaches the target.
        QImage shade(area.size(), palette ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        // An indexed image holds at most 256 colours, and entry 0 is read even when the count is
        // 0, so a palette needs at least one entry.
        if (palette) {
            QList<QRgb> table;
            for (int i = 0; i < std::clamp(paletteCount, 1, 256); ++i)
                table.push_back(qRgb(palette[i].red, palette[i].green, palette[i].blue));
            shade.setColorTable(table);
        }
        {
            // The inner block ends the device context before the shaded pixels are read.
            gdi::DeviceContext dc(shade);
            gdi::GradientFill(dc, vertices.data(), uint32_t(vertices.size()), shapes, shapeCount, mesh.Mode, &inside);
        }
        QImage layer(area.size(), QImage::Format_ARGB32);
        layer.fill(Qt::transparent);
        for (int y = 0; y < area.height(); ++y) {
            // Runs are pairs of start and end, the end left out: 3, 7, 10, 12 covers pixels 3 to 6
            // and 10 to 11.
            const auto& runs = inside.row(y);
            auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
            const uchar* in = shade.constScanLine(y);
            for (size_t r = 0; r + 1 < runs.size(); r += 2)
                for (int x = runs[r]; x < runs[r + 1]; ++x)
                    // An index target takes the index as its grey value.
                    out[x] = palette ? qRgb(in[x], in[x], in[x]) : (reinterpret_cast<const QRgb*>(in)[x] | 0xFF000000u);
        }
        painter.drawImage(area.topLeft(), layer);
    }
    // If no clip was in force before, switching clipping off is also the way to restore that
    // state.
    if (restoreClip && hadClip)
        painter.setClipPath(savedClip);
    else
        painter.setClipping(false);
}
