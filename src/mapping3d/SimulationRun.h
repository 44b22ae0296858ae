// The whole-canvas simulation on raw rows: the fabrics mapped onto one copy
// of the base image (colour space 4), the base image and the view mask read
// a row at a time where they lie, the result turned to RGB and, in overlap
// mode, blended row by row with the photograph turned to RGB (the base
// image itself is never converted). PutInto writes the rows into the canvas
// image.
#pragma once

#include "foundation/MessageCode.h"
#include "mapping3d/Simulation.h"

#include <vector>

class TStatusProgress;
class TUnionBitmap;

constexpr TMessageCode ErrNothingToSimulate = 0x40000601u;

class TSimulationRun {
public:
    TSimulationRun(const TData3D& data, TUnionBitmap& base, TUnionBitmap* mask)
        : data_(data), base_(base), mask_(mask)
    {
    }
    // 0, 0x40000601 (no slot takes part), or 0x40000010 (no memory, or a
    // scale error: ScaleMessage then says which).
    TMessageCode Simulate(bool fit);
    bool PutInto(TUnionBitmap& image);

    // The grids mapped: the canvas grids unless set (the copy run maps the
    // copy grids onto the copy picture).
    const std::array<TGridData, MaxGrids>* Grids = nullptr;
    int SeeThroughMode = stOff;
    int OverlapValue = 32;
    uint32_t Background = 0xFFFFFF;  // COLORREF, red in the low byte
    TStatusProgress* Progress = nullptr;  // 3 units per cell, when given
    TScaleMessage ScaleMessage = TScaleMessage::None;
    std::vector<uint8_t> Target;  // B,G,R rows after Simulate
    int32_t Stride = 0;

private:
    const TData3D& data_;
    TUnionBitmap& base_;
    TUnionBitmap* mask_;
};
