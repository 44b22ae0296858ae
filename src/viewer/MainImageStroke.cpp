// Pen segments on the canvas: the outline a footprint sweeps along a segment
// is held as one left and one right x per image row (the pen-edge arrays),
// built from the two end footprints and the two side edges, and rasterised
// as one span per row through PenSpanOut into the span writer OnPenSpan.
// Also the window's own span writers and the canvas's mouse input, which
// paints with the current pen while no tool takes the mouse.
//
// Every conversion of a real to an integer here truncates toward zero.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "foundation/PenCursor.h"
#include "imaging/TakenTiles.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int DrawToolId = 9;
constexpr int Mapping3DToolId = 26;

int32_t trunc32(double value)
{
    return int32_t(value);
}

// A side edge of the outline, from (xa, ya) to (xb, yb).
struct TEdge {
    int32_t xa = 0;
    int32_t ya = 0;
    int32_t xb = 0;
    int32_t yb = 0;
};

} // namespace

// The outline of one segment while it is built.
struct TPenOutline {
    TEdge Left;
    TEdge Right;
    double LeftTargetX = 0;
    double LeftTargetY = 0;
    double RightTargetX = 0;
    double RightTargetY = 0;
    double LeftBest = 0;
    double RightBest = 0;
    int32_t Dx = 0;  // B - T
    int32_t Dy = 0;
};

void TMainImageForm::UpdatePenEdge(TPenOutline& outline, int32_t y, int32_t a, int32_t b, bool tangent)
{
    if (y < 0 || y >= PenEdgeCount)
        return;
    // A tangent outline keeps, per side, the edge point nearest that side's
    // target.
    auto keepNearest = [&](TEdge& edge, double& best, double targetX, double targetY, int32_t x) {
        const double dx = targetX - x, dy = targetY - y;
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            edge = TEdge { x, y, x + outline.Dx, y + outline.Dy };
            best = distance;
        }
    };
    if (a < PenEdgeLeft[y]) {
        if (tangent)
            keepNearest(outline.Left, outline.LeftBest, outline.LeftTargetX, outline.LeftTargetY, a);
        PenEdgeLeft[y] = a;
    }
    if (b > PenEdgeRight[y]) {
        if (tangent)
            keepNearest(outline.Right, outline.RightBest, outline.RightTargetX, outline.RightTargetY, b);
        PenEdgeRight[y] = b;
    }
}

void TMainImageForm::resetPenEdges(int32_t first, int32_t last)
{
    const int32_t width = iMainImage->CurrentBitmap->Width;
    std::fill(PenEdgeLeft + first, PenEdgeLeft + last + 1, width);
    std::fill(PenEdgeRight + first, PenEdgeRight + last + 1, -1);
}

namespace {

// Step 9 of the outline: one side edge into the edge arrays.
void rasteriseEdge(const TEdge& edge, bool left, int32_t* edgeLeft, int32_t* edgeRight, int32_t height)
{
    const int32_t xa = edge.xa, ya = edge.ya, xb = edge.xb, yb = edge.yb;
    if (std::abs(xb - xa) < std::abs(yb - ya)) {
        const double slope = double(xb - xa) / double(yb - ya);
        for (int32_t y = std::max(ya, 0); y <= std::min(yb, height - 1); ++y) {
            const int32_t x = trunc32((y - ya) * slope + xa + 0.5);
            (left ? edgeLeft : edgeRight)[y] = x;
        }
        return;
    }
    if (xa == xb)
        return;
    const bool ordered = xa < xb;
    const int32_t x0 = ordered ? xa : xb, y0 = ordered ? ya : yb;
    const int32_t x1 = ordered ? xb : xa, y1 = ordered ? yb : ya;
    const double slope = double(y1 - y0) / double(x1 - x0);
    for (int32_t x = x0; x <= x1; ++x) {
        const int32_t y = trunc32((x - x0) * slope + y0 + 0.5);
        if (y < 0 || y >= height)
            continue;
        if (left)
            edgeLeft[y] = std::min(edgeLeft[y], x);
        else
            edgeRight[y] = std::max(edgeRight[y], x);
    }
}

// Cuts the segment to the rectangle (both ends kept on the line); false
// when nothing of it lies inside.
bool clipSegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int64_t left, int64_t top, int64_t right,
    int64_t bottom)
{
    double t0 = 0, t1 = 1;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { double(x1 - left), double(right - x1), double(y1 - top), double(bottom - y1) };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const int32_t ax = int32_t(std::lround(x1 + t0 * dx)), ay = int32_t(std::lround(y1 + t0 * dy));
    const int32_t bx = int32_t(std::lround(x1 + t1 * dx)), by = int32_t(std::lround(y1 + t1 * dy));
    x1 = ax, y1 = ay, x2 = bx, y2 = by;
    return true;
}

} // namespace

void TMainImageForm::MirrorSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value)
{
    if (!iMainImage->Reflection || !Reflection) {
        DrawPen(x1, y1, x2, y2, value);
        return;
    }
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0))
        return;
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::max(x2, 0), y2 = std::max(y2, 0);
    QPoint m1 = Hooks::Reflections().MirrorPoint(Reflection, x1, y1);
    QPoint m2 = Hooks::Reflections().MirrorPoint(Reflection, x2, y2);
    const QRect range = Hooks::Reflections().RangeRect(Reflection);
    const int32_t top = range.top(), bottom = range.top() + range.height();
    const int32_t left = range.left(), right = range.left() + range.width();
    if (x1 == x2) {
        if ((m1.x() < 0 && m2.x() < 0) || (m1.y() < 0 && m2.y() < 0))
            return;
        if (m1.y() < 0)
            m1.setY(y1 < y2 ? top : bottom);
        if (m2.y() < 0)
            m2.setY(y1 < y2 ? bottom : top);
    }
    if (y1 == y2) {
        if ((m1.y() < 0 && m2.y() < 0) || (m1.x() < 0 && m2.x() < 0))
            return;
        if (m1.x() < 0)
            m1.setX(x1 < x2 ? left : right);
        if (m2.x() < 0)
            m2.setX(x1 < x2 ? right : left);
    }
    if (x1 != x2 && y1 != y2 && (m1.x() < 0 || m1.y() < 0 || m2.x() < 0 || m2.y() < 0)) {
        // An oblique segment that leaves the working half is drawn up to its
        // edge: a negative end would send the pen across the half.
        const QRect view = Hooks::Reflections().WorkingView(Reflection);
        if (view.isEmpty()
            || !clipSegment(x1, y1, x2, y2, view.x(), view.y(), view.x() + view.width(), view.y() + view.height()))
            return;
        m1 = Hooks::Reflections().MirrorPoint(Reflection, x1, y1);
        m2 = Hooks::Reflections().MirrorPoint(Reflection, x2, y2);
        if (m1.x() < 0 || m1.y() < 0 || m2.x() < 0 || m2.y() < 0)
            return;
    }
    DrawPen(m1.x(), m1.y(), m2.x(), m2.y(), value);
}

void TMainImageForm::DrawPen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || image->Width <= 0 || !AllocPenEdge(image->Height))
        return;
    const int32_t W = image->Width, H = image->Height;
    const bool round = Hooks::PenWindow().PenShape() == 0;
    const int32_t s = std::max(1, Hooks::PenWindow().PenSize());
    const int32_t h = s / 2, g = (s - 1) / 2;
    const double M = s * 0.5;
    // Ends far beyond the image are brought in along the segment, so that
    // the work of a segment stays within a few image sizes.
    const int64_t reach = int64_t(std::max(W, H)) + s + 2;
    if (!clipSegment(x1, y1, x2, y2, -reach, -reach, int64_t(W) + reach, int64_t(H) + reach))
        return;

    // Step 3: the top and bottom ends, their rows clamped into 0 .. H.
    int32_t tx = x2, ty = y2, bx = x1, by = y1;
    if (y1 < y2)
        tx = x1, ty = y1, bx = x2, by = y2;
    ty = std::clamp(ty, 0, H);
    by = std::clamp(by, 0, H);

    // Only the rows this segment can reach are reset (and later read).
    const int64_t lowest = std::min<int64_t>({ ty, y1, y2 }) - s - 2;
    const int64_t highest = std::max<int64_t>({ by, y1, y2 }) + s + 2;
    const int32_t first = int32_t(std::max<int64_t>(0, lowest));
    const int32_t last = int32_t(std::min<int64_t>(H - 1, highest));
    if (first > last)
        return;
    resetPenEdges(first, last);

    // Step 4: the initial side edges.
    TPenOutline outline;
    outline.Dx = bx - tx;
    outline.Dy = by - ty;
    int32_t dL = 0, dR = 0;
    if (!round) {
        if (tx < bx)
            dL = g, dR = -h;
        else
            dL = -h, dR = g;
    }
    outline.Left = TEdge { tx - h, ty + dL, bx - h, by + dL };
    outline.Right = TEdge { tx + g, ty + dR, bx + g, by + dR };

    // Step 5: tangent targets of a round pen on a slanted segment.
    const bool tangent = round && bx != tx && by != ty;
    if (tangent) {
        const double theta = std::fabs(std::atan(double(bx - tx) / double(by - ty)));
        const double c = std::cos(theta), sn = std::sin(theta);
        outline.LeftBest = outline.RightBest = 2.0 * double(H) * double(H);
        if (tx < bx) {
            outline.LeftTargetX = tx - h * c, outline.LeftTargetY = ty + g * sn;
            outline.RightTargetX = tx + g * c, outline.RightTargetY = ty - h * sn;
        } else {
            outline.LeftTargetX = tx - h * c, outline.LeftTargetY = ty - h * sn;
            outline.RightTargetX = tx + g * c, outline.RightTargetY = ty + g * sn;
        }
    }

    // Step 7: the footprints of both ends.
    if (s % 2 == 1) {
        const int32_t k = h;
        UpdatePenEdge(outline, ty, trunc32(tx - M + 1), trunc32(tx + M), tangent);
        UpdatePenEdge(outline, by, trunc32(bx - M + 1), trunc32(bx + M), false);
        for (int32_t i = trunc32(-M); i <= k; ++i) {
            const double o = round ? std::sqrt(std::fabs(M * M - double(i) * i)) : M;
            UpdatePenEdge(outline, ty + i, trunc32(tx - o + 1), trunc32(tx + o), tangent);
            UpdatePenEdge(outline, by + i, trunc32(bx - o + 1), trunc32(bx + o), false);
        }
    } else {
        for (double n = 0.5; n <= M; n += 1.0) {
            const double o = round ? std::sqrt(M * M - n * n) : M;
            const int32_t tl = trunc32(tx - o + 0.5), tr = trunc32(tx + o - 0.5);
            const int32_t bl = trunc32(bx - o + 0.5), br = trunc32(bx + o - 0.5);
            UpdatePenEdge(outline, trunc32(ty - n - 0.5), tl, tr, tangent);
            UpdatePenEdge(outline, trunc32(by - n - 0.5), bl, br, false);
            UpdatePenEdge(outline, trunc32(ty + n), tl, tr, tangent);
            UpdatePenEdge(outline, trunc32(by + n), bl, br, false);
        }
    }

    // Step 8: a footprint reaching above the image: the upper side edge is
    // rebuilt from the ends passed in.
    if (y2 - M < 0 || y1 - M < 0) {
        const double dx = x2 - x1, dy = y2 - y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double r = h;
        const int32_t e = x2 > x1 ? y1 - y2 : y2 - y1;
        TEdge* rebuilt = nullptr;
        if (e == 0) {
            outline.Left = TEdge {};
            rebuilt = &outline.Left;
        } else {
            const double ox = r * std::fabs(dy) / length, oy = r * std::fabs(dx) / length;
            if (e > 0) {
                outline.Left = TEdge { trunc32(x1 - ox), trunc32(y1 - oy), trunc32(x2 - ox), trunc32(y2 - oy) };
                rebuilt = &outline.Left;
            } else {
                outline.Right = TEdge { trunc32(x1 + ox), trunc32(y1 - oy), trunc32(x2 + ox), trunc32(y2 - oy) };
                rebuilt = &outline.Right;
            }
        }
        if (y2 - M < 0)
            *rebuilt = TEdge { rebuilt->xb, rebuilt->yb, rebuilt->xa, rebuilt->ya };
    }

    // Step 9: the side edges.
    rasteriseEdge(outline.Left, true, PenEdgeLeft, PenEdgeRight, H);
    rasteriseEdge(outline.Right, false, PenEdgeLeft, PenEdgeRight, H);

    // Steps 10 to 12: the spans, with the bitmaps open for the whole segment.
    if (!openStrokeAccess()) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Viewer\\MainImage"), QStringLiteral("TMainImageForm::DrawPen"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    const int32_t from = std::max(0, ty - h), to = std::min(H - 1, by + s - h);
    const OwnSpanWriter* own = ownSpanWriter();
    for (int32_t y = from; y <= to; ++y)
        if (PenEdgeRight[y] >= 0 && PenEdgeLeft[y] < W)
            spanOut(PenEdgeLeft[y], y, PenEdgeRight[y] - PenEdgeLeft[y] + 1, value, own);
    closeStrokeAccess();
}

// ---- spans ------------------------------------------------------------------------------------

// Each writer works a span part by part, each part inside one tile of every
// bitmap it touches: the layer's mask and the image (or the view mask for
// the mask pen) taken, captured and marked as a line write of the span
// would take them, the view mask and the composite below only looked at.
struct TMainImageForm::StrokeTiles {
    TTakenTiles Image;
    TTakenTiles LayerMask;
    TTakenTiles Back;
    TTakenTiles ViewMask;
};

// The tiles of each window's open stroke, kept with their tables for the
// window's next stroke (the pens run on the user-interface thread only).
TMainImageForm::StrokeTiles& TMainImageForm::strokeTiles()
{
    static std::unordered_map<const TMainImageForm*, std::unique_ptr<StrokeTiles>> tiles;
    static const TMainImageForm* lastForm = nullptr;
    static StrokeTiles* last = nullptr;
    if (this != lastForm || !last) {
        std::unique_ptr<StrokeTiles>& entry = tiles[this];
        if (!entry)
            entry = std::make_unique<StrokeTiles>();
        lastForm = this;
        last = entry.get();
    }
    return *last;
}

void TMainImageForm::PenSpanOut(int32_t x, int32_t y, int32_t length, uint32_t value)
{
    spanOut(x, y, length, value, ownSpanWriter());
}

void TMainImageForm::spanOut(int32_t x, int32_t y, int32_t length, uint32_t value, const OwnSpanWriter* own)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || y < 0 || y >= image->Height)
        return;
    if (x < 0) {
        length += x;
        x = 0;
    }
    length = std::min(length, image->Width - x);
    if (iMainImage->Reflection && Reflection) {
        const QRect range = Hooks::Reflections().RangeRect(Reflection);
        if (y < range.top() || y >= range.top() + range.height())
            return;
        const int32_t left = std::max(x, range.left());
        const int32_t right = std::min(x + length, range.left() + range.width());
        x = left;
        length = right - left;
    }
    if (length <= 0)
        return;
    // The image's tiles under the span are captured even by the mask pen,
    // whose writers leave the image alone.
    if (image->UndoManager && !(own && own->WritesImage))
        image->UndoManager->CaptureSpan(x, y, length);
    if (own)
        (this->*own->Writer)(x, y, length, value);
    else if (OnPenSpan)
        OnPenSpan(x, y, length, value);
}

const TMainImageForm::OwnSpanWriter* TMainImageForm::ownSpanWriter() const
{
    const OwnSpanWriter* own = OnPenSpan.target<OwnSpanWriter>();
    return own && own->Form == this ? own : nullptr;
}

bool TMainImageForm::openStrokeAccess()
{
    stroke_ = StrokeAccess {};
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    // The window's own writers work in the tiles; any other writer is handed
    // the line access of every bitmap the stroke writes or looks at.
    const bool lines = !ownSpanWriter();
    auto open = [this, lines](TUnionBitmap* bitmap, TUnionBitmap*& slot) {
        if (lines ? !bitmap->BeginLineAccess() : bitmap->Tiles[0].empty() || bitmap->GetBytesPerLine() <= 0) {
            closeStrokeAccess();
            return false;
        }
        slot = bitmap;
        return true;
    };
    stroke_.Lines = lines;
    if (!image || !open(image, stroke_.Image))
        return false;
    const int selectMode = Hooks::PenWindow().ColorSelectMode();
    if (TUnionBitmap* layerMask = iMainImage->CurrentMask) {
        if (!open(layerMask, stroke_.LayerMask))
            return false;
        TUnionBitmap* back = iMainImage->BackBitmap.get();
        if (back && (Protect || selectMode == 2) && !open(back, stroke_.Back))
            return false;
    }
    if (TUnionBitmap* viewMask = iMainImage->Mask.get(); viewMask && !open(viewMask, stroke_.ViewMask))
        return false;

    StrokeTiles& tiles = strokeTiles();
    stroke_.Tiles = &tiles;
    // A bitmap off the image's tile grid is left out of the writes.
    auto onGrid = [image](TUnionBitmap* b) {
        return b && b->Width == image->Width && b->Height == image->Height && b->TileSize == image->TileSize ? b
                                                                                                              : nullptr;
    };
    tiles.Image.Reset(image);
    tiles.LayerMask.Reset(onGrid(stroke_.LayerMask));
    tiles.Back.Reset(onGrid(stroke_.Back));
    tiles.ViewMask.Reset(onGrid(stroke_.ViewMask));

    const bool eightBit = image->BitsPerPixel == 8;
    const bool protect = Protect && eightBit && Palette;
    const bool select = selectMode == 2;
    protected_.fill(false);
    selected_.fill(false);
    for (int i = 0; protect && i < 256; ++i)
        protected_[size_t(i)] = Palette->GetColorData(i).GetProtect();
    for (int i = 0; select && i < 256; ++i)
        selected_[size_t(i)] = Hooks::PenWindow().SelectorNumber(i) != 255;
    return true;
}

bool TMainImageForm::BeginPenSpans()
{
    return iMainImage && iMainImage->CurrentBitmap && openStrokeAccess();
}

void TMainImageForm::EndPenSpans()
{
    closeStrokeAccess();
}

void TMainImageForm::closeStrokeAccess()
{
    for (TUnionBitmap* bitmap : { stroke_.ViewMask, stroke_.Back, stroke_.LayerMask, stroke_.Image })
        if (bitmap && stroke_.Lines)
            bitmap->EndLineAccess();
    stroke_ = StrokeAccess {};
    StrokeTiles& tiles = strokeTiles();
    for (TTakenTiles* t : { &tiles.Image, &tiles.LayerMask, &tiles.Back, &tiles.ViewMask })
        t->Reset(nullptr);
}

namespace {

bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

void setBits(uint8_t* row, int32_t x, int32_t length, bool set)
{
    int32_t i = x;
    const int32_t end = x + length;
    for (; i < end && (i & 7); ++i)
        row[i >> 3] = set ? uint8_t(row[i >> 3] | (0x80 >> (i & 7))) : uint8_t(row[i >> 3] & ~(0x80 >> (i & 7)));
    if (end - i >= 8) {
        std::memset(row + (i >> 3), set ? 0xFF : 0x00, size_t((end - i) >> 3));
        i += (end - i) & ~7;
    }
    for (; i < end; ++i)
        row[i >> 3] = set ? uint8_t(row[i >> 3] | (0x80 >> (i & 7))) : uint8_t(row[i >> 3] & ~(0x80 >> (i & 7)));
}

// The span (x, length) of row y tile by tile: write(row, from, count) for
// each piece a tile holds, `from` counted in that tile's row.
template <typename Write>
void eachTileRun(TTakenTiles& tiles, int32_t x, int32_t y, int32_t length, Write write)
{
    for (int32_t at = x, last = x + length - 1; at <= last;) {
        int32_t left = 0, right = 0;
        uint8_t* row = tiles.RowToWrite(at, y, left, right);
        const int32_t end = std::min(right - 1, last);
        if (row)
            write(row, at - left, end - at + 1);
        at = end + 1;
    }
}

} // namespace

// A writer called without DrawPen around it opens what it needs itself.
class TMainImageForm::SpanAccess {
public:
    explicit SpanAccess(TMainImageForm& form) : form_(form)
    {
        if (!form.stroke_.Tiles)
            opened_ = form.openStrokeAccess();
    }
    ~SpanAccess()
    {
        if (opened_)
            form_.closeStrokeAccess();
    }
    bool ready() const { return form_.stroke_.Tiles != nullptr; }

private:
    TMainImageForm& form_;
    bool opened_ = false;
};

void TMainImageForm::writeColor8(int32_t x, int32_t y, int32_t length, uint32_t value, bool selectedOnly)
{
    SpanAccess access(*this);
    if (!access.ready())
        return;
    StrokeTiles& t = *stroke_.Tiles;
    const bool masked = MaskArea && t.ViewMask;
    const bool fromBack = (Protect || selectedOnly) && t.Back;
    const bool tests = masked || Protect || selectedOnly;
    const uint8_t index = uint8_t(value);
    for (int32_t at = x, last = x + length - 1; at <= last;) {
        int32_t left = 0, right = 0;
        uint8_t* layerMask = t.LayerMask ? t.LayerMask.RowToWrite(at, y, left, right) : nullptr;
        uint8_t* row = t.Image.RowToWrite(at, y, left, right);
        const uint8_t* viewMask = masked ? t.ViewMask.RowToRead(at, y, left, right) : nullptr;
        const uint8_t* back = fromBack ? t.Back.RowToRead(at, y, left, right) : nullptr;
        const int32_t end = std::min(right - 1, last);
        const int32_t from = at - left, to = end - left;
        at = end + 1;
        if (!row || (t.LayerMask && !layerMask) || (masked && !viewMask) || (fromBack && !back))
            continue;
        if (!tests) {
            std::memset(row + from, index, size_t(to - from + 1));
            if (layerMask)
                std::memset(layerMask + from, 0, size_t(to - from + 1));
            continue;
        }
        const uint8_t* present = back ? back : row;
        for (int32_t i = from; i <= to; ++i) {
            if (viewMask && viewMask[i] != 0)
                continue;
            if (Protect && protected_[present[i]])
                continue;
            if (selectedOnly && !selected_[present[i]])
                continue;
            row[i] = index;
            if (layerMask)
                layerMask[i] = 0;
        }
    }
}

void TMainImageForm::SetHLine8(int32_t x, int32_t y, int32_t length, uint32_t value)
{
    writeColor8(x, y, length, value, false);
}

void TMainImageForm::SetHLine8Select(int32_t x, int32_t y, int32_t length, uint32_t value)
{
    writeColor8(x, y, length, value, true);
}

void TMainImageForm::SetHLine24(int32_t x, int32_t y, int32_t length, uint32_t value)
{
    SpanAccess access(*this);
    if (!access.ready())
        return;
    StrokeTiles& t = *stroke_.Tiles;
    const bool masked = MaskArea && t.ViewMask;
    const uint8_t red = uint8_t(value), green = uint8_t(value >> 8), blue = uint8_t(value >> 16);
    for (int32_t at = x, last = x + length - 1; at <= last;) {
        int32_t left = 0, right = 0;
        uint8_t* layerMask = t.LayerMask ? t.LayerMask.RowToWrite(at, y, left, right) : nullptr;
        uint8_t* row = t.Image.RowToWrite(at, y, left, right);
        const uint8_t* viewMask = masked ? t.ViewMask.RowToRead(at, y, left, right) : nullptr;
        const int32_t end = std::min(right - 1, last);
        const int32_t from = at - left, to = end - left;
        at = end + 1;
        if (!row || (t.LayerMask && !layerMask) || (masked && !viewMask))
            continue;
        if (!viewMask && layerMask)
            setBits(layerMask, from, to - from + 1, false);
        for (int32_t i = from; i <= to; ++i) {
            if (viewMask && bitSet(viewMask, i))
                continue;
            uint8_t* pixel = row + size_t(i) * 3;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
            if (viewMask && layerMask)
                setBits(layerMask, i, 1, false);
        }
    }
}

void TMainImageForm::SetHLineMask8(int32_t x, int32_t y, int32_t length, uint32_t)
{
    SpanAccess access(*this);
    if (!access.ready() || !stroke_.Tiles->ViewMask)
        return;
    eachTileRun(stroke_.Tiles->ViewMask, x, y, length, [this](uint8_t* row, int32_t from, int32_t count) {
        std::memset(row + from, PenMaskValue, size_t(count));
    });
}

void TMainImageForm::SetHLineMask1(int32_t x, int32_t y, int32_t length, uint32_t)
{
    writeViewMaskBits(x, y, length, true);
}

void TMainImageForm::ClearHLineMask1(int32_t x, int32_t y, int32_t length, uint32_t)
{
    writeViewMaskBits(x, y, length, false);
}

void TMainImageForm::writeViewMaskBits(int32_t x, int32_t y, int32_t length, bool set)
{
    SpanAccess access(*this);
    if (!access.ready() || !stroke_.Tiles->ViewMask)
        return;
    eachTileRun(stroke_.Tiles->ViewMask, x, y, length,
        [set](uint8_t* row, int32_t from, int32_t count) { setBits(row, from, count, set); });
}

void TMainImageForm::UpdatePenOptions()
{
    TPenWindowHook& pen = Hooks::PenWindow();
    const TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    const bool eightBit = image && image->BitsPerPixel == 8;
    pen.SetColorSelectEnabled(eightBit);
    const int tool = Hooks::ToolPalette().ActiveToolId();
    const bool maskPen = pen.PenKind() == TPenWindowHook::Mask;
    auto install = [this](SpanWriter writer) {
        const bool writesImage = writer == &TMainImageForm::SetHLine8 || writer == &TMainImageForm::SetHLine8Select
            || writer == &TMainImageForm::SetHLine24;
        OnPenSpan = OwnSpanWriter { this, writer, writesImage };
    };
    if (tool != 0 && tool != DrawToolId && tool != Mapping3DToolId)
        return;
    if (maskPen) {
        if (eightBit) {
            install(&TMainImageForm::SetHLineMask8);
            PenMaskValue = pen.MaskDelete() ? 0 : 15;
        } else if (pen.MaskDelete()) {
            install(&TMainImageForm::ClearHLineMask1);
            PenMaskValue = 0;
        } else {
            install(&TMainImageForm::SetHLineMask1);
            PenMaskValue = 128;
        }
        return;
    }
    if (tool != 0) {
        install(eightBit ? &TMainImageForm::SetHLine8 : &TMainImageForm::SetHLine24);
        return;
    }
    if (eightBit) {
        // The water pen mixes colours, which a palette design cannot hold.
        if (pen.PenKind() == TPenWindowHook::Water)
            pen.SelectNormalPen();
        pen.SetWaterEnabled(false);
        install(pen.ColorSelectMode() == 2 ? &TMainImageForm::SetHLine8Select : &TMainImageForm::SetHLine8);
    } else {
        pen.SetWaterEnabled(true);
        install(&TMainImageForm::SetHLine24);
    }
}

// ---- the canvas's mouse --------------------------------------------------------------------------

QPoint TMainImageForm::CanvasToBitmap(const QPoint& control) const
{
    const int zoomIn = std::max(1, iMainImage->ZoomIn), zoomOut = std::max(1, iMainImage->ZoomOut);
    return QPoint(int(int64_t(control.x()) * zoomOut / zoomIn) + iMainImage->PositionX,
        int(int64_t(control.y()) * zoomOut / zoomIn) + iMainImage->PositionY);
}

bool TMainImageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == iMainImage && canvasMouse(event))
        return true;
    if (watched == Ruler && rulerMouse(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TMainImageForm::rulerMouse(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        RulerMouseDown(mouse->button(), at.x(), at.y());
        // The ruler's popup menu: the guide commands.
        if (mouse->button() == Qt::RightButton)
            PopupIndex->popup(mouse->globalPosition().toPoint());
    } else if (type == QEvent::MouseMove) {
        RulerMouseMove(at.x(), at.y());
    } else {
        RulerMouseUp(mouse->button(), at.x(), at.y());
    }
    return true;
}

bool TMainImageForm::canvasMouse(QEvent* event)
{
    // A pen on a tablet strokes as the mouse does; its pressure reaches the
    // stroke through the pen's size (the pen window reads the tablet).
    enum { Press, Move, Release } kind;
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click measures anew, as the first did.
        auto* click = static_cast<QMouseEvent*>(event);
        if (Hooks::Overview().MeasureMouse(this, Press, click->button(), CanvasToBitmap(click->position().toPoint()))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && OnCanvasDoubleClick) {
        auto* click = static_cast<QMouseEvent*>(event);
        const QPoint point = CanvasToBitmap(click->position().toPoint());
        OnCanvasDoubleClick(click->button(), click->modifiers(), point.x(), point.y());
        event->accept();
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
        kind = Press;
        break;
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        kind = Move;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
        kind = Release;
        break;
    default:
        return false;
    }
    auto* pointer = static_cast<QSinglePointEvent*>(event);
    // A release can go elsewhere (a question opened by the press takes
    // it): a move with no button held ends the hold too.
    if (kind == Press)
        buttonsHeld_ = pointer->buttons() | pointer->button();
    else if (kind == Release)
        buttonsHeld_ = pointer->buttons() & ~pointer->button();
    else if (pointer->buttons() == Qt::NoButton)
        buttonsHeld_ = Qt::NoButton;
    const QPoint point = CanvasToBitmap(pointer->position().toPoint());
    // What the status bar shows at the next 200 ms tick.
    StatusPos = point;
    const Qt::MouseButton button = pointer->button();
    if (Hooks::Overview().MeasureMouse(this, int(kind), button, point)) {
        event->accept();
        return true;
    }
    const TCanvasMouseEvent& toolEvent = kind == Press ? OnCanvasMouseDown : kind == Move ? OnCanvasMouseMove
                                                                                         : OnCanvasMouseUp;
    if (toolEvent) {
        toolEvent(button, pointer->modifiers(), point.x(), point.y());
        event->accept();
        return true;
    }
    if (pendingPasteMouse(int(kind), button, point)) {
        event->accept();
        return true;
    }
    // The pen paints while no tool is open, and on a repeat canvas while
    // the auto repeat tool is.
    constexpr int AutoRepeatToolId = 7;
    const int tool = Hooks::ToolPalette().ActiveToolId();
    const bool penPaints = tool == 0 || tool == AutoRepeatToolId || tool == PenStrokesTool;
    if (kind == Move && !strokeActive_) {
        if (penPaints)
            iMainImage->setCursor(PenCursor());
        else
            iMainImage->setCursor(Qt::ArrowCursor);
        return false;
    }
    if (kind == Press) {
        if (button != Qt::LeftButton || !penPaints)
            return false;
        strokeStart(point);
    } else if (kind == Move) {
        strokeTo(point);
    } else if (strokeActive_ && button == Qt::LeftButton) {
        strokeTo(point);
        strokeEnd();
    }
    event->accept();
    return true;
}

uint32_t TMainImageForm::penValue() const
{
    const int index = Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
    const TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (image && image->BitsPerPixel == 8)
        return uint32_t(index);
    return Palette ? Palette->GetColorRef(index) : 0;
}

void TMainImageForm::strokeStart(const QPoint& point)
{
    if (!iMainImage->CurrentBitmap)
        return;
    UpdatePenOptions();
    const bool toolStrokes = PenStrokesTool != 0 && Hooks::ToolPalette().ActiveToolId() == PenStrokesTool;
    const bool maskPen = !toolStrokes && Hooks::PenWindow().PenKind() == TPenWindowHook::Mask;
    if ((maskPen && !iMainImage->Mask) || !Hooks::PenWindow().StrokePaints())
        return;
    // One history step for the whole stroke; its tiles are collected as the
    // spans write them.
    SaveUndo(maskPen ? hkViewMask : hkImage, TileRect {});
    strokeActive_ = true;
    strokeMask_ = maskPen;
    strokeLast_ = point;
    if (!Hooks::PenWindow().PaintStroke(this, point, point, true))
        MirrorSegment(point.x(), point.y(), point.x(), point.y(), penValue());
    repaintSegment(point, point);
}

void TMainImageForm::strokeTo(const QPoint& point)
{
    if (!strokeActive_ || point == strokeLast_)
        return;
    if (!Hooks::PenWindow().PaintStroke(this, strokeLast_, point, false))
        MirrorSegment(strokeLast_.x(), strokeLast_.y(), point.x(), point.y(), penValue());
    repaintSegment(strokeLast_, point);
    strokeLast_ = point;
}

void TMainImageForm::strokeEnd()
{
    strokeActive_ = false;
    Hooks::PenWindow().EndStroke(this);
    DrawRepeat(strokeMask_, true, IsRepeat && CurrentLayerNo == RepeatLayerNo);
    RefreshImageViews();
}

void TMainImageForm::repaintSegment(const QPoint& a, const QPoint& b)
{
    const int reach = Hooks::PenWindow().PenSize() + 1;
    const QRect area = QRect(a, b).normalized().adjusted(-reach, -reach, reach + 1, reach + 1);
    if (iMainImage->Reflection)
        iMainImage->Invalidate();
    else
        iMainImage->RectPaint(area, false);
}
