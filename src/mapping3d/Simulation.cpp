/*
 * Lays fabric pictures over a photograph, cell by cell along grids of four-cornered cells, in hue,
 * lightness, saturation bytes. Run walks the slots that have a fabric, smooths the fabric if
 * wanted, works out its scale and offset, and passes each usable grid to mapGrid. There a first
 * pass averages the photograph's lightness under the grid, and a second writes fabric texels whose
 * lightness follows the photograph's deviation from that average. The passes share the slot's
 * LightSum, LightCount and LightAverage, and the tables lightness_ and texels_, which must be
 * prepared between them. ApplyOverlap is a separate blend of two finished pictures.
 */
#include "mapping3d/Simulation.h"

#include "foundation/StatusProgress.h"
#include "imaging/VQBitmap.h"
#include "mapping3d/CellSpans.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/KitEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The corners of edges 0 (top), 1 (bottom), 2 (left) and 3 (right).
constexpr int EdgeFrom[4] = { 1, 3, 0, 2 };
// These indices rely on the order cellCorners stores: 0 top left, 1 top right, 2 bottom right, 3
// bottom left. Changing either side alone would mix up the edges.
constexpr int EdgeTo[4] = { 0, 2, 3, 1 };

// Fractions are cut off, not rounded, so 114.9 becomes 114.
uint8_t clampByte(double v)
{
    if (v < 0)
        return 0;
    if (v >= 256)
        return 255;
    return uint8_t(v);
}

// Saturation by the fabric's own lightness: s x 4 l (1 - l), l = L / 256.
using TSaturationTable = std::array<std::array<uint8_t, 256>, 256>;
const TSaturationTable& SaturationTable()
{
    // Built once, on the first call. At lightness 128 the factor is 1 and saturation is kept; at
    // 64 it is 4 x 0.25 x 0.75 = 0.75, so 200 becomes 150; at 0 all saturation is lost.
    static const TSaturationTable table = [] {
        TSaturationTable t {};
        for (int lightness = 0; lightness < 256; ++lightness) {
            const double l = lightness / 256.0;
            for (int saturation = 0; saturation < 256; ++saturation)
                t[size_t(lightness)][size_t(saturation)] = clampByte(saturation * 4 * l * (1 - l));
        }
        return t;
    }();
    return table;
}

void cellCorners(TSimulationContext& context, const TGridData& grid, int32_t row, int32_t column)
{
    // Goes round the cell rather than row by row, so that neighbouring entries share an edge.
    const TCoordi* at[4] = { &grid.At(row, column), &grid.At(row, column + 1), &grid.At(row + 1, column + 1),
        &grid.At(row + 1, column) };
    for (int k = 0; k < 4; ++k)
        context.Corners[size_t(k)] = { at[k]->X, at[k]->Y };
}

void makeSpans(TCellSpans& cell, const TSimulationContext& context)
{
    cell.Make(context.Corners);
}

// The context's planes as rows.
class TPlaneRows : public TSourceRows {
public:
    explicit TPlaneRows(const TSimulationContext& context) : source_(context.Source), mask_(context.Mask) {}
    const uint8_t* Row(int32_t y, int32_t, int32_t) override { return source_.Bits ? source_.Row(y) : nullptr; }
    const uint8_t* MaskRow(int32_t y, int32_t, int32_t) override
    {
        // The mask holds one bit per pixel, so this row is addressed by bytes and read through
        // protectedIn.
        return mask_.Bits ? mask_.Bits + size_t(y) * size_t(mask_.Stride) : nullptr;
    }

private:
    TPixelPlane source_;
    TMaskPlane mask_;
};

// While it lives, a context without rows of its own reads its planes.
class TRowsOfPlanes {
public:
    // Calls may nest: an inner instance finds Rows already set and leaves it alone. The destructor
    // puts back the former pointer, so Rows never keeps pointing at planes_ after this object is
    // gone.
    explicit TRowsOfPlanes(TSimulationContext& context) : context_(context), planes_(context), given_(context.Rows)
    {
        if (!given_)
            context_.Rows = &planes_;
    }
    ~TRowsOfPlanes() { context_.Rows = given_; }
    TRowsOfPlanes(const TRowsOfPlanes&) = delete;
    TRowsOfPlanes& operator=(const TRowsOfPlanes&) = delete;

private:
    TSimulationContext& context_;
    TPlaneRows planes_;
    TSourceRows* given_;
};

// The leftmost pixel is the highest bit: x = 10 tests bit 0x20 of byte 1. A null row protects
// nothing.
bool protectedIn(const uint8_t* maskRow, int32_t x)
{
    return maskRow && (maskRow[x >> 3] & (0x80 >> (x & 7)));
}

} // namespace

// Stores the line a x + b y + c = 0 through both corners; |a x + b y + c| / EdgeLength is then a
// point's distance from it. For P (10, 0) and Q (0, 0), a = 0, b = 10, c = 0 and the length is 10,
// so the point (3, 4) lies 40 / 10 = 4 away.
void TFabricSimulation::MakeEdgeLine(TSimulationContext& context, int edge, int p, int q)
{
    const TPointI P = context.Corners[size_t(p)], Q = context.Corners[size_t(q)];
    const double a = double(Q.Y) - P.Y, b = double(P.X) - Q.X, c = double(Q.X) * P.Y - double(P.X) * Q.Y;
    context.EdgeA[size_t(edge)] = a;
    context.EdgeB[size_t(edge)] = b;
    context.EdgeC[size_t(edge)] = c;
    context.EdgeLength[size_t(edge)] = std::sqrt(a * a + b * b);
}

// Takes the column before the row, the reverse of grid.At. The caller must keep column + 1 and row
// + 1 inside the grid.
bool TFabricSimulation::IsCellComplete(const TGridData& grid, int32_t column, int32_t row)
{
    return grid.At(row, column).State != 0 && grid.At(row, column + 1).State != 0
        && grid.At(row + 1, column + 1).State != 0 && grid.At(row + 1, column).State != 0;
}

// False when two corners of an edge coincide, since its length is a divisor later. All four lines
// are computed even then.
bool TFabricSimulation::makeEdges(TSimulationContext& context) const
{
    bool usable = true;
    for (int e = 0; e < 4; ++e) {
        MakeEdgeLine(context, e, EdgeFrom[e], EdgeTo[e]);
        usable = usable && context.EdgeLength[size_t(e)] > 0;
    }
    return usable;
}

// Works on the corners the caller has put in the context and adds to the slot's totals without
// clearing them.
void TFabricSimulation::AccumulateCellLightness(TSimulationContext& context, int32_t slot)
{
    const TRowsOfPlanes rows(context);
    TCellSpans cell;
    makeSpans(cell, context);
    accumulate(context, cell, slot);
}

// False means that a photograph row could not be had; a cell with a zero-length edge or outside
// the picture counts as done. The totals are updated after the last row, so a failed cell adds
// nothing.
bool TFabricSimulation::accumulate(TSimulationContext& context, const TCellSpans& cell, int32_t slot)
{
    if (!makeEdges(context))
        return true;
    const TPixelPlane& t = context.Target;
    const int32_t top = std::max(0, cell.Top), bottom = std::min(t.Height - 1, cell.Bottom);
    const int32_t left = std::max(0, cell.Left), right = std::min(t.Width - 1, cell.Right);
    // A cell wholly above or below the picture needs no such test, because its row loop is empty.
    if (left > right)
        return true;
    int64_t sum = 0;
    int32_t count = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint8_t* row = context.Rows->Row(y, left, right);
        if (!row)
            return false;
        const uint8_t* mask = context.Rows->MaskRow(y, left, right);
        cell.ForEachRun(y, left, right, [&](int32_t first, int32_t last) {
            // Without a mask the whole run counts, which spares the test per pixel. Byte 1 of a
            // pixel is its lightness.
            if (!mask) {
                for (int32_t x = first; x <= last; ++x)
                    sum += row[x * 3 + 1];
                count += last - first + 1;
                return;
            }
            for (int32_t x = first; x <= last; ++x)
                if (!protectedIn(mask, x)) {
                    sum += row[x * 3 + 1];
                    ++count;
                }
        });
    }
    LightSum[size_t(slot)] += int32_t(sum);
    LightCount[size_t(slot)] += count;
    return true;
}

// Maps a single cell whose corners are already in the context. LightAverage of the slot must be
// set before, and both tables are rebuilt on every call, which is why mapGrid prepares them once
// and calls mapCell directly.
void TFabricSimulation::MapCell(TSimulationContext& context, const VQBitmap& fabric, int32_t offsetX,
    int32_t offsetY, int32_t slot, int32_t row, int32_t column)
{
    const TRowsOfPlanes rows(context);
    TCellSpans cell;
    makeSpans(cell, context);
    prepareLightness(slot);
    prepareFabric(fabric);
    mapCell(context, cell, fabric, offsetX, offsetY, row, column);
}

// The fabric's texels packed, saturation already scaled by their lightness.
void TFabricSimulation::prepareFabric(const VQBitmap& fabric)
{
    const TSaturationTable& saturation = SaturationTable();
    // Rows are packed without padding; mapRun steps through texels_ with the same Width x 3.
    const size_t rowBytes = size_t(fabric.Width) * 3;
    texels_.resize(rowBytes * size_t(fabric.Height));
    for (int32_t y = 0; y < fabric.Height; ++y) {
        const uint8_t* from = fabric.Bits + size_t(y) * size_t(fabric.BytesPerLine);
        uint8_t* to = texels_.data() + size_t(y) * rowBytes;
        for (size_t k = 0; k < rowBytes; k += 3) {
            to[k] = from[k];
            to[k + 1] = from[k + 1];
            to[k + 2] = saturation[from[k + 1]][from[k + 2]];
        }
    }
}

// The mapped lightness of each fabric and photograph lightness: the
// photograph's deviation from the slot's average, by the smoothing ratio,
// added to the fabric's.
void TFabricSimulation::prepareLightness(int32_t slot)
{
    // With average 120, smooth 0.5, fabric 100 and photograph 150 the result is 100 + 30 x 0.5 =
    // 115. An average of 0, as left when no pixel was counted, keeps the fabric's own lightness.
    const uint8_t average = LightAverage[size_t(slot)];
    const double smooth = data_.Slots[size_t(slot)].SmoothRatio;
    lightness_.resize(256 * 256);
    // The fabric's lightness is the high byte of the index and the photograph's the low byte;
    // mapRun looks up with the same layout.
    for (int fabric = 0; fabric < 256; ++fabric)
        for (int photo = 0; photo < 256; ++photo)
            lightness_[size_t(fabric << 8 | photo)]
                = average != 0 ? clampByte(fabric + (double(photo) - average) * smooth) : uint8_t(fabric);
}

// Needs both prepared tables. As in accumulate, false stands for a missing photograph row, and a
// cell without usable edges is skipped as done.
bool TFabricSimulation::mapCell(TSimulationContext& context, const TCellSpans& cell, const VQBitmap& fabric,
    int32_t offsetX, int32_t offsetY, int32_t row, int32_t column)
{
    if (!makeEdges(context))
        return true;
    const TPixelPlane& t = context.Target;
    // Bottom and Right are exclusive here, unlike in accumulate: a cell from row 10 to row 20 is
    // mapped on rows 10 to 19.
    const int32_t top = std::max(0, cell.Top), bottom = std::min(t.Height, cell.Bottom);
    const int32_t left = std::max(0, cell.Left), right = std::min(t.Width, cell.Right);
    if (left >= right)
        return true;
    TCellMapping m;
    m.CellTexelsX = context.CellTexelsX;
    m.CellTexelsY = context.CellTexelsY;
    // The fabric texel at the cell's top-left corner. Column 3 with 25 texels per cell and offset
    // 10 starts at 85; on a fabric 64 wide WrapX becomes 64, so the cell starts at fabric column
    // 21.
    m.BaseX = column * m.CellTexelsX + offsetX;
    m.BaseY = row * m.CellTexelsY + offsetY;
    // Whole fabric repeats below the piece's start, so that the column and
    // row wrap with a subtraction or two instead of a division.
    m.WrapX = int32_t(int64_t(m.BaseX) / fabric.Width * fabric.Width);
    m.WrapY = int32_t(int64_t(m.BaseY) / fabric.Height * fabric.Height);
    // Dividing by the length once per cell makes A x + B y + C a distance, sparing a division per
    // pixel. makeEdges has ruled out a length of 0.
    for (int e = 0; e < 4; ++e) {
        const double inverse = 1.0 / context.EdgeLength[size_t(e)];
        m.A[e] = context.EdgeA[size_t(e)] * inverse;
        m.B[e] = context.EdgeB[size_t(e)] * inverse;
        m.C[e] = context.EdgeC[size_t(e)] * inverse;
    }
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* src = context.Rows->Row(y, left, right - 1);
        if (!src)
            return false;
        const uint8_t* mask = context.Rows->MaskRow(y, left, right - 1);
        uint8_t* dst = t.Row(y);
        // The part of the distance that is constant along the row; mapRun adds A x to it.
        for (int e = 0; e < 4; ++e)
            m.RowTerm[e] = m.B[e] * y + m.C[e];
        cell.ForEachRun(y, left, right - 1,
            [&](int32_t first, int32_t last) { mapRun(context, m, fabric, src, dst, mask, y, first, last); });
    }
    return true;
}

// Each pixel's top-bottom and left-right distances travel as one pair of
// lanes, so that both divisions are a single vector division; every lane
// does exactly the scalar operations.
void TFabricSimulation::mapRun(const TSimulationContext& context, const TCellMapping& m,
    const VQBitmap& fabric, const uint8_t* src, uint8_t* dst, const uint8_t* mask, int32_t y, int32_t first,
    int32_t last) const
{
    typedef double Pair __attribute__((vector_size(16)));
    typedef int64_t PairBits __attribute__((vector_size(16)));
    // Clears the sign bit of both lanes, which is the absolute value of a double.
    const auto abs = [](Pair v) { return Pair(PairBits(v) & PairBits { INT64_MAX, INT64_MAX }); };
    // Lane 0 top (then bottom), lane 1 left (then right).
    const Pair a0 = { m.A[0], m.A[2] }, a1 = { m.A[1], m.A[3] };
    const Pair row0 = { m.RowTerm[0], m.RowTerm[2] }, row1 = { m.RowTerm[1], m.RowTerm[3] };
    // Y comes first because lane 0 carries the top-bottom direction.
    const Pair texels = { m.CellTexelsY, m.CellTexelsX };
    // Plain locals: the byte stores below could otherwise alias them all.
    const int32_t W = fabric.Width, H = fabric.Height;
    const uint8_t* const texels0 = texels_.data();
    const size_t fabricStride = size_t(W) * 3;
    const double baseX = m.BaseX, baseY = m.BaseY;
    const int32_t wrapX = m.WrapX, wrapY = m.WrapY;
    const int mode = context.SeeThroughMode;
    const uint8_t bg0 = context.Background[0], bg1 = context.Background[1], bg2 = context.Background[2];
    const uint8_t* const lightness = lightness_.data();
    for (int32_t x = first; x <= last; ++x) {
        // A skipped pixel, here and below, keeps what the target already holds.
        if (protectedIn(mask, x))
            continue;
        const uint8_t* p = src + x * 3;
        // Gauze leaves out the pixels where x + y is even, so (2, 2) stays and (3, 2) gets fabric.
        // Normal and overlap leave out pixels that match the background exactly, and a mode other
        // than these leaves out all pixels.
        if (mode != stOff) {
            const bool isBackground = p[0] == bg0 && p[1] == bg1 && p[2] == bg2;
            if (mode == stGauze                             ? ((x + y) & 1) == 0
                    : mode == stNormal || mode == stOverlap ? isBackground
                                                            : true)
                continue;
        }
        const double column = x;
        const Pair near = abs(a0 * column + row0), far = abs(a1 * column + row1);
        const Pair sum = near + far;
        // Both distances of a direction are 0 when its two edge lines meet in this pixel; there is
        // no ratio to take.
        if (sum[0] == 0 || sum[1] == 0)
            continue;
        // The share of the way across the cell, in texels: 3 from the left edge and 9 from the
        // right in a cell 40 texels wide gives 3 x 40 / 12 = 10.
        const Pair q = near * texels / sum;
        // Cut to whole texels before the base is added; adding first could pick a different texel.
        const double u = double(int64_t(q[1])), v = double(int64_t(q[0]));
        int32_t fx = int32_t(int64_t(baseX + u) - wrapX), fy = int32_t(int64_t(baseY + v) - wrapY);
        // A loop, because one cell can span several repeats of a small fabric.
        while (fx >= W)
            fx -= W;
        while (fy >= H)
            fy -= H;
        const uint8_t* f = texels0 + size_t(fy) * fabricStride + size_t(fx) * 3;
        uint8_t* out = dst + x * 3;
        // Hue and the already scaled saturation come from the fabric; the lightness alone depends
        // on the photograph.
        out[0] = f[0];
        out[1] = lightness[size_t(f[1]) << 8 | p[1]];
        out[2] = f[2];
    }
}

// Gives the fabric's size on the photograph in percent, where 50 means two texels per image pixel.
// By pattern size, ImageSize 600, ModelSize 60 and pattern 20 without copies give e = 200, and a
// fabric 400 wide then gets X = 50. Otherwise the ratio of ImageSize to ModelSize is the
// percentage, whatever the fabric's width.
TPatternScale TFabricSimulation::GetPatternScale(int32_t slot, int32_t fabricWidth, bool byPatternSize) const
{
    double kx = 1.0, ky = 1.0;
    // Without copies, or with an empty window, both factors stay 1 and have no effect.
    if (data_.CopyCount > 0 && data_.CopyWindow.Width > 0 && data_.CopyWindow.Height > 0) {
        kx = double(data_.CopySize.X) / data_.CopyWindow.Width;
        ky = double(data_.CopySize.Y) / data_.CopyWindow.Height;
    }
    TPatternScale scale;
    if (byPatternSize) {
        const int32_t pattern = data_.PatternSizes[size_t(slot)];
        if (data_.ModelSize <= 0 || pattern <= 0 || data_.ImageSize <= 0 || fabricWidth <= 0) {
            scale.Message = TScaleMessage::InputWrong;
            return scale;
        }
        const double e = double(data_.ImageSize) * pattern / (data_.ModelSize * kx);
        scale.X = int32_t(std::trunc(100 * e / fabricWidth));
        scale.Y = int32_t(std::trunc(100 * e / fabricWidth * ky));
    } else {
        if (data_.ModelSize <= 0 || data_.ImageSize <= 0) {
            scale.Message = TScaleMessage::ModelSizeWrong;
            return scale;
        }
        scale.X = int32_t(std::trunc(data_.ImageSize * 100.0 / (data_.ModelSize * kx)));
        scale.Y = int32_t(std::trunc(data_.ImageSize * 100.0 / (data_.ModelSize * ky)));
    }
    // A percentage below 1 is cut to 0 and falls back to 100, since run divides by it.
    if (scale.X <= 0)
        scale.X = 100;
    if (scale.Y <= 0)
        scale.Y = 100;
    return scale;
}

TPatternScale TFabricSimulation::scaleFor(int32_t slot, int32_t fabricWidth) const
{
    // Mode 1 scales by the pattern's size and mode 2 by the model's; in other modes the slot's own
    // ratios apply.
    if (data_.SizeMode == 1 || data_.SizeMode == 2)
        return GetPatternScale(slot, fabricWidth, data_.SizeMode == 1);
    const TFabricSlot& s = data_.Slots[size_t(slot)];
    return { s.RatioX, s.RatioY, TScaleMessage::None };
}

// Finds the texel that would fall under the chosen image point, then the shift that brings the
// chosen pattern point there. The context's CellTexelsX and CellTexelsY must already be set for
// this grid. When the point cannot be placed, the result is the same default offset that run uses
// without fitting.
TPointI TFabricSimulation::GetFittingOffset(int32_t g, int32_t fabricWidth, int32_t fabricHeight,
    const TSimulationContext& context) const
{
    const TPointI cell = data_.FittingCells[size_t(g)];
    const TGridData& grid = data_.Grids[size_t(g)];
    if (cell.X < 0 || cell.Y < 0 || cell.X >= grid.Columns - 1 || cell.Y >= grid.Rows - 1 || fabricWidth <= 0
        || fabricHeight <= 0)
        return {};
    // A copy, so that the fitting cell's corners and edges do not replace those in the caller's
    // context.
    TSimulationContext local = context;
    cellCorners(local, grid, cell.Y, cell.X);
    TCellSpans polygon;
    makeSpans(polygon, local);
    for (int e = 0; e < 4; ++e)
        MakeEdgeLine(local, e, EdgeFrom[e], EdgeTo[e]);
    const TPointI p = data_.FittingImagePoints[size_t(g)];
    if (!polygon.Contains(p.X, p.Y))
        return {};
    double d[4];
    for (int e = 0; e < 4; ++e) {
        if (local.EdgeLength[size_t(e)] <= 0)
            return {};
        d[e] = std::fabs(local.EdgeA[size_t(e)] * p.X + local.EdgeB[size_t(e)] * p.Y + local.EdgeC[size_t(e)])
            / local.EdgeLength[size_t(e)];
    }
    if (d[2] + d[3] == 0 || d[0] + d[1] == 0)
        return {};
    // The same near / (near + far) share that mapRun uses, but not cut to whole texels yet.
    const double u = d[2] * context.CellTexelsX / (d[2] + d[3]);
    const double v = d[0] * context.CellTexelsY / (d[0] + d[1]);
    const double tx = cell.X * context.CellTexelsX + u, ty = cell.Y * context.CellTexelsY + v;
    const TPointI f = data_.FittingPatternPoints[size_t(g)];
    // With tx = 250, f.X = 30 and width 100 the remainder is 20 and the offset 80; 250 + 80 = 330
    // then wraps to 30. The remainder may be negative, but the result stays between 1 and twice
    // the width less 1.
    return { int32_t(fabricWidth - (int64_t(std::trunc(tx - f.X)) % fabricWidth)),
        int32_t(fabricHeight - (int64_t(std::trunc(ty - f.Y)) % fabricHeight)) };
}

// Averages in B,G,R and converts back, because hue is circular: the byte mean of two nearly equal
// hues on either side of 0 would be a quite different colour.
bool SmoothFabric(const VQBitmap& fabric, int size, VQBitmap& out)
{
    kit::KitBitmap rgb;
    if (kit::CreateBitmap(rgb, 0, fabric.Width, fabric.Height, 24, nullptr) != kit::Success)
        return false;
    for (int32_t y = 0; y < fabric.Height; ++y)
        kit::ConvertColorSpace(fabric.Bits + size_t(y) * size_t(fabric.BytesPerLine), rgb.row(y), fabric.Width,
            kit::ColorSpaceHls, kit::ColorSpaceBgr);
    kit::AverageFilter(rgb, std::clamp(size, 1, 255));
    if (!out.Create(fabric.Width, fabric.Height, 24) || !out.Lock())
        return false;
    for (int32_t y = 0; y < fabric.Height; ++y)
        kit::ConvertColorSpace(rgb.row(y), out.Bits + size_t(y) * size_t(out.BytesPerLine), fabric.Width,
            kit::ColorSpaceBgr, kit::ColorSpaceHls);
    return true;
}

// done_ runs on across cells, grids and slots; Run sets it back to 0.
void TFabricSimulation::step(int64_t units)
{
    done_ += units;
    if (Progress)
        Progress->SetPosition(double(done_));
}

// Both passes over a grid's complete cells; every cell counts for the
// progress, complete or not.
bool TFabricSimulation::mapGrid(TSimulationContext& context, const TGridData& grid, const VQBitmap& picture,
    TPointI offset, int32_t slot)
{
    // One object is refilled for every cell of both passes.
    TCellSpans cell;
    for (int32_t r = 0; r + 1 < grid.Rows; ++r)
        for (int32_t c = 0; c + 1 < grid.Columns; ++c) {
            if (IsCellComplete(grid, c, r)) {
                cellCorners(context, grid, r, c);
                makeSpans(cell, context);
                if (!accumulate(context, cell, slot))
                    return false;
            }
            // The 1 here and the 2 in the second pass make up the 3 units per cell that Run
            // announces as the maximum.
            step(1);
        }
    // Needs the sums of the whole grid, hence two separate loops. With nothing counted the average
    // stays at the 0 that run set.
    if (LightCount[size_t(slot)] != 0)
        LightAverage[size_t(slot)] = uint8_t(LightSum[size_t(slot)] / LightCount[size_t(slot)]);
    prepareLightness(slot);
    prepareFabric(picture);
    for (int32_t r = 0; r + 1 < grid.Rows; ++r)
        for (int32_t c = 0; c + 1 < grid.Columns; ++c) {
            if (IsCellComplete(grid, c, r)) {
                cellCorners(context, grid, r, c);
                makeSpans(cell, context);
                if (!mapCell(context, cell, picture, offset.X, offset.Y, r, c))
                    return false;
            }
            step(2);
        }
    return true;
}

namespace {

// The cells of the grids of the slots that take part.
int64_t cellsTakingPart(const TData3D& data, const std::array<TGridData, MaxGrids>& grids)
{
    // The conditions for skipping slots and grids must match those in run, or the progress would
    // not end at its maximum. A grid of 5 x 4 points has 4 x 3 = 12 cells, which makes 36 units.
    int64_t cells = 0;
    for (int32_t s = 0; s < SlotCount; ++s) {
        const TFabricSlot& slot = data.Slots[size_t(s)];
        const TSlotGrids& list = data.SlotGrids[size_t(s)];
        if (slot.FabricNo < 1 || !slot.Bitmap)
            continue;
        for (int32_t i = 0; i < list.Count; ++i) {
            const int32_t g = list.Grids[size_t(i)];
            if (g < 0 || g >= data.GridCount || !grids[size_t(g)].HasPoints())
                continue;
            cells += int64_t(std::max(0, grids[size_t(g)].Columns - 1)) * std::max(0, grids[size_t(g)].Rows - 1);
        }
    }
    return cells;
}

} // namespace

bool TFabricSimulation::Run(TSimulationContext& context, const std::array<TGridData, MaxGrids>& grids, bool fit)
{
    done_ = 0;
    if (Progress)
        Progress->SetMax(3 * double(cellsTakingPart(data_, grids)));
    // Must outlive the call below, since run reads the photograph through context.Rows.
    const TRowsOfPlanes rows(context);
    const bool done = run(context, grids, fit);
    if (Progress) {
        if (done)
            Progress->Finish();
        else
            Progress->Clear();
    }
    return done;
}

// False has several causes: NothingToSimulate is set when no slot takes part and ScaleMessage when
// a scale is unusable, while failed smoothing or a missing row sets neither. Cells mapped before a
// failure stay in the target.
bool TFabricSimulation::run(TSimulationContext& context, const std::array<TGridData, MaxGrids>& grids, bool fit)
{
    NothingToSimulate = false;
    ScaleMessage = TScaleMessage::None;
    bool anyTakesPart = false;
    for (const TFabricSlot& slot : data_.Slots)
        anyTakesPart = anyTakesPart || (slot.FabricNo >= 1 && slot.Bitmap);
    if (!anyTakesPart) {
        NothingToSimulate = true;
        return false;
    }
    // The flag in the first slot switches smoothing for all slots; the strength is each slot's
    // own.
    const bool smoothing = !(data_.Slots[0].Average & AverageEffectOff);
    for (int32_t s = 0; s < SlotCount; ++s) {
        const TFabricSlot& slot = data_.Slots[size_t(s)];
        const TSlotGrids& list = data_.SlotGrids[size_t(s)];
        if (slot.FabricNo < 1 || !slot.Bitmap || list.Count == 0)
            continue;
        const VQBitmap* picture = slot.Bitmap;
        // Declared outside the branch because picture may point to it during the whole grid loop.
        VQBitmap smoothed;
        if (smoothing) {
            if (!SmoothFabric(*slot.Bitmap, slot.Average, smoothed))
                return false;
            picture = &smoothed;
        }
        for (int32_t i = 0; i < list.Count; ++i) {
            const int32_t g = list.Grids[size_t(i)];
            if (g < 0 || g >= data_.GridCount)
                continue;
            const TGridData& grid = grids[size_t(g)];
            if (!grid.HasPoints())
                continue;
            // The totals are indexed by slot but start anew for each grid, so grids sharing a slot
            // are levelled by their own averages.
            LightSum[size_t(s)] = LightCount[size_t(s)] = 0;
            LightAverage[size_t(s)] = 0;
            const TPatternScale scale = scaleFor(s, picture->Width);
            if (scale.X < 0 || scale.Y < 0) {
                ScaleMessage = scale.Message;
                return false;
            }
            // A cell 20 wide at 50 percent covers 40 texels. Set before GetFittingOffset and
            // mapGrid, which both read it.
            context.CellTexelsX = grid.CellWidth * 100.0 / scale.X;
            context.CellTexelsY = grid.CellHeight * 100.0 / scale.Y;
            const TPointI offset = fit ? GetFittingOffset(g, picture->Width, picture->Height, context) : TPointI();
            if (!mapGrid(context, grid, *picture, offset, s))
                return false;
        }
    }
    return true;
}

void TFabricSimulation::ApplyOverlap(const TPixelPlane& photo, const TPixelPlane& target, const TMaskPlane& mask,
    const std::array<uint8_t, 3>& background, int overlapValue)
{
    for (int32_t y = 0; y < target.Height; ++y)
        ApplyOverlapRow(photo.Row(y), target.Row(y), mask.Bits ? mask.Bits + size_t(y) * size_t(mask.Stride) : nullptr,
            target.Width, background, overlapValue);
}

// Blends row a into row b: 0 gives a alone and 63 leaves b as it is. With a = 200, b = 74 and v =
// 21 the byte becomes (200 x 42 + 74 x 21) / 63 = 158.
void TFabricSimulation::ApplyOverlapRow(const uint8_t* a, uint8_t* b, const uint8_t* mask, int32_t width,
    const std::array<uint8_t, 3>& background, int overlapValue)
{
    const int v = std::clamp(overlapValue, 0, 63);
    for (int32_t x = 0; x < width; ++x) {
        if (protectedIn(mask, x))
            continue;
        const uint8_t* pa = a + x * 3;
        uint8_t* pb = b + x * 3;
        // Background pixels are taken from the photograph unblended, whatever the overlap value.
        if (pa[0] == background[0] && pa[1] == background[1] && pa[2] == background[2]) {
            std::memcpy(pb, pa, 3);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            pb[k] = uint8_t((pa[k] * (63 - v) + pb[k] * v) / 63);
    }
}
