// The fabric simulation: every complete cell of a slot's grids receives one
// piece of the slot's fabric, bent to the cell's four corners by the
// pixel's distances from the cell's edges, with the photograph's lightness
// deviation from the grid's average carried over. Works on raw 24-bit
// hue-lightness-saturation rows; the caller converts to RGB.
#pragma once

#include "foundation/MessageCode.h"
#include "mapping3d/Data3D.h"

#include <array>
#include <vector>

class TCellSpans;
class TStatusProgress;

// A 24-bit pixel plane, rows top-down at Stride bytes.
struct TPixelPlane {
    uint8_t* Bits = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
    uint8_t* Row(int32_t y) const { return Bits + size_t(y) * size_t(Stride); }
};

// A 1-bit plane, most significant bit first; a set bit protects the pixel.
// No Bits: nothing is protected.
struct TMaskPlane {
    const uint8_t* Bits = nullptr;
    int32_t Stride = 0;
    bool Protected(int32_t x, int32_t y) const
    {
        return Bits && (Bits[size_t(y) * size_t(Stride) + size_t(x >> 3)] & (0x80 >> (x & 7)));
    }
};

// Where the passes read the photograph and its mask, a row at a time: Row
// gives row y with at least pixels left .. right in place, pixel x at byte
// 3x; MaskRow likewise with bit x most significant first, or null when
// nothing is protected. A row is good until the next call; a missing row
// fails the run.
class TSourceRows {
public:
    virtual ~TSourceRows() = default;
    virtual const uint8_t* Row(int32_t y, int32_t left, int32_t right) = 0;
    virtual const uint8_t* MaskRow(int32_t y, int32_t left, int32_t right) = 0;
};

// The overview window's see-through modes.
enum TSeeThrough : int { stOff = 0, stNormal = 1, stGauze = 2, stOverlap = 3 };

struct TSimulationContext {
    std::array<TPointI, 4> Corners {};
    std::array<double, 4> EdgeLength {};
    std::array<double, 4> EdgeA {};
    std::array<double, 4> EdgeB {};
    std::array<double, 4> EdgeC {};
    double CellTexelsX = 0;
    double CellTexelsY = 0;
    // The photograph and its mask: Rows when set, else the planes.
    TSourceRows* Rows = nullptr;
    TPixelPlane Source;  // read only
    TMaskPlane Mask;
    TPixelPlane Target;
    int SeeThroughMode = stOff;
    // The palette window's background colour in the source's byte order.
    std::array<uint8_t, 3> Background {};
};

// Why GetPatternScale gave no scale.
enum class TScaleMessage { None, InputWrong, ModelSizeWrong };

struct TPatternScale {
    int32_t X = -1;
    int32_t Y = -1;
    TScaleMessage Message = TScaleMessage::None;
};

class TFabricSimulation {
public:
    explicit TFabricSimulation(const TData3D& data) : data_(data) {}

    // The core run over grids (the canvas grids or the copy grids). False on
    // a failed scale (ScaleMessage tells which), a failed smoothing or a row
    // that could not be read, and with NothingToSimulate when no slot takes
    // part. Progress, when given, counts 3 per cell of the taking-part
    // slots' grids: one in the first pass, two in the second.
    bool Run(TSimulationContext& context, const std::array<TGridData, MaxGrids>& grids, bool fit);

    static void MakeEdgeLine(TSimulationContext& context, int edge, int p, int q);
    static bool IsCellComplete(const TGridData& grid, int32_t column, int32_t row);
    void AccumulateCellLightness(TSimulationContext& context, int32_t slot);
    void MapCell(TSimulationContext& context, const VQBitmap& fabric, int32_t offsetX, int32_t offsetY,
        int32_t slot, int32_t row, int32_t column);
    TPatternScale GetPatternScale(int32_t slot, int32_t fabricWidth, bool byPatternSize) const;
    TPointI GetFittingOffset(int32_t grid, int32_t fabricWidth, int32_t fabricHeight,
        const TSimulationContext& context) const;
    // Blends target with the photograph (both RGB) by the overlap value
    // 0..63; pixels of the background colour (RGB, blue first) stay photograph.
    static void ApplyOverlap(const TPixelPlane& photo, const TPixelPlane& target, const TMaskPlane& mask,
        const std::array<uint8_t, 3>& background, int overlapValue);
    // One row of it; mask null protects nothing.
    static void ApplyOverlapRow(const uint8_t* photo, uint8_t* target, const uint8_t* mask, int32_t width,
        const std::array<uint8_t, 3>& background, int overlapValue);

    std::array<int32_t, SlotCount> LightSum {};
    std::array<int32_t, SlotCount> LightCount {};
    std::array<uint8_t, SlotCount> LightAverage {};
    bool NothingToSimulate = false;
    TScaleMessage ScaleMessage = TScaleMessage::None;
    TStatusProgress* Progress = nullptr;

private:
    bool run(TSimulationContext& context, const std::array<TGridData, MaxGrids>& grids, bool fit);
    bool makeEdges(TSimulationContext& context) const;
    // What maps one cell's pixels to fabric texels, row by row.
    struct TCellMapping {
        double A[4] {}, B[4] {}, C[4] {};  // edge lines of unit normal
        double RowTerm[4] {};  // B y + C of the current row
        double CellTexelsX = 0, CellTexelsY = 0;
        double BaseX = 0, BaseY = 0;
        int32_t WrapX = 0, WrapY = 0;
    };
    // The two passes over a cell whose runs are made already; false when a
    // row could not be read.
    bool accumulate(TSimulationContext& context, const TCellSpans& cell, int32_t slot);
    void prepareLightness(int32_t slot);
    void prepareFabric(const VQBitmap& fabric);
    bool mapCell(TSimulationContext& context, const TCellSpans& cell, const VQBitmap& fabric, int32_t offsetX,
        int32_t offsetY, int32_t row, int32_t column);
    void mapRun(const TSimulationContext& context, const TCellMapping& m, const VQBitmap& fabric,
        const uint8_t* src, uint8_t* dst, const uint8_t* mask, int32_t y, int32_t first, int32_t last) const;
    bool mapGrid(TSimulationContext& context, const TGridData& grid, const VQBitmap& picture, TPointI offset,
        int32_t slot);
    void step(int64_t units);
    TPatternScale scaleFor(int32_t slot, int32_t fabricWidth) const;

    const TData3D& data_;
    std::vector<uint8_t> texels_;  // the fabric being mapped, rows packed
    std::vector<uint8_t> lightness_;  // by fabric lightness x 256 + photograph lightness
    int64_t done_ = 0;  // progress units so far
};

// The fabric smoothed by the kit's average filter of size in RGB; false
// without memory.
bool SmoothFabric(const VQBitmap& fabric, int size, VQBitmap& out);
