// The match steps of the manual repeat tool: the unit's pixels offset in
// place by half a unit (with the drop for the half-drop matches), forward or
// back. Whole-byte pixels inside the bitmap move within its tile buffers,
// span by span along the cycles of the offset, or, when the step puts the
// tiles into an undo step, out of the tiles' old buffers (which become the
// undo copies, uncopied) into new ones; others by whole-rectangle copies
// into a scratch bitmap and one copy back.
//
// Invariant: a step's copies tile the unit exactly once on both sides, so a
// forward step followed by a backward one with the same drops is the
// identity; nothing reaches the image before every scratch bitmap exists.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class TUnionBitmap;

// The tool's six modes; the last three are the match modes.
enum TManualMode : uint8_t {
    mrNormal = 0,
    mrHalfDropVer = 1,
    mrHalfDropHor = 2,
    mrMatchNormal = 3,
    mrMatchVer = 4,
    mrMatchHor = 5,
};

// One rectangle copy, in unit coordinates.
struct TMatchCopy {
    int32_t SrcX = 0, SrcY = 0, Width = 0, Height = 0, DstX = 0, DstY = 0;
    friend bool operator==(const TMatchCopy&, const TMatchCopy&) = default;
};

// The copies of one step on a w x h unit (none outside the match modes or
// for an empty unit); drops are held to 0 .. side - 1.
std::vector<TMatchCopy> MatchCopies(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, bool forward);

// Where a forward step puts the unit pixel (x, y).
void MatchTarget(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, int32_t& x, int32_t& y);

class TMatchStep {
public:
    TMatchStep();
    virtual ~TMatchStep();
    // Moves the unit of the image, and of the layer mask when there is one,
    // by the step; each tile under the unit goes into the open undo step
    // once. ErrNoMemory when a scratch bitmap cannot be made or a tile not
    // brought in; the pixels are then unchanged.
    TMessageCode Run(TUnionBitmap& image, TUnionBitmap* layerMask, const TileRect& unit, uint8_t mode, int32_t dropX,
        int32_t dropY, bool forward);

protected:
    virtual bool CreateScratch(TUnionBitmap& scratch, int32_t width, int32_t height, const TUnionBitmap& like);

private:
    bool keepRows(std::unique_ptr<TUnionBitmap>& kept, int32_t width, int32_t rows, const TUnionBitmap& like);

    // The rows of scratch of a move in place, kept from step to step: a
    // freed bitmap hands its memory back to the system, and every later
    // step would fault it in again.
    std::unique_ptr<TUnionBitmap> imageRows_, maskRows_;
};
