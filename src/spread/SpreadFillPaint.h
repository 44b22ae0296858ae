// Painting a spread fill into a layer: every eligible pixel of the region
// takes the grade step at its place t along the drag (linear: its
// projection on the drag line, held to 0..1; circular: its distance from the
// press point over the drag length). The step t * (steps - 1) dithers between
// its two neighbours on the shared random source, as the preview does.
//
// Eligible pixels follow the pen writers: inside the work area when there
// is one, not blocked by the mask area, not of a protected entry (8-bit with
// protect on); a written pixel becomes the layer's own. On 8-bit layers the
// grade takes palette entries from Base on; the caller sets those entries.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <array>
#include <cstdint>
#include <vector>

class TUnionBitmap;
class VQWorkArea;
struct DrawCanvas;

enum class SpreadShape { Linear, Circular };

struct SpreadGeometry {
    SpreadShape Shape = SpreadShape::Linear;
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // press and release
    bool Reverse = false;  // the Z key: t runs 1 -> 0

    // t of pixel (x, y), 0..1.
    double At(int32_t x, int32_t y) const;
};

// What may be painted: the work area (none = the whole layer), a rectangle
// that bounds the fill, and on 8-bit layers the entries that alone change.
struct SpreadRegion {
    const VQWorkArea* WorkArea = nullptr;  // without a mask: no limit
    TileRect Limit {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    bool Selected = false;  // only the entries in Chosen change
    std::array<bool, 256> Chosen {};
};

// A grade fill: Table holds RGB steps; on 8-bit layers pixels take Base + step.
struct SpreadGradeFill {
    SpreadGeometry Geometry;
    std::vector<uint32_t> Table;
    int Base = 0;
};

// The single-colour wave of full-colour layers: w = height/100 *
// (1 + cos(2 pi frequency t)) / 2, p' = (1 - w) p + w colour.
struct SpreadWave {
    SpreadGeometry Geometry;
    uint32_t Color = 0;  // COLORREF
    int Frequency = 8;
    int Height = 50;
};

// The dithered step of t over steps entries: floor or ceil of t(steps - 1),
// ceil when random16 (0..65535) lies below the fraction in 1/65536.
int DitheredStep(double t, int steps, uint32_t random16);

// The place of a row's pixels on a linear grade of steps entries, in 1/65536
// of a step: Start + (x - X0) Delta held to 0..Top, reversed for the Z key.
// Whole numbers, so a row is stepped exactly as each pixel is placed.
struct SpreadLinearRow {
    __int128 Start = 0;  // 1/2^32 of a step at x = X0
    int64_t Delta = 0;  // per pixel, in the same unit
    int32_t X0 = 0;
    int64_t Top = 0;  // (steps - 1) << 16
    bool Reverse = false;

    // Nothing for a drag of no length: then t is 0 everywhere.
    static SpreadLinearRow Of(const SpreadGeometry& geometry, int32_t y, int steps);
    int64_t PositionAt(int32_t x) const;
};

// The dither of one fill: thresholds drawn from the shared random source
// once, each row reading them from a place of its own (NextRow, taken in
// row order).
class SpreadDither {
public:
    static constexpr int Size = 4096;
    SpreadDither();
    uint32_t NextRow();
    uint16_t At(uint32_t row, int32_t x) const { return values_[(row + uint32_t(x)) & (Size - 1)]; }
    // Size thresholds from x on, without wrapping.
    const uint16_t* From(uint32_t row, int32_t x) const { return values_.data() + ((row + uint32_t(x)) & (Size - 1)); }
    // The same as (65535 - threshold) << 16: a place p in 1/2^32 of a step
    // plus this, shifted down by 32, is its step.
    const uint32_t* RaisedFrom(uint32_t row, int32_t x) const { return raised_.data() + ((row + uint32_t(x)) & (Size - 1)); }

private:
    uint32_t state_;
    uint32_t next16();
    std::array<uint16_t, 2 * Size> values_;  // stored twice over
    std::array<uint32_t, 2 * Size> raised_;
};

// The step of a place (1/65536 of a step) against a threshold.
inline int SpreadStep(int64_t position, uint16_t threshold)
{
    return int(position >> 16) + (threshold < uint32_t(position & 0xFFFF) ? 1 : 0);
}

// changed, when given, tells whether any pixel (or its layer mask) took
// another value: a region that takes no pixel, or a wave of no height,
// changes nothing.
TMessageCode PaintSpreadGrade(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill,
    bool* changed = nullptr);
TMessageCode PaintSpreadWave(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadWave& wave,
    bool* changed = nullptr);

// Gives each 4-connected block of a chosen entry (8-bit) the whole grade over
// its own box, t running along the drag direction across the box.
TMessageCode PaintSpreadBlocks(const DrawCanvas& canvas, const SpreadRegion& region, const SpreadGradeFill& fill,
    bool* changed = nullptr);

class TPalette;
// Sets entries base .. base + steps - 1 to the table and raises the use
// colour to the last of them; false (nothing changed) when that passes 251.
bool PlaceGradeEntries(TPalette& palette, const std::vector<uint32_t>& table, int base);
