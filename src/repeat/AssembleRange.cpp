/*
 * Lifts a piece out of a bitmap's work rectangle, scales and turns it, erases the place it came
 * from and pastes it so that one pair of points falls on another. AssembleGeometry derives scale,
 * angle, offset and bounds from the four points, and the later steps take their positions from
 * that result. The turned piece is first built in a separate window in memory, because erasing
 * destroys the pixels it is sampled from. Undo is saved between the two, over the old and the new
 * place together. A layer mask, when given, is read, set and cleared along with the image: a set
 * value means that the layer is empty there.
 */
#include "repeat/AssembleRange.h"

#include "foundation/StatusProgress.h"
#include "imaging/Rotation.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A step's rows on the status bar: the maximum at the start, the rows done.
void rowsStart(TStatusProgress* progress, int32_t rows)
{
    // Progress is optional: without a bar the steps run the same, only unreported.
    if (progress)
        progress->SetMax(rows);
}

void rowsDone(TStatusProgress* progress, int32_t rows)
{
    if (progress)
        progress->SetPosition(rows);
}

bool assembleBit(const uint8_t* row, int32_t x)
{
    // The leftmost pixel is the top bit of its byte: x = 10 tests 0x20 in byte 1.
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// The moved piece: n bytes a pixel, and 0 inside / 255 outside a byte.
struct PieceWindow {
    int32_t Width = 0, Height = 0;
    int Bytes = 1;
    // Must stay 0 wherever Mask is 255: pastePiece ORs these bytes into the picture, so a leftover
    // value would alter pixels beside the piece.
    std::vector<uint8_t> Image;
    std::vector<uint8_t> Mask;
};

double segmentLength(QPoint a, QPoint b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

// Works backwards: each window pixel is turned back to find the source pixel it shows, so an
// enlarged piece gets no holes. The image itself is only read.
bool makeWindow(const TAssembleInput& in, const TAssembleGeometry& g, PieceWindow& w)
{
    TUnionBitmap& image = *in.Image;
    w.Width = g.Width();
    w.Height = g.Height();
    w.Bytes = image.BitsPerPixel / 8;
    // The buffers are all allocated before line access begins, so a failed allocation, which
    // AssembleRange catches, leaves no access open.
    w.Image.assign(size_t(w.Width) * size_t(w.Height) * size_t(w.Bytes), 0);
    w.Mask.assign(size_t(w.Width) * size_t(w.Height), 255);
    const TileRect& r = in.WorkRect;
    const int32_t rectWidth = r.width(), rectHeight = r.height();
    // The work rectangle read once.
    std::vector<uint8_t> source(size_t(rectWidth) * size_t(rectHeight) * size_t(w.Bytes));
    std::vector<uint8_t> inside(size_t(rectWidth) * size_t(rectHeight), 0);
    if (!image.BeginLineAccess())
        return false;
    if (in.LayerMask && !in.LayerMask->BeginLineAccess()) {
        image.EndLineAccess();
        return false;
    }
    const bool mask8 = in.LayerMask && in.LayerMask->BitsPerPixel == 8;
    for (int32_t j = 0; j < rectHeight; ++j) {
        const int32_t y = r.top + j;
        if (y < 0 || y >= image.Height)
            continue;
        const uint8_t* row = image.ReadLine(y);
        const uint8_t* mrow = in.LayerMask ? in.LayerMask->ReadLine(y) : nullptr;
        for (int32_t k = 0; k < rectWidth; ++k) {
            const int32_t x = r.left + k;
            const size_t at = size_t(j) * size_t(rectWidth) + size_t(k);
            // AreaInside holds one entry for each pixel of the work rectangle, row by row, so it
            // shares its index with source and inside.
            if (x < 0 || x >= image.Width || !in.AreaInside[at])
                continue;
            // Where the layer is empty nothing travels: the pixel stays outside the piece, and
            // what lies at its new place is kept.
            if (mrow && (mask8 ? mrow[x] != 0 : assembleBit(mrow, x)))
                continue;
            inside[at] = 1;
            std::memcpy(source.data() + at * w.Bytes, row + size_t(x) * w.Bytes, size_t(w.Bytes));
        }
    }
    if (in.LayerMask)
        in.LayerMask->EndLineAccess();
    image.EndLineAccess();

    VQRotation back;
    // The inverse of the move in AssembleGeometry: take off the offset, then turn by the opposite
    // angle. The result is measured from the piece's centre, hence the half sizes added below.
    back.Translate(-g.PieceOffset.x(), -g.PieceOffset.y());
    back.Rotate(-g.Angle);
    const int32_t sw = g.ScaledSize.x(), sh = g.ScaledSize.y();
    rowsStart(in.Progress, w.Height);
    for (int32_t y = 0; y < w.Height; ++y) {
        rowsDone(in.Progress, y);
        // Window pixels above or left of the image stay marked outside; pastePiece clips the right
        // and bottom edges.
        if (g.MinY + y < 0)
            continue;
        for (int32_t x = 0; x < w.Width; ++x) {
            if (g.MinX + x < 0)
                continue;
            // Sampled at the pixel's centre: its corner would fall on the
            // neighbouring piece pixel once the piece is turned.
            long double fx = 0, fy = 0;
            back.TransformPoint(fx, fy, g.MinX + x + 0.5L, g.MinY + y + 0.5L);
            // Floor, not a cast: with sw = 20, fx = -10.4 gives -0.4, which must become -1 and be
            // rejected, while a cast would make it column 0.
            const int64_t rr = int64_t(std::floor(fy + sh / 2)), cc = int64_t(std::floor(fx + sw / 2));
            if (rr < 0 || rr >= sh || cc < 0 || cc >= sw)
                continue;
            // Dividing by the scale leads back to the unscaled rectangle: at scale 2, scaled row 7
            // comes from source row 3. The clamp keeps a rounded quotient within the buffer.
            const int32_t row = std::min(int32_t(double(rr) / g.PieceScale), rectHeight - 1);
            const int32_t col = std::min(int32_t(double(cc) / g.PieceScale), rectWidth - 1);
            const size_t at = size_t(row) * size_t(rectWidth) + size_t(col);
            if (!inside[at])
                continue;
            const size_t to = size_t(y) * size_t(w.Width) + size_t(x);
            std::memcpy(w.Image.data() + to * w.Bytes, source.data() + at * w.Bytes, size_t(w.Bytes));
            w.Mask[to] = 0;
        }
    }
    return true;
}

// Gives the area the background colour and marks it empty in the layer mask. It returns false only
// before the first byte is written, so after a failure the picture is unchanged.
bool eraseWorkArea(const TAssembleInput& in)
{
    TUnionBitmap& image = *in.Image;
    const TileRect& r = in.WorkRect;
    const int n = image.BitsPerPixel / 8;
    if ((AssembleEraseFails && AssembleEraseFails()) || !image.BeginLineAccess())
        return false;
    if (in.LayerMask && !in.LayerMask->BeginLineAccess()) {
        image.EndLineAccess();
        return false;
    }
    const bool mask8 = in.LayerMask && in.LayerMask->BitsPerPixel == 8;
    // The highest of the three colour bytes is stored first: 0x102030 is written as 10, 20, 30. An
    // 8-bit image takes just the lowest byte.
    const uint8_t bgr[3] = { uint8_t(in.Background >> 16), uint8_t(in.Background >> 8), uint8_t(in.Background) };
    // Clipping to the image before the loop also keeps the AreaInside index, which counts from the
    // rectangle's own left edge, in range.
    const int32_t x0 = std::max(r.left, 0), x1 = std::min(r.right, image.Width);
    rowsStart(in.Progress, r.height());
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, image.Height); ++y) {
        rowsDone(in.Progress, y - r.top);
        uint8_t* row = image.ReadLine(y);
        uint8_t* mrow = in.LayerMask ? in.LayerMask->ReadLine(y) : nullptr;
        for (int32_t x = x0; x < x1; ++x) {
            if (!in.AreaInside[size_t(y - r.top) * size_t(r.width()) + size_t(x - r.left)])
                continue;
            if (n == 1)
                row[x] = uint8_t(in.Background);
            else
                std::memcpy(row + size_t(x) * 3, bgr, 3);
            if (mrow && mask8)
                mrow[x] = 255;
            else if (mrow)
                mrow[x >> 3] = uint8_t(mrow[x >> 3] | (0x80 >> (x & 7)));
        }
        // A rectangle wholly beside the image leaves no columns, and then no span is written.
        if (x1 > x0) {
            image.WriteLineSpan(y, x0, x1 - x0);
            if (mrow)
                in.LayerMask->WriteLineSpan(y, x0, x1 - x0);
        }
    }
    if (in.LayerMask)
        in.LayerMask->EndLineAccess();
    image.EndLineAccess();
    return true;
}

// The piece at (MinX, MinY): the window mask ANDed in, the window image
// ORed in; the layer mask ANDed with the window mask.
void pastePiece(const TAssembleInput& in, const TAssembleGeometry& g, const PieceWindow& w)
{
    TUnionBitmap& image = *in.Image;
    const int n = w.Bytes;
    if (!image.BeginLineAccess())
        return;
    if (in.LayerMask)
        in.LayerMask->BeginLineAccess();
    const bool mask8 = in.LayerMask && in.LayerMask->BitsPerPixel == 8;
    const int32_t x0 = std::max(g.MinX, 0), x1 = std::min(g.MinX + w.Width, image.Width);
    rowsStart(in.Progress, w.Height);
    for (int32_t y = std::max(g.MinY, 0); y < std::min(g.MinY + w.Height, image.Height); ++y) {
        rowsDone(in.Progress, y - g.MinY);
        uint8_t* row = image.ReadLine(y);
        uint8_t* mrow = in.LayerMask ? in.LayerMask->ReadLine(y) : nullptr;
        const size_t base = size_t(y - g.MinY) * size_t(w.Width);
        for (int32_t x = x0; x < x1; ++x) {
            const size_t at = base + size_t(x - g.MinX);
            const uint8_t keep = w.Mask[at];
            // With keep 255 the picture byte survives, as the window holds 0 there; with keep 0 it
            // is cleared and the piece's byte takes its place.
            for (int b = 0; b < n; ++b)
                row[size_t(x) * n + b] = uint8_t((row[size_t(x) * n + b] & keep) | w.Image[at * n + b]);
            if (mrow && mask8)
                mrow[x] &= keep;
            else if (mrow && !keep)
                mrow[x >> 3] = uint8_t(mrow[x >> 3] & ~(0x80 >> (x & 7)));
        }
        if (x1 > x0) {
            image.WriteLineSpan(y, x0, x1 - x0);
            if (mrow)
                in.LayerMask->WriteLineSpan(y, x0, x1 - x0);
        }
    }
    if (in.LayerMask)
        in.LayerMask->EndLineAccess();
    image.EndLineAccess();
}

} // namespace

// When set and returning true, it makes the erase report failure before touching a pixel. Empty by
// default, so it is tested before it is called.
std::function<bool()> AssembleEraseFails;

// Points 0 and 2 form the source segment, 1 and 3 the target: point 0 is carried to point 1, and
// the direction from 2 to 0 becomes that from 3 to 1.
bool AssembleGeometry(const TAssembleInput& in, TAssembleGeometry& g)
{
    const QPoint* p = in.Points;
    const double source = segmentLength(p[0], p[2]), target = segmentLength(p[1], p[3]);
    // The points have whole coordinates, so a length below 1 means that two coincide; no scale or
    // direction could be derived from them.
    if (source < 1 || target < 1)
        return false;
    const double s = target / source;
    const TileRect& r = in.WorkRect;
    const double L = r.left, T = r.top, R = r.right, B = r.bottom;
    g.PieceScale = s;
    // Scaling holds the rectangle's top left corner fixed: with L = 100, R = 200 and s = 1.5 the
    // scaled piece spans 100 to 250 and its centre is 175.
    const double cx = std::trunc(L + (R - L) * s * 0.5), cy = std::trunc(T + (B - T) * s * 0.5);
    g.ScaledCentre = QPoint(int(cx), int(cy));
    g.ScaledSize = QPoint(int((R - L) * s), int((B - T) * s));
    const double sourceAngle = std::atan2(double(p[0].y() - p[2].y()), double(p[0].x() - p[2].x()));
    const double targetAngle = std::atan2(double(p[1].y() - p[3].y()), double(p[1].x() - p[3].x()));
    g.Angle = targetAngle - sourceAngle;
    // The rotation's own sine and cosine, so a quarter turn is exact.
    VQRotation turn;
    turn.Rotate(g.Angle);
    long double cosA = 0, sinA = 0;
    // Turning the vector (1, 0) yields the cosine and the sine as its two coordinates.
    turn.TransformPoint(cosA, sinA, 1, 0);
    const double px = L + s * (p[0].x() - L), py = T + s * (p[0].y() - T);
    // The offset is where the piece's centre lands: the scaled centre moved by the distance from
    // the turned point 0 to point 1. Without scale or turn, a centre at x = 50 and a point going
    // from 10 to 40 give 80.
    g.PieceOffset = QPoint(int(std::trunc(cx - (double(cosA) * (px - cx) - double(sinA) * (py - cy) + cx - p[1].x()))),
        int(std::trunc(cy - (double(sinA) * (px - cx) + double(cosA) * (py - cy) + cy - p[1].y()))));

    const int32_t xr = int32_t(std::trunc(L + (R - L) * s)), yb = int32_t(std::trunc(T + (B - T) * s));
    VQRotation forward;
    forward.Translate(-cx, -cy);
    forward.Rotate(g.Angle);
    const QPoint corners[4] = { { r.left, r.top }, { r.left, yb }, { xr, r.top }, { xr, yb } };
    for (int i = 0; i < 4; ++i) {
        long double x = 0, y = 0;
        forward.TransformPoint(x, y, corners[i].x(), corners[i].y());
        x += g.PieceOffset.x();
        y += g.PieceOffset.y();
        // The first corner sets both bounds, so the others can only widen them.
        if (i == 0) {
            g.MinX = g.MaxX = int32_t(x);
            g.MinY = g.MaxY = int32_t(y);
            continue;
        }
        if (x <= g.MinX)
            g.MinX = int32_t(x);
        else if (x >= g.MaxX)
            g.MaxX = int32_t(x);
        if (y <= g.MinY)
            g.MinY = int32_t(y);
        else if (y >= g.MaxY)
            g.MaxY = int32_t(y);
    }
    return true;
}

TAssembleResult AssembleRange(const TAssembleInput& in, TAssembleGeometry* geometry)
{
    TAssembleGeometry g;
    // A null image or area is reported with the same result as coinciding points.
    if (!in.Image || !in.AreaInside || !AssembleGeometry(in, g))
        return TAssembleResult::PointsTooClose;
    if (geometry)
        *geometry = g;
    // The bar is cleared however the run ends.
    TProgressParts steps(in.Progress, 3);
    steps.Next(1);
    PieceWindow window;
    try {
        if (!makeWindow(in, g, window))
            return TAssembleResult::Failed;
    } catch (const std::bad_alloc&) {
        return TAssembleResult::Failed;
    }
    const TileRect moved { g.MinX, g.MinY, g.MaxX, g.MaxY };
    const TileRect& r = in.WorkRect;
    const TileRect both { std::min(moved.left, r.left), std::min(moved.top, r.top), std::max(moved.right, r.right),
        std::max(moved.bottom, r.bottom) };
    // Saved after the piece is cut and before the first change, so a refusal leaves the picture as
    // it was. Without a callback the run goes on with no undo.
    if (in.SaveUndo && !in.SaveUndo(both))
        return TAssembleResult::NoUndo;
    steps.Next(1);
    if (!eraseWorkArea(in)) {
        // The failed erase changed nothing, so the undo just saved has nothing to restore and is
        // dropped.
        if (in.DropUndo)
            in.DropUndo();
        return TAssembleResult::EraseFailed;
    }
    steps.Next(1);
    pastePiece(in, g, window);
    return TAssembleResult::Done;
}
