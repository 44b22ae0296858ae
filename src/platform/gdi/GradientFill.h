// GradientFill: shaded rectangles and Gouraud triangles with 16-bit vertex
// channels (an 8-bit channel c is given as c * 256; a pixel takes the
// interpolated value >> 8). Horizontal rectangles run from the upper-left
// vertex's colour at its left edge to the lower-right's at the right edge,
// vertical ones from top to bottom; the right and bottom edges are excluded.
// Triangles colour the pixels whose corners (x, y) lie inside or on their
// edges. 8-bit targets take, pixel by pixel, the palette entry nearest to
// the colour. The context's clip rectangle and, when given, a span region
// in the context's pixels limit what is painted.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SpanRegion.h"

#include <cstdint>

namespace gdi {

struct TriVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
    uint16_t Alpha = 0;
};

struct GradientRect {
    uint32_t UpperLeft = 0;
    uint32_t LowerRight = 0;
};

struct GradientTriangle {
    uint32_t Vertex1 = 0;
    uint32_t Vertex2 = 0;
    uint32_t Vertex3 = 0;
};

enum GradientMode : uint32_t {
    GRADIENT_FILL_RECT_H = 0,
    GRADIENT_FILL_RECT_V = 1,
    GRADIENT_FILL_TRIANGLE = 2,
};

// The vertex of a colour reference (0x00BBGGRR): channels c * 256, alpha 0.
TriVertex VertexOf(int32_t x, int32_t y, uint32_t colorRef);

// mesh points at meshCount GradientRect (rectangle modes) or GradientTriangle
// records. False for an unknown mode, a vertex index out of range or a
// target without usable pixels (1-bit targets included).
bool GradientFill(DeviceContext& dc, const TriVertex* vertices, uint32_t vertexCount, const void* mesh,
    uint32_t meshCount, uint32_t mode, const SpanRegion* clip = nullptr);

} // namespace gdi
