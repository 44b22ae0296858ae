/*
 * Builds and caches the pictures a pattern-filled path is painted from: a one-bit mask of its
 * shape and a 24-bit image of the tile repeated inside it. The entry for painting works out which
 * part is needed, checks whether the cached pair still matches the object and covers that part,
 * and rebuilds it if not. A build fills the shape into runs per row, clears the mask bits of those
 * runs and looks up a tile pixel for each of their positions. Further functions turn the cached
 * pair into images with transparency or average the tile's colour. The cache is written through
 * const objects, so painting can refresh it.
 */
#include "vector/VecPatternMask.h"

#include "imaging/SarvikBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SpanRegion.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Up to this size a pattern's tile is stretched once; a larger one (a scale
// no design asks for) is looked up in the stored tile pixel by pixel.
constexpr int64_t MostStretchedTilePixels = int64_t(1) << 22;

// The tile at its pattern size, at least 1 x 1: stretched once when small
// enough, else each pixel taken from the stored tile where stretching would
// have taken it. Either way the pixels are the same.
class TPatternTile {
public:
    // Keeps a reference to the tile's pixels, so the tile must outlive this object. The sizes are
    // 64-bit and clamped to the int32 range, so their product cannot overflow.
    TPatternTile(TSarvikBitmap& tile, const TVecData& object)
        : stored_(tile.KitHandle)
        , w_(std::clamp<int64_t>(int64_t(tile.Width) * object.PatternScaleX / 100, 1, INT32_MAX))
        , h_(std::clamp<int64_t>(int64_t(tile.Height) * object.PatternScaleY / 100, 1, INT32_MAX))
    {
        // Leaves ready_ true and stretchedReady_ false, which sends At to the stored tile.
        if (w_ * h_ > MostStretchedTilePixels)
            return;
        ready_ = stretched_.Create(int(w_), int(h_), nullptr, 24);
        // Shrunk, the tile keeps its tones; enlarged, its pixels stay crisp.
        if (ready_ && (w_ < tile.Width || h_ < tile.Height)) {
            // Shrinking in one direction is enough to come here: 50 % by 200 % is smoothed both
            // ways.
            ready_ = halftone(tile.KitHandle);
        } else if (ready_) {
            gdi::DeviceContext source(tile.KitHandle);
            gdi::DeviceContext to(stretched_.KitHandle);
            ready_ = gdi::StretchBlt(to, 0, 0, int(w_), int(h_), source, 0, 0, tile.Width, tile.Height, gdi::SRCCOPY);
        }
        stretchedReady_ = ready_;
    }
    bool Ready() const { return ready_; }
    int64_t Width() const { return w_; }
    int64_t Height() const { return h_; }
    // col and row must already lie within Width and Height. With a stored tile 10 px wide at 300
    // %, column 17 reads stored column 17 * 10 / 30 = 5.
    const uint8_t* At(int64_t col, int64_t row) const
    {
        if (stretchedReady_)
            return stretched_.KitHandle.row(int(row)) + 3 * col;
        return stored_.row(int(row * stored_.height / h_)) + 3 * (col * stored_.width / w_);
    }

private:
    // The tile shrunk with half-tone stretching: each pixel the mean of the
    // tile pixels it covers, so that the tile keeps its tones instead of
    // dropping rows and columns.
    bool halftone(const kit::KitBitmap& tile)
    {
        if (tile.bitsPerPixel != 24 || !tile.allocated)
            return false;
        // Wraps the tile's own pixels without copying them; they are only read while it exists.
        const QImage source(tile.pixels.data(), tile.width, tile.height, tile.bytesPerLine, QImage::Format_BGR888);
        const QImage scaled = source.scaled(int(w_), int(h_), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_BGR888);
        // A failed scaling gives a null image, whose size 0 does not match.
        if (scaled.width() != int(w_) || scaled.height() != int(h_))
            return false;
        kit::KitBitmap& target = stretched_.KitHandle;
        // Copied row by row, since the two bitmaps may pad their rows differently.
        for (int y = 0; y < int(h_); ++y)
            std::memcpy(target.row(y), scaled.constScanLine(y), size_t(3 * w_));
        return true;
    }

    const kit::KitBitmap& stored_;
    int64_t w_, h_;
    TSarvikBitmap stretched_;
    bool stretchedReady_ = false;
    bool ready_ = true;
};

// The object's shape as runs per row, in coordinates of the box. Too few points for the count, or
// no segment, gives the region of an empty polygon list at the same size.
gdi::SpanRegion shapeOf(const TVecData& object, const TileRect& box)
{
    const int n = object.Count;
    const int width = box.width(), height = box.height();
    if (!object.IsCurve() || n < 1 || object.Points.size() < size_t(3 * n + 1))
        return gdi::FillPolygons({}, true, width, height);
    const double left = box.left, top = box.top;
    std::vector<QPointF> p(size_t(3 * n + 1));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = QPointF(std::trunc(object.Points[i].x()) - left, std::trunc(object.Points[i].y()) - top);
    if (object.Closed)
        p.back() = p.front();
    QPainterPath path(p[0]);
    if (object.Kind == VecBezier) {
        for (int i = 0; i < n; ++i)
            path.cubicTo(p[size_t(3 * i + 1)], p[size_t(3 * i + 2)], p[size_t(3 * i + 3)]);
    } else {
        // Any other curve kind is drawn as straight lines through points 0 to n.
        for (int i = 1; i <= n; ++i)
            path.lineTo(p[size_t(i)]);
    }
    return gdi::FillPolygons(path.toSubpathPolygons(), true, width, height);
}

// NaN becomes 0. The limit of 1e9 keeps the conversion to int32 defined, and even the difference
// of two results, 2e9 at most, still fits.
int32_t clampedTrunc(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// Right and bottom are exclusive. Rectangles that merely touch give the default one, so no
// inverted rectangle leaves here.
TileRect intersected(const TileRect& a, const TileRect& b)
{
    TileRect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

int64_t pixelsOf(const TileRect& r)
{
    return int64_t(r.right) - r.left > 0 && int64_t(r.bottom) - r.top > 0
        ? (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top)
        : 0;
}

bool covers(const TileRect& outer, const TileRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// A box no design reaches (a damaged file) gets no pattern image.
constexpr int64_t MostPixels = int64_t(1) << 28;
// Up to this size the whole box is kept between paints; a larger one is
// made for the part a paint shows.
constexpr int64_t WholeCachePixels = int64_t(1) << 22;

// cos and sin of whole degrees, exact at the quarter turns.
std::pair<double, double> turnOf(int32_t degrees)
{
    // Brings negative angles into 0 to 359, so that -90 finds the case of 270. The exact values
    // matter because the lookup truncates: a cosine slightly off 0 could move it to a neighbouring
    // tile pixel.
    const int32_t d = ((degrees % 360) + 360) % 360;
    switch (d) {
    case 0:
        return { 1, 0 };
    case 90:
        return { 0, 1 };
    case 180:
        return { -1, 0 };
    case 270:
        return { 0, -1 };
    default: {
        const double a = degrees * std::numbers::pi / 180;
        return { std::cos(a), std::sin(a) };
    }
    }
}

int64_t wrap(int64_t v, int64_t n)
{
    // The remainder takes the sign of v, so wrap(-1, 10) has to turn -1 into 9.
    const int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// Row i of the pattern image inside the runs: tile pixel at column
// trunc(cos j + sin i) + offset x and row trunc(cos i - sin j) + offset y,
// both taken round the tile.
void patternRow(uint8_t* out, const std::vector<int32_t>& runs, int i, const TPatternTile& tile,
    const TVecData& object, double c, double s, QPoint shift)
{
    const int64_t w = tile.Width(), h = tile.Height();
    const double y = double(i) + shift.y();
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
        const int j0 = runs[r], j1 = runs[r + 1];
        const double x = double(j0) + shift.x();
        // Each run starts from exact products, so rounding from the additions below does not pass
        // from run to run. At 90 degrees without shift or offset, i = 2 and j = 3 give fx = 2 and
        // fy = -3, which is row 7 of a tile 10 high.
        double fx = c * x + s * y, fy = c * y - s * x;
        int64_t tx = int64_t(fx), ty = int64_t(fy);
        int64_t col = wrap(tx + object.PatternOffsetX, w), row = wrap(ty + object.PatternOffsetY, h);
        for (int j = j0; j < j1; ++j) {
            const uint8_t* t = tile.At(col, row);
            uint8_t* o = out + 3 * j;
            o[0] = t[0], o[1] = t[1], o[2] = t[2];
            fx += c;
            fy -= s;
            // Each step moves the truncated lookup by a pixel at most: the
            // column and row wrap without a division.
            const int64_t nx = int64_t(fx), ny = int64_t(fy);
            col += nx - tx;
            row += ny - ty;
            tx = nx, ty = ny;
            while (col >= w)
                col -= w;
            while (col < 0)
                col += w;
            while (row >= h)
                row -= h;
            while (row < 0)
                row += h;
        }
    }
}

// The tile is compared by address, so a changed picture must arrive as a new bitmap to be noticed.
// The point list, the costliest comparison, comes last and is reached when all else matches.
bool sameSource(const TPatternMadeFrom& made, const TVecData& object)
{
    return made.Tile == object.PatternTile.get() && made.Count == object.Count && made.Kind == object.Kind
        && made.Closed == object.Closed && made.Bounds == object.Bounds && made.Angle == object.PatternAngle
        && made.OffsetX == object.PatternOffsetX && made.OffsetY == object.PatternOffsetY
        && made.ScaleX == object.PatternScaleX && made.ScaleY == object.PatternScaleY && made.Points == object.Points;
}

TPatternMadeFrom sourceOf(const TVecData& object)
{
    return { object.Points, object.Count, object.Kind, object.Closed, object.Bounds, object.PatternAngle,
        object.PatternOffsetX, object.PatternOffsetY, object.PatternScaleX, object.PatternScaleY,
        object.PatternTile.get() };
}

} // namespace

// Without a tile there is nothing to rebuild from, so existing pictures count as current.
bool PatternPicturesCurrent(const TVecData& object)
{
    return object.PatternImage && object.PatternMask
        && (!object.PatternTile || sameSource(object.PatternSource, object));
}

TileRect PatternArea(const TVecData& object)
{
    // Starts inverted, so an object without points ends with an empty area. The largest x and y
    // become exclusive edges: points from x = 10 to 20 cover columns 10 to 19. Handles are
    // included, so the box may exceed the curve.
    TileRect points { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    for (const QPointF& p : object.Points) {
        const int32_t x = clampedTrunc(p.x()), y = clampedTrunc(p.y());
        points = { std::min(points.left, x), std::min(points.top, y), std::max(points.right, x),
            std::max(points.bottom, y) };
    }
    return intersected(object.Bounds, points);
}

void BuildObjectMask(const TVecData& object, const TileRect& within)
{
    if (!object.PatternTile || !HasPixels(*object.PatternTile))
        return;
    object.PatternImage.reset();
    object.PatternMask.reset();
    const TileRect box = intersected(PatternArea(object), within);
    object.PatternBox = box;
    // Recorded before the bitmaps are made, so a box that is too large or a failed bitmap is not
    // tried again at each paint; a change to the object triggers the next attempt.
    object.PatternSource = sourceOf(object);
    const int width = box.width(), height = box.height();
    auto mask = std::make_unique<TSarvikBitmap>();
    auto image = std::make_unique<TSarvikBitmap>();
    // An empty or oversized box gets a 1 x 1 mask and an image that is never created.
    const bool empty = width == 0 || height == 0 || pixelsOf(box) > MostPixels;
    if (!mask->Create(empty ? 1 : width, empty ? 1 : height, nullptr, 1)) {
        object.PatternMask = std::move(mask);
        object.PatternImage = std::move(image);
        return;
    }
    kit::KitBitmap& m = mask->KitHandle;
    // A set bit means outside; the shape is cut out by clearing bits below.
    std::fill(m.pixels.begin(), m.pixels.end(), uint8_t(0xFF));
    if (!empty && image->Create(width, height, nullptr, 24)) {
        const gdi::SpanRegion inside = shapeOf(object, box);
        const TPatternTile tile(*object.PatternTile, object);
        const bool tiled = tile.Ready();
        const auto [c, s] = turnOf(object.PatternAngle);
        // The tile repeats from the object's own corner whatever part is made.
        const QPoint shift(box.left - object.Bounds.left, box.top - object.Bounds.top);
        kit::KitBitmap& img = image->KitHandle;
        for (int i = 0; i < height; ++i) {
            const auto& runs = inside.row(i);
            uint8_t* bits = m.row(i);
            // The leftmost pixel is the highest bit: j = 10 clears 0x20 in byte 1.
            for (size_t r = 0; r + 1 < runs.size(); r += 2)
                for (int j = runs[r]; j < runs[r + 1]; ++j)
                    bits[j >> 3] &= uint8_t(~(0x80 >> (j & 7)));
            uint8_t* out = img.row(i);
            // Pixels outside the runs stay black, and so does the whole image if the tile could
            // not be prepared.
            std::memset(out, 0, size_t(3 * width));
            if (tiled)
                patternRow(out, runs, i, tile, object, c, s, shift);
        }
    }
    object.PatternMask = std::move(mask);
    object.PatternImage = std::move(image);
}

// The widest possible limit leaves the object's full pattern area.
void BuildObjectMask(TVecData& object)
{
    BuildObjectMask(object, TileRect { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX });
}

// True when the pictures exist and cover the visible part; false when none of the object is
// visible.
bool EnsureObjectMask(const TVecData& object, const TileRect& visible)
{
    const TileRect area = PatternArea(object);
    const TileRect need = intersected(area, visible);
    if (pixelsOf(need) == 0)
        return false;
    if (!object.PatternTile)
        return object.PatternImage && object.PatternMask;
    // An area of 1000 x 1000 is made whole, so scrolling needs no rebuild; 3000 x 2000 exceeds the
    // limit of 4194304 and only the visible part is made.
    if (!PatternPicturesCurrent(object) || !covers(object.PatternBox, need))
        BuildObjectMask(object, pixelsOf(area) <= WholeCachePixels ? area : need);
    return object.PatternImage && object.PatternMask && covers(object.PatternBox, need);
}

uint32_t PatternMeanColour(const TVecData& object)
{
    if (!object.PatternTile || !HasPixels(*object.PatternTile))
        return 0;
    const kit::KitBitmap& tile = object.PatternTile->KitHandle;
    // A few thousand pixels spread over the tile tell its colour.
    const int stepX = std::max(1, tile.width / 64), stepY = std::max(1, tile.height / 64);
    uint64_t sum[3] = {};
    uint64_t n = 0;
    for (int y = 0; y < tile.height; y += stepY) {
        const uint8_t* row = tile.row(y);
        for (int x = 0; x < tile.width; x += stepX, ++n)
            for (int k = 0; k < 3; ++k)
                sum[k] += row[3 * x + k];
    }
    const auto mean = [n](uint64_t v) { return uint32_t(v / n); };
    // The tile stores blue first, while the result has red in its low byte: means of blue 10,
    // green 20 and red 30 give 0x0A141E.
    return mean(sum[2]) | mean(sum[1]) << 8 | mean(sum[0]) << 16;
}

QImage MaskedPatternImage(const TVecData& object)
{
    if (!object.PatternImage || !object.PatternMask || !HasPixels(*object.PatternImage)
        || !HasPixels(*object.PatternMask))
        return {};
    const kit::KitBitmap& img = object.PatternImage->KitHandle;
    const kit::KitBitmap& m = object.PatternMask->KitHandle;
    // Also turns away the 1 x 1 mask that stands beside an image without matching size.
    if (m.width != img.width || m.height != img.height)
        return {};
    QImage out(img.width, img.height, QImage::Format_ARGB32);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* in = img.row(y);
        const uint8_t* bits = m.row(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < img.width; ++x) {
            const bool outside = (bits[x >> 3] >> (7 - (x & 7))) & 1;
            o[x] = outside ? 0u : qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
        }
    }
    return out;
}

// Uses the mask for the shape and the pattern image just for its size. Inside pixels take the
// colour with its alpha, outside ones are fully transparent.
QImage PatternCoverage(const TVecData& object, const QColor& color)
{
    if (!object.PatternImage || !object.PatternMask || !HasPixels(*object.PatternImage)
        || !HasPixels(*object.PatternMask))
        return {};
    const kit::KitBitmap& m = object.PatternMask->KitHandle;
    if (m.width != object.PatternImage->KitHandle.width || m.height != object.PatternImage->KitHandle.height)
        return {};
    QImage out(m.width, m.height, QImage::Format_ARGB32);
    const QRgb inside = color.rgba();
    for (int y = 0; y < m.height; ++y) {
        const uint8_t* bits = m.row(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < m.width; ++x)
            o[x] = (bits[x >> 3] >> (7 - (x & 7))) & 1 ? 0u : inside;
    }
    return out;
}

// Clears the flag on each object whatever its layer or kind; the list must hold no null entry.
void ResumePatterns(TVecList& list)
{
    for (const auto& object : list)
        object->PatternSuspended = 0;
}
