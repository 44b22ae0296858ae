/*
 * Computes the sizes and pixels of a reproportion on planes in memory, without touching the
 * canvas. The size functions convert between fields and pixels and turn an arrow key into a new
 * rectangle. ReproPull and ReproPerspective copy the source rectangle, fill it with background and
 * then, for each output pixel, look up the source pixel in the copy. The caller sizes its plane
 * beforehand, for perspective with ReproPerspectiveExtent, which follows the same lines as the
 * drawing.
 */
#include "selection/Reproportion.h"

#include "imaging/UnionBitmap.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitTransform.h"
#include "selection/FreeTransformImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double ReproPi = 3.141592653589793;

// The line A*x + B*y + C = 0 through two points. From (0, 0) to (10, 0) it gives B = -10 and
// Length 10, so the point (3, 4) lies 40 / 10 = 4 away.
struct TEdgeLine {
    double A = 0, B = 0, C = 0, Length = 1;
    TEdgeLine(const QPoint& a, const QPoint& b)
    {
        A = double(b.y()) - a.y();
        B = double(a.x()) - b.x();
        C = double(b.x()) * a.y() - double(a.x()) * b.y();
        Length = std::sqrt(A * A + B * B);
        if (Length == 0) {
            // Two equal points give no direction. Length 1 prevents a division by zero, and with A
            // and B at 0 the distance is the same for every pixel.
            Length = 1;
            C = b.x();
        }
    }
    double Distance(double x, double y) const { return std::fabs(A * x + B * y + C) / Length; }
};

bool onSegment(const QPoint& a, const QPoint& b, int32_t x, int32_t y)
{
    // A zero cross product puts the point on the endless line, and the range tests keep it between
    // the ends. The products are 64-bit so that large coordinates do not overflow.
    const int64_t cross = int64_t(b.x() - a.x()) * (y - a.y()) - int64_t(b.y() - a.y()) * (x - a.x());
    return cross == 0 && x >= std::min(a.x(), b.x()) && x <= std::max(a.x(), b.x()) && y >= std::min(a.y(), b.y())
        && y <= std::max(a.y(), b.y());
}

// Inside the quadrilateral or on its outline.
bool inQuad(const QPoint (&p)[4], int32_t x, int32_t y)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        if (onSegment(p[j], p[i], x, y))
            return true;
        // Counts the sides crossed to the right of the point; an odd number means inside.
        // Comparing with > at both ends counts a shared corner once and skips level sides, so the
        // division below never meets zero.
        if ((p[i].y() > y) != (p[j].y() > y)) {
            const double at = double(p[j].x() - p[i].x()) * (y - p[i].y()) / double(p[j].y() - p[i].y()) + p[i].x();
            if (x < at)
                inside = !inside;
        }
    }
    return inside;
}

// The rectangle's pixels with one more column and row (repeated at the
// image's edge), as the perspective reads them.
TReproPlane copyOf(const TReproPlane& image, const TileRect& rect, int extra)
{
    TReproPlane copy;
    const int32_t w = rect.right - rect.left + extra, h = rect.bottom - rect.top + extra;
    // An empty rectangle or a refused size returns a plane of Width 0, which the engines test
    // before they change anything.
    if (!copy.Create(w, h, image.Bytes))
        return copy;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = std::clamp(rect.left + x, 0, image.Width - 1);
            const int32_t sy = std::clamp(rect.top + y, 0, image.Height - 1);
            std::memcpy(copy.At(x, y), image.At(sx, sy), size_t(image.Bytes));
        }
    return copy;
}

void fill(TReproPlane& image, const TileRect& rect, const uint8_t* background)
{
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, image.Height); ++y)
        for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, image.Width); ++x)
            std::memcpy(image.At(x, y), background, size_t(image.Bytes));
}

// True when written.
bool put(TReproPlane& image, int32_t x, int32_t y, const uint8_t* value, const TReproWritable& writable)
{
    // The test sees the pixel being replaced. The result lets the caller change the layer only
    // where the picture changed.
    uint8_t* target = image.At(x, y);
    if (writable && !writable(target, x, y))
        return false;
    std::memcpy(target, value, size_t(image.Bytes));
    return true;
}

const uint8_t Transparent = 255;

// One output line of the perspective: its offset into the copy (O), and
// the scale terms u and w and the half span J.
struct TPerspLine {
    double O, U, W, J;
};

template <class Line>
void perspectiveLines(const TileRect& rect, const TPerspective& persp, Line line)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // At 45 degrees t is 1 and s is 1/3, so a ratio of 30 gives about 30 near lines and 10 far
    // ones.
    const double a = (90 - persp.Angle) * ReproPi / 180, t = std::tan(a), s = std::tan(std::atan(2 * t) - a);
    const double r = persp.Ratio, l0 = r * t, l1 = r * s;
    // An angle of 90 makes t zero, and a ratio of zero leaves no lines; both would divide by zero
    // below.
    if (r <= 0 || t <= 0)
        return;
    const double depth = persp.Axis == 0 ? h : w, span = persp.Axis == 0 ? w : h;
    for (int32_t count = 0; count < l0 + l1; ++count) {
        const bool nearPart = count < l0;
        const double g = std::atan((nearPart ? l0 - count : count - l0) / r);
        const double turned = nearPart ? a - g : a + g;
        const double o = std::tan(turned) * depth / (2 * t);
        const double u = depth / (std::cos(turned) * 2 * t);
        const double wide = r / std::cos(g);
        line(count, TPerspLine { o, u, wide, span * wide / (2 * u) });
    }
}

} // namespace

bool TReproPlane::Create(int32_t width, int32_t height, int bytes)
{
    // Cleared first, so a refused size leaves an empty plane. The limit is 2^28 pixels.
    Width = Height = 0;
    Data.clear();
    if (width <= 0 || height <= 0 || (bytes != 1 && bytes != 3) || int64_t(width) * height > (int64_t(1) << 28))
        return false;
    Width = width;
    Height = height;
    Bytes = bytes;
    Data.assign(size_t(width) * size_t(height) * size_t(bytes), 0);
    return true;
}

int32_t ReproSizeFromField(double v, int unit, int32_t original, int dpi)
{
    // Written this way round so that a value that is not a number is refused too.
    if (!(v > 0))
        return -1;
    double size;
    switch (unit) {
    // Fractions are cut off: 50 percent of 301 is 150.5 and gives 150. A tiny entry can therefore
    // give 0, which the runs treat as nothing to do.
    case 0: size = v * original * 0.01; break;
    case 1: size = v * dpi * 0.39370078740157477; break;
    case 2: size = v * dpi; break;
    default: size = v; break;
    }
    // A typed absurd size stays an impossible one rather than wrapping.
    return size >= 2147483647.0 ? 2147483647 : int32_t(size);
}

double ReproFieldFromSize(int32_t size, int unit, int32_t original, int dpi)
{
    switch (unit) {
    case 0: return original > 0 ? size * 100.0 / original : 0;
    case 1: return dpi > 0 ? double(size) / dpi * 2.54 : 0;
    case 2: return dpi > 0 ? double(size) / dpi : 0;
    default: return size;
    }
}

TRatioRange ReproRatioRange(int angle, int32_t height)
{
    const double a = (90 - angle) * ReproPi / 180, t = std::tan(a), s = std::tan(std::atan(2 * t) - a);
    // At the lower bound the nearest line is as wide as a source whose width equals height; at the
    // upper one the lines number about height. For 45 degrees and 300 that is about 106 and 225.
    // The angle must stay below 90, where t is zero.
    return TRatioRange { int32_t(std::cos(a) * height / (2 * t)), int32_t(height / (t + s)) };
}

int32_t ReproDefaultRatio(int angle, int32_t width, int32_t height)
{
    const double a = (90 - angle) * ReproPi / 180, t = std::tan(a), s = std::tan(std::atan(2 * t) - a);
    // The middle of two such bounds, the first taken from the width and the second from the
    // height: 45 degrees with 400 x 300 gives (141.4 + 225) / 2, cut to 183.
    return int32_t(0.5 * (std::cos(a) * width / (2 * t) + height / (t + s)));
}

QPoint ReproArrowTarget(int key, const TileRect& o, const TileRect& n)
{
    // The coordinate the key does not move is the edge that already left its place, so
    // ReproMoveCorner gives that axis back unchanged.
    const int32_t horizontalY = n.top < o.top ? n.top : n.bottom;
    const int32_t verticalX = n.left < o.left ? n.left : n.right;
    switch (key) {
    case 37:
        // Left moves the left edge once the rectangle has grown that way, otherwise the right one.
        // With an original of 100 to 200, the right edge shrinks to 100 (width 0), and the next
        // press gives x = 99 and the rectangle 99 to 200. The right arrow goes back through the
        // same steps.
        return QPoint(n.right == o.right && n.left != o.left ? n.left - 1 : n.right - 1, horizontalY);
    case 39:
        return QPoint(n.left == o.left ? n.right + 1 : n.left + 1, horizontalY);
    case 38:
        return QPoint(verticalX, n.bottom == o.bottom && n.top != o.top ? n.top - 1 : n.bottom - 1);
    case 40:
        return QPoint(verticalX, n.top == o.top ? n.bottom + 1 : n.top + 1);
    default:
        return QPoint(n.right, n.bottom);
    }
}

TileRect ReproMoveCorner(int32_t x, int32_t y, const TileRect& o, int32_t imageWidth, int32_t imageHeight)
{
    // The far border itself is allowed because right and bottom are exclusive.
    x = std::clamp(x, 0, imageWidth);
    y = std::clamp(y, 0, imageHeight);
    TileRect r;
    if (x < o.left) {
        r.left = x;
        r.right = o.right;
    } else {
        r.left = o.left;
        r.right = x;
    }
    if (y < o.top) {
        r.top = y;
        r.bottom = o.bottom;
    } else {
        r.top = o.top;
        r.bottom = y;
    }
    return r;
}

void ReproPull(TReproPlane& image, const TileRect& rect, const QPoint (&p)[4], const uint8_t* background,
    const TReproWritable& writable, TReproPlane* layer)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The copies must be taken before the fill, which wipes the rectangle they are read from.
    const TReproPlane copy = copyOf(image, rect, 0);
    if (copy.Width == 0)
        return;
    const TReproPlane layerCopy = layer ? copyOf(*layer, rect, 0) : TReproPlane();
    fill(image, rect, background);
    if (layer)
        fill(*layer, rect, &Transparent);
    const TEdgeLine top(p[1], p[0]), bottom(p[3], p[2]), left(p[0], p[3]), right(p[2], p[1]);
    int32_t minX = p[0].x(), maxX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
    for (const QPoint& q : p) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    for (int32_t i = std::max(minY, 0); i < maxY && i < image.Height; ++i)
        for (int32_t j = std::max(minX, 0); j < maxX && j < image.Width; ++j) {
            if (!inQuad(p, j, i))
                continue;
            // The pixel's place between opposite sides gives its place in the source. With 100
            // columns and unmoved corners, column 37 has distances 37 and 63 and reads column 37;
            // with the right side pulled out to 200, column 100 reads 50.
            double dT = top.Distance(j, i), dB = bottom.Distance(j, i);
            double dL = left.Distance(j, i), dR = right.Distance(j, i);
            if (dL == 0 && dR == 0)
                dR = 1;
            if (dT == 0 && dB == 0)
                dB = 1;
            // Scaled by the source's whole size: corners left where they
            // were give every pixel back to its own place, and no row or
            // column of the source is left out of a pulled picture.
            const int32_t sy = int32_t(h * dT / (dT + dB)), sx = int32_t(w * dL / (dL + dR));
            // On the right or bottom side the fraction is exactly 1 and would read one past the
            // end.
            const int32_t cx = std::clamp(sx, 0, w - 1), cy = std::clamp(sy, 0, h - 1);
            if (put(image, j, i, copy.At(cx, cy), writable) && layer)
                *layer->At(j, i) = *layerCopy.At(cx, cy) == Transparent ? Transparent : 0;
        }
}

TileRect ReproPerspectiveExtent(const TReproPlane& image, const TileRect& rect, const TPerspective& persp)
{
    TileRect e = rect;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    const bool x = persp.Axis == 0;
    const int32_t bx = x ? rect.left + (w >> 1) : (persp.Direction == 0 ? rect.right - 1 : rect.left);
    const int32_t by = x ? (persp.Direction == 0 ? rect.bottom - 1 : rect.top) : rect.top + (h >> 1);
    const int sigma = persp.Direction == 0 ? -1 : 1;
    perspectiveLines(rect, persp, [&](int32_t count, const TPerspLine& line) {
        // Rounded up so that the extent holds each pixel ReproPerspective draws; it must change
        // together with that loop.
        const int32_t half = int32_t(std::ceil(line.J));
        if (x) {
            const int32_t y = by + sigma * count;
            e = TileRect { std::min(e.left, bx - half), std::min(e.top, y), std::max(e.right, bx + half + 1),
                std::max(e.bottom, y + 1) };
        } else {
            const int32_t column = bx + sigma * count;
            e = TileRect { std::min(e.left, column), std::min(e.top, by - half), std::max(e.right, column + 1),
                std::max(e.bottom, by + half + 1) };
        }
    });
    return TileRect { std::max(e.left, 0), std::max(e.top, 0), std::min(e.right, image.Width),
        std::min(e.bottom, image.Height) };
}

void ReproPerspective(TReproPlane& image, const TileRect& rect, const TPerspective& persp, const uint8_t* background,
    const TReproWritable& writable, TReproPlane* layer)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The extra row is needed because the offset can reach the full depth, one past the last
    // source row or column.
    const TReproPlane copy = copyOf(image, rect, 1);
    if (copy.Width == 0)
        return;
    fill(image, rect, background);
    if (layer)
        fill(*layer, rect, &Transparent);
    auto write = [&](int32_t x, int32_t y, const uint8_t* value) {
        // A written pixel becomes painted on the layer whatever the source was there, unlike in
        // ReproPull.
        if (put(image, x, y, value, writable) && layer)
            *layer->At(x, y) = 0;
    };
    auto source = [&](int32_t column, int32_t row) {
        return copy.At(std::clamp(column, 0, w), std::clamp(row, 0, h));
    };
    if (persp.Axis == 0) {
        const int32_t bx = rect.left + (w >> 1), by = persp.Direction == 0 ? rect.bottom - 1 : rect.top;
        const int sigma = persp.Direction == 0 ? -1 : 1;
        perspectiveLines(rect, persp, [&](int32_t count, const TPerspLine& line) {
            const int32_t y = by + sigma * count;
            if (y < 0 || y >= image.Height)
                return;
            const int32_t sy = by + sigma * int32_t(line.O) - rect.top;
            for (int32_t i = 0; i < line.J; ++i) {
                // Drawn from the middle outwards: U / W turns output distance into source
                // distance. With U 30 and W 42.43, pixel 70 reads 49 from the middle.
                const int32_t k = int32_t(i * line.U / line.W);
                if (bx + i < image.Width && bx + i >= 0)
                    write(bx + i, y, source(bx - rect.left + k, sy));
                if (bx - i >= 0 && bx - i < image.Width)
                    write(bx - i, y, source(bx - rect.left - k, sy));
            }
        });
        return;
    }
    const int32_t bx = persp.Direction == 0 ? rect.right - 1 : rect.left, by = rect.top + (h >> 1);
    const int sigma = persp.Direction == 0 ? -1 : 1;
    perspectiveLines(rect, persp, [&](int32_t count, const TPerspLine& line) {
        const int32_t x = bx + sigma * count;
        if (x < 0 || x >= image.Width)
            return;
        const int32_t sx = bx + sigma * int32_t(line.O) - rect.left;
        for (int32_t i = 0; i < line.J; ++i) {
            // The fraction is kept until the row is added: a k of 0.7 around row 50 reads rows 50
            // and 49.
            const double k = i * line.U / line.W;
            if (by + i < image.Height && by + i >= 0)
                write(x, by + i, source(sx, int32_t(by + k - rect.top)));
            if (by - i >= 0 && by - i < image.Height)
                write(x, by - i, source(sx, int32_t(by - k - rect.top)));
        }
    });
}

bool ReproScaleCut(const TMoveCopySource& cut, int32_t width, int32_t height, TMoveCopySource& scaled)
{
    // This gives the shape and the nearest-pixel colours; full colour then replaces only the
    // colours.
    if (!ScaleSource(cut, width, height, scaled))
        return false;
    if (cut.Bpp != 24)
        return true;
    // One flat copy resampled in place: the piece is already in memory whole.
    kit::KitBitmap smooth;
    if (kit::CreateBitmap(smooth, kit::MemoryConventional, cut.Width, cut.Height, 24) != kit::Success)
        return false;
    // Rows of a cut hold one column more than its width: 60 wide is 183 bytes a row, of which 180
    // are copied.
    const size_t from = size_t(cut.Width + 1) * 3, to = size_t(width + 1) * 3;
    for (int32_t y = 0; y < cut.Height; ++y)
        std::memcpy(smooth.row(y), cut.Pixels.data() + size_t(y) * from, size_t(cut.Width) * 3);
    if (kit::Resize(smooth, width, height, kit::ResizeResample) != kit::Success)
        return false;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(scaled.Pixels.data() + size_t(y) * to, smooth.row(y), size_t(width) * 3);
    return true;
}
