/*
 * Warps the picture under a grid of cells: each cell's initial rectangle is copied out of the
 * image and laid back into the quadrilateral its corners have since been moved to. Cells keep
 * initial corners, and the map Vertices gives each one its current position, so moving one entry
 * moves the corner for the cells that share it. Run takes the captures first, asks for the undo
 * step, then pulls cell by cell. The overlay is drawn from the same map.
 */
#include "repeat/Lattice.h"

#include "imaging/PlaneVertex.h"
#include "imaging/UnionBitmap.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

QPoint latticeScreenPoint(const QPoint& p, float s, int ox, int oy)
{
    return QPoint(int(ox + p.x() * s), int(oy + p.y() * s));
}

// Bits run from the high end of each byte: x = 10 reads byte 1 with mask 0x20.
bool latticeBitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

} // namespace

void TLattice::Init(QPoint lt, QPoint rt, QPoint rb, QPoint lb)
{
    Clear();
    for (const QPoint& p : { lt, rt, rb, lb })
        Vertices[p] = p;
    Bounds = QRect(lt, rb);
    Cells.push_back(Tetragon { { lt, rt, rb, lb } });
}

void TLattice::Clear()
{
    Vertices.clear();
    Cells.clear();
}

void TLattice::ResetVertices()
{
    // Entries are overwritten by key, so moved corners return to their initial place while the
    // cells stay.
    for (const Tetragon& cell : Cells)
        for (const QPoint& p : cell.Corners)
            Vertices[p] = p;
}

bool TLattice::VertexNear(const QPoint& p, int reach, QPoint& initial) const
{
    // Starting one past reach makes "nothing found" fail the final test. With equal distances the
    // first vertex in map order wins, and initial is left untouched on false.
    int best = reach + 1;
    for (const auto& [from, now] : Vertices) {
        const int d = std::max(std::abs(now.x() - p.x()), std::abs(now.y() - p.y()));
        if (d < best) {
            best = d;
            initial = from;
        }
    }
    return best <= reach;
}

TEdgeSet TLattice::PaintEdges(float s, int ox, int oy) const
{
    TEdgeSet edges;
    for (const Tetragon& cell : Cells) {
        QPoint p[4];
        for (int i = 0; i < 4; ++i) {
            const auto found = Vertices.find(cell.Corners[i]);
            p[i] = latticeScreenPoint(found == Vertices.end() ? QPoint() : found->second, s, ox, oy);
        }
        // Top and bottom run left to right, left and right run downwards, so an edge shared by two
        // neighbours gives the same pair and the set keeps it once. Drawn twice, the inverting pen
        // would wipe it out.
        edges.insert({ p[0], p[1] });
        edges.insert({ p[1], p[2] });
        edges.insert({ p[3], p[2] });
        edges.insert({ p[0], p[3] });
    }
    return edges;
}

void TLattice::Paint(QPainter& painter, float s, int ox, int oy) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 0));
    for (const auto& [a, b] : PaintEdges(s, ox, oy))
        painter.drawLine(a, b);
    painter.restore();
}

std::vector<std::unique_ptr<TUnionBitmap>> TLattice::CaptureRectArea(TUnionBitmap& image, TMessageCode& code) const
{
    code = NoError;
    std::vector<std::unique_ptr<TUnionBitmap>> out;
    std::array<RGBQUAD, 256> quads {};
    const bool eight = image.BitsPerPixel == 8;
    if (eight)
        image.GetPalette(0, 256, quads.data());
    for (const Tetragon& cell : Cells) {
        const QPoint c0 = cell.Corners[0];
        // The far corners are exclusive: from x = 10 to x = 60 the capture holds the 50 columns 10
        // to 59. The initial corners must form an upright rectangle, because the height comes from
        // corner 2 here and from corner 3 in pull_image_repro.
        const int32_t w = cell.Corners[1].x() - c0.x(), h = cell.Corners[2].y() - c0.y();
        auto capture = std::make_unique<TUnionBitmap>();
        if (w < 1 || h < 1 || !capture->Create(w, h, eight ? quads.data() : nullptr, eight ? 8 : 24)) {
            code = ErrNoMemory;
            return out;
        }
        capture->CopyRect(0, 0, w, h, image, c0.x(), c0.y(), gdi::SRCCOPY);
        out.push_back(std::move(capture));
    }
    return out;
}

// Line through p and q as a*x + b*y + c = 0, with its length in l, so |a*x + b*y + c| / l is a
// point's distance. For p (0, 0) and q (10, 0) the point (3, 4) gives 40 / 10 = 4. Coinciding
// points get l = 1 to avoid a division by zero.
void TLattice::EdgeLine(QPoint p, QPoint q, int index, double a[], double b[], double l[], double c[])
{
    a[index] = double(q.y() - p.y());
    b[index] = double(p.x() - q.x());
    c[index] = double(int64_t(q.x()) * p.y() - int64_t(p.x()) * q.y());
    l[index] = std::sqrt(a[index] * a[index] + b[index] * b[index]);
    if (l[index] == 0) {
        l[index] = 1;
        c[index] = double(q.x());
    }
}

// Works backwards from the target: a pixel inside the current quadrilateral looks up its source
// pixel from its distances to the four sides, so the result has no holes however far the cell is
// stretched.
TMessageCode TLattice::pull_image_repro(const TLatticeTarget& target, TUnionBitmap& capture, const Tetragon& cell)
{
    TUnionBitmap& image = *target.Image;
    const QPoint* c = cell.Corners;
    QPoint m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = Current(c[i]);
    TPlaneVertex quad;
    quad.MakeMask(m[0], m[1], m[2], m[3]);
    const int n = image.BitsPerPixel / 8;
    const int32_t W = c[1].x() - c[0].x(), H = c[3].y() - c[0].y();
    if (W < 1 || H < 1)
        return NoError;
    // The capture read once into rows of its own.
    std::vector<uint8_t> source(size_t(W) * size_t(H) * size_t(n));
    if (!capture.BeginLineAccess())
        return ErrNoMemory;
    // Only W * n bytes of a line are kept, without padding, so source pixel (u, v) starts at (v *
    // W + u) * n.
    for (int32_t v = 0; v < H; ++v)
        std::memcpy(source.data() + size_t(v) * size_t(W) * n, capture.ReadLine(v), size_t(W) * n);
    capture.EndLineAccess();
    if (!image.BeginLineAccess())
        return ErrNoMemory;
    TUnionBitmap* maskArea = target.MaskArea;
    if (maskArea && !maskArea->BeginLineAccess()) {
        image.EndLineAccess();
        return ErrNoMemory;
    }
    double A[4], B[4], L[4], C[4];
    // The sides are stored as 0 top, 1 bottom, 2 left, 3 right; distance() relies on this order.
    EdgeLine(m[1], m[0], 0, A, B, L, C);
    EdgeLine(m[3], m[2], 1, A, B, L, C);
    EdgeLine(m[0], m[3], 2, A, B, L, C);
    EdgeLine(m[2], m[1], 3, A, B, L, C);
    const bool protect = target.Protected && n == 1;
    const bool mask8 = maskArea && maskArea->BitsPerPixel == 8;
    const int32_t x0 = std::max(quad.Left, 0), x1 = std::min(quad.Right, image.Width);
    for (int32_t y = std::max(quad.Top, 0); y < std::min(quad.Bottom, image.Height); ++y) {
        uint8_t* row = image.ReadLine(y);
        const uint8_t* masked = maskArea ? maskArea->ReadLine(y) : nullptr;
        for (int32_t x = x0; x < x1; ++x) {
            if (masked && (mask8 ? masked[x] != 0 : latticeBitSet(masked, x)))
                continue;
            // The flag looked up belongs to the entry now in the target pixel, not to the source
            // entry about to be laid there.
            if (protect && target.Protected[row[x]])
                continue;
            if (!quad.PtInPolygon(x, y))
                continue;
            const auto distance = [&](int i) { return std::fabs(A[i] * x + B[i] * y + C[i]) / L[i]; };
            const double dT = distance(0);
            double dB = distance(1);
            const double dL = distance(2);
            double dR = distance(3);
            // Where both opposite distances are zero the ratio would be 0 / 0; a divisor of 1
            // picks the first column or row.
            if (dL == 0 && dR == 0)
                dR = 1;
            if (dT == 0 && dB == 0)
                dB = 1;
            // With W = 100, 30 from the left side and 10 from the right give column 75. On the
            // right side itself the ratio yields 100, which the clamp holds to 99.
            const int32_t u = std::clamp(int32_t(W * dL / (dL + dR)), 0, W - 1);
            const int32_t v = std::clamp(int32_t(H * dT / (dT + dB)), 0, H - 1);
            std::memcpy(row + size_t(x) * n, source.data() + (size_t(v) * size_t(W) + size_t(u)) * n, size_t(n));
        }
        if (x1 > x0)
            image.WriteLineSpan(y, x0, x1 - x0);
    }
    if (maskArea)
        maskArea->EndLineAccess();
    image.EndLineAccess();
    return NoError;
}

TMessageCode TLattice::Run(const TLatticeTarget& target)
{
    TMessageCode code = NoError;
    // Captures come before any pull because the pulls write into the same image: a cell stretched
    // over its neighbour would otherwise change what the neighbour is made from.
    std::vector<std::unique_ptr<TUnionBitmap>> captures = CaptureRectArea(*target.Image, code);
    // The cells captured before a failure are pulled all the same.
    if (code != NoError && target.Failed)
        target.Failed(code, "TLattice::CaptureRectArea");
    if (target.SaveUndo && !target.SaveUndo(Bounds))
        return NoError;
    // Captures are made in cell order and stop at the first failure, so index i names the same
    // cell in both lists. A failed pull leaves the cells before it already pulled.
    for (size_t i = 0; i < captures.size() && i < Cells.size(); ++i) {
        if (const TMessageCode pulled = pull_image_repro(target, *captures[i], Cells[i])) {
            if (target.Failed)
                target.Failed(pulled, "TLattice::pull_image_repro");
            return pulled;
        }
        captures[i].reset();
    }
    return code;
}
