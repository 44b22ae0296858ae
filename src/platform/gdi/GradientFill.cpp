/*
 * Paints gradient meshes straight into the pixels of a device context. GradientFill takes a
 * writable surface, narrows the paintable rectangle by the context's clip and hands each mesh
 * record to fillRect or fillTriangle. Those work out a column range and a shading callback per
 * row, and RowWriter trims the range before it stores pixels in the target's depth. Callbacks get
 * absolute target columns, so trimming changes which pixels are painted but not their colours.
 */
#include "platform/gdi/GradientFill.h"

#include "platform/gdi/PaletteMatcher.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gdi {

namespace {

// Writes colours into one target row, through the clip.
class RowWriter {
public:
    // Both the reference s_ and the matcher's pointer into s.palette stay in use, so the surface
    // must outlive the writer.
    RowWriter(const Surface& s, const QRect& bounds, const SpanRegion* clip)
        : s_(s), bounds_(bounds), clip_(clip)
    {
        if (s.bpp == 8)
            matcher_.emplace(s.palette.data(), std::max(1, s.paletteCount));
    }

    int top() const { return bounds_.top(); }
    int bottom() const { return bounds_.bottom(); }

    // Calls put(x, pixel) for the visible pixels of [x0, x1) on row y.
    template <typename Shade> void run(int y, int x0, int x1, Shade shade)
    {
        if (y < bounds_.top() || y > bounds_.bottom())
            return;
        x0 = std::max(x0, bounds_.left());
        x1 = std::min(x1, bounds_.right() + 1);
        if (x0 >= x1)
            return;
        if (!clip_) {
            write(y, x0, x1, shade);
            return;
        }
        // The region may be shorter than the target; rows past its end count as clipped, and
        // row(y) would index outside Rows.
        if (y >= clip_->Height)
            return;
        const auto& runs = clip_->row(y);
        for (size_t i = 0; i + 1 < runs.size(); i += 2) {
            const int a = std::max(x0, runs[i]), b = std::min(x1, runs[i + 1]);
            if (a < b)
                write(y, a, b, shade);
        }
    }

private:
    // Expects a range already trimmed by run, as nothing is checked here. The callback fills c in
    // red, green, blue order, while the target stores blue first.
    template <typename Shade> void write(int y, int x0, int x1, Shade shade)
    {
        uint8_t* row = s_.row(y);
        uint16_t c[3];
        switch (s_.bpp) {
        case 32:
            for (int x = x0; x < x1; ++x) {
                shade(x, c);
                uint8_t* p = row + 4 * x;
                p[0] = uint8_t(c[2] >> 8), p[1] = uint8_t(c[1] >> 8), p[2] = uint8_t(c[0] >> 8), p[3] = 0xFF;
            }
            break;
        case 24:
            for (int x = x0; x < x1; ++x) {
                shade(x, c);
                uint8_t* p = row + 3 * x;
                p[0] = uint8_t(c[2] >> 8), p[1] = uint8_t(c[1] >> 8), p[2] = uint8_t(c[0] >> 8);
            }
            break;
        default:
            for (int x = x0; x < x1; ++x) {
                shade(x, c);
                row[x] = matcher_->nearest(uint8_t(c[2] >> 8), uint8_t(c[1] >> 8), uint8_t(c[0] >> 8));
            }
            break;
        }
    }

    const Surface& s_;
    QRect bounds_;
    const SpanRegion* clip_;
    std::optional<PaletteMatcher> matcher_;
};

// Rounds to nearest. The clamp absorbs values that floating-point error in a colour plane pushes
// just past either end of the 16-bit range.
uint16_t channel(double v)
{
    return uint16_t(std::clamp(v + 0.5, 0.0, 65535.0));
}

// The 64-bit arithmetic holds a falling channel's negative difference and the product. From 0 to
// 65280 with span 4, steps 0 to 3 give 0, 16320, 32640 and 48960, so the end colour itself lies
// just past the last pixel.
uint16_t lerp(uint16_t a, uint16_t b, int64_t at, int64_t span)
{
    return uint16_t(int64_t(a) + (int64_t(b) - int64_t(a)) * at / span);
}

void fillRect(RowWriter& out, const TriVertex& a, const TriVertex& b, bool vertical)
{
    // The two vertices may come in any order: the corners are normalised here, and first and last
    // then tie the colours to the low and high edge.
    const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const int firstRow = std::max(y0, out.top()), endRow = std::min(y1, out.bottom() + 1);
    // The first colour belongs to the upper-left vertex's side.
    const TriVertex& first = (vertical ? a.y <= b.y : a.x <= b.x) ? a : b;
    const TriVertex& last = &first == &a ? b : a;
    const int64_t span = std::max<int64_t>(1, vertical ? y1 - y0 : x1 - x0);
    for (int y = firstRow; y < endRow; ++y) {
        if (vertical) {
            const int64_t at = y - y0;
            const uint16_t c[3] = { lerp(first.Red, last.Red, at, span), lerp(first.Green, last.Green, at, span),
                lerp(first.Blue, last.Blue, at, span) };
            out.run(y, x0, x1, [&c](int, uint16_t* o) { o[0] = c[0], o[1] = c[1], o[2] = c[2]; });
        } else {
            out.run(y, x0, x1, [&](int x, uint16_t* o) {
                const int64_t at = x - x0;
                o[0] = lerp(first.Red, last.Red, at, span);
                o[1] = lerp(first.Green, last.Green, at, span);
                o[2] = lerp(first.Blue, last.Blue, at, span);
            });
        }
    }
}

void fillTriangle(RowWriter& out, const TriVertex& p, const TriVertex& q, const TriVertex& r)
{
    // Twice the signed area. Its sign depends on the vertex order and cancels out in the plane
    // coefficients, so both orientations paint alike. Collinear vertices give 0 and paint nothing,
    // which also avoids the divisions below.
    const double area = double(q.x - p.x) * double(r.y - p.y) - double(r.x - p.x) * double(q.y - p.y);
    if (area == 0)
        return;
    // Each channel is a plane a x + b y + c through the three vertices.
    double plane[3][3];
    const uint16_t vp[3] = { p.Red, p.Green, p.Blue }, vq[3] = { q.Red, q.Green, q.Blue },
                   vr[3] = { r.Red, r.Green, r.Blue };
    for (int k = 0; k < 3; ++k) {
        // Solves the plane from the channel's differences to p. With p (0,0) red 0, q (4,0) red
        // 65280 and r (0,4) red 0, area is 16, a is 16320, b and c are 0, so column 2 gets 32640,
        // stored as 127.
        const double dq = double(vq[k]) - vp[k], dr = double(vr[k]) - vp[k];
        const double a = (dq * (r.y - p.y) - dr * (q.y - p.y)) / area;
        const double b = (dr * (q.x - p.x) - dq * (r.x - p.x)) / area;
        plane[k][0] = a, plane[k][1] = b, plane[k][2] = vp[k] - a * p.x - b * p.y;
    }
    const TriVertex* v[3] = { &p, &q, &r };
    // Rows outside the target are passed over without finding their spans.
    const int top = std::max(std::min({ p.y, q.y, r.y }), out.top());
    const int bottom = std::min(std::max({ p.y, q.y, r.y }), out.bottom());
    for (int y = top; y <= bottom; ++y) {
        // The inverted range marks a row that no edge has touched yet. A triangle is convex, so
        // the smallest and largest crossing enclose the whole span.
        double lo = 1e300, hi = -1e300;
        for (int e = 0; e < 3; ++e) {
            const TriVertex& a = *v[e];
            const TriVertex& b = *v[(e + 1) % 3];
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
                continue;
            // A horizontal edge adds both its ends, since the division below would have a zero
            // divisor.
            if (a.y == b.y) {
                lo = std::min({ lo, double(a.x), double(b.x) });
                hi = std::max({ hi, double(a.x), double(b.x) });
                continue;
            }
            const double x = a.x + double(y - a.y) * (b.x - a.x) / double(b.y - a.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi)
            continue;
        // The small tolerance keeps a pixel whose crossing misses an integer only by rounding:
        // 3.0000000001 still starts at column 3. Triangles that share an edge both write its
        // pixels, and the later one stays.
        const int x0 = int(std::ceil(lo - 1e-9)), x1 = int(std::floor(hi + 1e-9)) + 1;
        double row[3];
        for (int k = 0; k < 3; ++k)
            row[k] = plane[k][1] * y + plane[k][2];
        out.run(y, x0, x1, [&](int x, uint16_t* o) {
            o[0] = channel(plane[0][0] * x + row[0]);
            o[1] = channel(plane[1][0] * x + row[1]);
            o[2] = channel(plane[2][0] * x + row[2]);
        });
    }
}

} // namespace

TriVertex VertexOf(int32_t x, int32_t y, uint32_t colorRef)
{
    TriVertex v;
    v.x = x;
    v.y = y;
    v.Red = uint16_t((colorRef & 0xFF) << 8);
    v.Green = uint16_t(((colorRef >> 8) & 0xFF) << 8);
    v.Blue = uint16_t(((colorRef >> 16) & 0xFF) << 8);
    return v;
}

bool GradientFill(DeviceContext& dc, const TriVertex* vertices, uint32_t vertexCount, const void* mesh,
    uint32_t meshCount, uint32_t mode, const SpanRegion* clip)
{
    if (mode > GRADIENT_FILL_TRIANGLE || (meshCount > 0 && (!mesh || !vertices)))
        return false;
    const Surface s = surfaceOf(dc, true);
    if (!s.valid() || (s.bpp != 8 && s.bpp != 24 && s.bpp != 32))
        return false;
    QRect bounds(0, 0, s.width, s.height);
    // An empty clip rectangle is taken as no clip.
    if (!dc.clipRect().isEmpty())
        bounds &= dc.clipRect();
    RowWriter out(s, bounds, clip);
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* triangles = static_cast<const GradientTriangle*>(mesh);
        for (uint32_t i = 0; i < meshCount; ++i) {
            const GradientTriangle& t = triangles[i];
            // Indices are tested record by record, so a bad one returns false with the earlier
            // triangles already painted.
            if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount)
                return false;
            fillTriangle(out, vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]);
        }
        return true;
    }
    const auto* rects = static_cast<const GradientRect*>(mesh);
    for (uint32_t i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return false;
        fillRect(out, vertices[rects[i].UpperLeft], vertices[rects[i].LowerRight], mode == GRADIENT_FILL_RECT_V);
    }
    return true;
}

} // namespace gdi
